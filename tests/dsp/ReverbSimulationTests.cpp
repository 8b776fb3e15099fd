// The channel reverb: its room table and the line lengths, gains and mix each
// room gives; its output against a plain double-precision model of the same
// network (direct half-band convolutions, time-indexed delay lines) and its
// tail's decay against the comb loops' poles; the on/off crossfades, a stage
// that is off leaving the signal untouched, blocks of any length, and no
// allocation while processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/ChannelHost.h"
#include "dsp/ReverbRooms.h"
#include "dsp/ReverbSimulation.h"
#include "support/AllocationGuard.h"
#include "support/TestSignals.h"

namespace
{
using TestSignals::randomSignal;

// Room i is stored as i / 9, so index 8 is the Custom room and 0 to 7 are the presets. Custom has
// a second spelling: a parameter of 1.0 also reads as room 8, and several tests use it.
constexpr float kRoomValue[9] = {0.0f, 1.0f / 9, 2.0f / 9, 3.0f / 9, 4.0f / 9, 5.0f / 9, 6.0f / 9, 7.0f / 9, 8.0f / 9};

// A channel's parameter row and a reverb reading it, built the way the
// processor prepares a channel.
struct Reverb
{
    // Declared before the stage so that it is destroyed after it: the stage reads this row through
    // the pointer it got at construction. The on/off switch and the room start at zero, which
    // means off and room 0, so a test that wants wet output has to switch the stage on itself.
    std::array<RelaxedFloat, kNumDescriptors> values{};
    std::unique_ptr<ReverbSimulation> stage;

    explicit Reverb (ChannelHost* host = nullptr)
    {
        values[kDescReverbDelay] = 0.5f;
        values[kDescReverbFeedback] = 0.5f;
        values[kDescReverbLowpass] = 0.5f;
        values[kDescReverbDryWet] = 1.0f;
        stage = std::make_unique<ReverbSimulation> (host, values.data());
    }

    void prepare (double rate, int maxBlock)
    {
        // The full update comes last because the line lengths follow from the sample rate. It also
        // takes whatever tests wrote straight into the values, and a stage switched on that way
        // starts fully wet, with no fade.
        stage->setSampleRate (rate);
        stage->setMaxBlockSize (maxBlock);
        stage->updateAllParameters();
    }

    void set (int d, float v)
    {
        // Store first, notify second: the stage is told just the index and fetches the value from
        // the row.
        values[(size_t)d] = v;
        stage->parameterChanged (d);
    }

    std::vector<float> run (std::vector<float> signal, int blockSize)
    {
        // Processes a copy in place, and the last block is shorter when the length does not divide
        // evenly. The stage keeps its state between calls, so successive runs continue one stream.
        for (size_t start = 0; start < signal.size(); start += (size_t)blockSize)
            stage->process (signal.data() + start, (int)std::min ((size_t)blockSize, signal.size() - start));
        return signal;
    }
};

// Hands out a given crossfade ramp for the current block.
class RampHost : public ChannelHost
{
public:
    // The crossfade ramp is the part of this host the tests steer; the remaining overrides are
    // inert answers that make the class concrete. The ramp should be as long as the block being
    // faded.
    double getHostRate() const noexcept override { return 96000.0; }
    int getHostBlockSize() const noexcept override { return (int)mRamp.size(); }
    bool copyCabinetRecord (int, int, CabinetDescription&) const override { return false; }
    void cabinetSelected (int, const CabinetDescription&) override {}
    void cabinetNotFound (int) override {}
    void setImpulseUnavailable (int, bool) noexcept override {}
    bool isOverloadOnInAnyChannel() override { return false; }
    const float* getCrossfadeRamp() const noexcept override { return mRamp.empty() ? nullptr : mRamp.data(); }
    void channelImpulseUpdated (int) override {}

