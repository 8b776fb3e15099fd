// The six-band equaliser: every band shape against its analog prototype
// through the bilinear transform in each mode, the value conversions and their
// clamping, band redesigns and band and stage switches crossfading over one
// block, settings a mode ignores, bad states, an untouched signal while off
// and a block path that never allocates.
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/SixBandEqualizer.h"
#include "support/AllocationGuard.h"
#include "support/ScopedSseLevel.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kOff = 0.0f, kOn = 1.0f;
// Host values of the mode, which the stage reads as floor (2 x): 0 gives 0, 0.5 gives 1 and 1
// gives 2.
constexpr float kGuitar = 0.0f, kBass = 0.5f, kParametric = 1.0f;

using Settings = std::vector<std::pair<int, float>>;

// Weight of the new signal at sample i of an n-sample crossfade. Both ends are reached: for n = 5
// it runs 0, 0.25, 0.5, 0.75, 1. A one-sample block takes the new signal whole, which also avoids
// dividing 0 by 0.
float rampAt (int i, int n)
{
    return n > 1 ? (float)i / (float)(n - 1) : 1.0f;
}

// A stage on its own row of host values, prepared like a channel's.
struct Rig
{
    // Declared before eq, because members are initialised in that order and eq is handed this row.
    RelaxedFloat values[kNumDescriptors];
    SixBandEqualizer eq{nullptr, values};

    // Applied to the row before the full update, or one by one afterwards.
    Rig (double rate, const Settings& settings, bool throughUpdates = false)
    {
        // Each descriptor starts at its default, so a test names just the values it changes.
        for (int d = 0; d < kNumDescriptors; ++d)
            values[d] = gParameterDescriptors[d].normalisedDefault;
        if (!throughUpdates)
            for (const auto& [d, v] : settings)
                values[d] = v;
        // The rate comes before the full update: without one updateAllParameters designs no band.
        eq.setSampleRate (rate);
        eq.setMaxBlockSize (4096);
        eq.updateAllParameters();
        // The defaults are designed first here, then each setting arrives as a single change in
        // list order, so both update paths can be held to the same expected response.
        if (throughUpdates)
            for (const auto& [d, v] : settings)
                set (d, v);
        // Takes in the first designs now, so that a test's first block starts without a crossfade
        // left over from the setup.
        settle();
    }
    // A copied stage would go on reading the row of the Rig it came from, so a later set() on the
    // copy would not reach it.
    Rig (const Rig&) = delete;

    void set (int d, float v)
    {
        // The value is stored before the call, since parameterChanged is told just the index and
        // has to fetch the value from the row.
        values[d] = v;
        eq.parameterChanged (d);
    }

    // One block of silence takes in every waiting design with the states at rest.
    void settle()
    {
        // A crossfade lasts one block whatever its length, so 64 samples are enough. Filters at
        // rest that are fed zeros stay at rest, so nothing of this block is heard later.
        std::vector<float> silence (64, 0.0f);
        eq.process (silence.data(), (int)silence.size());
    }

    // Works in place on its own copy of x, so the caller keeps the input for comparison. Filter
    // states carry on from one call to the next.
    std::vector<float> run (std::vector<float> x, int block = 512)
    {
        // The last block takes what is left: 3001 samples in blocks of 1000 give three full blocks
        // and one of a single sample.
        for (int start = 0; start < (int)x.size(); start += block)
            eq.process (x.data() + start, std::min (block, (int)x.size() - start));
        return x;
    }
};

// Parametric mode with only the given bands switched on.
Settings parametricWith (std::initializer_list<int> bandsOn, Settings more = {})
{
    // The mode has to stay the second entry: SettingsOutsideTheirModeChangeNothing reads it as
    // setup[1].
    Settings s{{kDescEqOnOff, kOn}, {kDescEqMode, kParametric}};
    // All bands are switched off first and the wanted ones on afterwards. A descriptor may appear
    // several times and its last entry wins, which also lets the extra settings override anything
    // before them.
    for (int b = 0; b < kNumEqBands; ++b)
        s.push_back ({kDescEqBandOn0 + b, kOff});
    for (int b : bandsOn)
        s.push_back ({kDescEqBandOn0 + b, kOn});
    s.insert (s.end(), more.begin(), more.end());
    return s;
}

// The stage on in a mode with the first bands' gains.
Settings withGains (float mode, std::initializer_list<float> gains, Settings more = {})
{
    // As in parametricWith, the mode is the second entry and the extra settings come last so that
    // they win.
    Settings s{{kDescEqOnOff, kOn}, {kDescEqMode, mode}};
    int b = 0;
    // Gains go to bands 0, 1, 2 and so on. A shorter list leaves the remaining bands at their
    // default gain: {0.5f} sets band 0 alone.
    for (float g : gains)
        s.push_back ({kDescEqGain0 + b++, g});
    s.insert (s.end(), more.begin(), more.end());
    return s;
}

// One expected analog section, with the frequency in Hz. Its type numbers are those the stage
// keeps in miType, so both can be compared directly. The low-pass and high-pass shapes take no
// notice of gainDb.
struct Band
{
    int type; // 0 low shelf, 1 low-pass, 2 peak, 3 high-pass, 4 high shelf
    double frequency, q, gainDb;
};

// The textbook second-order shapes in p = s / w0, with A = 10^(dB / 40).
std::complex<double> prototype (const Band& band, std::complex<double> p)
{
    // For +20 dB, a is 10^0.5 = 3.162, so a squared is the full gain of 10. The shapes below reach
    // it as a product of two factors of a, which makes boost and cut mirror images.
    const double a = std::pow (10.0, band.gainDb / 40.0), ra = std::sqrt (a), q = band.q;
    switch (band.type)
    {
        case 0:
            // At p = 0 this is a * a, the full gain, and far above the corner it tends to a / a =
            // 1.
            return a * (p * p + ra / q * p + a) / (a * p * p + ra / q * p + 1.0);
        case 1:
            return 1.0 / (p * p + p / q + 1.0);
        case 2:
            // At the centre p = i, the terms p * p + 1 cancel and (a / q) / (1 / (a q)) = a * a
            // remains, whatever q is.
            return (p * p + a / q * p + 1.0) / (p * p + p / (a * q) + 1.0);
        case 3:
            return p * p / (p * p + p / q + 1.0);
        default:
            // The low shelf mirrored: 1 at p = 0 and a * a far above the corner.
            return a * (a * p * p + ra / q * p + 1.0) / (p * p + ra / q * p + a);
    }
}

