// The power amplifier against a double-precision reference of its loop,
// envelope, sag and tone filter; its ramps, filter crossfade, Character and
// Presence; on/off crossfades; and a block path that never allocates. The
// filter designer against its analog prototypes.
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/AnalogBiquad.h"
#include "dsp/PowerAmpSimulation.h"
#include "support/AllocationGuard.h"
#include "support/ScopedSseLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 96000.0;

// The brace lists in the tests fill these by position. The model indexes gTubeModels from 0 to 7,
// and the reference treats 4 and above as push-pull. The other four are knob positions from 0 to
// 1.
struct Settings
{
    int model = 0;
    double volume = 0.5, presence = 0.5, depth = 0.0, character = 1.0;
};

// Analog prototype of each filter type, in s normalised by nothing (plain rad/s).
void prototype (int type, double f, double q, double gainDb, double n[3], double d[3])
{
    // a is the square root of the linear gain, so a * a in the shelf rows is the full boost: 12 dB
    // gives a = 1.995 and a * a = 3.98.
    const double w = 2.0 * kPi * f, a = std::pow (10.0, gainDb / 40.0), ra = std::sqrt (a), w2 = w * w;
    // Each row holds the numerator's s squared, s and constant terms, then the same three of the
    // denominator. The row order must agree with the type numbers, since the designer tests pass
    // one type to both this table and the designer.
    const double rows[5][6] = {
        {a / w2, a * ra / (w * q), a * a, a / w2, ra / (w * q), 1.0},
        {0.0, 0.0, 1.0, 1.0 / w2, 1.0 / (w * q), 1.0},
        {1.0 / w2, a / (w * q), 1.0, 1.0 / w2, 1.0 / (a * q * w), 1.0},
        {1.0 / w2, 0.0, 0.0, 1.0 / w2, 1.0 / (w * q), 1.0},
        {a * a / w2, a * ra / (w * q), a, 1.0 / w2, ra / (w * q), a},
    };
    for (int k = 0; k < 3; ++k)
    {
        n[k] = rows[type][k];
        d[k] = rows[type][3 + k];
    }
}

// Bilinear transform by substitution, computed in double.
void bilinear (int type, double f, double q, double gainDb, double out[5])
{
    double n[3], d[3];
    prototype (type, f, q, gainDb, n, d);
    // Substitutes s = k (1 - 1/z) / (1 + 1/z) and multiplies through by (1 + 1/z) squared, which
    // gives the three sums below. At DC the numerator adds up to 4 n[2] and the denominator to 4
    // d[2], so the prototype's DC gain is kept exactly.
    const double k = 2.0 * kRate;
    const double b[3] = {n[0] * k * k + n[1] * k + n[2], 2.0 * n[2] - 2.0 * n[0] * k * k,
                         n[0] * k * k - n[1] * k + n[2]};
    const double a[3] = {d[0] * k * k + d[1] * k + d[2], 2.0 * d[2] - 2.0 * d[0] * k * k,
                         d[0] * k * k - d[1] * k + d[2]};
    // Dividing by a[0] makes the leading denominator term 1, so five numbers describe the filter:
    // three feedforward, then two feedback.
    out[0] = b[0] / a[0];
    out[1] = b[1] / a[0];
    out[2] = b[2] / a[0];
    out[3] = a[1] / a[0];
    out[4] = a[2] / a[0];
}

// A transposed direct form II section with two state values. Copying the struct copies the state
// along with the coefficients, which the end of a crossfade relies on.
struct Biquad
{
    double c[5]{}, s1 = 0.0, s2 = 0.0;
    double run (double x)
    {
        const double y = c[0] * x + s1;
        // s1 has to be updated before s2, because it needs the s2 left by the previous sample.
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }
};

// The amplifier written out plainly from its equation, in double: the loop
// dy/dt = r3 sat (0.1 (g - r4 y)) - r2 r3 y by a midpoint step, the envelope
// and sag, the tone filter and output gain. Parameters follow straight lines
// of 512 samples; a filter change crossfades linearly over 512 samples.
struct Reference
{
    // The five ramped parameters, in the order run reads them: input gain, output gain, damping,
    // loop rate and feedback.
    double target[5]{}, value[5]{}, step[5]{};
    int left[5]{};
    // filter is the one being heard. incoming runs beside it while fade, the number of crossfade
    // samples left, is above zero, and then replaces it.
    Biquad filter, incoming;
    int fade = 0;
    double attack = 0, release = 0, envCoef = 0, threshold = 0;
    bool sag = false;
    double y = 0, previous = 0, power = 0, envelope = 0, bias = 0;

