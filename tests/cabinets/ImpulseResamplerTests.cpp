#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cabinets/ImpulseResampler.h"

namespace
{
std::vector<float> sine (double frequency, double rate, int length, int bufferLength)
{
    std::vector<float> x ((size_t)bufferLength, 0.0f);
    for (int i = 0; i < length; ++i)
        x[(size_t)i] = (float)std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return x;
}

TEST (ImpulseResampler, ConvertsASineToTheTargetRate)
{
    struct Case
    {
        double from, to;
        int inLength, outLength;
    };
    const Case cases[] = {
        {96000.0, 88200.0, 1792, 1792}, // banks and .vur files
        {44100.0, 88200.0, 4000, 4000}, // a user file cut to its own length
        {48000.0, 96000.0, 3000, 3000},
        {192000.0, 96000.0, 6000, 6000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from);
        ImpulseResampler resampler;
        ASSERT_TRUE (resampler.init (c.from, c.to, c.inLength, c.outLength));
        EXPECT_DOUBLE_EQ (resampler.getFactor(), c.to / c.from);

        auto buffer = sine (1000.0, c.from, c.inLength, std::max (c.inLength, c.outLength));
        resampler.process (buffer.data());

        // Away from both ends the output is the same sine at the new rate.
        const int usable = (int)std::min ((double)c.outLength, c.inLength * c.to / c.from);
        for (int i = 200; i < usable - 300; ++i)
            ASSERT_NEAR (buffer[(size_t)i], std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / c.to), 2e-3)
                << "sample " << i;
    }
}

TEST (ImpulseResampler, EveryBlockIsConvertedAsIfTheConverterWereNew)
{
    ImpulseResampler resampler;
    ASSERT_TRUE (resampler.init (96000.0, 88200.0, 1792, 1792));

    std::vector<float> impulse (1792, 0.0f);
    for (int i = 0; i < 1792; ++i)
        impulse[(size_t)i] = (float)(std::exp (-i / 90.0) * std::cos (i * 0.3));

    auto first = impulse;
    resampler.process (first.data());

    // Something else in between must not leave history behind.
    auto other = sine (5000.0, 96000.0, 1792, 1792);
    resampler.process (other.data());

    auto second = impulse;
    resampler.process (second.data());
    EXPECT_EQ (first, second);

    // The converter cannot reach the end of the block without further input:
    // the positions it does not reach are zero.
    EXPECT_EQ (second[1791], 0.0f);
    EXPECT_NE (second[0], 0.0f);
}

TEST (ImpulseResampler, WithoutAConverterProcessLeavesTheBuffer)
{
    ImpulseResampler fresh;
    EXPECT_FALSE (fresh.isOpen());
    std::vector<float> buffer (16, 0.5f);
    fresh.process (buffer.data());
    EXPECT_EQ (buffer, std::vector<float> (16, 0.5f));

    ImpulseResampler invalid;
    EXPECT_FALSE (invalid.init (0.0, 88200.0, 16, 16));
    EXPECT_FALSE (invalid.init (96000.0, 88200.0, 0, 16));
    invalid.process (buffer.data());
    EXPECT_EQ (buffer, std::vector<float> (16, 0.5f));

    // Opening again replaces the converter.
    ASSERT_TRUE (invalid.init (96000.0, 88200.0, 16, 16));
    ASSERT_TRUE (invalid.init (88200.0, 96000.0, 32, 32));
    EXPECT_EQ (invalid.getInputLength(), 32);
    EXPECT_EQ (invalid.getOutputLength(), 32);
}
} // namespace