// The bilinear transform without prewarping maps digital frequency f to the
// analog frequency (2 / T) tan (pi f T).
double expectedMagnitude (const std::vector<Band>& bands, double f, double rate)
{
    // At 96 kHz a digital 20000 Hz lands on about 23450 Hz of the prototype, so high corners sit
    // lower than their nominal frequency and the expected values have to include that. f must stay
    // below half the rate, where the tangent has its pole.
    const double analog = 2.0 * rate * std::tan (kPi * f / rate);
    double m = 1.0;
    // The bands run in series, so their magnitudes multiply. Dividing by 2 pi times the band
    // frequency gives the normalised p on the imaginary axis.
    for (const auto& band : bands)
        m *= std::abs (prototype (band, {0.0, analog / (2.0 * kPi * band.frequency)}));
    return m;
}

// The stage's response at f from the DFT of its (decayed) impulse response.
double measuredMagnitude (const std::vector<float>& impulseResponse, double f, double rate)
{
    // The sum is evaluated directly for one frequency, so f need not fall on a DFT bin. Double
    // precision keeps rounding in the sum well below that of the filters under test.
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += (double)impulseResponse[n] * std::polar (1.0, -2.0 * kPi * f * (double)n / rate);
    return std::abs (sum);
}

// The rig must be settled, or the crossfade would be part of the response. It leaves the rig's
// states changed, so each rig is measured once.
std::vector<float> impulseResponse (Rig& rig)
{
    // The length must let the slowest band die away. A 10 Hz low cut with Q 0.707 decays at about
    // 44 per second, so after 32768 samples at 96 kHz (0.34 s) about e^-15 of it is left.
    std::vector<float> x (32768, 0.0f);
    x[0] = 1.0f;
    return rig.run (x);
}

// Q of a parametric band at one of its 128 control steps. The control is linear in 1 / Q: step 0
// gives 1 / 0.01 = 100, step 45 about 0.702 and step 127 gives 1 / 4 = 0.25. The 0.01 keeps step 0
// finite.
double qOfStep (int step)
{
    return 1.0 / (3.99 * step / 127.0 + 0.01);
}

TEST (SixBandEqualizer, BandsFollowTheirAnalogPrototypesInEveryMode)
{
    // The fixed Q of all guitar and bass bands and of the two outer bands in parametric mode.
    const double q = 0.70710677;
    const double q45 = qOfStep (45);
    struct Case
    {
        const char* name;
        double rate;
        Settings settings;
        std::vector<Band> bands;
    };
    // Gain values map linearly to 40 x - 20 dB: 0 is -20 dB, 0.25 is -10 dB, 0.5 is 0 dB and 1 is
    // +20 dB. Bands at 0 dB have a response of 1 and are left out of the expected list. Band 0 is
    // a low cut in guitar and bass mode, so its gain value has no effect there.
    const Case cases[] = {
        {"guitar +20 dB",
         96000.0,
         withGains (kGuitar, {1, 1, 1, 1, 1, 1}),
         {{3, 50, q, 0}, {0, 120, q, 20}, {2, 360, q, 20}, {2, 800, q, 20}, {2, 2000, q, 20}, {4, 6000, q, 20}}},
        {"guitar -20 dB",
         88200.0,
         withGains (kGuitar, {0, 0, 0, 0, 0, 0}),
         {{3, 50, q, 0}, {0, 120, q, -20}, {2, 360, q, -20}, {2, 800, q, -20}, {2, 2000, q, -20}, {4, 6000, q, -20}}},
        {"guitar 0 dB is its low cut alone",
         96000.0,
         withGains (kGuitar, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}),
         {{3, 50, q, 0}}},
        {"guitar 0 dB, low cut at 500 Hz",
         88200.0,
         withGains (kGuitar, {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {{kDescEqFreq0, 1.0f}}),
         {{3, 500, q, 0}}},
        {"guitar 0 dB, low cut at 10 Hz",
         96000.0,
         withGains (kGuitar, {1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {{kDescEqFreq0, 0.0f}}),
         {{3, 10, q, 0}}},
        {"bass +-20 dB",
         88200.0,
         withGains (kBass, {0, 1, 0, 1, 0, 1}),
         {{3, 50, q, 0}, {0, 50, q, 20}, {2, 120, q, -20}, {2, 360, q, 20}, {2, 800, q, -20}, {4, 4000, q, 20}}},
        {"bass 0 dB", 96000.0, withGains (kBass, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}), {{3, 50, q, 0}}},
        {"parametric low shelf +20 dB at step 70",
         96000.0,
         parametricWith ({0}, {{kDescEqLowType, 0.0f}, {kDescEqFreq0, 70.0f / 127.0f}, {kDescEqGain0, 1.0f}}),
         {{0, gStepTable10To500[70], q, 20}}},
        {"parametric low-pass at 500 Hz",
         88200.0,
         parametricWith ({0}, {{kDescEqLowType, 0.25f}, {kDescEqFreq0, 1.0f}, {kDescEqGain0, 0.0f}}),
         {{1, 500, q, 0}}},
        {"parametric high band peak -20 dB at 6 kHz",
         96000.0,
         parametricWith ({5}, {{kDescEqHighType, 0.5f}, {kDescEqGain0 + 5, 0.0f}}),
         {{2, 6000, q, -20}}},
        {"parametric high-pass at 1 kHz",
         88200.0,
         parametricWith ({5}, {{kDescEqHighType, 0.75f}, {kDescEqFreq0 + 5, 0.0f}}),
         {{3, 1000, q, 0}}},
        {"parametric high shelf +20 dB at 20 kHz",
         96000.0,
         parametricWith ({5}, {{kDescEqHighType, 1.0f}, {kDescEqFreq0 + 5, 1.0f}, {kDescEqGain0 + 5, 1.0f}}),
         {{4, 20000, q, 20}}},
        {"parametric peak Q 100 -20 dB at 1 kHz",
         96000.0,
         parametricWith ({2}, {{kDescEqQ1 + 1, 0.0f}, {kDescEqFreq0 + 2, 49.0f / 127.0f}, {kDescEqGain0 + 2, 0.0f}}),
         {{2, 1000, 100, -20}}},
        {"parametric peak Q 0.25 +20 dB at 2 kHz",
         88200.0,
         parametricWith ({3}, {{kDescEqQ1 + 2, 1.0f}, {kDescEqFreq0 + 3, 66.0f / 127.0f}, {kDescEqGain0 + 3, 1.0f}}),
         {{2, 2000, 0.25, 20}}},
        {"parametric, all bands",
         96000.0,
         parametricWith ({0, 1, 2, 3, 4, 5}, {{kDescEqLowType, 0.75f},
                                              {kDescEqHighType, 0.25f},
                                              {kDescEqGain0 + 1, 1.0f},
                                              {kDescEqGain0 + 2, 0.0f},
                                              {kDescEqGain0 + 3, 1.0f},
                                              {kDescEqGain0 + 4, 0.25f}}),
         {{3, 50, q, 0},
          {2, 125, q45, 20},
          {2, 350, q45, -20},
          {2, 800, q45, 20},
          {2, 2000, q45, -10},
          {1, 6000, q, 0}}},
    };

    for (const auto& c : cases)
    {
        std::vector<double> frequencies{25, 60, 120, 250, 500, 1500, 4000, 10000, 18000, 30000};
        // Each corner or centre is measured as well, where a wrong Q or gain shows most. The
        // condition leaves out just the 10 Hz corner.
        for (const auto& band : c.bands)
            if (band.frequency >= 25.0)
                frequencies.push_back (band.frequency);
        // Every case runs through the full update and through single changes, which must end in
        // the same design.
        for (bool throughUpdates : {false, true})
        {
            Rig rig (c.rate, c.settings, throughUpdates);
            const auto h = impulseResponse (rig);
            for (double f : frequencies)
            {
                // Single-precision coefficients and states near the low
                // corners cost up to 0.2 dB below 100 Hz; relative to -60 dB
                // at the most.
                const double expected = expectedMagnitude (c.bands, f, c.rate);
                // In linear terms 0.2 dB allows an error of about 2.3 % and 0.03 dB about 0.35 %.
                // Below a magnitude of 0.001 the error is measured against 0.001, as a purely
                // relative limit would shrink with deep attenuation.
                const double toleranceDb = f < 100.0 ? 0.2 : 0.03;
                EXPECT_NEAR (measuredMagnitude (h, f, c.rate), expected,
                             (std::pow (10.0, toleranceDb / 20.0) - 1.0) * std::max (expected, 1e-3))
                    << c.name << (throughUpdates ? ", changed one by one" : ", full update") << ", at " << f << " Hz";
            }
        }
    }
}

