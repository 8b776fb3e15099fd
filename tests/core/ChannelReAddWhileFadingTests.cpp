// A channel added again while the mixer still fades it out after a removal:
// its values and engines change only between blocks, under the callback
// lock, and it comes back with its defaults and fresh engines.
#include "ProcessorFixture.h"

#include "cabinets/ImpulseThread.h"
#include "dsp/VandrelSimulationHP.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using processortest::ProcessorTest;

constexpr int kBlock = 128;
constexpr int kDescChannelVol = 71;

using ChannelReAddWhileFading = ProcessorTest;

TEST_F (ChannelReAddWhileFading, TheChannelChangesOnlyBetweenBlocks)
{
    auto& p = processor();
    p.setNumChannels (4, false);
    p.setRateAndBufferSizeDetails (48000.0, kBlock);
    p.prepareToPlay (48000.0, kBlock);
    p.setParameter (hostIndexOf (2, kDescChannelVol), 0.25f);
    renderConstant (0.1f, 0.1f, kBlock);

    // Removed, and not yet faded out: the mixer runs channels 2 and 3 in the next block.
    p.setNumChannels (2, false);
    ASSERT_EQ (p.miMixedChannelCount, 4);
    auto* const oldEngine = p.mpSimulation[2].get();
    ASSERT_NE (oldEngine, nullptr);

    // A block in progress holds the callback lock while the channel comes back.
    std::atomic<bool> blockStarted{false};
    bool unchangedDuringBlock = false;
    std::thread audio (
        [&]
        {
            const juce::ScopedLock lock (p.getCallbackLock());
            const std::vector<float> row (p.mfVandrelParam + kParamsPerChannel * 2,
                                          p.mfVandrelParam + kParamsPerChannel * 3);
            const int fftSize = oldEngine->getFftSize();
            blockStarted = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            unchangedDuringBlock = std::vector<float> (p.mfVandrelParam + kParamsPerChannel * 2,
                                                       p.mfVandrelParam + kParamsPerChannel * 3) == row &&
                                   p.mpSimulation[2].get() == oldEngine && oldEngine->getFftSize() == fftSize &&
                                   p.miNumChannels == 2;
        });
    while (!blockStarted)
        std::this_thread::yield();
    p.setNumChannels (4, false);
    audio.join();

    EXPECT_TRUE (unchangedDuringBlock);
    EXPECT_EQ (p.miNumChannels, 4);
    EXPECT_NE (p.mpSimulation[2].get(), oldEngine);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (2, kDescChannelVol)],
               gParameterDescriptors[kDescChannelVol].normalisedDefault);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (2, 68)], 0.0f);
    EXPECT_GT (p.mpSimulation[2]->getFftSize(), 0);

    // The channel plays again once switched on.
    p.setParameter (hostIndexOf (2, 68), 1.0f);
    for (int block = 0; block < 8; ++block)
        renderConstant (0.1f, 0.1f, kBlock);
    EXPECT_EQ (p.miMixedChannelCount, 4);
}

// From a host thread (a state restore), the engines the channel had are not
// destroyed there: the cleanup timer destroys them on the message thread.
TEST_F (ChannelReAddWhileFading, EnginesReplacedOnAHostThreadGoOnTheMessageThread)
{
    auto& p = processor();
    p.setNumChannels (4, false);
    p.setRateAndBufferSizeDetails (48000.0, kBlock);
    p.prepareToPlay (48000.0, kBlock);
    renderConstant (0.1f, 0.1f, kBlock);
    p.setNumChannels (2, false);
    auto* const oldEngine = p.mpSimulation[2].get();
    ASSERT_NE (oldEngine, nullptr);

    std::thread ([&p] { p.setNumChannels (4, false); }).join();
    EXPECT_NE (p.mpSimulation[2].get(), oldEngine);
    {
        const juce::ScopedLock lock (p.mRetiredEnginesLock);
        ASSERT_EQ (p.mRetiredEngines.size(), 2u);
        EXPECT_EQ (p.mRetiredEngines[0].simulation.get(), oldEngine);
        EXPECT_TRUE (oldEngine->getImpulseThread()->threadShouldExit());
    }
    EXPECT_TRUE (testhelpers::pumpUntil (
        [&p]
        {
            const juce::ScopedLock lock (p.mRetiredEnginesLock);
            return p.mRetiredEngines.empty();
        }));
}
} // namespace