    // With immediate set, the parameters and filter coefficients jump to the settings. Otherwise
    // all five lines restart from the values reached so far and a filter crossfade begins, even
    // for parameters that did not change. The loop, power and envelope state is kept either way.
    void configure (const Settings& s, bool immediate)
    {
        const TubeModel& m = gTubeModels[s.model];
        const bool pp = s.model >= 4;
        // The volume knob is linear in decibels from -10 to +20: 0.5 gives +5 dB, a gain of 1.778,
        // and 1.0 gives a gain of 10.
        const double volume = std::pow (10.0, (30.0 * s.volume - 10.0) / 20.0);
        double c0 = m.c0, c10 = m.c10, c12 = m.c12, c9 = m.c9, q = m.c8;
        if (s.character <= 0.5)
        {
            c0 *= 0.75;
            c10 *= 0.75;
            c12 *= 2.0;
            q = 0.5;
        }
        // Squared presence shifts the tone filter for push-pull models alone. It also enters the
        // damping below, but multiplied by c12, so a model whose c12 is zero is unaffected there.
        const double p2 = s.presence * s.presence;
        if (pp)
        {
            c9 += 0.05 * (p2 - 0.5);
            q += 0.2 * (p2 - 0.5);
        }
        // Depth moves frequency and Q in opposite directions by the same amount, from -0.1 at 0 to
        // +0.1 at 1.
        const double dd = 0.2 * (s.depth * s.depth - 0.5);
        q -= dd;
        const double f = c9 + dd;
        double coefficients[5];
        // Frequency follows a cube and Q a square: f = 0.5 gives 2517.5 Hz and q = 0.5 gives a Q
        // of 1.2575. The gain is 0 dB at c7 = 0.5 and spans 40 dB either way.
        bilinear (m.c6, 19980.0 * f * f * f + 20.0, 4.99 * q * q + 0.01, 80.0 * m.c7 - 40.0, coefficients);
        Biquad& into = immediate ? filter : incoming;
        std::copy (coefficients, coefficients + 5, into.c);
        if (!immediate)
        {
            // The new filter starts from silence. Its weight is 0 on the first crossfade sample,
            // so its start is not heard as a step. Calling again during a crossfade restarts it at
            // 512 from the filter still held in filter.
            incoming.s1 = incoming.s2 = 0.0;
            fade = 512;
        }

        const double t = 1.0 / kRate;
        // Attack time in milliseconds, from 0.1 at c4 = 0 to 200 at c4 = 1. The factor 1000 in the
        // exponents below turns milliseconds into seconds; 10 ms, for example, gives a coefficient
        // of about 0.9935.
        const double at = 199.9 * std::pow (m.c4, 3.0) + 0.1;
        attack = std::exp (-2.0 * kPi * 1000.0 * t / at);
        release = std::exp (-2.0 * kPi * 1000.0 * t / (490.0 * std::pow (m.c5, 3.0) + 10.0));
        // The averaging time is 10 ms at the shortest attack and grows with it until 1.1 ms, where
        // it reaches 20 ms and stays, so the two branches meet without a jump.
        envCoef = t / (at > 1.1 ? 0.02 : 0.01 * at + 0.009);
        threshold = std::pow (10.0, (60.0 * m.c3 - 60.0) / 20.0);
        // c3 = 1 puts the threshold at 0 dB and also switches sag off altogether, so the envelope
        // has no effect on the sound there.
        sag = m.c3 != 1.0f;

        // The loop's leak is r[2] * r[3], and the rate below is divided by this damping, so once
        // settled the leak depends on c2 alone. Presence and c1 therefore change how hard the loop
        // is driven, not how fast it leaks.
        const double damping = 1.0 / (1000.0 * std::pow (10.0, (0.5 - 0.75 * p2) * c12 * 0.5 + 2.0 * m.c1 - 1.0));
        // The negative power of volume takes back part of the input gain at the output: at a
        // volume gain of 10 the factor is 0.56 for push-pull and 0.40 for single-ended models. A
        // c0 of zero means no feedback at all, not the -60 dB the formula would give.
        const double targets[5] = {m.c11 * volume, c10 * std::pow (volume, pp ? -0.25 : -0.4), damping,
                                   (14.5 * std::pow (m.c2, 3.0) + 0.5) * 2.0 * kPi / damping,
                                   c0 != 0.0 ? std::pow (10.0, (60.0 * c0 - 60.0) / 20.0) : 0.0};
        for (int r = 0; r < 5; ++r)
        {
            target[r] = targets[r];
            if (immediate)
            {
                value[r] = targets[r];
                left[r] = 0;
            }
            else
            {
                // A line of 512 points has 511 steps. run advances the values after using them, so
                // the first sample after a change still hears the old value and the 512th hears
                // the target.
                step[r] = (targets[r] - value[r]) / 511.0;
                left[r] = 511;
            }
        }
    }

    double sat (double v) const
    {
        // With no bias the curve is steep at the origin and tends to plus or minus 1: v = 1 gives
        // 5 / 5.3 = 0.943. A bias of -4 lowers the same point to 1 / 5.3 = 0.189. The bias must
        // not go below -4, or small inputs would change sign.
        return (std::fabs (v) + 4.0 + bias) * v / ((std::fabs (v) + 4.0) * std::fabs (v) + 0.3);
    }