TEST (SixBandEqualizer, ParameterValuesMapToBandDesignsClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Selects which property of the band a case reads back.
    enum Field
    {
        kFrequency,
        kQ,
        kType
    };
    struct Case
    {
        int descriptor;
        float value;
        int band;
        Field field;
        double expected;
    };
    // Values are clamped to 0 to 1 before the lookup: 1.5 gives the same 20 kHz as 1. Types follow
    // floor (4 x), so 1/3 still gives 1. NaN leaves a frequency or a Q at the value the rig starts
    // with (800 Hz, step 45), while a NaN type becomes 0 although the high band starts as type 1.
    // The Q descriptors begin at band 1.
    const Case cases[] = {
        {kDescEqFreq0, 40.0f / 127.0f, 0, kFrequency, 50},
        {kDescEqFreq0, 0.0f, 0, kFrequency, 10},
        {kDescEqFreq0, 1.0f, 0, kFrequency, 500},
        {kDescEqFreq0 + 1, 0.0f, 1, kFrequency, 20},
        {kDescEqFreq0 + 4, 1.0f, 4, kFrequency, 20000},
        {kDescEqFreq0 + 5, 1.0f, 5, kFrequency, 20000},
        {kDescEqFreq0 + 5, 0.0f, 5, kFrequency, 1000},
        {kDescEqFreq0 + 5, 50.0f / 127.0f, 5, kFrequency, 6000},
        {kDescEqFreq0 + 5, 107.0f / 127.0f, 5, kFrequency, 12400},
        {kDescEqFreq0 + 2, 1.5f, 2, kFrequency, 20000},
        {kDescEqFreq0 + 2, -0.5f, 2, kFrequency, 20},
        {kDescEqFreq0 + 3, inf, 3, kFrequency, 20000},
        {kDescEqFreq0 + 3, nan, 3, kFrequency, 800},
        {kDescEqQ1, 0.0f, 1, kQ, 100},
        {kDescEqQ1, 1.0f, 1, kQ, 0.25},
        {kDescEqQ1 + 3, 45.0f / 127.0f, 4, kQ, qOfStep (45)},
        {kDescEqQ1 + 2, 7.0f, 3, kQ, 0.25},
        {kDescEqQ1 + 2, -3.0f, 3, kQ, 100},
        {kDescEqQ1 + 1, nan, 2, kQ, qOfStep (45)},
        {kDescEqLowType, 0.0f, 0, kType, 0},
        {kDescEqLowType, 0.25f, 0, kType, 1},
        {kDescEqLowType, 1.0f / 3.0f, 0, kType, 1},
        {kDescEqLowType, 0.5f, 0, kType, 2},
        {kDescEqLowType, 2.0f / 3.0f, 0, kType, 2},
        {kDescEqLowType, 0.75f, 0, kType, 3},
        {kDescEqLowType, 1.0f, 0, kType, 4},
        {kDescEqHighType, 2.0f, 5, kType, 4},
        {kDescEqHighType, -1.0f, 5, kType, 0},
        {kDescEqHighType, nan, 5, kType, 0},
    };
    for (const auto& c : cases)
    {
        // Parametric mode with all bands on, since the other modes ignore the frequency, Q and
        // type values.
        Rig rig (96000.0, parametricWith ({0, 1, 2, 3, 4, 5}));
        rig.set (c.descriptor, c.value);
        const auto& eq = rig.eq;
        // The getters are read before any block runs, so they report the design that is waiting
        // and not one already installed.
        const double actual = c.field == kFrequency ? eq.getBandFrequency (c.band)
                              : c.field == kQ       ? eq.getBandQ (c.band)
                                                    : eq.miType[c.band];
        // The tolerance is relative, 0.2 Hz at 20 kHz. For an expected type of 0 it is zero and
        // the match must be exact.
        EXPECT_NEAR (actual, c.expected, 1e-5 * c.expected) << "descriptor " << c.descriptor << " at " << c.value;

        // The noise goes through the crossfade into the new design and on, so an unstable filter
        // from an extreme value would show as a sample that is not finite.
        auto y = rig.run (TestSignals::randomSignal (2048, 3));
        for (float v : y)
            ASSERT_TRUE (std::isfinite (v)) << "descriptor " << c.descriptor << " at " << c.value;
    }

    // The mode: floor (2 x), clamped; NaN keeps the mode.
    const std::pair<float, int> modes[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.99f, 1},
                                           {1.0f, 2}, {nan, 2},   {3.0f, 2}, {-2.0f, 0}};
    // One rig goes through the list in order, and this order matters: NaN comes right after 1.0,
    // so keeping the mode means staying at 2.
    Rig rig (88200.0, {{kDescEqOnOff, kOn}, {kDescEqMode, kParametric}});
    for (const auto& [value, mode] : modes)
    {
        rig.set (kDescEqMode, value);
        EXPECT_EQ (rig.eq.miMode, mode) << "mode value " << value;
    }
}

