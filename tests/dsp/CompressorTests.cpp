// The compressor: its steady gain law against the threshold/ratio curve, the
// envelope against a plain reference integration, threshold and make-up ramps
// over one block, on/off crossfades, the meter's gain and an untouched signal
// while off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/Compressor.h"
#include "support/AllocationGuard.h"
#include "support/TestSignals.h"

namespace
{
// Checks the compressor against formulas worked out here in double precision. CompressorFixture
// owns the parameter row the compressor reads: it fills the row, sets rate and block size, calls
// updateAllParameters and runs a short silence, so a test starts with the switch settled and the
// envelope at 0. From there set changes one value and run feeds a signal in place, block by block.
// Expected levels come from thresholdOf, makeUpOf and the step tables, and the results are read
// from the samples, the meter and the compressor's own envelope fields.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 96000.0;

// Position of sample i in a block's linear ramp: the first sample is at 0 and the last at exactly
// 1, so sample 128 of 256 is at 128/255 = 0.502. A block of one sample is at the end of its ramp
// at once, which also avoids dividing by zero.
float rampAt (int i, int n)
{
    return n > 1 ? (float)i / (float)(n - 1) : 1.0f;
}

// The normalised value that selects step k of a 128-step table.
float valueOfStep (int k)
{
    // The added half keeps v * 127 midway between two whole numbers, so float rounding cannot tip
    // it into a neighbouring step: step 60 gives 0.47638, and times 127 that is 60.5 again.
    return ((float)k + 0.5f) / 127.0f;
}

// Threshold as a power, hence the division by 10: it is compared with a mean square, not with an
// amplitude. v = 1 is 0 dB or 1.0, v = 0.5 is -31.5 dB or about 7.08e-4, and v = 0 is -63 dB.
double thresholdOf (float v)
{
    return std::pow (10.0, (63.0 * v - 63.0) / 10.0);
}

double makeUpOf (float v)
{
    return std::pow (10.0, 63.0 * v / 20.0);
}

// A compressor with its own parameter row, prepared at a rate.
struct CompressorFixture
{
    std::array<RelaxedFloat, kNumDescriptors> values{};
    // Bound to this object's own row, so values has to be declared before comp; a copied fixture
    // would hold a compressor bound to the row of the original.
    Compressor comp{nullptr, values.data()};

    CompressorFixture (float threshold, int ratioStep, int attackStep, int releaseStep, float makeUp, bool on = true,
                       double rate = kRate)
    {
        values[kDescCompOnOff] = on ? 1.0f : 0.0f;
        values[kDescCompThreshold] = threshold;
        values[kDescCompRatio] = valueOfStep (ratioStep);
        values[kDescCompAttack] = valueOfStep (attackStep);
        values[kDescCompRelease] = valueOfStep (releaseStep);
        values[kDescCompMakeUp] = makeUp;
        // The rate has to be known before updateAllParameters, because the attack and release
        // coefficients depend on it.
        comp.setSampleRate (rate);
        comp.setMaxBlockSize (4096);
        comp.updateAllParameters();
        // Settle the on switch on silence: the envelope stays 0.
        std::vector<float> silence (64, 0.0f);
        comp.process (silence.data(), (int)silence.size());
    }

    // The value goes into the row first: parameterChanged is given only the index and picks the
    // value up from there.
    void set (int descriptor, float value)
    {
        values[(size_t)descriptor] = value;
        comp.parameterChanged (descriptor);
    }

    // Processes x in place and carries the compressor's state from block to block. The last block
    // takes what is left: 9600 samples in blocks of 512 are 18 full blocks and one of 384.
    void run (std::vector<float>& x, int block = 512)
    {
        for (int start = 0; start < (int)x.size(); start += block)
            comp.process (x.data() + start, std::min (block, (int)x.size() - start));
    }
};

// The phase starts at 0 and advances at kRate, whatever rate a fixture was given.
std::vector<float> sine (double amplitude, double freq, int n)
{
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = (float)(amplitude * std::sin (2.0 * kPi * freq * i / kRate));
    return x;
}

// Covers the samples from "from" up to but not including "to"; the range must not be empty, since
// its length is the divisor.
double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double)x[(size_t)i] * x[(size_t)i];
    return std::sqrt (sum / (to - from));
}