    void setRamp (std::vector<float> ramp) { mRamp = std::move (ramp); }

private:
    std::vector<float> mRamp;
};

// The 23-tap half-band prototype the decimator and interpolator realise.
std::array<double, 23> halfBandPrototype()
{
    // These six values are the outer taps on one side of a symmetric filter. The float suffix
    // rounds each one to single precision before it is widened.
    const double odd[6] = {-0.016745748f, 0.024949558f, -0.037084162f, 0.057512864f, -0.102349736f, 0.31704789f};
    std::array<double, 23> h{};
    for (int k = 0; k < 6; ++k)
    {
        // Mirrors each value about tap 11: k = 0 fills taps 0 and 22, k = 5 fills taps 10 and 12.
        // The remaining odd taps stay zero, so an odd tap contributes just at the centre.
        h[(size_t)(2 * k)] = odd[k];
        h[(size_t)(22 - 2 * k)] = odd[k];
    }
    h[11] = 0.5;
    return h;
}

// The network written out in double precision over whole signals: decimate by
// direct convolution, run time-indexed comb and allpass lines, zero-stuff and
// convolve again. Takes the lengths and gains the stage computed.
std::vector<double> referenceReverb (const std::vector<float>& x, const ReverbSimulation& r)
{
    const auto h = halfBandPrototype();
    const size_t n = x.size(), half = n / 2;
    // Samples outside the signal read as zero, which stands for the empty history of a fresh
    // stage.
    auto at = [&x] (long i) { return i >= 0 && i < (long)x.size() ? (double)x[(size_t)i] : 0.0; };

    std::vector<double> y (half, 0.0);
    // Each line keeps its whole history, so a delay is a plain subtraction from t with no
    // wrap-around to get wrong.
    std::vector<std::vector<double>> line (6, std::vector<double> (half, 0.0));
    std::vector<double> allpass (half, 0.0);
    double state[6] = {};
    for (size_t t = 0; t < half; ++t)
    {
        double u = 0.0;
        // Step t sees inputs up to x[2t - 1], so step 0 reads silence. x[1] enters at step 1
        // through tap 0, while x[0] meets just the centre tap and enters at step 6 with gain 0.5.
        for (int k = 0; k < 23; ++k)
            u += h[(size_t)k] * at ((long)(2 * t) - 1 - k);

        double sum = 0.0;
        for (int k = 0; k < 6; ++k)
        {
            // The read delay is the line length plus one: a length of 1 returns what was written
            // two steps earlier.
            const long past = (long)t - r.miLineLength[k] - 1;
            const double w = past >= 0 ? line[(size_t)k][(size_t)past] : 0.0;
            // One comb loop. The delayed value goes through a one-pole low-pass whose coefficient
            // is the damping, is scaled by the feedback and is written back with the new input.
            // The sum takes the delayed value before the damping, so the low-pass acts from the
            // second pass round the loop onwards.
            const double v = w + state[k];
            state[k] = v * r.mfLineDamping[k];
            line[(size_t)k][t] = v * r.mfLineFeedback[k] + u;
            sum += w;
        }
        const long past = (long)t - r.miAllpassLength;
        const double a = past >= 0 ? allpass[(size_t)past] : 0.0;
        // The allpass line is written before the output is formed, because the output subtracts
        // 0.7 times the value just stored. Its delay has no extra step, unlike the combs. The
        // factor 2.0 makes up for the level that zero-stuffing halves.
        allpass[t] = 0.7 * a + sum;
        y[t] = (a - 0.7 * allpass[t]) * 0.1666 * 2.0;
    }

    std::vector<double> out (n, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        double wet = 0.0;
        for (int k = 0; k < 23; ++k)
        {
            // Just the even positions of the zero-stuffed signal carry network output. For an odd
            // i that selects the even taps; for an even i it selects the odd ones, of which tap 11
            // alone is non-zero, so wet is half of y[(i - 12) / 2].
            const long z = (long)i - 1 - k;
            if (z >= 0 && z % 2 == 0 && (size_t)(z / 2) < half)
                wet += h[(size_t)k] * y[(size_t)(z / 2)];
        }
        // The dry signal is not delayed to line up with the filters; it is the current input
        // scaled.
        out[i] = r.mfDryGain * (double)x[i] + r.mfWetGain * wet;
    }
    return out;
}

TEST (ReverbRooms, HoldTheEightPresetRooms)
{
    // Columns are room, level, delay, feedback and low-pass. The last four are percentages: the
    // tests below divide by 100 to reach the 0 to 1 range of the parameters.
    const int expected[8][5] = {{0, 64, 35, 30, 57}, {1, 47, 21, 30, 35}, {2, 95, 64, 26, 50}, {3, 68, 70, 38, 65},
                                {4, 54, 60, 51, 82}, {5, 36, 68, 60, 36}, {6, 45, 45, 70, 28}, {7, 70, 78, 81, 42}};
    for (int i = 0; i < kNumPresetReverbRooms; ++i)
    {
        const ReverbRoom& room = gReverbRooms[i];
        EXPECT_EQ (room.room, expected[i][0]);
        EXPECT_EQ (room.level, expected[i][1]) << gReverbRoomNames[i];
        EXPECT_EQ (room.delay, expected[i][2]) << gReverbRoomNames[i];
        EXPECT_EQ (room.feedback, expected[i][3]) << gReverbRoomNames[i];
        EXPECT_EQ (room.lowpass, expected[i][4]) << gReverbRoomNames[i];
    }
}

TEST (ReverbSimulation, RoomsGiveTheirLineLengths)
{
    struct Case
    {
        const char* what;
        double rate;
        int room;
        float delay;
        int combs[6];
        int allpass;
    };
    // Lengths are counted at half the sample rate: 70 ms times the delay setting plus an offset
    // per line, rounded, plus one. Cathedral has delay 0.78, so its first line is 54.6 ms x 48 =
    // 2620.8, rounded to 2621, giving 2622. The second line lies 6 ms further, giving 2910. The
    // delay column is ignored for presets.
    const Case cases[] = {
        {"Cathedral at 96 kHz", 96000.0, 7, 0.0f, {2622, 2910, 3150, 3486, 3678, 3966}, 289},
        {"Studio B at 88.2 kHz", 88200.0, 1, 0.0f, {649, 914, 1134, 1443, 1619, 1884}, 266},
        {"Custom, longest delay, 96 kHz", 96000.0, 8, 1.0f, {3361, 3649, 3889, 4225, 4417, 4705}, 289},
        {"Custom, no delay, 96 kHz", 96000.0, 8, 0.0f, {1, 289, 529, 865, 1057, 1345}, 289},
    };
    for (const auto& c : cases)
    {
        Reverb r;
        r.values[kDescReverbRoom] = kRoomValue[c.room];
        r.values[kDescReverbDelay] = c.delay;
        r.prepare (c.rate, 512);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (r.stage->miLineLength[k], c.combs[k]) << c.what << ", line " << k;
        // The allpass length follows the rate and not the room: 6 ms at 48 steps per ms is 288,
        // plus one.
        EXPECT_EQ (r.stage->miAllpassLength, c.allpass) << c.what;
    }
}

TEST (ReverbSimulation, RoomsGiveTheirDampingFeedbackAndMix)
{
    struct Case
    {
        const char* what;
        int room;
        float feedback, lowpass, dryWet;
        float dry, wet;
    };
    // The expected gains fit a mix m, the dry/wet value times the room's level (1 for Custom). Dry
    // is 2(1 - m) capped at 1; wet is 2m up to 0.5 and m + 0.5 above. Studio A has m = 0.64,
    // giving 0.72 and 1.14; Cathedral at half has m = 0.35, giving 1.0 and 0.7.
    const Case cases[] = {
        {"Studio A, fully wet", 0, 0.5f, 0.5f, 1.0f, 0.72f, 1.14f},
        {"Cathedral, half wet", 7, 0.5f, 0.5f, 0.5f, 1.0f, 0.7f},
        {"Custom, half wet", 8, 0.3f, 0.7f, 0.5f, 1.0f, 1.0f},
        {"Custom, dry", 8, 0.9f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"Custom, darkest", 8, 1.0f, 0.0f, 1.0f, 0.0f, 1.5f},
    };
    const double dampingOffset[6] = {0.4482, 0.4399, 0.435, 0.4316, 0.4233, 0.3735};
    const double feedbackOffset[6] = {0.46, 0.47, 0.475, 0.48, 0.49, 0.5};
    for (const auto& c : cases)
    {
        Reverb r;
        r.values[kDescReverbRoom] = kRoomValue[c.room];
        r.values[kDescReverbFeedback] = c.feedback;
        r.values[kDescReverbLowpass] = c.lowpass;
        r.values[kDescReverbDryWet] = c.dryWet;
        r.prepare (96000.0, 512);

        // A preset takes feedback and low-pass from the table, so the parameters in its case row
        // have no effect. Custom takes them from the parameters.
        const double d0 = c.room == 8 ? c.feedback : gReverbRooms[c.room].feedback / 100.0;
        const double b = c.room == 8 ? c.lowpass : gReverbRooms[c.room].lowpass / 100.0;
        // The logarithm maps a feedback of 0.05 to 0 and 1.0 to about 1. It needs an input above
        // zero, so zero feedback is covered by its own test.
        const double d = (std::log (10.0 * d0) - std::log (0.5)) / 2.993;
        for (int k = 0; k < 6; ++k)
        {
            // A higher low-pass setting raises the damping and lowers the feedback. The clamp
            // matters at the ends: with a setting of 0 the last line's damping would be -0.43 +
            // 0.3735, which is held at 0.
            const double damping = std::clamp (0.83 * b - 0.43 + dampingOffset[k], 0.0, 1.0);
            const double feedback = std::clamp ((1.0 - 0.855 * b) * d * 0.9 - 0.45 + feedbackOffset[k], 0.0, 1.0);
            EXPECT_NEAR (r.stage->mfLineDamping[k], damping, 1.0e-5) << c.what << ", line " << k;
            EXPECT_NEAR (r.stage->mfLineFeedback[k], feedback, 1.0e-5) << c.what << ", line " << k;
        }
        EXPECT_NEAR (r.stage->mfDryGain, c.dry, 1.0e-6) << c.what;
        EXPECT_NEAR (r.stage->mfWetGain, c.wet, 1.0e-6) << c.what;
        EXPECT_EQ (r.stage->mfAllpassGain, 0.7f);
    }
}

TEST (ReverbSimulation, LowCustomFeedbackLeavesOnlyTheLineOffsets)
{
    // 0 and 0.05 both mean no room feedback; just above 0 every gain is held at 0.
    struct Case
    {
        float feedback;
        double gains[6];
    };
    // With the default low-pass of 0.5, a feedback of 0.01 gives a logarithm term of about -0.54,
    // which scales to about -0.28. Even the largest offset, 0.05, cannot lift that above zero. At
    // exactly 0 the logarithm has no finite value, so that setting counts as no room feedback
    // instead.
    const Case cases[] = {
        {0.0f, {0.01, 0.02, 0.025, 0.03, 0.04, 0.05}},
        {0.05f, {0.01, 0.02, 0.025, 0.03, 0.04, 0.05}},
        {0.01f, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        Reverb r;
        r.values[kDescReverbRoom] = 1.0f;
        r.values[kDescReverbFeedback] = c.feedback;
        r.prepare (88200.0, 512);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR (r.stage->mfLineFeedback[k], c.gains[k], 1.0e-6) << c.feedback << ", line " << k;
    }
}

TEST (ReverbSimulation, CustomValuesAreTakenOnlyForTheCustomRoom)
{
    Reverb r;
    float values[3] = {};
    EXPECT_FALSE (r.stage->getCustomRoom (values)) << "nothing taken before the full update";

    // A preset is selected here, yet the full update still stores the three custom values. Later
    // changes to them are dropped while a preset stays selected.
    r.values[kDescReverbRoom] = kRoomValue[4];
    r.values[kDescReverbDelay] = 0.25f;
    r.values[kDescReverbFeedback] = 0.75f;
    r.values[kDescReverbLowpass] = 0.125f;
    r.prepare (96000.0, 512);
    ASSERT_TRUE (r.stage->getCustomRoom (values));
    EXPECT_EQ (values[0], 0.25f);
    EXPECT_EQ (values[1], 0.75f);
    EXPECT_EQ (values[2], 0.125f);

    // On a preset room the processor writes the room's values back; the reverb ignores them.
    const int hallLengths = r.stage->miLineLength[0];
    // These are the table entries of room 4: delay 60, feedback 51 and low-pass 82.
    r.set (kDescReverbDelay, 0.6f);
    r.set (kDescReverbFeedback, 0.51f);
    r.set (kDescReverbLowpass, 0.82f);
    EXPECT_EQ (r.stage->miLineLength[0], hallLengths);
    ASSERT_TRUE (r.stage->getCustomRoom (values));
    EXPECT_EQ (values[0], 0.25f);
    EXPECT_EQ (values[1], 0.75f);
    EXPECT_EQ (values[2], 0.125f);

    // "Custom" (1.0 reads as room 8) uses the values of the full update, then later changes.
    r.set (kDescReverbRoom, 1.0f);
    EXPECT_EQ (r.stage->miRoom, 8);
    // The -50 is common to the lines and the +50 belongs to the first one, so they cancel: 17.5 ms
    // x 48 + 1 = 841.
    EXPECT_EQ (r.stage->miLineLength[0], (int)std::nearbyint ((70.0 * 0.25 - 50.0 + 50.0) * 48.0) + 1);
    r.set (kDescReverbDelay, 0.5f);
    EXPECT_EQ (r.stage->miLineLength[0], (int)std::nearbyint (35.0 * 48.0) + 1);
    ASSERT_TRUE (r.stage->getCustomRoom (values));
    EXPECT_EQ (values[0], 0.5f);
    EXPECT_EQ (values[1], 0.75f);

    r.set (kDescReverbRoom, 8.0f / 9.0f);
    EXPECT_EQ (r.stage->miRoom, 8);
    r.set (kDescReverbRoom, 0.0f);
    EXPECT_EQ (r.stage->miRoom, 0);
    // Back on room 0 the table's delay of 35 applies, not the custom 0.5: 24.5 x 48 + 1 = 1177.
    EXPECT_EQ (r.stage->miLineLength[0], (int)std::nearbyint ((70.0 * 0.35) * 48.0) + 1);
}

TEST (ReverbSimulation, OutputMatchesAPlainModelOfTheNetwork)
{
    struct Case
    {
        const char* what;
        double rate;
        int room;
        int blockSize;
    };
    // Odd block lengths split a pair of input samples across two calls, so the stage has to carry
    // half a pair from one block to the next.
    const Case cases[] = {
        {"Cathedral, 96 kHz, blocks of 512", 96000.0, 7, 512},
        {"Studio A, 88.2 kHz, odd blocks of 77", 88200.0, 0, 77},
        {"Custom, 96 kHz, single samples", 96000.0, 8, 1},
        {"Basement, 88.2 kHz, a block past the prepared size", 88200.0, 2, 3001},
    };
    for (const auto& c : cases)
    {
        Reverb r;
        r.values[kDescReverbOnOff] = 1.0f;
        r.values[kDescReverbRoom] = kRoomValue[c.room];
        r.values[kDescReverbDryWet] = 0.8f;
        r.prepare (c.rate, 1024);

        auto input = randomSignal (12000, 7u, 0.5f);
        input[0] = 1.0f;
        const auto output = r.run (input, c.blockSize);
        // The model borrows the lengths and gains from the stage, so this test checks the
        // network's arithmetic and timing; the values themselves are checked by the tests above.
        const auto expected = referenceReverb (input, *r.stage);
        double worst = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - expected[i]));
        EXPECT_LT (worst, 2.0e-5) << c.what;
    }
}