// What the processor writes back into the band parameters after a mode change.
TEST (SixBandEqualizer, EachModeDesignsItsBandTable)
{
    const float q = 0.70710677f;
    struct Case
    {
        float mode;
        float frequency[6];
        float q[6];
        int type[6];
    };
    // Each middle band gets a different Q, so a Q that ends up in the wrong band is noticed.
    const float q1 = (float)qOfStep (10), q2 = (float)qOfStep (20), q3 = (float)qOfStep (30), q4 = (float)qOfStep (40);
    // Guitar and bass give every band the fixed Q, while parametric mode brings back the Qs set
    // earlier. Frequencies are not brought back: band 2 was set to 1, which would be 20 kHz, yet
    // parametric mode starts it at 350 Hz.
    const Case cases[] = {
        {kGuitar, {50, 120, 360, 800, 2000, 6000}, {q, q, q, q, q, q}, {3, 0, 2, 2, 2, 4}},
        {kBass, {50, 50, 120, 360, 800, 4000}, {q, q, q, q, q, q}, {3, 0, 2, 2, 2, 4}},
        {kParametric, {50, 125, 350, 800, 2000, 6000}, {q, q1, q2, q3, q4, q}, {3, 2, 2, 2, 2, 1}},
    };
    for (const auto& c : cases)
    {
        // The Qs and a switched-off band are set while in another mode.
        Rig rig (96000.0, {{kDescEqOnOff, kOn},
                           {kDescEqMode, c.mode == kGuitar ? kBass : kGuitar},
                           {kDescEqQ1, 10.0f / 127.0f},
                           {kDescEqQ1 + 1, 20.0f / 127.0f},
                           {kDescEqQ1 + 2, 30.0f / 127.0f},
                           {kDescEqQ1 + 3, 40.0f / 127.0f},
                           {kDescEqFreq0 + 2, 1.0f}});
        // The rig was settled in a different mode, so this is a real change and everything pending
        // below comes from it.
        rig.set (kDescEqMode, c.mode);
        float frequency[6] = {}, designQ[6] = {};
        ASSERT_TRUE (rig.eq.getBandDesign (frequency, designQ));
        for (int b = 0; b < kNumEqBands; ++b)
        {
            // Frequencies have to match to the bit, while the Qs pass through a division and may
            // differ in the last places.
            EXPECT_EQ (frequency[b], c.frequency[b]) << "mode " << c.mode << " band " << b;
            EXPECT_FLOAT_EQ (designQ[b], c.q[b]) << "mode " << c.mode << " band " << b;
            EXPECT_EQ (rig.eq.miType[b], c.type[b]) << "mode " << c.mode << " band " << b;
            // No block has run since the mode change, so the new designs must still be waiting.
            EXPECT_TRUE (rig.eq.mbCoefPending[b]) << "mode " << c.mode << " band " << b << " redesigned";
        }
    }

    // Leaving parametric mode switches every band back on, with a crossfade.
    Rig rig (96000.0, parametricWith ({1, 2}));
    rig.set (kDescEqMode, kGuitar);
    for (int b = 0; b < kNumEqBands; ++b)
    {
        EXPECT_TRUE (rig.eq.mbBandOn[b]) << "band " << b;
        // Bands 1 and 2 were on already, so they have nothing to fade; the other four do.
        EXPECT_EQ (rig.eq.mbBandSwitching[b], b != 1 && b != 2) << "band " << b;
    }
}

