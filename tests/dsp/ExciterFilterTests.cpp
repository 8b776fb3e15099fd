// The exciter: unity at zero gains, its response against the analog prototype
// through the bilinear transform, gain ramps over one block, on/off crossfades
// and an untouched signal while off.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ParameterTables.h"
#include "dsp/ExciterFilter.h"
#include "support/AllocationGuard.h"
#include "support/TestSignals.h"

namespace
{
// Compares the exciter with an analog second-order prototype, with other instances of itself and
// with its untouched input. makeExciter supplies filters whose switch and gains have settled while
// their states are still 0, so two of them built alike and fed the same signal stay in step. The
// ramp and crossfade tests rely on this: they mix the outputs of such reference filters with
// rampAt and expect the filter under test to match. The lane test does the same between single
// processing and processLanes, down to the bits.
constexpr double kPi = 3.14159265358979323846;

// Weight of sample i in a linear fade over n samples: exactly 0 at the first and 1 at the last,
// and 1 straight away when the block has a single sample.
float rampAt (int i, int n)
{
    return n > 1 ? (float)i / (float)(n - 1) : 1.0f;
}

// The exciter has no parameter row here, so values are passed along with each change. With "on"
// false nothing is processed: the gains are set but their ramps are still to come.
ExciterFilter makeExciter (double rate, float high, float low, bool on)
{
    ExciterFilter exciter (nullptr);
    exciter.setSampleRate (rate);
    exciter.setMaxBlockSize (4096);
    exciter.parameterChanged (kDescExciterHighGain, high);
    exciter.parameterChanged (kDescExciterLowGain, low);
    if (on)
    {
        exciter.parameterChanged (kDescExciterOnOff, 1.0f);
        // Settle the on switch and the gain ramps on silence: the states stay 0.
        std::vector<float> silence (64, 0.0f);
        exciter.process (silence.data(), (int)silence.size());
    }
    return exciter;
}

// Magnitude of (H s^2 + k s + L) / (s^2 + k s + 1), s normalised to the corner,
// mapped through the bilinear transform prewarped at the corner.
double prototypeMagnitude (double freq, double rate, double high, double low)
{
    // The damping, about 4.74342, is the same number as gfExciterDamping.
    const double k = 1.5 * std::sqrt (10.0);
    const double g = std::tan (kPi * 709.36169 / rate);
    // Dividing by g puts the corner at s = j. There s * s + 1 vanishes and the denominator is j *
    // k: with H = 5.62 and L = 1 the magnitude is |-4.62 + 4.74j| / 4.74 = 1.40. Far above the
    // corner the result tends to H, far below it to L.
    const std::complex<double> s (0.0, std::tan (kPi * freq / rate) / g);
    return std::abs ((high * s * s + k * s + low) / (s * s + k * s + 1.0));
}

// Amplitude of the steady response to a unit sine, by correlation over whole
// periods after the filter has settled.
double measuredMagnitude (ExciterFilter& exciter, double freq, double rate)
{
    // A tenth of a second, 9600 samples at 96 kHz, for the start-up transient to die away.
    const int settle = (int)rate / 10;
    const int periods = 50;
    // Rounded to whole samples: 60 Hz at 96 kHz gives exactly 80000, while 709 Hz at 88.2 kHz
    // gives 6220 for 6220.03, an error far below the tolerance.
    const int measure = (int)std::lround (periods * rate / freq);
    std::vector<float> x ((size_t)(settle + measure));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float)std::sin (2.0 * kPi * freq * (double)i / rate);
    std::vector<float> y = x;
    for (int start = 0; start < (int)y.size(); start += 512)
        exciter.process (y.data() + start, std::min (512, (int)y.size() - start));
    double re = 0.0, im = 0.0;
    for (int i = settle; i < settle + measure; ++i)
    {
        const double phase = 2.0 * kPi * freq * (double)i / rate;
        // Sine and cosine sums together catch the output whatever its phase shift. Over whole
        // periods a sine of amplitude A sums to A * measure / 2, hence the factor 2 in the result.
        re += y[(size_t)i] * std::sin (phase);
        im += y[(size_t)i] * std::cos (phase);
    }
    return 2.0 * std::hypot (re, im) / measure;
}

// prototypeMagnitude carries the same corner and damping as literals, so a change to these
// constants has to be made there as well.
TEST (ExciterFilter, ConstantsAreTheFixedCornerAndDamping)
{
    EXPECT_FLOAT_EQ (gfExciterFrequency, 709.36169f);
    EXPECT_EQ (gfExciterDamping, 4.7434168f);
}