    double run (double x)
    {
        const double t = 1.0 / kRate;
        const double* r = value;
        const double g = r[0] * x;
        // Half a step from the old state estimates y at the middle of the sample. The full step
        // then takes its slope from that estimate and the mean of this and the previous gained
        // input.
        const double mid = y + (r[3] * sat (0.1 * (g - r[4] * y)) - r[2] * r[3] * y) * t / 2.0;
        y += (r[3] * sat (0.1 * ((g + previous) / 2.0 - r[4] * mid)) - r[2] * r[3] * mid) * t;
        previous = g;
        // The output is the saturated loop error at the new y, not y itself. It still uses the
        // bias from the previous sample, because the sag is updated further down from this very
        // value.
        const double u = sat (0.1 * (g - r[4] * y));
        power += envCoef * (u * u - power);
        const double s = std::sqrt (power);
        // A rising level follows the attack coefficient and a falling one the release, applied to
        // the square root of the averaged power.
        const double a = s > envelope ? attack : release;
        envelope = (1.0 - a) * s + a * envelope;
        // Sag deepens by 0.8 for every 0.1 the envelope is over the threshold and stops at -4,
        // reached 0.5 over it.
        bias = (sag && envelope > threshold) ? std::max (-8.0 * std::fabs (envelope - threshold), -4.0) : 0.0;
        double out = filter.run (u);
        if (fade > 0)
        {
            const double in = incoming.run (u);
            // The weights run from 512 old and 0 new down to 1 old and 511 new. The sample after
            // that comes from the new filter alone, with the state it built up during the
            // crossfade.
            out = ((512 - fade) * in + fade * out) / 512.0;
            if (--fade == 0)
                filter = incoming;
        }
        out *= r[1];
        for (int k = 0; k < 5; ++k)
            if (left[k] > 0)
            {
                --left[k];
                // The last step assigns the target itself, so rounding gathered over 511 additions
                // does not remain.
                value[k] = left[k] == 0 ? target[k] : value[k] + step[k];
            }
        return out;
    }
};

struct Stage
{
    // values is declared before amp because members are initialised in declaration order and amp
    // is constructed with this array.
    RelaxedFloat values[kNumDescriptors];
    PowerAmpSimulation amp{nullptr, values};

    explicit Stage (const Settings& s, bool on = true)
    {
        // set just writes the array; the stage takes the values over in updateAllParameters, after
        // the rate and block size are known.
        set (s, on);
        amp.setSampleRate (kRate);
        amp.setMaxBlockSize (1024);
        amp.updateAllParameters();
    }
    void set (const Settings& s, bool on)
    {
        values[kDescPowerAmpOnOff] = on ? 1.0f : 0.0f;
        // Selects the middle of the model's eighth of the range, away from the edges where
        // rounding could pick a neighbour: model 5 becomes 0.6875.
        values[kDescPowerAmpModel] = ((float)s.model + 0.5f) / 8.0f;
        values[kDescPowerAmpVolume] = (float)s.volume;
        values[kDescPowerAmpPresence] = (float)s.presence;
        values[kDescPowerAmpDepth] = (float)s.depth;
        values[kDescPowerAmpCharacter] = (float)s.character;
    }
    void change (int descriptor, float value)
    {
        // The value must be stored before the notification, which carries the descriptor number
        // and not the value.
        values[descriptor] = value;
        amp.parameterChanged (descriptor);
    }
};

std::vector<float> sine (int n, double frequency, double amplitude, int start = 0)
{
    // start is an absolute sample position, so consecutive blocks made with a running start join
    // without a phase jump.
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = (float)(amplitude * std::sin (2.0 * kPi * frequency * (i + start) / kRate));
    return x;
}

double peakOf (const std::vector<double>& x)
{
    double p = 0.0;
    for (double v : x)
        p = std::max (p, std::fabs (v));
    return p;
}

// Processes x in blocks of blockSize, returning the stage's and the reference's outputs.
void expectMatches (std::vector<float> stageOut, const std::vector<double>& reference, double tolerance)
{
    // Compares two finished renderings sample by sample. The tolerance is relative to the
    // reference's peak, so the assertion first rules out a reference too quiet to judge by: 5e-3
    // at a peak of 0.8 allows an error of 0.004.
    const double peak = peakOf (reference);
    ASSERT_GT (peak, 1e-4);
    double worst = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
        worst = std::max (worst, std::fabs ((double)stageOut[i] - reference[i]));
    EXPECT_LT (worst, tolerance * peak) << "peak " << peak;
}

struct SineCase
{
    Settings settings;
    double frequency, amplitude;
};

// Each of the eight models appears once. Models 2, 5 and 7 have Character at or below 0.5, so the
// altered table values are covered for both single-ended and push-pull models.
const SineCase kSineCases[] = {
    {{0, 0.5, 0.5, 0.0, 1.0}, 220.0, 0.5},  {{1, 0.9, 0.2, 0.7, 1.0}, 1000.0, 1.0},
    {{2, 0.3, 1.0, 0.3, 0.2}, 440.0, 2.0},  {{3, 0.6, 0.0, 1.0, 1.0}, 3000.0, 0.3},
    {{4, 0.8, 0.9, 0.5, 1.0}, 110.0, 1.0},  {{5, 1.0, 0.1, 0.0, 0.4}, 660.0, 3.0},
    {{6, 0.4, 0.6, 0.9, 1.0}, 2000.0, 0.8}, {{7, 0.7, 0.5, 0.2, 0.0}, 82.0, 1.5},
};