TEST (Compressor, SteadySineFollowsTheThresholdAndRatioCurve)
{
    struct Case
    {
        double amplitude;
        float threshold;
        int ratioStep;
        float makeUp;
    };
    const Case cases[] = {
        {1.0, 0.5f, 60, 0.0f},  {0.5, 0.3f, 127, 0.0f}, {0.8, 0.7f, 20, 0.2f},
        {0.1, 0.2f, 90, 0.5f},  {1.0, 0.9f, 40, 0.1f},  {0.01, 0.5f, 127, 0.3f}, // below the threshold
        {0.7, 0.05f, 0, 0.25f},                                                  // ratio 1: no compression
    };
    for (const auto& c : cases)
    {
        CompressorFixture f (c.threshold, c.ratioStep, 40, 40, c.makeUp);
        const int n = (int)kRate; // 1 s of 1 kHz: whole periods
        auto y = sine (c.amplitude, 1000.0, n);
        f.run (y);

        // Mean square of a sine, A * A / 2, which is what the power envelope settles around.
        const double power = c.amplitude * c.amplitude / 2.0;
        const double threshold = thresholdOf (c.threshold);
        const double ratio = gStepTable1To20[c.ratioStep];
        // Above the threshold the excess in dB is divided by the ratio; below it the power passes
        // unchanged. For amplitude 0.01 the power 5e-5 lies under the threshold 7.08e-4, so only
        // the make-up of 18.9 dB (8.81) acts and the expected RMS is 0.00707 * 8.81 = 0.0623.
        const double outPower = power < threshold ? power : threshold * std::pow (power / threshold, 1.0 / ratio);
        const double expected = std::sqrt (outPower) * makeUpOf (c.makeUp);
        // The first half second lets the envelope settle; the second half holds 500 whole periods,
        // so the RMS has no error from a cut period.
        const int from = n / 2;
        EXPECT_NEAR (rms (y, from, n) / expected, 1.0, 5.0e-3)
            << "amplitude " << c.amplitude << " threshold " << c.threshold << " ratio step " << c.ratioStep;
        // The square root turns the power ratio into an amplitude gain. Make-up is left out
        // because the meter does not include it.
        const double expectedGain = std::sqrt (outPower / power);
        EXPECT_NEAR (f.comp.getCurrentGain() / expectedGain, 1.0, 5.0e-3) << "the meter shows the applied gain";
    }
}

TEST (Compressor, ProcessedSamplesAreTheMeteredGainTimesMakeUp)
{
    CompressorFixture f (0.4f, 80, 30, 30, 0.3f);
    auto x = sine (0.9, 440.0, 9600);
    auto y = x;
    f.run (y, 480);
    const float makeUp = (float)makeUpOf (0.3f);
    // The meter holds the gain of the last sample processed, so only that sample can be checked
    // against it.
    EXPECT_NEAR (y.back(), x.back() * f.comp.getCurrentGain() * makeUp, 1.0e-5);
    // Makes sure the signal really was compressed; with a gain of 1 the check above would prove
    // little.
    EXPECT_LT (f.comp.getCurrentGain(), 0.99f);
}

