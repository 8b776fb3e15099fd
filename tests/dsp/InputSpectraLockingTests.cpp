// The transforms of a block's input are written into buffers that prepare
// replaces under the engine lock: computing them waits while the lock is held,
// as the convolution itself does.
#include "core/ProcessorFixture.h"

#include "dsp/FftSetBySize.h"
#include "dsp/VandrelSimulationHP.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using processortest::ProcessorTest;

using InputSpectraLocking = ProcessorTest;

TEST_F (InputSpectraLocking, ComputingTheInputTransformsWaitsForAPrepareInProgress)
{
    constexpr int kBlock = 128;
    auto& p = processor();
    p.setRateAndBufferSizeDetails (48000.0, kBlock);
    p.prepareToPlay (48000.0, kBlock);
    auto* engine = p.mpSimulation[0].get();
    ASSERT_NE (engine, nullptr);
    const int fftSize = FftSetBySize::fftSizeFor (kBlock + VandrelSimulationHP::kImpulseLength);
    const int sizeIndex = juce::roundToInt (std::log2 ((double)fftSize)) - FftSetBySize::kMinSizeLog2;

    std::vector<float> block ((size_t)kBlock, 0.25f);
    std::atomic<bool> computed{false};
    std::thread audio;
    {
        const std::lock_guard<std::mutex> preparing (engine->mEngineLock);
        audio = std::thread (
            [&]
            {
                engine->computeInputSpectra (block.data(), kBlock, sizeIndex);
                computed = true;
            });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_FALSE (computed.load());
    }
    audio.join();
    EXPECT_TRUE (computed.load());
    EXPECT_TRUE (engine->mbInputSpectraValid.load());
}
} // namespace