class PowerAmpSimulationSine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (PowerAmpSimulationSine, MatchesAPlainIntegrationOfTheLoop)
{
    const auto& c = GetParam();
    Stage stage (c.settings);
    Reference reference;
    reference.configure (c.settings, true);

    const int n = 16384;
    auto x = sine (n, c.frequency, c.amplitude);
    std::vector<double> expected ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // The reference must read x before the stage runs, because the stage overwrites it in
        // place. It also runs at full strength during the fade, which is applied outside its
        // state: the weight is 0 at sample 0 and 1 at sample 511.
        const double w = reference.run (x[(size_t)i]);
        // The first block fades the stage in.
        expected[(size_t)i] = i < 512 ? x[(size_t)i] + (w - x[(size_t)i]) * (i / 511.0) : w;
    }
    for (int at = 0; at < n; at += 512)
        stage.amp.process (x.data() + at, 512);
    expectMatches (x, expected, 5e-3);
}

INSTANTIATE_TEST_SUITE_P (Models, PowerAmpSimulationSine, ::testing::ValuesIn (kSineCases));

// A volume change ramps input and output gain in exactly 512 samples; a second
// change mid-ramp starts again from the value reached.
TEST (PowerAmpSimulationRamps, ReachTheTargetIn512SamplesAndRestartFromTheCurrentValue)
{
    const Settings s{5, 0.3, 0.5, 0.0, 1.0};
    Stage stage (s);
    auto& amp = stage.amp;
    std::vector<float> warm = sine (1000, 300.0, 0.5);
    amp.process (warm.data(), (int)warm.size());

    // Reads the ramp value the next processed sample will use, without advancing anything.
    auto readNext = [&] (int r) { return amp.mRamps[r][amp.miRampIndex]; };
    const float before = readNext (0);
    stage.change (kDescPowerAmpVolume, 0.8f);
    // The entry at kRampLength holds the end value as soon as the parameter changes, before any
    // sample is processed. At 0.8 the knob asks for 14 dB, a gain of about 5.01.
    const float target = amp.mRamps[0][PowerAmpSimulation::kRampLength];
    EXPECT_FLOAT_EQ (target, gTubeModels[5].c11 * std::pow (10.0f, (30.0f * 0.8f - 10.0f) / 20.0f));
    float sample = 0.1f;
    // Processing one sample at a time exposes every ramp point. The check comes before the
    // processing, so j = 0 still sees the old value and j = 511 must equal the target exactly.
    for (int j = 0; j < 512; ++j)
    {
        EXPECT_NEAR (readNext (0), before + (target - before) * (float)j / 511.0f, 1e-5f * target) << j;
        if (j == 511)
        {
            EXPECT_EQ (readNext (0), target);
        }
        amp.process (&sample, 1);
    }
    // Going on for more than another ramp length shows that the index stays on the final value.
    for (int j = 0; j < 600; ++j)
    {
        ASSERT_EQ (readNext (0), target);
        amp.process (&sample, 1);
    }

    // Restart mid-ramp.
    stage.change (kDescPowerAmpVolume, 0.1f);
    // After 200 samples the ramp is 200/511 of the way. The next change must start its line there,
    // neither at the old start nor at the abandoned target.
    for (int j = 0; j < 200; ++j)
        amp.process (&sample, 1);
    const float reached = readNext (0);
    stage.change (kDescPowerAmpVolume, 0.6f);
    const float second = amp.mRamps[0][PowerAmpSimulation::kRampLength];
    for (int j = 0; j < 512; ++j)
    {
        EXPECT_NEAR (readNext (0), reached + (second - reached) * (float)j / 511.0f, 1e-5f * std::fabs (second));
        amp.process (&sample, 1);
    }
    EXPECT_EQ (readNext (0), second);
}

// The output through a volume ramp and a filter change (with a second change
// while the first crossfade runs) follows the reference.
TEST (PowerAmpSimulationRamps, OutputFollowsTheReferenceThroughRampsAndFilterCrossfades)
{
    Settings s{6, 0.4, 0.5, 0.2, 1.0};
    Stage stage (s);
    Reference reference;
    reference.configure (s, true);
    const int n = 8192;
    auto x = sine (n, 500.0, 1.0);
    std::vector<double> expected ((size_t)n);
    auto runBoth = [&] (int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            const double w = reference.run (x[(size_t)i]);
            expected[(size_t)i] = i < 512 ? x[(size_t)i] + (w - x[(size_t)i]) * (i / 511.0) : w;
        }
        stage.amp.process (x.data() + from, to - from);
    };
    // The first 512 samples are a block of their own because the stage fades in over its first
    // block, whatever its length, and runBoth models that fade with i / 511.
    runBoth (0, 512);
    runBoth (512, 2000);
    s.volume = 0.9;
    stage.change (kDescPowerAmpVolume, 0.9f);
    reference.configure (s, false);
    runBoth (2000, 2300);
    s.depth = 0.9;
    // Only 300 samples after the previous change, so 212 samples of crossfade are still to come
    // and the volume line is unfinished. The change at 2600 interrupts this one in the same way.
    stage.change (kDescPowerAmpDepth, 0.9f);
    reference.configure (s, false);
    runBoth (2300, 2600);
    s.presence = 1.0;
    stage.change (kDescPowerAmpPresence, 1.0f);
    reference.configure (s, false);
    runBoth (2600, n);
    expectMatches (x, expected, 5e-3);
}