// The envelope and the gain against a plain double-precision integration of
// the one-pole power average and the attack/release smoother.
TEST (Compressor, AttackAndReleaseFollowAReferenceIntegration)
{
    struct Case
    {
        int attackStep, releaseStep;
    };
    const Case cases[] = {{0, 0}, {5, 60}, {40, 10}, {100, 127}, {127, 90}};
    for (const auto& c : cases)
    {
        const float thresholdValue = 0.6f;
        const int ratioStep = 70;
        CompressorFixture f (thresholdValue, ratioStep, c.attackStep, c.releaseStep, 0.0f);

        const double T = 1.0 / kRate;
        const double attack = gStepTable01To200[c.attackStep];
        const double release = gStepTable10To500[c.releaseStep];
        // The table times are in milliseconds, so 1000 / attack is a rate per second and T makes
        // it per sample. A time of 1 ms at 96 kHz gives exp(-0.0654) = 0.937.
        const double attackCoef = std::exp (-2.0 * kPi * 1000.0 * T / attack);
        const double releaseCoef = std::exp (-2.0 * kPi * 1000.0 * T / release);
        // The averaging time of the power, in seconds, is 20 ms for long attacks and shrinks with
        // short ones. The two branches meet at 1.1 ms, where 0.01 * 1.1 + 0.009 = 0.02, so there
        // is no jump; an attack of 0.1 ms gives 10 ms.
        const double envCoef = T / (attack > 1.1 ? 0.02 : 0.01 * attack + 0.009);
        const double threshold = thresholdOf (thresholdValue);
        // The half turns a power ratio into an amplitude gain. At ratio 4 the exponent is -0.375,
        // so an envelope 10 dB over the threshold gets 10^-0.375 = 0.42, or -7.5 dB.
        const double exponent = (1.0 / gStepTable1To20[ratioStep] - 1.0) * 0.5;

        // Loud steady level, then a quieter one, then silence.
        std::vector<float> x ((size_t)(3 * 9600));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = i < 9600 ? 0.9f : (i < 19200 ? 0.3f : 0.0f);
        double p = 0.0, e = 0.0, gain = 1.0;
        for (int start = 0; start < (int)x.size(); start += 480)
        {
            std::vector<float> block (x.begin() + start, x.begin() + start + 480);
            f.comp.process (block.data(), 480);
            for (int i = 0; i < 480; ++i)
            {
                const double s = x[(size_t)(start + i)];
                // The order matters: the new average p is compared with the envelope of the
                // previous sample to choose attack or release, and only then does e move. The gain
                // uses the updated e.
                p = envCoef * s * s + (1.0 - envCoef) * p;
                const double a = e < p ? attackCoef : releaseCoef;
                e = (1.0 - a) * p + a * e;
                gain = e < threshold ? 1.0 : std::pow (e / threshold, exponent);
                // A silent sample gives no gain to divide out, so in the last third only the
                // envelope and the meter are compared.
                if (s != 0.0)
                {
                    ASSERT_NEAR (block[(size_t)i] / s / gain, 1.0, 2.0e-3)
                        << "attack step " << c.attackStep << " release step " << c.releaseStep << " sample "
                        << start + i;
                }
            }
            // The small absolute term keeps the tolerance usable as the envelope decays towards 0.
            ASSERT_NEAR (f.comp.mfEnvelope, e, 1.0e-3 * e + 1.0e-12);
        }
        EXPECT_NEAR (f.comp.getCurrentGain() / gain, 1.0, 2.0e-3) << "the meter during the release";
        std::vector<float> silence ((size_t)kRate * 4, 0.0f);
        f.run (silence);
        EXPECT_EQ (f.comp.getCurrentGain(), 1.0f) << "silence ends below any threshold";
    }
}

// The changes sent before a rate exists leave both times at 0. Their values stay in the row, and
// updateAllParameters reads them from it once the rate is set, for the times as well as the
// coefficients.
TEST (Compressor, AttackBeforeTheRateIsSetWaitsForTheFullUpdate)
{
    std::array<RelaxedFloat, kNumDescriptors> values{};
    Compressor comp (nullptr, values.data());
    values[kDescCompAttack] = valueOfStep (50);
    values[kDescCompRelease] = valueOfStep (50);
    comp.parameterChanged (kDescCompAttack);
    comp.parameterChanged (kDescCompRelease);
    EXPECT_EQ (comp.mfAttackMs, 0.0f);
    EXPECT_EQ (comp.mfReleaseMs, 0.0f);
    comp.setSampleRate (88200.0);
    comp.updateAllParameters();
    EXPECT_EQ (comp.mfAttackMs, (float)gStepTable01To200[50]);
    EXPECT_EQ (comp.mfReleaseMs, (float)gStepTable10To500[50]);
    EXPECT_NEAR (comp.mfAttackCoef, std::exp (-2.0 * kPi * 1000.0 / 88200.0 / gStepTable01To200[50]), 1.0e-6);
}