TEST (ReverbSimulation, TailDecaysAsTheCombLoopsPoles)
{
    // With no low-pass the loops barely filter, so the tail's energy falls at
    // a rate between the fastest and slowest line's pole radius.
    Reverb r;
    r.values[kDescReverbOnOff] = 1.0f;
    r.values[kDescReverbRoom] = 1.0f;
    r.values[kDescReverbDelay] = 0.6f;
    r.values[kDescReverbFeedback] = 0.9f;
    r.values[kDescReverbLowpass] = 0.0f;
    r.prepare (96000.0, 4096);

    // The largest pole of each loop: z^N (z - damping) = feedback, N the read delay.
    double slowest = 0.0, fastest = 1.0;
    for (int k = 0; k < 6; ++k)
    {
        const int delay = r.stage->miLineLength[k] + 1;
        const double damping = r.stage->mfLineDamping[k], feedback = r.stage->mfLineFeedback[k];
        // Bisection for the loop's largest real pole. The left side is 0 at z = damping and rises
        // to 1 - damping at z = 1, so there is a single crossing as long as the feedback is
        // smaller than that.
        double lo = damping, hi = 1.0;
        for (int it = 0; it < 200; ++it)
        {
            // The conditional picks which bound receives the midpoint. Two hundred halvings go far
            // beyond double precision, so the two bounds end up adjacent.
            const double mid = 0.5 * (lo + hi);
            (std::pow (mid, delay - 1) * (mid - damping) < feedback ? lo : hi) = mid;
        }
        slowest = std::max (slowest, lo);
        fastest = std::min (fastest, lo);
    }
    // If a loop did not decay, its search would run up to 1 and the bounds below would mean
    // nothing.
    ASSERT_LT (slowest, 1.0);

    std::vector<float> impulse (96000 * 3, 0.0f);
    impulse[0] = 1.0f;
    const auto out = r.run (impulse, 4096);
    auto energy = [&out] (size_t from)
    {
        double e = 0.0;
        for (size_t i = from; i < from + 19200; ++i)
            e += (double)out[i] * out[i];
        return e;
    };
    const size_t early = 96000, late = 192000;
    // The loops advance once per two samples, so the 96000 samples between the windows are 48000
    // steps. Energy is amplitude squared, hence the factor of 2 in the exponents below.
    const double halfRateSteps = (double)(late - early) / 2.0;
    const double measured = energy (late) / energy (early);
    EXPECT_LE (measured, std::pow (slowest, 2.0 * halfRateSteps) * 1.05);
    EXPECT_GE (measured, std::pow (fastest, 2.0 * halfRateSteps) * 0.95);
    // A tail that had already died out would make the ratio meaningless.
    EXPECT_GT (energy (late), 0.0);
}