// Block lengths do not change the output: ramps and filter crossfades that end
// inside a block, a change while they run, and the settled stage after them.
TEST (PowerAmpSimulationRamps, BlocksOfAnyLengthGiveTheSameOutput)
{
    const Settings s{5, 0.5, 0.6, 0.6, 1.0};
    const auto x = sine (6000, 220.0, 0.8);
    auto render = [&] (int block)
    {
        Stage stage (s);
        // The first block fades the stage in over its own length.
        auto warm = sine (600, 220.0, 0.8);
        // The warm-up is one block of 600 for every block size. Cutting it up would change the
        // length of the fade-in, and the renderings would differ for that reason alone.
        stage.amp.process (warm.data(), (int)warm.size());
        std::vector<float> y = x;
        auto run = [&] (int from, int to)
        {
            // The last block of a stretch is cut short, so each parameter change falls on the same
            // sample whatever the block length.
            for (int at = from; at < to; at += block)
                stage.amp.process (y.data() + at, std::min (block, to - at));
        };
        run (0, 1000);
        stage.change (kDescPowerAmpVolume, 0.9f);
        run (1000, 1300);
        stage.change (kDescPowerAmpDepth, 0.1f);
        run (1300, 4100);
        stage.change (kDescPowerAmpModel, 2.5f / 8.0f);
        run (4100, 6000);
        return y;
    };
    const auto whole = render (6000);
    // 511 and 512 lie on either side of the last ramp step, 1 splits everything, and 1777 is
    // longer than a whole ramp. The comparison is exact, so a different order of float operations
    // between block lengths would show.
    for (int block : {1, 3, 100, 511, 512, 1777})
        EXPECT_EQ (render (block), whole) << "blocks of " << block;
}

// Character at or below 0.5 is one setting; above it the table values.
TEST (PowerAmpSimulationCharacter, AtOrBelowHalfIsOneSettingAboveItAnother)
{
    // One single-ended and one push-pull model. 0.51 is the nearest probe above the switch point,
    // and it must give the same output as 1.0.
    for (int model : {0, 5})
    {
        auto run = [&] (double character)
        {
            Stage stage ({model, 0.6, 0.5, 0.3, character});
            auto x = sine (4096, 440.0, 1.0);
            stage.amp.process (x.data(), 4096);
            return x;
        };
        const auto low = run (0.5), zero = run (0.0), high = run (1.0), above = run (0.51);
        EXPECT_EQ (low, zero) << model;
        EXPECT_EQ (high, above) << model;
        EXPECT_NE (low, high) << model;
    }
    Stage stage ({5, 0.6, 0.5, 0.3, 0.2});
    EXPECT_FLOAT_EQ (stage.amp.mTube.c0, 0.75f * gTubeModels[5].c0);
    EXPECT_FLOAT_EQ (stage.amp.mTube.c10, 0.75f * gTubeModels[5].c10);
    EXPECT_FLOAT_EQ (stage.amp.mTube.c12, 2.0f * gTubeModels[5].c12);
}

// Presence changes nothing on the single-ended models, and something on the push-pull ones.
TEST (PowerAmpSimulationPresence, HasNoEffectOnTheSingleEndedModels)
{
    for (int model = 0; model < 8; ++model)
    {
        auto run = [&] (double presence)
        {
            Stage stage ({model, 0.7, presence, 0.4, 1.0});
            auto x = sine (4096, 700.0, 1.0);
            stage.amp.process (x.data(), 4096);
            return x;
        };
        if (model < 4)
        {
            EXPECT_EQ (run (0.0), run (1.0)) << model;
        }
        else
        {
            EXPECT_NE (run (0.0), run (1.0)) << model;
        }
    }
}

