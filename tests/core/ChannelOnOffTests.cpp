// A channel's "Channel On/Off" value below 0.5 switches it off for every part
// of the processing alike: the mixer no longer runs it, and the channels that
// shared its input transforms take them from a channel that still runs.
#include "ProcessorFixture.h"

#include <cmath>
#include <vector>

namespace
{
using processortest::bandLimitedSignal;
using processortest::ProcessorTest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kArcadeMode = 2;
constexpr int kDescPowerAmp = 3;
constexpr int kDescChannelOnOff = 68;

class ChannelOnOff : public ProcessorTest
{
protected:
    // The full simulation with four channels whose power amplifiers are off,
    // so that the channels of each side share the first one's input
    // transforms; all on for a while, then channel 0 gets offValue, and a
    // while longer.
    std::vector<std::vector<float>> playSwitchingChannelZeroTo (float offValue)
    {
        auto& p = processor();
        p.setParameter (kArcadeMode, 0.0f);
        p.setNumChannels (4, false);
        for (int c = 0; c < 4; ++c)
        {
            p.setParameter (hostIndexOf (c, kDescChannelOnOff), 1.0f);
            p.setParameter (hostIndexOf (c, kDescPowerAmp), 0.0f);
        }
        p.setRateAndBufferSizeDetails (kRate, kBlock);
        p.prepareToPlay (kRate, kBlock);

        const int half = 24 * kBlock;
        const auto before = render ({bandLimitedSignal (half), bandLimitedSignal (half, 1.0)}, kBlock);
        p.setParameter (hostIndexOf (0, kDescChannelOnOff), offValue);
        auto after = render ({bandLimitedSignal (half, 2.0), bandLimitedSignal (half, 3.0)}, kBlock);
        for (size_t side = 0; side < 2; ++side)
            after[side].insert (after[side].begin(), before[side].begin(), before[side].end());
        return after;
    }
};

TEST_F (ChannelOnOff, AnOnOffValueBelowHalfPlaysAsOff)
{
    const auto off = playSwitchingChannelZeroTo (0.0f);
    for (const float value : {0.3f, 0.49f})
    {
        SCOPED_TRACE (value);
        recreateProcessor();
        const auto low = playSwitchingChannelZeroTo (value);
        for (size_t side = 0; side < 2; ++side)
        {
            ASSERT_EQ (low[side].size(), off[side].size());
            double difference = 0.0, level = 0.0;
            for (size_t i = 0; i < off[side].size(); ++i)
            {
                difference = std::max (difference, (double)std::fabs (low[side][i] - off[side][i]));
                level = std::max (level, (double)std::fabs (off[side][i]));
            }
            EXPECT_GT (level, 0.01) << "side " << side;
            EXPECT_LE (difference, 1.0e-6) << "side " << side;
        }
    }
}
} // namespace