TEST (ReverbSimulation, OffLeavesTheSignalUntouched)
{
    Reverb r;
    r.prepare (96000.0, 512);
    const auto input = randomSignal (2048, 3u);
    EXPECT_EQ (r.run (input, 512), input);

    // Switched on and off again before a block: nothing to fade.
    r.set (kDescReverbOnOff, 1.0f);
    // The second change cancels the first before a block is processed, so the comparison is exact,
    // with no tolerance.
    r.set (kDescReverbOnOff, 0.0f);
    EXPECT_EQ (r.run (input, 512), input);
}

TEST (ReverbSimulation, BlocksOfAnyLengthGiveTheSameOutput)
{
    // Single samples take the pair's two halves one at a time; longer blocks
    // take runs of whole pairs, whose half-band sums are done several at a
    // time. Output and running state agree bit for bit, in rooms with long
    // and with one-sample lines.
    struct Case
    {
        const char* what;
        int room;
        float delay;
    };
    const Case cases[] = {{"Hall B", 5, 0.5f}, {"custom, shortest lines", 8, 0.0f}};
    const auto input = randomSignal (5000, 11u);
    for (const auto& c : cases)
    {
        auto render = [&input, &c] (int blockSize, std::unique_ptr<ReverbSimulation>& stage)
        {
            Reverb r;
            r.values[kDescReverbOnOff] = 1.0f;
            r.values[kDescReverbRoom] = kRoomValue[c.room];
            r.values[kDescReverbDelay] = c.delay;
            r.prepare (88200.0, 600);
            auto out = r.run (input, blockSize);
            // The stage outlives the parameter row it was built on, so afterwards its own fields
            // may be read but it must not be processed or updated.
            stage = std::move (r.stage);
            return out;
        };
        std::unique_ptr<ReverbSimulation> one;
        const auto single = render (1, one);
        // The lengths straddle 128 and the prepared size of 600, and 5000 takes the whole signal
        // in one call. Odd lengths leave half a pair pending between blocks.
        for (int blockSize : {2, 3, 7, 77, 127, 128, 129, 131, 512, 599, 601, 5000})
        {
            std::unique_ptr<ReverbSimulation> other;
            EXPECT_EQ (render (blockSize, other), single) << c.what << ", blocks of " << blockSize;
            // A byte comparison of the whole array, so the write positions in the lines have to
            // agree too, and a zero of the other sign would count as a difference.
            EXPECT_EQ (std::memcmp (other->mDelayMemory, one->mDelayMemory, sizeof (one->mDelayMemory)), 0)
                << c.what << ", blocks of " << blockSize;
            for (int k = 0; k < 16; ++k)
            {
                // The histories are compared by age, counted back from the newest entry, because
                // where the newest entry sits in the ring may depend on the block lengths. The
                // mask wraps negative indices: newest 2 with k = 5 gives -3 & 15 = 13.
                EXPECT_EQ (other->mDecimatorOdd[(other->miDecimatorOddNewest - k) & 15],
                           one->mDecimatorOdd[(one->miDecimatorOddNewest - k) & 15])
                    << c.what << ", blocks of " << blockSize << ", odd input " << k;
                EXPECT_EQ (other->mInterpolator[(other->miInterpolatorNewest - k) & 15],
                           one->mInterpolator[(one->miInterpolatorNewest - k) & 15])
                    << c.what << ", blocks of " << blockSize << ", network output " << k;
            }
            EXPECT_EQ (other->mfDecimatorOddOut, one->mfDecimatorOddOut) << c.what << ", blocks of " << blockSize;
            EXPECT_EQ (other->mfOddWetDue, one->mfOddWetDue) << c.what << ", blocks of " << blockSize;
            EXPECT_EQ (other->mbOddSampleDue, one->mbOddSampleDue) << c.what << ", blocks of " << blockSize;
        }
    }
}

