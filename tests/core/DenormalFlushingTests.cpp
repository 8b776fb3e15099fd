// Denormal numbers are flushed on the host's audio thread: processBlock sets
// the mode itself, since the mode is per thread and the constructor runs on
// the message thread.
#include "ProcessorFixture.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
using processortest::ProcessorTest;

// From the bits: this thread flushes denormals, and its comparisons see them as zero.
bool isDenormal (float value)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
}

using DenormalFlushing = ProcessorTest;

TEST_F (DenormalFlushing, ABlockOnAThreadThatKeepsDenormalsGivesNone)
{
    auto& p = processor();
    switchStagesOff (2);
    p.setParameter (0, 0.0f); // input level -12 dB: the smallest normal numbers become denormal
    p.prepareToPlay (44100.0, 256);

    std::vector<std::vector<float>> out;
    // A host thread that keeps denormals (a new thread inherits the mode of
    // its creator, so it is set here).
    std::thread host (
        [&]
        {
            juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
            const std::vector<float> tiny (256 * 8, 1.5e-38f);
            out = render ({tiny, tiny}, 256);
        });
    host.join();

    int denormals = 0;
    for (const auto& side : out)
        for (float v : side)
            denormals += isDenormal (v) ? 1 : 0;
    EXPECT_EQ (denormals, 0);
}
} // namespace