// Each setting is one that the current mode or band shape ignores: nothing is
// redesigned or switched and the output stays that of an untouched stage.
TEST (SixBandEqualizer, SettingsOutsideTheirModeChangeNothing)
{
    struct Case
    {
        const char* name;
        Settings setup;
        int descriptor;
        float value;
    };
    const Case cases[] = {
        {"gain of the guitar low cut", withGains (kGuitar, {0.5f}), kDescEqGain0, 0.9f},
        {"bass band 3 switched off", withGains (kBass, {}), kDescEqBandOn0 + 3, 0.0f},
        {"bass band 3 switched on", withGains (kBass, {}), kDescEqBandOn0 + 3, 1.0f},
        {"guitar band 2 frequency", withGains (kGuitar, {}), kDescEqFreq0 + 2, 0.9f},
        {"bass band 5 frequency", withGains (kBass, {}), kDescEqFreq0 + 5, 0.1f},
        {"guitar Q of band 2", withGains (kGuitar, {}), kDescEqQ1 + 1, 0.0f},
        {"bass low type", withGains (kBass, {}), kDescEqLowType, 0.5f},
        {"guitar high type", withGains (kGuitar, {}), kDescEqHighType, 0.0f},
        {"gain of a parametric low-pass", parametricWith ({5}, {{kDescEqHighType, 0.25f}}), kDescEqGain0 + 5, 0.0f},
        {"gain of a parametric high-pass", parametricWith ({0}, {{kDescEqLowType, 0.75f}}), kDescEqGain0, 1.0f},
    };
    for (const auto& c : cases)
    {
        Rig rig (88200.0, c.setup);
        // The copy is taken before the change and so holds the same coefficients and filter states
        // as the rig.
        SixBandEqualizer untouched = rig.eq;
        rig.set (c.descriptor, c.value);
        for (int b = 0; b < kNumEqBands; ++b)
        {
            EXPECT_FALSE (rig.eq.mbCoefPending[b]) << c.name << ", band " << b;
            EXPECT_FALSE (rig.eq.mbBandSwitching[b]) << c.name << ", band " << b;
            // Guitar and bass mode must keep all bands on even when a band switch is moved. The
            // parametric cases have bands off by their setup, which the mode entry setup[1] tells
            // apart.
            EXPECT_TRUE (rig.eq.mbBandOn[b] || c.setup[1].second == kParametric) << c.name << ", band " << b;
        }
        auto x = TestSignals::randomSignal (1024, 21);
        auto expected = x;
        untouched.process (expected.data(), 1024);
        // Equality is exact although the copy gets one block of 1024 and the rig two of 512: a
        // settled stage gives the same samples for any block length.
        EXPECT_EQ (rig.run (x), expected) << c.name;
    }
}

// The bands after the changed one are off, so the stage output is the band's
// own crossfade: old + c (new - old), with the new filter starting from rest.
TEST (SixBandEqualizer, RedesignedBandCrossfadesOverOneBlock)
{
    const int n = 400;
    // Band 0 is a low cut in front that is the same in every rig, so the changing band 2 is fed
    // identical samples and works on a signal already filtered.
    auto settings = [] (float gain, float frequency)
    {
        return parametricWith (
            {0, 2},
            {{kDescEqLowType, 0.75f}, {kDescEqGain0 + 2, gain}, {kDescEqFreq0 + 2, frequency}, {kDescEqQ1 + 1, 0.2f}});
    };
    struct Case
    {
        const char* name;
        Settings changes; // made before the block; only the last value of each counts
        float gain, frequency;
    };
    const Case cases[] = {
        {"gain", {{kDescEqGain0 + 2, 0.6f}, {kDescEqGain0 + 2, 0.95f}}, 0.95f, 0.3f},
        {"frequency", {{kDescEqFreq0 + 2, 0.8f}, {kDescEqFreq0 + 2, 0.5f}}, 0.1f, 0.5f},
    };
    for (const auto& c : cases)
    {
        // One rig changes, one keeps the old settings and one has had the new settings from the
        // start. All were settled on silence, so the new filter's start from rest matches the
        // third rig.
        Rig switched (96000.0, settings (0.1f, 0.3f));
        Rig before (96000.0, settings (0.1f, 0.3f));
        Rig after (96000.0, settings (c.gain, c.frequency));
        for (const auto& [d, v] : c.changes)
            switched.set (d, v);

        // All three run in blocks of n, which makes the first block the whole crossfade and the
        // second one free of it.
        const auto x = TestSignals::randomSignal (2 * n, 17);
        const auto a = before.run (x, n), b = after.run (x, n);
        const auto y = switched.run (x, n);
        // The ramp starts fully on the old filter at sample 0 and ends fully on the new one at
        // sample 399. The small tolerance covers the rounding of the crossfade itself.
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (y[(size_t)i], a[(size_t)i] + rampAt (i, n) * (b[(size_t)i] - a[(size_t)i]), 2e-5)
                << c.name << ", sample " << i;
        // After the fade the new filter's state has to be carried over; a restart would leave a
        // transient against the third rig.
        for (int i = n; i < 2 * n; ++i)
            ASSERT_NEAR (y[(size_t)i], b[(size_t)i], 1e-5) << c.name << ", the new filter goes on, sample " << i;
    }
}

