// A host that automates the microphone place from its audio thread: the
// change reaches the channel at once, but the impulse request (which copies
// the cabinet record and takes the impulse thread's lock) is left for the
// message thread, so the calling thread allocates nothing and never waits on
// the impulse thread.
#include "ProcessorFixture.h"

#include "support/AllocationGuard.h"
#include "dsp/VandrelSimulationHP.h"

#include <thread>

namespace
{
using processortest::ProcessorTest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kArcadeMode = 2;
constexpr int kDescMikingDistance = 12;

using OffMessageThreadAutomation = ProcessorTest;

TEST_F (OffMessageThreadAutomation, AMikingChangeAllocatesNothingOnTheCallingThreadAndIsPostedByTheMessageThread)
{
    auto& p = processor();
    p.setParameter (kArcadeMode, 0.0f); // the miking controls act in the full simulation
    p.setRateAndBufferSizeDetails (kRate, kBlock);
    p.prepareToPlay (kRate, kBlock);
    auto& engine = *p.mpSimulation[0];

    // Let the first impulse switch in, so a new one can be seen arriving.
    std::vector<float> silence ((size_t)kBlock, 0.0f);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        float* channels[] = {silence.data(), silence.data()};
        juce::AudioBuffer<float> buffer (channels, 2, kBlock);
        p.processBlock (buffer, midi);
    }
    ASSERT_FALSE (engine.mbNewImpulseReady.load());

    long allocations = -1;
    std::thread automation (
        [&]
        {
            AllocationGuard guard;
            p.setParameter (hostIndexOf (0, kDescMikingDistance), 0.5f);
            allocations = guard.getNumAllocations();
        });
    automation.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_FLOAT_EQ (engine.mfDistance, 0.5f);
    EXPECT_TRUE (engine.mbImpulseRequestDeferred.load());

    // The message thread posts the request and the new impulse arrives.
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return engine.mbNewImpulseReady.load(); }));
    EXPECT_FALSE (engine.mbImpulseRequestDeferred.load());
}
} // namespace
