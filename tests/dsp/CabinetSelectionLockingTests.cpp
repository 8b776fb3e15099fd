// A channel's engine picks its cabinet record from the processor's catalogue
// copy and the channel's user list, which other threads replace under the
// catalogue lock: the pick waits while a replacement holds that lock.
#include "core/ProcessorFixture.h"

#include "dsp/VandrelSimulationHP.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using processortest::ProcessorTest;

using CabinetSelectionLocking = ProcessorTest;

TEST_F (CabinetSelectionLocking, ThePickWaitsForACatalogueReplacementInProgress)
{
    auto& p = processor();
    auto* engine = p.mpSimulation[0].get();
    ASSERT_NE (engine, nullptr);
    ASSERT_GT (p.getNumOfficialCabinets(), 0);

    std::atomic<bool> picked{false};
    std::thread picker;
    {
        const juce::ScopedLock replacing (p.mCatalogueLock);
        picker = std::thread (
            [&]
            {
                engine->selectCabinetFromParameter();
                picked = true;
            });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_FALSE (picked.load());
    }
    picker.join();
    EXPECT_TRUE (picked.load());
    EXPECT_EQ (engine->getCabinet().CabName, p.getOfficialCabinets()[0].CabName);
}
} // namespace