TEST (SixBandEqualizer, BandSwitchCrossfadesOverOneBlock)
{
    const int n = 300;
    // Band 3 has its gain in all three rigs, also while it is off, so switching it brings in no
    // redesign.
    const Settings more{{kDescEqGain0 + 1, 0.8f}, {kDescEqGain0 + 3, 1.0f}};
    Rig switched (88200.0, parametricWith ({1}, more));
    Rig bandOne (88200.0, parametricWith ({1}, more));
    Rig bandsOneAndThree (88200.0, parametricWith ({1, 3}, more));
    // Five blocks: fade in, steady on, fade out, steady off and on again.
    const auto x = TestSignals::randomSignal (5 * n, 23);
    const auto a = bandOne.run (x, n), b = bandsOneAndThree.run (x, n);
    std::vector<float> y = x;
    // Filters block k of y in place. The calls must go in rising order of k, because the states
    // follow the signal.
    auto block = [&] (int k) { switched.eq.process (y.data() + k * n, n); };
    auto at = [] (int k, int i) { return (size_t)(k * n + i); };

    switched.set (kDescEqBandOn0 + 3, kOn);
    block (0);
    block (1);
    switched.set (kDescEqBandOn0 + 3, kOff);
    block (2);
    block (3);
    for (int i = 0; i < n; ++i)
    {
        const float c = rampAt (i, n);
        ASSERT_NEAR (y[at (0, i)], a[at (0, i)] + c * (b[at (0, i)] - a[at (0, i)]), 2e-5) << "on, " << i;
        ASSERT_NEAR (y[at (1, i)], b[at (1, i)], 1e-5) << "stays on, " << i;
        // During the fade out the band keeps filtering from its running state, so the old side
        // still equals the rig that never switched it off.
        ASSERT_NEAR (y[at (2, i)], b[at (2, i)] + c * (a[at (2, i)] - b[at (2, i)]), 2e-5) << "off, " << i;
        ASSERT_NEAR (y[at (3, i)], a[at (3, i)], 1e-5) << "stays off, " << i;
    }

    // Switched on again, the band starts from rest, not from the state it
    // had when it was switched off.
    SixBandEqualizer fromRest = switched.eq;
    // The copy is switched on through its members, not through a parameter, so it plays band 3 at
    // once without a crossfade. Cleared states make it the pure new side of the expected fade,
    // while band 1 carries on as in the switched rig.
    fromRest.mbBandOn[3] = true;
    fromRest.mState1[3] = fromRest.mState2[3] = 0.0f;
    std::vector<float> expected (x.begin() + 4 * n, x.end());
    fromRest.process (expected.data(), n);
    switched.set (kDescEqBandOn0 + 3, kOn);
    block (4);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (y[at (4, i)], a[at (4, i)] + rampAt (i, n) * (expected[(size_t)i] - a[at (4, i)]), 2e-5)
            << "on again, " << i;
}

TEST (SixBandEqualizer, StageSwitchCrossfadesOverOneBlock)
{
    const int n = 256;
    Rig rig (96000.0, withGains (kBass, {0.2f, 0.9f, 0.1f, 0.7f, 0.3f, 1.0f}));
    // The copy shares the settled state but receives no switch, so it supplies the filtered side
    // for blocks 0 and 1.
    SixBandEqualizer alwaysOn = rig.eq;
    const auto x = TestSignals::randomSignal (5 * n, 29);
    std::vector<float> wet = x, y = x;
    for (int k = 0; k < 2; ++k)
        alwaysOn.process (wet.data() + k * n, n);
    auto at = [] (int k, int i) { return (size_t)(k * n + i); };

    // Block 0 runs with the stage on and block 1 is the fade to the dry signal. The states are
    // copied after it, and block 2 must leave them alone.
    rig.eq.process (y.data(), n);
    rig.set (kDescEqOnOff, kOff);
    rig.eq.process (y.data() + n, n);
    const SixBandEqualizer kept = rig.eq;
    rig.eq.process (y.data() + 2 * n, n);
    for (int i = 0; i < n; ++i)
    {
        // Outside a crossfade no mixing takes place, so the samples must be equal and not merely
        // close.
        ASSERT_EQ (y[at (0, i)], wet[at (0, i)]) << "on, " << i;
        ASSERT_NEAR (y[at (1, i)], wet[at (1, i)] + rampAt (i, n) * (x[at (1, i)] - wet[at (1, i)]), 1e-5)
            << "off, " << i;
        ASSERT_EQ (y[at (2, i)], x[at (2, i)]) << "stays off, " << i;
    }
    // The states are frozen while the stage is off, since switching on again resumes from them. A
    // band switched on starts from rest instead.
    for (int b = 0; b < kNumEqBands; ++b)
        EXPECT_TRUE (rig.eq.mState1[b] == kept.mState1[b] && rig.eq.mState2[b] == kept.mState2[b]) << "band " << b;

    // On again, from the kept state; then switched off and on before a block:
    // no crossfade at all.
    SixBandEqualizer resumed = rig.eq;
    // Setting the members by hand resumes at full level without a fade. Two blocks are made: the
    // first is the target of the fade in, the second the steady signal after it.
    resumed.mbOn = true;
    resumed.mbSwitching = false;
    std::vector<float> resumedWet (x.begin() + 3 * n, x.end());
    resumed.process (resumedWet.data(), n);
    resumed.process (resumedWet.data() + n, n);
    rig.set (kDescEqOnOff, kOn);
    rig.eq.process (y.data() + 3 * n, n);
    // Two switches before the same block cancel out, so block 4 must equal the resumed signal
    // exactly. A fade begun by either of them would break this.
    rig.set (kDescEqOnOff, kOff);
    rig.set (kDescEqOnOff, kOn);
    rig.eq.process (y.data() + 4 * n, n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR (y[at (3, i)], x[at (3, i)] + rampAt (i, n) * (resumedWet[(size_t)i] - x[at (3, i)]), 1e-5)
            << "on again, " << i;
        ASSERT_EQ (y[at (4, i)], resumedWet[(size_t)(n + i)]) << "off and on again, " << i;
    }
}

TEST (SixBandEqualizer, OffLeavesSamplesUntouchedAndKeepsState)
{
    // The defaults: off, guitar mode.
    Rig rig (96000.0, {});
    EXPECT_FALSE (rig.eq.mbOn);
    // Changes made while off may leave designs waiting. Processing must neither install nor drop
    // them, which is why the flags are compared with a copy taken before the blocks.
    rig.set (kDescEqGain0 + 2, 0.9f);
    rig.set (kDescEqFreq0, 0.7f);
    const SixBandEqualizer kept = rig.eq;
    const auto x = TestSignals::randomSignal (3000, 31);
    EXPECT_EQ (rig.run (x, 1000), x);
    for (int b = 0; b < kNumEqBands; ++b)
    {
        EXPECT_EQ (rig.eq.mbCoefPending[b], kept.mbCoefPending[b]) << "band " << b;
        EXPECT_TRUE (rig.eq.mState1[b] == kept.mState1[b] && rig.eq.mNewState1[b] == kept.mNewState1[b]) << b;
    }

    RelaxedFloat values[kNumDescriptors];
    // This stage has had no rate, block size or parameter update, and must still hand the signal
    // through.
    SixBandEqualizer fresh (nullptr, values);
    auto y = x;
    fresh.process (y.data(), 3000);
    EXPECT_EQ (y, x) << "a stage never prepared";
}