TEST (ExciterFilter, ZeroGainsGiveTheInputAtEitherRate)
{
    for (double rate : {88200.0, 96000.0})
    {
        auto exciter = makeExciter (rate, 0.0f, 0.0f, true);
        const auto x = TestSignals::randomSignal (4096, 11);
        auto y = x;
        // Two calls, so the filter state also has to carry over the block boundary.
        exciter.process (y.data(), 2048);
        exciter.process (y.data() + 2048, 2048);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], x[i], 2.0e-6) << "rate " << rate << " sample " << i;
    }
}

TEST (ExciterFilter, ResponseFollowsTheAnalogPrototype)
{
    struct Case
    {
        float high, low;
        double freq, rate;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 10000.0, 96000.0}, {1.0f, 0.0f, 709.0, 88200.0}, {0.0f, 1.0f, 60.0, 96000.0},
        {0.0f, 1.0f, 2000.0, 88200.0},  {0.5f, 0.3f, 300.0, 96000.0}, {0.4f, 0.8f, 5000.0, 88200.0},
    };
    for (const auto& c : cases)
    {
        auto exciter = makeExciter (c.rate, c.high, c.low, true);
        // The gain law: a value v is 0.75 * v decades of amplitude, or 15 dB at v = 1. So 0 gives
        // 1, 0.5 gives 2.37 and 1 gives 5.62.
        const double expected =
            prototypeMagnitude (c.freq, c.rate, std::pow (10.0, 0.75 * c.high), std::pow (10.0, 0.75 * c.low));
        EXPECT_NEAR (measuredMagnitude (exciter, c.freq, c.rate) / expected, 1.0, 2.0e-3)
            << "high " << c.high << " low " << c.low << " at " << c.freq << " Hz";
    }
    // The top of the high gain is about +15 dB well above the corner.
    auto exciter = makeExciter (96000.0, 1.0f, 0.0f, true);
    EXPECT_NEAR (measuredMagnitude (exciter, 40000.0, 96000.0), std::pow (10.0, 0.75), 0.03);
}

// The filter's parts do not depend on the gains, so a stage ramping from gain
// A to gain B gives x + (A-part) + c * (B-part - A-part), with the parts taken
// from stages fixed at A and B fed the same signal.
TEST (ExciterFilter, GainChangesRampAcrossOneBlockFromTheCurrentGain)
{
    const int n = 300;
    const float values[] = {0.0f, 0.9f, 0.2f}; // two changes, each from where the last ended
    for (int which : {kDescExciterHighGain, kDescExciterLowGain})
    {
        auto ramped = makeExciter (96000.0, 0.0f, 0.0f, true);
        const auto x = TestSignals::randomSignal (3 * n, 5);
        std::vector<float> out = x;
        // The first block passes at zero gains, so the first change meets a filter with some
        // history.
        ramped.process (out.data(), n);
        for (int step = 1; step < 3; ++step)
        {
            const bool high = which == kDescExciterHighGain;
            const float fromValue = values[step - 1], toValue = values[step];
            auto from = makeExciter (96000.0, high ? fromValue : 0.0f, high ? 0.0f : fromValue, true);
            auto to = makeExciter (96000.0, high ? toValue : 0.0f, high ? 0.0f : toValue, true);
            std::vector<float> a = x, b = x;
            // Both references start at the beginning of the signal and run to the end of the
            // current block, 600 samples at step 1 and 900 at step 2. That gives them the same
            // input history as the ramped filter; starting them at the block itself would leave
            // their states at 0.
            from.process (a.data(), n * (step + 1));
            to.process (b.data(), n * (step + 1));

            ramped.parameterChanged (which, values[step]);
            float* block = out.data() + step * n;
            ramped.process (block, n);
            for (int i = 0; i < n; ++i)
            {
                const size_t j = (size_t)(step * n + i);
                const float expected = a[j] + rampAt (i, n) * (b[j] - a[j]);
                ASSERT_NEAR (block[i], expected, 2.0e-5) << "step " << step << " sample " << i;
            }
            // At weight 1 the old gain has no share left, so the tolerance can be tighter than
            // within the ramp.
            EXPECT_NEAR (block[n - 1], b[(size_t)(step * n + n - 1)], 1.0e-6) << "complete at the last sample";
        }
    }
}