// Off: untouched and no state advance; switching off crossfades to dry over
// one block, switching on again resumes from the kept state.
TEST (PowerAmpSimulationOnOff, CrossfadesOverOneBlockAndOffLeavesTheSignalUntouched)
{
    const Settings s{4, 0.8, 0.5, 0.5, 1.0};
    Stage stage (s);
    Reference reference;
    reference.configure (s, true);
    const int block = 300;
    int position = 0;
    auto runBlock = [&] (int mode) // 0 fade in, 1 on, 2 fade out, 3 off
    {
        auto x = sine (block, 250.0, 1.0, position);
        position += block;
        auto out = x;
        stage.amp.process (out.data(), block);
        std::vector<double> expected ((size_t)block);
        for (int i = 0; i < block; ++i)
        {
            // The fade spans this block's 300 samples, so its weight divides by 299, unlike the
            // fixed 512-sample parameter ramps.
            const double dry = x[(size_t)i], c = i / (block - 1.0);
            if (mode == 3)
            {
                // The reference is not run while the stage is off, which freezes its state. The
                // sine position still advances, so the later fade-in matches only if the stage
                // kept its state frozen too.
                ASSERT_EQ (out[(size_t)i], x[(size_t)i]);
                continue;
            }
            const double w = reference.run (dry);
            expected[(size_t)i] = mode == 0 ? dry + (w - dry) * c : mode == 1 ? w : w + (dry - w) * c;
        }
        if (mode != 3)
            expectMatches (out, expected, 2e-3);
    };
    runBlock (0);
    runBlock (1);
    stage.change (kDescPowerAmpOnOff, 0.0f);
    // The block that fades out still runs the loop, so the reference advances through it. What
    // switching on resumes from is the state at the end of this block.
    runBlock (2);
    runBlock (3);
    runBlock (3);
    stage.change (kDescPowerAmpOnOff, 1.0f);
    runBlock (0);
    runBlock (1);
}

TEST (PowerAmpSimulationOnOff, OffByDefaultAndNeverAllocatesInProcess)
{
    RelaxedFloat values[kNumDescriptors];
    PowerAmpSimulation amp (nullptr, values);
    amp.setSampleRate (88200.0);
    amp.setMaxBlockSize (512);
    amp.updateAllParameters();
    auto x = sine (512, 100.0, 1.0);
    auto y = x;
    amp.process (y.data(), 512);
    EXPECT_EQ (x, y);

    Stage stage ({7, 0.9, 0.5, 0.5, 1.0});
    for (int round = 0; round < 4; ++round)
    {
        // The rounds cover a filter crossfade in each, the fade to dry in round 2 and the fade
        // back in round 3. The guard is created after the changes, so just the block path is
        // counted.
        stage.change (kDescPowerAmpDepth, 0.1f * (float)round);
        stage.change (kDescPowerAmpOnOff, round == 2 ? 0.0f : 1.0f);
        AllocationGuard guard;
        // y holds 512 samples, so the request for 1024 is cut to 512.
        for (int n : {512, 17, 1, 1024})
            stage.amp.process (y.data(), std::min (n, 512));
        EXPECT_EQ (guard.getNumAllocations(), 0);
        EXPECT_EQ (guard.getNumDeallocations(), 0);
    }
}

// Bad values never reach the filter design.
TEST (PowerAmpSimulationOnOff, NanAndOutOfRangeValuesKeepTheOutputFinite)
{
    Stage stage ({3, 0.5, 0.5, 0.5, 1.0});
    stage.change (kDescPowerAmpModel, 7.5f);
    // Bad values come in by both routes: single changes here, and the volume below written
    // straight into the array and picked up by updateAllParameters. The model value of 7.5 has to
    // end at the last model, 7.
    stage.change (kDescPowerAmpDepth, std::nanf (""));
    stage.change (kDescPowerAmpPresence, -3.0f);
    stage.values[kDescPowerAmpVolume] = std::nanf ("");
    stage.amp.updateAllParameters();
    auto x = sine (2048, 440.0, 1.0);
    stage.amp.process (x.data(), 2048);
    EXPECT_EQ (stage.amp.miModel, 7);
    for (float v : x)
        ASSERT_TRUE (std::isfinite (v));
}

// The designer against the analog prototype's magnitude at the frequency the
// bilinear transform maps onto each digital frequency (no prewarping).
struct BiquadCase
{
    int type;
    double frequency, q, gainDb;
};

const BiquadCase kBiquadCases[] = {
    {kBiquadLowShelf, 200.0, 0.7, 9.0},   {kBiquadLowShelf, 2000.0, 1.5, -12.0}, {kBiquadLowPass, 5000.0, 0.7, 0.0},
    {kBiquadLowPass, 300.0, 3.0, 0.0},    {kBiquadPeak, 1000.0, 2.0, 6.0},       {kBiquadPeak, 8000.0, 0.5, -15.0},
    {kBiquadHighPass, 80.0, 0.7, 0.0},    {kBiquadHighPass, 4000.0, 2.5, 0.0},   {kBiquadHighShelf, 3000.0, 0.7, 8.0},
    {kBiquadHighShelf, 500.0, 1.2, -6.0},
};

class AnalogBiquadDesign : public ::testing::TestWithParam<BiquadCase>
{
};