// Each sample of a crossfade block weighs to by the ramp and from by the rest.
void expectCrossfade (const std::vector<float>& out, const std::vector<float>& from, const std::vector<float>& to,
                      const std::vector<float>& ramp)
{
    // The other three vectors must be at least as long as the output.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR (out[i], (1.0f - ramp[i]) * from[i] + ramp[i] * to[i], 1.0e-6f) << "sample " << i;
}

TEST (ReverbSimulation, SwitchingCrossfadesOverOneBlock)
{
    // Without a host the stage's own linear ramp; with one, the host's ramp
    // (bent here, to show it is the one read).
    for (bool withHost : {false, true})
    {
        const int n = 300;
        std::vector<float> ramp ((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            // The ramp includes both ends: 0 at the first sample and 1 at sample 299. The endpoint
            // checks below rely on this.
            const float x = (float)i / (float)(n - 1);
            ramp[(size_t)i] = withHost ? x * x : x;
        }
        // Declared before the reverbs so that it outlives the stages that hold its pointer.
        RampHost host;
        host.setRamp (ramp);
        ChannelHost* h = withHost ? &host : nullptr;

        Reverb alwaysOn (h), switched (h);
        alwaysOn.values[kDescReverbOnOff] = 1.0f;
        for (auto* r : {&alwaysOn, &switched})
        {
            r->values[kDescReverbRoom] = kRoomValue[3];
            r->prepare (96000.0, n);
        }
        // Both reverbs must hear the same blocks in the same order, each once, or their tails
        // drift apart and the comparisons fail.
        const auto a = randomSignal (n, 5u), b = randomSignal (n, 6u), c = randomSignal (n, 9u);

        // On: from dry at the first sample to a fresh reverb's output at the last.
        switched.set (kDescReverbOnOff, 1.0f);
        const auto fadeIn = switched.run (a, n);
        const auto wetA = alwaysOn.run (a, n);
        EXPECT_EQ (fadeIn.front(), a.front());
        EXPECT_FLOAT_EQ (fadeIn.back(), wetA.back());
        expectCrossfade (fadeIn, a, wetA, ramp);

        // Then fully on.
        EXPECT_EQ (switched.run (b, n), alwaysOn.run (b, n));

        // Off: from the reverb's output to dry, then untouched.
        const auto wetC = alwaysOn.run (c, n);
        switched.set (kDescReverbOnOff, 0.0f);
        const auto fadeOut = switched.run (c, n);
        EXPECT_FLOAT_EQ (fadeOut.front(), wetC.front());
        EXPECT_EQ (fadeOut.back(), c.back());
        expectCrossfade (fadeOut, wetC, c, ramp);
        // With the fade finished the stage passes samples through exactly, although a tail was
        // still sounding when it was switched off.
        EXPECT_EQ (switched.run (a, n), a);
    }
}

TEST (ReverbSimulation, ResetClearsTheTail)
{
    Reverb used, fresh;
    for (auto* r : {&used, &fresh})
    {
        r->values[kDescReverbOnOff] = 1.0f;
        r->values[kDescReverbRoom] = kRoomValue[7];
        r->prepare (96000.0, 512);
    }
    // The odd length leaves half a pair pending. The reset has to drop that along with the delay
    // lines, or the next output would be one sample out of step. The parameters survive: the stage
    // stays on in the same room without another prepare.
    used.run (randomSignal (20001, 2u), 512);
    used.stage->reset();
    const auto input = randomSignal (4096, 4u);
    EXPECT_EQ (used.run (input, 512), fresh.run (input, 512));
}

// The thread's flush-to-zero and denormals-are-zero bits cleared for a scope,
// as on a thread that never set them.
class ScopedIeeeFloatMode
{
public:
    ScopedIeeeFloatMode()
    {
#if defined(__SSE__)
        miSaved = _mm_getcsr();
        // Bit 15 of the control register is flush-to-zero and bit 6 is denormals-are-zero;
        // together they are 0x8040. The register belongs to the thread, so the old value is put
        // back on leaving the scope. Builds without SSE change nothing.
        _mm_setcsr (miSaved & ~0x8040u);
#endif
    }
    ~ScopedIeeeFloatMode()
    {
#if defined(__SSE__)
        _mm_setcsr (miSaved);
#endif
    }
    // A copy would write the saved register value back a second time, at the end of its own scope.
    ScopedIeeeFloatMode (const ScopedIeeeFloatMode&) = delete;
    ScopedIeeeFloatMode& operator= (const ScopedIeeeFloatMode&) = delete;

private:
    unsigned miSaved = 0;
};

size_t countDenormals (const float* x, size_t n)
{
    return (size_t)std::count_if (x, x + n, [] (float v) { return std::fpclassify (v) == FP_SUBNORMAL; });
}

// A tail decays to silence in the lines themselves: long after a burst no line
// value and no loop state is a denormal, even where the thread does not flush
// them (denormal arithmetic would slow every later block many times over).
TEST (ReverbSimulation, DecayedTailLeavesNoDenormalsWithoutFlushToZero)
{
    // Has to be alive before the first block: with flushing left on, the processor could hide
    // denormals that the stage itself lets through.
    const ScopedIeeeFloatMode ieee;
    // One room with short lines and low feedback, one with long lines and high feedback.
    for (int room : {1, 7})
    {
        Reverb r;
        r.values[kDescReverbOnOff] = 1.0f;
        r.values[kDescReverbRoom] = kRoomValue[room];
        r.prepare (96000.0, 512);
        r.run (randomSignal (9600, 3u), 512);
        std::vector<float> silence (512);
        // 7500 blocks of 512 samples are 40 seconds of silence.
        for (int b = 0; b < 40 * 96000 / 512; ++b)
        {
            // Processing is in place, so without this the previous block's tail would be fed back
            // in as new input.
            std::fill (silence.begin(), silence.end(), 0.0f);
            r.stage->process (silence.data(), (int)silence.size());
        }
        const auto& stage = *r.stage;
        // The bound is inclusive because the delay memory has a row after the comb lines.
        for (int line = 0; line <= ReverbSimulation::kNumCombLines; ++line)
            EXPECT_EQ (countDenormals (stage.mDelayMemory[line], ReverbSimulation::kLineSize), 0u)
                << gReverbRoomNames[room] << ", line " << line;
        EXPECT_EQ (countDenormals (stage.mfLineState, ReverbSimulation::kNumCombLines), 0u) << gReverbRoomNames[room];
        EXPECT_EQ (countDenormals (silence.data(), silence.size()), 0u) << gReverbRoomNames[room];
    }
}

TEST (ReverbSimulation, ProcessesWithoutAllocating)
{
    Reverb r;
    r.values[kDescReverbRoom] = kRoomValue[6];
    r.prepare (96000.0, 256);
    auto signal = randomSignal (2048, 8u);
    // In order: a fade in at the prepared size, an odd block while fully on, a fade out squeezed
    // into one sample, and a fade in over a block eight times the prepared size.
    for (int n : {256, 255, 1, 2048})
    {
        r.set (kDescReverbOnOff, n == 1 ? 0.0f : 1.0f);
        // Created after the parameter change, so what is counted is the audio call and not the
        // switching.
        AllocationGuard guard;
        r.stage->process (signal.data(), n);
        EXPECT_EQ (guard.getNumAllocations(), 0) << "block of " << n;
        EXPECT_EQ (guard.getNumDeallocations(), 0) << "block of " << n;
    }
}
} // namespace