// With ratio 1 the gain is 1, so a make-up change shows as a pure ramp of the
// input: from the gain reached so far to the new one across the next block.
TEST (Compressor, MakeUpChangesRampAcrossOneBlockFromTheCurrentGain)
{
    const int n = 333;
    CompressorFixture f (0.0f, 0, 40, 40, 0.0f);
    const auto x = TestSignals::randomSignal (n, 2, 0.5f);
    const float steps[] = {0.0f, 0.4f, 0.1f};
    // Starts at 1 because steps[0] is the make-up the fixture was built with. The second change
    // therefore has to ramp down from 18.2 (v = 0.4) to 2.07 (v = 0.1), not from 1.
    for (int s = 1; s < 3; ++s)
    {
        f.set (kDescCompMakeUp, steps[s]);
        auto y = x;
        f.comp.process (y.data(), n);
        const double from = makeUpOf (steps[s - 1]), to = makeUpOf (steps[s]);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (y[(size_t)i], x[(size_t)i] * (from + (to - from) * rampAt (i, n)), 1.0e-4 * to);
        // The same input again without a change: the full new gain must hold from the first
        // sample, so a finished ramp is not started again.
        y = x;
        f.comp.process (y.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (y[(size_t)i], x[(size_t)i] * to, 1.0e-4 * to) << "settled";
    }
}

// On a settled constant level the envelope is constant, so the gain of each
// sample shows the threshold's ramp: the comparison and the inverse threshold
// both move across the block.
TEST (Compressor, ThresholdChangesRampAcrossOneBlock)
{
    const int n = 400;
    CompressorFixture f (0.5f, 100, 40, 40, 0.0f);
    // One second of a constant 0.5 brings the envelope to about 0.25, which lies above all three
    // thresholds, the highest being 0.234 at v = 0.9.
    std::vector<float> settle ((size_t)kRate, 0.5f);
    f.run (settle);
    const double e = f.comp.mfEnvelope;
    const double exponent = (1.0 / gStepTable1To20[100] - 1.0) * 0.5;

    const float steps[] = {0.5f, 0.9f, 0.7f};
    for (int s = 1; s < 3; ++s)
    {
        f.set (kDescCompThreshold, steps[s]);
        std::vector<float> y ((size_t)n, 0.5f);
        f.comp.process (y.data(), n);
        const double t0 = thresholdOf (steps[s - 1]), t1 = thresholdOf (steps[s]);
        for (int i = 0; i < n; ++i)
        {
            const double c = rampAt (i, n);
            const double t = t0 + (t1 - t0) * c;
            // The inverse threshold ramps linearly by itself and is not 1 / t. Halfway from v =
            // 0.5 to v = 0.9 it is (1412.5 + 4.27) / 2 = 708, while 1 / t would be 8.5, so
            // computing one from the other would give a quite different gain.
            const double q = (1.0 / t0 + (1.0 / t1 - 1.0 / t0) * c) * e;
            const double gain = e < t ? 1.0 : std::pow (q, exponent);
            ASSERT_NEAR (y[(size_t)i] / 0.5, gain, 1.0e-4) << "step " << s << " sample " << i;
        }
        // One more block at the same threshold must have the settled gain at its end.
        std::vector<float> z ((size_t)n, 0.5f);
        f.comp.process (z.data(), n);
        const double settled = e < t1 ? 1.0 : std::pow (e / t1, exponent);
        EXPECT_NEAR (z.back() / 0.5, settled, 1.0e-4);
    }
}

TEST (Compressor, SwitchingCrossfadesOverOneBlock)
{
    const int n = 256;
    CompressorFixture reference (0.3f, 90, 20, 40, 0.4f);
    CompressorFixture switched (0.3f, 90, 20, 40, 0.4f, false);
    const auto x = TestSignals::randomSignal (3 * n, 6, 0.8f);
    auto wet = x, out = x;
    // The reference is on from the start and runs through both blocks, so it supplies the fully
    // compressed signal and envelope for the fade in and the fade out.
    reference.comp.process (wet.data(), 2 * n);

    switched.set (kDescCompOnOff, 1.0f);
    switched.comp.process (out.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (out[(size_t)i], wet[(size_t)i] * rampAt (i, n) + (1.0f - rampAt (i, n)) * x[(size_t)i], 1.0e-5);

    switched.set (kDescCompOnOff, 0.0f);
    switched.comp.process (out.data() + n, n);
    for (int i = 0; i < n; ++i)
    {
        const size_t j = (size_t)(n + i);
        ASSERT_NEAR (out[j], wet[j] * (1.0f - rampAt (i, n)) + rampAt (i, n) * x[j], 1.0e-5);
    }
    // The ramp is exactly 1 at the last sample, so the output there is the input bit for bit and
    // the step to untouched samples is seamless.
    EXPECT_EQ (out[(size_t)(2 * n - 1)], x[(size_t)(2 * n - 1)]);
    EXPECT_LT (switched.comp.getCurrentGain(), 1.0f) << "the fade-out block still compresses";

    const float envelope = switched.comp.mfEnvelope;
    switched.comp.process (out.data() + 2 * n, n);
    EXPECT_TRUE (std::equal (out.begin() + 2 * n, out.end(), x.begin() + 2 * n)) << "off: untouched";
    EXPECT_EQ (switched.comp.getCurrentGain(), 1.0f) << "off: the meter shows no reduction";
    EXPECT_EQ (switched.comp.mfEnvelope, envelope) << "off: the envelope is kept";
}

TEST (Compressor, BlocksOfAnyLengthGiveTheSameOutputAndState)
{
    // Any split of a signal into blocks gives the samples and the state of
    // one sample at a time, bit for bit, above and below the threshold, at
    // 1:1 (where the curve is flat and no power is taken) and at high ratios.
    struct Case
    {
        const char* what;
        float threshold;
        int ratioStep;
    };
    const Case cases[] = {{"4:1, -30 dB", 33.0f / 63.0f, 30},
                          {"20:1, -50 dB", 13.0f / 63.0f, 127},
                          {"1:1, -40 dB", 23.0f / 63.0f, 0},
                          {"4:1, above every peak", 1.0f, 30}};
    auto input = TestSignals::randomSignal (3000, 5u, 0.8f);
    for (size_t i = 1000; i < 2000; ++i)
        input[i] *= 0.01f; // a quiet stretch: the envelope releases below the threshold
    for (const auto& c : cases)
    {
        // Run one sample at a time, this is the yardstick for the other block lengths. The make-up
        // 6/63 is +6 dB and was settled on the fixture's silence, so no ramp, whose shape would
        // depend on the block length, is in progress.
        CompressorFixture one (c.threshold, c.ratioStep, 20, 40, 6.0f / 63.0f);
        auto single = input;
        one.run (single, 1);
        // Lengths just below, at and above 64 and 128, an even pair, and the whole signal at once;
        // 3000 is not a multiple of most of them, so shorter last blocks are covered too. A new
        // fixture for each length starts from the same state.
        for (int block : {2, 63, 64, 65, 128, 129, 500, 3000})
        {
            CompressorFixture other (c.threshold, c.ratioStep, 20, 40, 6.0f / 63.0f);
            auto x = input;
            other.run (x, block);
            EXPECT_EQ (x, single) << c.what << ", blocks of " << block;
            EXPECT_EQ (other.comp.mfEnvelope, one.comp.mfEnvelope) << c.what << ", blocks of " << block;
            EXPECT_EQ (other.comp.mfEnvelopePower, one.comp.mfEnvelopePower) << c.what << ", blocks of " << block;
            EXPECT_EQ (other.comp.getCurrentGain(), one.comp.getCurrentGain()) << c.what << ", blocks of " << block;
        }
        if (c.ratioStep == 0)
        {
            // 1:1: every gain is exactly 1, only the make-up applies.
            const float makeUp = one.comp.mfMakeUp;
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (single[i], input[i] * makeUp) << c.what << ", sample " << i;
        }
    }
}

// The switch is not written, while the other values are extreme: the lowest threshold, the top
// ratio and +63 dB of make-up. If the processing leaked through, it would be plain to see.
TEST (Compressor, OffByDefaultLeavesSamplesUntouched)
{
    std::array<RelaxedFloat, kNumDescriptors> values{};
    values[kDescCompThreshold] = 0.0f;
    values[kDescCompRatio] = 1.0f;
    values[kDescCompMakeUp] = 1.0f;
    Compressor comp (nullptr, values.data());
    comp.setSampleRate (kRate);
    comp.updateAllParameters();
    const auto x = TestSignals::randomSignal (1024, 1);
    auto y = x;
    comp.process (y.data(), 1024);
    EXPECT_EQ (y, x);
    EXPECT_EQ (comp.getCurrentGain(), 1.0f);
}

TEST (Compressor, BadValuesAndStatesNeverReachTheOutput)
{
    CompressorFixture f (0.5f, 60, 40, 40, 0.2f);
    f.set (kDescCompRatio, 7.0f); // out of range: clamped to the last step
    EXPECT_EQ (f.comp.mfRatio, (float)gStepTable1To20[kNumSteps - 1]);
    // Below the range clamps to the first step, as above it clamps to the last.
    f.set (kDescCompAttack, -3.0f);
    EXPECT_EQ (f.comp.mfAttackMs, (float)gStepTable01To200[0]);
    f.set (kDescCompThreshold, std::nanf (""));
    EXPECT_FLOAT_EQ (f.comp.mfThreshold, (float)thresholdOf (0.5f)) << "NaN ignored";
    // Planted directly in the state: a NaN, which a recursive smoother would otherwise carry on
    // for good, and a value below the normal float range.
    f.comp.mfEnvelope = std::nanf ("");
    f.comp.mfEnvelopePower = 1.0e-40f;
    auto y = TestSignals::randomSignal (256, 8);
    f.comp.process (y.data(), 256);
    for (float v : y)
        ASSERT_TRUE (std::isfinite (v));

    Compressor unbound (nullptr, nullptr); // no parameter row: stays off
    unbound.updateAllParameters();
    unbound.parameterChanged (kDescCompOnOff);
    auto z = y;
    unbound.process (z.data(), 256);
    EXPECT_EQ (z, y);
}

TEST (Compressor, ProcessDoesNotAllocate)
{
    CompressorFixture f (0.4f, 80, 20, 20, 0.1f, false);
    std::vector<float> block (4096, 0.25f);
    // Counts from here on, after the fixture and the buffer have made their own allocations. The
    // parameter changes are counted along with the processing.
    AllocationGuard guard;
    f.set (kDescCompOnOff, 1.0f);
    f.set (kDescCompThreshold, 0.2f);
    f.set (kDescCompMakeUp, 0.3f);
    // The first block is the full prepared size and takes the switch-on and the new values; the
    // block of one sample is the shortest possible ramp.
    for (int n : {4096, 17, 1, 1000})
        f.comp.process (block.data(), n);
    EXPECT_EQ (guard.getNumAllocations(), 0);
    EXPECT_EQ (guard.getNumDeallocations(), 0);
}
} // namespace