TEST_P (AnalogBiquadDesign, MatchesTheAnalogPrototypeThroughTheBilinearMap)
{
    const auto& c = GetParam();
    float coefficients[5] = {};
    // The designer takes the sample period, not the rate, followed by frequency, Q, gain and type.
    designAnalogBiquad ((float)(1.0 / kRate), (float)c.frequency, (float)c.q, (float)c.gainDb, c.type, coefficients);
    double n[3], d[3];
    prototype (c.type, c.frequency, c.q, c.gainDb, n, d);
    for (double f = 20.0; f < 40000.0; f *= 1.25)
    {
        const double wd = 2.0 * kPi * f / kRate;
        const std::complex<double> z1 = std::polar (1.0, -wd);
        const auto digital =
            ((double)coefficients[0] + (double)coefficients[1] * z1 + (double)coefficients[2] * z1 * z1) /
            (1.0 + (double)coefficients[3] * z1 + (double)coefficients[4] * z1 * z1);
        // The digital frequency is mapped back to the analog one it represents: at 24000 Hz the
        // tangent is 1, so the prototype is evaluated at 192000 rad/s, about 30558 Hz. The sweep
        // ends below 40000 Hz, short of the 48000 Hz where the tangent grows without bound.
        const std::complex<double> s (0.0, 2.0 * kRate * std::tan (wd / 2.0));
        const auto analog = (n[0] * s * s + n[1] * s + n[2]) / (d[0] * s * s + d[1] * s + d[2]);
        const double db = 20.0 * std::log10 (std::abs (digital)), dbAnalog = 20.0 * std::log10 (std::abs (analog));
        // Deep in a stop band a tiny coefficient error becomes many decibels, so points below -60
        // dB are left out.
        if (dbAnalog > -60.0)
        {
            EXPECT_NEAR (db, dbAnalog, 0.05) << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Types, AnalogBiquadDesign, ::testing::ValuesIn (kBiquadCases));

TEST (AnalogBiquadDesignEdges, FlatAtZeroGainAndUntouchedWithoutARate)
{
    for (int type : {kBiquadLowShelf, kBiquadPeak, kBiquadHighShelf})
    {
        float c[5] = {};
        // At 0 dB the numerator equals the denominator, so the first coefficient is 1 and the
        // others match in pairs. The two pass types have no gain and so no flat setting.
        designAnalogBiquad (1.0f / 96000.0f, 1000.0f, 0.8f, 0.0f, type, c);
        EXPECT_NEAR (c[0], 1.0f, 1e-5f);
        EXPECT_NEAR (c[1], c[3], 1e-5f);
        EXPECT_NEAR (c[2], c[4], 1e-5f);
    }
    // The preset sevens reveal any write. A zero sample period and an unknown type must each leave
    // all five as they were.
    float c[5] = {7, 7, 7, 7, 7};
    designAnalogBiquad (0.0f, 1000.0f, 0.8f, 3.0f, kBiquadPeak, c);
    designAnalogBiquad (1e-5f, 1000.0f, 0.8f, 3.0f, 9, c);
    for (float v : c)
        EXPECT_EQ (v, 7.0f);
}
} // namespace

namespace
{
// Bit patterns, so that a sign of zero or a last bit counts as a difference.
std::vector<std::uint32_t> bitsOf (const std::vector<float>& x)
{
    std::vector<std::uint32_t> bits (x.size());
    std::memcpy (bits.data(), x.data(), x.size() * sizeof (float));
    return bits;
}

// A loud sine burst, then silence long enough for the loop and the envelope
// to flush to zero (the envelope's release is slow), then the burst again.
std::vector<float> burstThenSilence (int n, double frequency, double amplitude, int start)
{
    // The burst fills the first 1500 samples of every 150000, counted from the absolute position,
    // so the pattern carries on across blocks of different lengths.
    auto x = sine (n, frequency, amplitude, start);
    for (int i = 0; i < n; ++i)
        if ((i + start) % 150000 >= 1500)
            x[(size_t)i] = 0.0f;
    return x;
}
} // namespace

// Up to eight stages in lanes give, bit for bit, what each gives on its own,
// while other stages of the group ramp, crossfade their filter or switch:
// four-wide (two groups of four beyond four stages) and, where the processor
// has it, eight-wide in AVX registers.
TEST (PowerAmpSimulationLanes, EachLaneIsBitIdenticalToItsStageAlone)
{
    // Push-pull models with sag, single-ended ones without, drives that clip.
    const Settings settings[8] = {{5, 0.95, 0.8, 0.3, 1.0}, {0, 0.5, 0.5, 0.0, 1.0}, {7, 1.0, 0.1, 0.9, 0.2},
                                  {2, 0.8, 1.0, 0.6, 0.4},  {6, 0.9, 0.3, 0.7, 1.0}, {1, 0.7, 0.6, 0.2, 0.6},
                                  {4, 1.0, 0.9, 1.0, 1.0},  {3, 0.6, 0.2, 0.4, 0.8}};
    const double amplitude[8] = {3.0, 0.4, 1.5, 8.0, 2.0, 0.9, 5.0, 0.2};
    const int blocks[] = {256, 1, 3, 128, 255, 512, 7, 1024, 256, 256, 64, 1000, 999, 4};

    struct Case
    {
        int count;
        bool avx;
    };
    std::vector<Case> cases;
    for (int count = 1; count <= 8; ++count)
        for (bool avx : {false, true})
            if (avx ? count > 4 && hasAvx() : true)
                cases.push_back ({count, avx});
    for (const auto& c : cases)
    {
        const int count = c.count;
        SCOPED_TRACE (testing::Message() << count << " stages" << (c.avx ? ", AVX" : ", SSE"));
        const ScopedAvx avx (c.avx);
        std::vector<std::unique_ptr<Stage>> alone, lanes;
        for (int k = 0; k < count; ++k)
        {
            // Both groups get the same settings and, below, the same changes before the same
            // block, so any difference comes from the lanes.
            alone.push_back (std::make_unique<Stage> (settings[k]));
            lanes.push_back (std::make_unique<Stage> (settings[k]));
        }
        bool sagged = false, flushed = false;
        int position = 0, round = 0;
        // 320000 samples take in three bursts and two complete silences of 148500 samples each.
        for (size_t next = 0; position < 320000; ++next)
        {
            const int n = blocks[next % std::size (blocks)];
            // Now and then one stage moves a ramp and its filter, or (early on) switches off or on again.
            const size_t moved = (size_t)(round / 6 % count);
            if (round % 6 == 2)
                for (auto* group : {&alone, &lanes})
                    (*group)[moved]->change (kDescPowerAmpDepth, 0.05f * (float)(round % 7));
            // Round 4 switches stage 0 off, while round 10 sends the switch-on to stage 1, or to
            // stage 0 when it is alone. In larger groups some lanes therefore stay off to the end
            // beside running ones.
            if (round % 6 == 4 && round < 24)
                for (auto* group : {&alone, &lanes})
                    (*group)[moved]->change (kDescPowerAmpOnOff, round % 12 == 4 ? 0.0f : 1.0f);
            ++round;

            std::vector<std::vector<float>> in, out;
            float* pointers[8] = {};
            PowerAmpSimulation* stages[8] = {};
            for (int k = 0; k < count; ++k)
            {
                in.push_back (burstThenSilence (n, 150.0 + 170.0 * k, amplitude[k], position));
                out.push_back (in.back());
            }
            for (int k = 0; k < count; ++k)
            {
                pointers[k] = out[(size_t)k].data();
                stages[k] = &lanes[(size_t)k]->amp;
                alone[(size_t)k]->amp.process (in[(size_t)k].data(), n);
            }
            PowerAmpSimulation::processLanes (stages, pointers, count, n);
            position += n;

            for (int k = 0; k < count; ++k)
            {
                ASSERT_EQ (bitsOf (in[(size_t)k]), bitsOf (out[(size_t)k])) << "lane " << k << " block " << round;
                const auto& a = alone[(size_t)k]->amp;
                // Equal output could hide a state that has drifted apart, so the ramp position and
                // the envelope are compared as well.
                ASSERT_EQ (a.miRampIndex, lanes[(size_t)k]->amp.miRampIndex);
                ASSERT_EQ (a.mfEnvelope, lanes[(size_t)k]->amp.mfEnvelope);
                sagged = sagged || a.mfBias != 0.0f;
                // A stage that is off holds its state still, so just a running stage whose
                // envelope and loop are both exactly zero counts as flushed.
                flushed = flushed || (a.mbOn && a.mfEnvelope == 0.0f && a.mfState == 0.0f);
            }
        }
        // The blocks went through the sag and the flush to silence.
        EXPECT_TRUE (sagged);
        EXPECT_TRUE (flushed);
    }
}

TEST (PowerAmpSimulationLanes, SkipsMissingStagesAndNeverAllocates)
{
    Stage first ({4, 0.9, 0.5, 0.5, 1.0}), second ({6, 0.7, 0.5, 0.5, 1.0});
    Stage firstAlone ({4, 0.9, 0.5, 0.5, 1.0}), secondAlone ({6, 0.7, 0.5, 0.5, 1.0});
    auto x = sine (512, 300.0, 2.0);
    std::vector<float> a = x, b = x, untouched = x;
    // Lane 1 has a buffer but no stage, and lane 3 a stage but no buffer. Both must be passed over
    // without disturbing lanes 0 and 2.
    float* pointers[4] = {a.data(), untouched.data(), b.data(), nullptr};
    PowerAmpSimulation* stages[4] = {&first.amp, nullptr, &second.amp, &firstAlone.amp};
    {
        AllocationGuard guard;
        PowerAmpSimulation::processLanes (stages, pointers, 4, 512);
        // Missing arrays and a length of zero must do nothing, not even advance a state. Otherwise
        // the second stage set would no longer match the single block compared below.
        PowerAmpSimulation::processLanes (nullptr, pointers, 4, 512);
        PowerAmpSimulation::processLanes (stages, nullptr, 4, 512);
        PowerAmpSimulation::processLanes (stages, pointers, 4, 0);
        EXPECT_EQ (guard.getNumAllocations(), 0);
    }
    auto expectedA = x, expectedB = x;
    // firstAlone also sat in lane 3 without a buffer. It still has to produce its first block
    // here, fade-in included, which shows that being skipped left its state alone.
    firstAlone.amp.process (expectedA.data(), 512);
    secondAlone.amp.process (expectedB.data(), 512);
    EXPECT_EQ (bitsOf (a), bitsOf (expectedA));
    EXPECT_EQ (bitsOf (b), bitsOf (expectedB));
    EXPECT_EQ (untouched, x);
}