TEST (SixBandEqualizer, BadSamplesAndStatesDoNotStick)
{
    Rig rig (96000.0, withGains (kGuitar, {0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}));
    std::vector<float> poisoned (256, 0.5f);
    // The output of this block is not checked, since the bad sample may pass through it. What
    // counts is that the states do not keep it.
    poisoned[100] = std::numeric_limits<float>::quiet_NaN();
    rig.run (poisoned);
    // An infinity is put into a second band's state directly, so recovery is tested without a bad
    // sample in the input.
    rig.eq.mState2[4] = std::numeric_limits<float>::infinity();
    const auto y = rig.run (TestSignals::randomSignal (1024, 37));
    for (float v : y)
        ASSERT_TRUE (std::isfinite (v));

    // A state below the normal range restarts from rest.
    rig.eq.reset();
    // 1.0e-39 lies below the smallest normal float, about 1.18e-38. Silence adds nothing to it, so
    // a state that is not flushed would stay near there.
    rig.eq.mState1[2] = 1.0e-39f;
    rig.eq.mState2[2] = 1.0e-39f;
    std::vector<float> silence (16, 0.0f);
    rig.eq.process (silence.data(), 16);
    // Exactly zero is required; a smaller leftover value would not do.
    EXPECT_EQ (rig.eq.mState1[2], 0.0f);
    EXPECT_EQ (rig.eq.mState2[2], 0.0f);

    // Without a rate nothing is designed, so no empty filter is installed.
    RelaxedFloat values[kNumDescriptors];
    values[kDescEqOnOff] = 1.0f;
    SixBandEqualizer unprepared (nullptr, values);
    unprepared.updateAllParameters();
    for (int b = 0; b < kNumEqBands; ++b)
        EXPECT_FALSE (unprepared.mbCoefPending[b]) << "band " << b;
}

// A settled equaliser gives the same samples whatever the block lengths, the
// blocks shorter than the six bands included; with a band off as well.
TEST (SixBandEqualizer, BlocksOfAnyLengthGiveTheSameOutput)
{
    const Settings more{{kDescEqGain0 + 0, 0.7f}, {kDescEqGain0 + 1, 0.8f}, {kDescEqGain0 + 2, 0.3f},
                        {kDescEqGain0 + 3, 0.2f}, {kDescEqGain0 + 4, 0.9f}, {kDescEqGain0 + 5, 0.6f}};
    // 3001 leaves a shorter last block for each length below except 1: blocks of 6 end with 1
    // sample, of 7 with 5 and of 64 with 57.
    const auto input = TestSignals::randomSignal (3001, 5u, 0.5f);
    // The second setup has band 2 off, so a gap in the middle of the series is covered.
    for (const auto& settings : {parametricWith ({0, 1, 2, 3, 4, 5}, more), parametricWith ({0, 1, 3, 4, 5}, more)})
    {
        Rig whole (96000.0, settings);
        const auto expected = whole.run (input, 3001);
        for (int block : {1, 2, 5, 6, 7, 64, 1000})
        {
            Rig rig (96000.0, settings);
            // No tolerance: splitting the signal must not change even the rounding.
            EXPECT_EQ (rig.run (input, block), expected) << "blocks of " << block;
        }
    }
}

TEST (SixBandEqualizer, ProcessDoesNotAllocate)
{
    Rig rig (88200.0, parametricWith ({0, 1, 2}));
    rig.set (kDescEqOnOff, kOff);
    // Twice the maximum block length that the rig announced, so that oversized blocks are covered
    // too.
    std::vector<float> block (8192, 0.25f);
    // Counts from here on, so the rig and the buffer have to exist already.
    AllocationGuard guard;
    rig.eq.process (block.data(), 512);
    // Stage switch, band switch, redesign and mode change all wait for the same block, which has
    // to take them in together without asking for memory.
    rig.set (kDescEqOnOff, kOn);
    rig.set (kDescEqBandOn0 + 4, kOn);
    rig.set (kDescEqGain0 + 1, 0.9f);
    rig.set (kDescEqMode, kBass);
    for (int n : {4096, 17, 1, 8192, 1000})
        rig.eq.process (block.data(), n);
    rig.set (kDescEqOnOff, kOff);
    rig.eq.process (block.data(), 333);
    EXPECT_EQ (guard.getNumAllocations(), 0);
    EXPECT_EQ (guard.getNumDeallocations(), 0);
}

// Bit patterns compare more strictly than floats: 0 and -0 differ, and a NaN equals another with
// the same bits. The copy through memcpy avoids reading a float through an integer pointer.
std::vector<std::uint32_t> bitsOf (const std::vector<float>& x)
{
    std::vector<std::uint32_t> bits (x.size());
    std::memcpy (bits.data(), x.data(), x.size() * sizeof (float));
    return bits;
}