TEST (ExciterFilter, SwitchingCrossfadesOverOneBlock)
{
    const int n = 256;
    auto switched = makeExciter (88200.0, 0.8f, 0.1f, true);
    auto reference = makeExciter (88200.0, 0.8f, 0.1f, true);
    const auto x = TestSignals::randomSignal (3 * n, 9);
    std::vector<float> wet = x, out = x;
    // The reference stays on for all three blocks and gives the wet signal for both fades.
    reference.process (wet.data(), 3 * n);

    switched.process (out.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (out[(size_t)i], wet[(size_t)i], 1.0e-6) << "on";

    switched.parameterChanged (kDescExciterOnOff, 0.0f);
    switched.process (out.data() + n, n);
    for (int i = 0; i < n; ++i)
    {
        const size_t j = (size_t)(n + i);
        ASSERT_NEAR (out[j], (1.0f - rampAt (i, n)) * wet[j] + rampAt (i, n) * x[j], 1.0e-5) << "out " << i;
    }
    EXPECT_EQ (out[(size_t)(2 * n - 1)], x[(size_t)(2 * n - 1)]) << "the last sample of the fade out is dry";

    // Switched on again right after the fade-out block. The filter ran through that block, so its
    // state still matches the reference; a block spent fully off in between would have frozen it
    // and the two would part.
    switched.parameterChanged (kDescExciterOnOff, 1.0f);
    switched.process (out.data() + 2 * n, n);
    for (int i = 0; i < n; ++i)
    {
        const size_t j = (size_t)(2 * n + i);
        ASSERT_NEAR (out[j], (1.0f - rampAt (i, n)) * x[j] + rampAt (i, n) * wet[j], 1.0e-5) << "in " << i;
    }
    EXPECT_EQ (out[(size_t)(2 * n)], x[(size_t)(2 * n)]) << "the first sample of the fade in is dry";
}

TEST (ExciterFilter, OffLeavesSamplesUntouchedAndKeepsState)
{
    auto exciter = makeExciter (96000.0, 1.0f, 1.0f, true);
    auto warm = TestSignals::randomSignal (500, 3);
    exciter.process (warm.data(), 500);
    exciter.parameterChanged (kDescExciterOnOff, 0.0f);
    exciter.process (warm.data(), 500); // fade out
    // Taken after the fade out has finished, since that block still moves the states.
    const float state1 = exciter.mfState1, state2 = exciter.mfState2;

    const auto x = TestSignals::randomSignal (1000, 4);
    auto y = x;
    // A gain change while off must reach neither the samples nor the states.
    exciter.parameterChanged (kDescExciterHighGain, 0.3f);
    exciter.process (y.data(), 1000);
    EXPECT_EQ (y, x);
    EXPECT_EQ (exciter.mfState1, state1);
    EXPECT_EQ (exciter.mfState2, state2);

    // This one was never sent a switch value. The buffer y still equals x at this point and serves
    // as its input.
    ExciterFilter fresh (nullptr);
    fresh.setSampleRate (96000.0);
    exciter.parameterChanged (kDescExciterOnOff, 0.2f); // still off
    fresh.process (y.data(), 1000);
    EXPECT_EQ (y, x) << "off by default";
}

TEST (ExciterFilter, BadValuesAndStatesNeverReachTheOutput)
{
    auto exciter = makeExciter (96000.0, 0.5f, 0.5f, true);
    exciter.parameterChanged (kDescExciterHighGain, std::nanf (""));
    // The states feed back into the filter, so a NaN left there would spoil the samples that
    // follow; the other value is below the normal float range.
    exciter.mfState1 = std::nanf ("");
    exciter.mfState2 = 1.0e-40f;
    auto y = TestSignals::randomSignal (256, 8);
    exciter.process (y.data(), 256);
    for (float v : y)
        ASSERT_TRUE (std::isfinite (v));
    // The NaN gain is ignored and the target keeps the value made from 0.5, about 2.37.
    EXPECT_EQ (exciter.mfHighGainTarget, std::pow (10.0f, 0.75f * 0.5f));
}

TEST (ExciterFilter, ProcessDoesNotAllocate)
{
    auto exciter = makeExciter (96000.0, 0.0f, 0.0f, false);
    std::vector<float> block (4096, 0.25f);
    AllocationGuard guard;
    // Both changes come before the first block, so the fade in and the gain ramp run together
    // under the guard.
    exciter.parameterChanged (kDescExciterOnOff, 1.0f);
    exciter.parameterChanged (kDescExciterHighGain, 0.7f);
    for (int n : {4096, 17, 1, 1000})
        exciter.process (block.data(), n);
    EXPECT_EQ (guard.getNumAllocations(), 0);
    EXPECT_EQ (guard.getNumDeallocations(), 0);
}

// Compares by bit pattern because float equality is not enough here: it takes 0 and -0 as equal
// and a NaN as different from itself.
std::vector<std::uint32_t> bitsOf (const std::vector<float>& x)
{
    std::vector<std::uint32_t> bits (x.size());
    std::memcpy (bits.data(), x.data(), x.size() * sizeof (float));
    return bits;
}

// Up to four exciters in lanes give, bit for bit, what each gives on its own,
// while others of the group ramp a gain, switch, or take a state below the
// normal range; a missing exciter or buffer is skipped.
TEST (ExciterFilterLanes, EachLaneIsBitIdenticalToItsExciterAlone)
{
    const float gains[4][2] = {{0.7f, 0.6f}, {0.0f, 1.0f}, {1.0f, 0.2f}, {0.4f, 0.0f}};
    // Lengths from 1 to 512, multiples of four and others. The 30 rounds go through the list three
    // times, so a length comes up with different changes in progress.
    const int blocks[] = {256, 1, 3, 5, 128, 255, 512, 7, 64, 4};
    for (int count = 1; count <= 4; ++count)
    {
        SCOPED_TRACE (count);
        std::vector<ExciterFilter> alone, lanes;
        for (int j = 0; j < count; ++j)
        {
            alone.push_back (makeExciter (96000.0, gains[j][0], gains[j][1], true));
            lanes.push_back (makeExciter (96000.0, gains[j][0], gains[j][1], true));
        }
        unsigned seed = 3;
        for (int round = 0; round < 30; ++round)
        {
            const int n = blocks[(size_t)round % std::size (blocks)];
            // The lane to disturb moves on every three rounds: rounds 0 to 2 take lane 0, rounds 3
            // to 5 lane 1, and so on, wrapping at count.
            const size_t changed = (size_t)(round / 3 % count);
            // The same change goes to both groups, which is what keeps them comparable.
            for (auto* group : {&alone, &lanes})
            {
                auto& e = (*group)[changed];
                // Every third round sets a new high gain, from 0 up to 0.81 at round 27. Rounds 4
                // and 22 switch off and round 13 switches on; with three lanes all of these fall
                // on lane 1. Rounds 8, 17 and 26 plant a state below the normal float range.
                if (round % 3 == 0)
                    e.parameterChanged (kDescExciterHighGain, 0.03f * (float)round);
                else if (round % 9 == 4)
                    e.parameterChanged (kDescExciterOnOff, round % 18 == 4 ? 0.0f : 1.0f);
                else if (round % 9 == 8)
                    e.mfState1 = e.mfState2 = 1.0e-39f;
            }

            std::vector<std::vector<float>> in, out;
            float* pointers[4] = {};
            ExciterFilter* exciters[4] = {};
            for (int j = 0; j < count; ++j)
            {
                // Different noise for each lane and round, so samples or states mixed up between
                // lanes would show.
                in.push_back (TestSignals::randomSignal (n, seed++, 0.8f));
                out.push_back (in.back());
            }
            for (int j = 0; j < count; ++j)
            {
                pointers[j] = out[(size_t)j].data();
                exciters[j] = &lanes[(size_t)j];
                alone[(size_t)j].process (in[(size_t)j].data(), n);
            }
            {
                // The guard has its own scope, so the buffers built before it and the bit copies
                // made after it are not counted.
                AllocationGuard guard;
                ExciterFilter::processLanes (exciters, pointers, count, n);
                EXPECT_EQ (guard.getNumAllocations(), 0);
            }
            for (int j = 0; j < count; ++j)
            {
                ASSERT_EQ (bitsOf (in[(size_t)j]), bitsOf (out[(size_t)j])) << "lane " << j << " round " << round;
                // The states are compared too, so a difference is caught in the round that causes
                // it and not first in the samples of a later one.
                ASSERT_EQ (bitsOf ({alone[(size_t)j].mfState1, alone[(size_t)j].mfState2}),
                           bitsOf ({lanes[(size_t)j].mfState1, lanes[(size_t)j].mfState2}));
            }
        }
    }

    ExciterFilter first = makeExciter (96000.0, 0.7f, 0.6f, true), reference = first;
    const auto x = TestSignals::randomSignal (300, 11u);
    auto a = x, expected = x, untouched = x;
    float* pointers[3] = {a.data(), untouched.data(), nullptr};
    // Lane 1 has a buffer but no exciter, lane 2 an exciter but no buffer. The exciter in lane 2
    // is the reference itself: if the call moved its state, the expected signal computed from it
    // below would no longer match lane 0.
    ExciterFilter* exciters[3] = {&first, nullptr, &reference};
    ExciterFilter::processLanes (exciters, pointers, 3, 300);
    // A missing array makes the whole call do nothing; processing the buffer of lane 0 a second
    // time would break the comparison below.
    ExciterFilter::processLanes (nullptr, pointers, 3, 300);
    ExciterFilter::processLanes (exciters, nullptr, 3, 300);
    reference.process (expected.data(), 300);
    EXPECT_EQ (bitsOf (a), bitsOf (expected));
    EXPECT_EQ (untouched, x);
}
} // namespace