// Up to eight equalisers in lanes give, bit for bit, what each gives on its
// own, while others of the group redesign a band, switch a band, switch off,
// take a poisoned state or a state below the normal range: four-wide (two
// groups of four beyond four equalisers) and, where the processor has it,
// eight-wide in AVX registers.
TEST (SixBandEqualizerLanes, EachLaneIsBitIdenticalToItsEqualizerAlone)
{
    const Settings more{{kDescEqGain0 + 0, 0.7f}, {kDescEqGain0 + 1, 0.8f}, {kDescEqGain0 + 2, 0.3f},
                        {kDescEqGain0 + 3, 0.2f}, {kDescEqGain0 + 4, 0.9f}, {kDescEqGain0 + 5, 0.6f}};
    // Four different setups, repeated for lanes 4 to 7, put different modes and a switched-off
    // band side by side in one group.
    const Settings settings[4] = {withGains (kGuitar, {0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}),
                                  withGains (kBass, {0.2f, 0.9f, 0.6f, 0.1f, 0.8f, 0.4f}),
                                  parametricWith ({0, 1, 2, 3, 4, 5}, more), parametricWith ({0, 1, 3, 4, 5}, more)};
    // Very short, odd and long blocks are mixed. The 36 rounds go through these twelve lengths
    // three times and through the nine kinds of change four times.
    const int blocks[] = {256, 1, 3, 5, 128, 255, 512, 7, 1024, 64, 999, 4};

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
        SCOPED_TRACE (testing::Message() << count << " equalisers" << (c.avx ? ", AVX" : ", SSE"));
        // Selects the width for the rest of this case and must outlive its processLanes calls.
        const ScopedAvx avx (c.avx);
        // A Rig cannot be copied and its stage refers to its own row of values, so each one lives
        // at a fixed address behind a pointer.
        std::vector<std::unique_ptr<Rig>> alone, lanes;
        for (int k = 0; k < count; ++k)
        {
            alone.push_back (std::make_unique<Rig> (96000.0, settings[k % 4]));
            lanes.push_back (std::make_unique<Rig> (96000.0, settings[k % 4]));
        }
        unsigned seed = 1;
        for (int round = 0; round < 36; ++round)
        {
            const int n = blocks[(size_t)round % std::size (blocks)];
            // One equaliser changes per round while its neighbours carry on. With fewer than four,
            // the rounds that pick a missing one change nothing, so groups without any change are
            // covered too.
            const size_t changed = (size_t)(round % std::max (count, 4));
            if ((int)changed < count)
                for (auto* group : {&alone, &lanes})
                {
                    auto& rig = *(*group)[changed];
                    switch (round % 9)
                    {
                        case 1:
                            rig.set (kDescEqGain0 + 2, 0.05f * (float)round);
                            break;
                        case 3:
                            // Rounds 3 and 21 switch off, rounds 12 and 30 switch on.
                            rig.set (kDescEqOnOff, round % 18 == 3 ? kOff : kOn);
                            break;
                        case 5:
                            rig.eq.mState1[0] = rig.eq.mState2[0] = 1.0e-39f;
                            break;
                        case 7:
                            rig.eq.mState2[1] = std::numeric_limits<float>::quiet_NaN();
                            break;
                        default:
                            break;
                    }
                }

            std::vector<std::vector<float>> in, out;
            float* pointers[8] = {};
            SixBandEqualizer* equalizers[8] = {};
            for (int k = 0; k < count; ++k)
            {
                // Silence after a state below the normal range keeps it there unless flushed.
                const bool sunk = round % 9 == 5 && (size_t)k == changed;
                // Each lane and round gets its own noise, so samples mixed up between lanes cannot
                // go unnoticed.
                in.push_back (sunk ? std::vector<float> ((size_t)n, 0.0f) : TestSignals::randomSignal (n, seed, 0.8f));
                ++seed;
                // The same input twice: one copy is filtered in place by the single equaliser, the
                // other by the lanes.
                out.push_back (in.back());
            }
            for (int k = 0; k < count; ++k)
            {
                pointers[k] = out[(size_t)k].data();
                equalizers[k] = &lanes[(size_t)k]->eq;
                alone[(size_t)k]->eq.process (in[(size_t)k].data(), n);
            }
            SixBandEqualizer::processLanes (equalizers, pointers, count, n);

            for (int k = 0; k < count; ++k)
            {
                ASSERT_EQ (bitsOf (in[(size_t)k]), bitsOf (out[(size_t)k])) << "lane " << k << " round " << round;
                const auto& a = alone[(size_t)k]->eq;
                const auto& b = lanes[(size_t)k]->eq;
                for (int band = 0; band < kNumEqBands; ++band)
                {
                    // States are compared as well, because a difference in them could stay hidden
                    // in the output, for instance while a stage is off.
                    ASSERT_EQ (bitsOf ({a.mState1[band], a.mState2[band]}), bitsOf ({b.mState1[band], b.mState2[band]}))
                        << "lane " << k << " band " << band;
                    ASSERT_EQ (a.mbCoefPending[band], b.mbCoefPending[band]);
                }
            }
        }
    }
}

TEST (SixBandEqualizerLanes, SkipsMissingEqualizersAndNeverAllocates)
{
    const auto settings = withGains (kGuitar, {0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
    // Three equal stages: two run as lanes around a gap, the third supplies the reference.
    Rig first (96000.0, settings), second (96000.0, settings), alone (96000.0, settings);
    const auto x = TestSignals::randomSignal (512, 9u);
    std::vector<float> a = x, b = x, untouched = x;
    // Lane 1 has a buffer but no equaliser and lane 3 an equaliser but no buffer. Both must be
    // skipped without upsetting lanes 0 and 2.
    float* pointers[4] = {a.data(), untouched.data(), b.data(), nullptr};
    SixBandEqualizer* equalizers[4] = {&first.eq, nullptr, &second.eq, &alone.eq};
    {
        AllocationGuard guard;
        SixBandEqualizer::processLanes (equalizers, pointers, 4, 512);
        // A missing array or a negative length makes the whole call do nothing. Any filtering here
        // would run a and b through the stage twice and fail the comparisons below.
        SixBandEqualizer::processLanes (nullptr, pointers, 4, 512);
        SixBandEqualizer::processLanes (equalizers, nullptr, 4, 512);
        SixBandEqualizer::processLanes (equalizers, pointers, 4, -1);
        EXPECT_EQ (guard.getNumAllocations(), 0);
    }
    // Runs after the lane calls on purpose: alone was passed in without a buffer, and its output
    // matches lanes 0 and 2 if those calls left its state at rest.
    const auto expected = alone.run (x);
    EXPECT_EQ (bitsOf (a), bitsOf (expected));
    EXPECT_EQ (bitsOf (b), bitsOf (expected));
    EXPECT_EQ (untouched, x);
}
} // namespace
