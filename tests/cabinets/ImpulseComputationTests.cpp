/*
 * Runs the computation that turns a cabinet's bank data into three finished impulse kernels and
 * their spectra, and compares the results with values worked out here from the rules in double
 * precision. Most tests take a path of settings to request to computeImpulse, then read the bank's
 * kernel impulses, the final kernels or the split spectra. The fixture supplies a built-in bank
 * whose blocks can be told apart, so a kernel can be traced back to the block it came from. An FFT
 * size must be set before computing, and the two change flags in the request decide whether the
 * loader is consulted and the kernel impulses are rebuilt. Further tests cover stopping midway,
 * failed loads, silent input, host rates and banks shared through a cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "cabinets/ImpulseComputation.h"
#include "cabinets/SharedBankCache.h"
#include "support/CabinetFixtures.h"
#include "support/ImpulseSettings.h"
#include "support/SpectrumMeasures.h"

namespace
{
using namespace CabinetFixtures;
using Form = ImpulseBankWriter::CheckForm;
using Outcome = ImpulseComputation::Outcome;
using SpectrumMeasures::naiveSplitSpectrum;

// Samples of a kernel that carry sound. Kernels are stored in slots of 2048, so samples 1792 to
// 2047 are expected to stay zero.
constexpr int kLength = 1792;

using Settings = ImpulseSettings;

// Both change flags are left as makeImpulseRequest sets them. Tests that want a request in which
// nothing changed clear the flags by hand afterwards.
ImpulseRequest makeRequest (const Settings& s, const juce::String& cabinet = "Caldora", int type = kCabTypeGuitar,
                            const juce::String& path = {})
{
    CabinetDescription description;
    description.CabName = cabinet;
    description.CabType = type;
    description.CabPath = path;
    return makeImpulseRequest (s, description);
}

// The finishing steps written out from their rules: cut from sample 90,
// kernel gain, five-sample fades, loudness of kernel 0 applied to all.
struct ExpectedKernels
{
    // Holds 2048 samples per kernel once filled, the full slot with its zero tail, so it can be
    // compared sample by sample with getFinalKernel.
    std::vector<float> kernels[3];
};

// Each source with a non-zero gain must hold at least 1882 samples, since the last one read is
// 1791 + 90 = 1881. Kernel 0 has to come first in the loop, because the loudness found there is
// used for the two after it.
ExpectedKernels finishFromSources (const float* const sources[3], const float gains[3])
{
    ExpectedKernels out;
    // Steps of one sixth: sample 0 is scaled by 1/6 and sample 4 by 5/6, and sample 5 is the first
    // at full level. The end mirrors this, with sample 1791 at 1/6 and sample 1787 at 5/6.
    const double fades[5] = {1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6};
    double loudness = 1.0;
    for (int k = 0; k < 3; ++k)
    {
        std::vector<double> f (2048, 0.0);
        // With gain 0 the source is not read at all and the kernel stays exactly zero.
        if (gains[k] != 0.0f)
            for (int i = 0; i < kLength; ++i)
                f[(size_t)i] = (double)sources[k][i + 90] * gains[k];
        for (int i = 0; i < 5; ++i)
        {
            f[(size_t)i] *= fades[i];
            f[(size_t)(kLength - 1 - i)] *= fades[i];
        }
        if (k == 0)
        {
            // The energy is summed after the cut, the gain and the fades, so the faded edges count
            // with their reduced level.
            double energy = 0.0;
            for (int i = 0; i < kLength; ++i)
                energy += f[(size_t)i] * f[(size_t)i];
            // The attenuation is 14 dB plus 2.5 dB per unit of root energy. An energy of 1 gives
            // 16.5 dB, a factor of about 0.15, while silence gives 14 dB, about 0.2, so the result
            // stays finite for an empty kernel.
            loudness = std::pow (10.0, -(2.5 * std::sqrt (energy) + 14.0) / 20.0);
        }
        out.kernels[k].resize (2048);
        // Everything up to here is in double and rounded to float once, which is what lets the
        // callers use a tolerance as tight as 1e-7.
        for (int i = 0; i < 2048; ++i)
            out.kernels[k][(size_t)i] = (float)(f[(size_t)i] * (gains[k] != 0.0f ? loudness : 1.0));
    }
    return out;
}

// The actual pointer must reach 2048 samples. A failed ASSERT leaves just this helper, so a caller
// looping over kernels goes on to the next one and reports that too.
void expectKernelNear (const float* actual, const std::vector<float>& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (actual[i], expected[(size_t)i], tolerance) << what << " sample " << i;
}

// Stops from its n-th question on.
class StopAtCall : public ImpulseComputation::StopCheck
{
public:
    // Counting starts at 1: with n = 1 the very first question is answered with stop.
    explicit StopAtCall (int n) : miStopAt (n) {}
    // The count goes on after the stop, so miCalls equal to n proves that the computation asked no
    // further question once it was told to stop.
    bool shouldStop() override { return ++miCalls >= miStopAt; }
    int miCalls = 0;

private:
    int miStopAt;
};

// First- and second-order Thiran allpass written out in double precision.
std::vector<double> thiranReference (const std::vector<double>& x, double D)
{
    std::vector<double> y (x.size(), 0.0);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // First-order coefficient. D = 1 gives a = 0, leaving the previous input, a pure one-sample
    // delay. D = 0 gives a = 1, where the old input and old output cancel and the signal passes
    // unchanged.
    const double a = (1 - D) / (1 + D);
    // Second-order coefficients. At D = 2 both become 0 and the output is x2, a pure two-sample
    // delay.
    const double a1 = -2 * (D - 2) / (D + 1), a2 = (D - 1) * (D - 2) / ((D + 1) * (D + 2));
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double v = D < 2 ? a * x[n] + x1 - a * y1 : a2 * x[n] + a1 * x1 + x2 - a1 * y1 - a2 * y2;
        // The older value has to be moved on before the newer one overwrites it, or both delay
        // slots would hold the same sample.
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = v;
        // Only the stored output is silenced. The recursion keeps the unrounded v in y1, so the
        // threshold does not disturb later samples.
        y[n] = std::abs (v) < 1e-8 ? 0.0 : v;
    }
    return y;
}

// A decaying sine with an extra 1.0 on sample 0 for a sharp start. It falls by a factor e every 40
// samples and drops below 1e-8 after about 740, so a run of 1992 samples also exercises the
// silencing of tiny outputs.
std::vector<double> testSignal (int n)
{
    std::vector<double> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = std::exp (-i / 40.0) * std::sin (i * 0.7 + 0.3) + (i == 0 ? 1.0 : 0.0);
    return x;
}

class ImpulseComputationTest : public ::testing::Test
{
protected:
    // Size 2048 yields a single spectrum per kernel, the least that lets computeImpulse run. Tests
    // that need more sizes set a larger one themselves.
    ImpulseComputationTest()
    {
        builtIns.banks[0] = makeIdentifiableBank (Form::running);
        computation.setFftSize (2048);
    }

    // Builds a fresh request on each call, so no flags carry over from an earlier computation. The
    // computation is a parameter because several tests compare the fixture's own with a second
    // one.
    Outcome compute (ImpulseComputation& c, const Settings& s, double rate = 96000.0)
    {
        ImpulseRequest request = makeRequest (s);
        return c.computeImpulse (request, rate);
    }

    // Kernel sources of a bank cabinet at distance 1, centre 0 and Phasmir
    // 0: corner 0's impulse, 56 zeros after its 1992 samples.
    std::vector<float> cornerSource (int kernel, const Settings& s, int corner = 0)
    {
        std::vector<float> source (2048, 0.0f);
        const int block = ImpulseBankWriter::blockIndex (s.microphone, s.position, corner, kernel);
        for (int i = 0; i < 1992; ++i)
            source[(size_t)i] = decodedSample (block, i);
        return source;
    }

    BuiltInStub builtIns;
    // Declared after builtIns, whose address it is given, so the stub is constructed first and
    // destroyed last.
    ImpulseComputation computation{&builtIns};
    TempFolder folder;
};

// At a corner one bilinear weight is 1 and the others are 0, so the mix must equal the bank data
// exactly, not merely closely. Distance 1 selects corners 0 and 1, distance 0 corners 2 and 3, and
// centre picks within the pair.
TEST_F (ImpulseComputationTest, InterpolationReproducesTheMeasuredCorners)
{
    // This computation serves to get the bank loaded. The interpolation is then called directly on
    // it with other microphones and positions.
    ImpulseRequest load = makeRequest ({});
    ASSERT_EQ (computation.computeImpulse (load, 96000.0), Outcome::finished);
    const ImpulseBank& bank = computation.getBank();

    struct Case
    {
        float distance, centre;
        int corner;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{1, 1, 1}, Case{0, 0, 2}, Case{0, 1, 3}})
        for (int kernel = 0; kernel < 3; ++kernel)
        {
            std::vector<float> mix (1992);
            ImpulseComputation::interpolateMicPosition (mix.data(), bank, kernel, 5, 0, c.distance, c.centre);
            const float* corner = bank.getBankImpulse (kernel, ImpulseBank::impulseIndexOf (5, 0, c.corner));
            for (int i = 0; i < 1992; ++i)
                ASSERT_EQ (mix[(size_t)i], corner[i]) << "corner " << c.corner << " kernel " << kernel;
        }

    // Between the corners: the bilinear weights.
    const float d = 0.25f, c = 0.7f;
    std::vector<float> mix (1992);
    ImpulseComputation::interpolateMicPosition (mix.data(), bank, 1, 2, 1, d, c);
    for (int i = 0; i < 1992; ++i)
    {
        double expected = 0.0;
        // For d = 0.25 and c = 0.7 the weights are 0.075, 0.175, 0.225 and 0.525. They add up to
        // 1, so the overall level is kept between the corners.
        const double weights[4] = {d * (1 - c), d * c, (1 - d) * (1 - c), (1 - d) * c};
        for (int corner = 0; corner < 4; ++corner)
            expected += weights[corner] * decodedSample (ImpulseBankWriter::blockIndex (2, 1, corner, 1), i);
        ASSERT_NEAR (mix[(size_t)i], expected, 1e-6) << i;
    }
}

TEST_F (ImpulseComputationTest, KernelsComeFromTheChosenMicrophonePositionAndCorner)
{
    struct Case
    {
        int microphone, position;
        float distance, centre;
        int corner;
    };
    // The cases cover the four corners, both positions and microphones 0 and 7. One computation
    // serves them in turn, so each request must also replace the kernels left by the one before.
    const Case cases[] = {{0, 1, 1, 0, 0}, {7, 0, 1, 1, 1}, {3, 1, 0, 0, 2}, {6, 0, 0, 1, 3}};
    for (const auto& c : cases)
    {
        Settings s;
        s.microphone = c.microphone;
        s.position = c.position;
        s.distance = c.distance;
        s.centre = c.centre;
        ASSERT_EQ (compute (computation, s), Outcome::finished);
        for (int kernel = 0; kernel < 3; ++kernel)
        {
            // The check reads the kernel impulse held by the bank, before cut, fades and loudness,
            // where a block can still be identified.
            const BlockId expected{c.microphone, c.position, c.corner, kernel};
            EXPECT_TRUE (identify (computation.getBank().getKernelImpulse (kernel)) == expected)
                << "microphone " << c.microphone << " position " << c.position << " kernel " << kernel;
        }
    }
}

TEST_F (ImpulseComputationTest, FinishedKernelsFollowCutGainFadeAndLoudness)
{
    Settings s;
    s.microphone = 4;
    s.overload = 0.3f;
    ASSERT_EQ (compute (computation, s), Outcome::finished);

    const std::vector<float> sources[3] = {cornerSource (0, s), cornerSource (1, s), cornerSource (2, s)};
    const float* pointers[3] = {sources[0].data(), sources[1].data(), sources[2].data()};
    // Kernel 0 stays at full level, while kernels 1 and 2 follow the overload: the setting 0.3
    // gives a gain of 0.6 here.
    const float gains[3] = {1.0f, 0.6f, 0.6f};
    const ExpectedKernels expected = finishFromSources (pointers, gains);
    for (int k = 0; k < 3; ++k)
        expectKernelNear (computation.getFinalKernel (k), expected.kernels[k], 1e-7f, "kernel");
}

// The same settings are computed twice with different overloads. Size 4096 is used so that the
// zero check covers spectra of two sizes.
TEST_F (ImpulseComputationTest, OverloadZeroSilencesKernelsOneAndTwoOnly)
{
    ImpulseComputation loud (&builtIns);
    loud.setFftSize (4096);
    computation.setFftSize (4096);
    Settings s;
    s.overload = 0.7f;
    ASSERT_EQ (compute (loud, s), Outcome::finished);
    s.overload = 0.0f;
    ASSERT_EQ (compute (computation, s), Outcome::finished);

    for (int k = 1; k < 3; ++k)
    {
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (computation.getFinalKernel (k)[i], 0.0f) << "kernel " << k;
        // The shift binds tighter than the comparison, so the limit doubles with each entry, from
        // the smallest size upwards.
        for (int entry = 0; entry < computation.getNumSpectra(); ++entry)
            for (int i = 0; i < FftSetBySize::kMinSize << entry; ++i)
                ASSERT_EQ (computation.getSpectrum (k, entry)[i], 0.0f) << "kernel " << k << " entry " << entry;
    }
    // Exact equality holds because loudness is measured on kernel 0 alone. Were the other kernels
    // included, changing the overload would shift the level of kernel 0.
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (computation.getFinalKernel (0)[i], loud.getFinalKernel (0)[i]) << i;
}

TEST (ImpulseComputationRules, PhasmirIsAThiranAllpass)
{
    // The delay in samples grows linearly with the setting, at 31.68 samples for 1.
    EXPECT_EQ (ImpulseComputation::phasmirDelayOf (0.0f), 0.0f);
    EXPECT_NEAR (ImpulseComputation::phasmirDelayOf (1.0f), 31.68f, 1e-5f);
    EXPECT_NEAR (ImpulseComputation::phasmirDelayOf (0.5f), 15.84f, 1e-5f);

    const auto x = testSignal (1992);

    // D = 0 passes the impulse unchanged, D = 1 and D = 2 are whole-sample delays.
    struct Delay
    {
        float D;
        int samples;
    };
    for (const Delay& d : {Delay{0.0f, 0}, Delay{1.0f, 1}, Delay{2.0f, 2}})
    {
        std::vector<float> y (x.begin(), x.end());
        ImpulseComputation::applyPhasmirDelay (y.data(), (int)y.size(), d.D);
        for (size_t n = 0; n < y.size(); ++n)
        {
            // The reference sample is rounded to float first, like the filter's input, and passed
            // through the same 1e-8 threshold, so neither effect counts as an error.
            const double expected = n >= (size_t)d.samples ? (double)(float)x[n - (size_t)d.samples] : 0.0;
            ASSERT_NEAR (y[n], std::abs (expected) < 1e-8 ? 0.0 : expected, 1e-6) << "D " << d.D << " n " << n;
        }
    }

    // Every other delay against the filters written out; the order changes at D = 2.
    for (float D : {0.4f, 1.5f, 1.99f, 2.0f, 2.5f, 7.3f, 31.68f})
    {
        std::vector<float> y (x.begin(), x.end());
        ImpulseComputation::applyPhasmirDelay (y.data(), (int)y.size(), D);
        const auto expected = thiranReference (x, D);
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_NEAR (y[n], expected[n], 2e-5) << "D " << D << " n " << n;
    }

    std::vector<float> below (x.begin(), x.end()), above (x.begin(), x.end());
    ImpulseComputation::applyPhasmirDelay (below.data(), (int)below.size(), 1.99f);
    ImpulseComputation::applyPhasmirDelay (above.data(), (int)above.size(), 2.0f);
    // Sample 1 tells the two orders apart: the first-order filter at 1.99 gives about 0.88 there,
    // while the two-sample delay has produced nothing yet.
    const auto firstOrder = thiranReference (x, 1.99);
    EXPECT_NEAR (below[1], firstOrder[1], 1e-6);
    EXPECT_EQ (above[1], 0.0f); // the second-order filter at D = 2 is a two-sample delay

    // Outputs below 1e-8 in magnitude are silenced.
    std::vector<float> tiny (16, 5e-9f);
    // D = 0 would pass the values unchanged, so a zero result can come only from the threshold.
    ImpulseComputation::applyPhasmirDelay (tiny.data(), 16, 0.0f);
    for (float v : tiny)
        EXPECT_EQ (v, 0.0f);
}

TEST (ImpulseComputationRules, LoudnessGainFollowsTheEnergyOfTheImpulse)
{
    struct Case
    {
        const char* what;
        std::function<void (std::vector<float>&)> fill;
        // Sum of squares over samples 0 to 1791, worked out by hand for the contents that fill
        // writes into a zeroed buffer of 2048.
        double energy;
    };
    const Case cases[] = {
        {"silence", [] (std::vector<float>&) {}, 0.0},
        {"unit sample", [] (std::vector<float>& x) { x[100] = 1.0f; }, 1.0},
        {"four halves", [] (std::vector<float>& x) { std::fill_n (x.begin() + 10, 4, 0.5f); }, 1.0},
        {"last counted sample", [] (std::vector<float>& x) { x[1791] = -2.0f; }, 4.0},
        {"beyond 1791 not counted",
         [] (std::vector<float>& x)
         {
             // If this sample were counted the energy would be 18 instead of the 9 that sample 0
             // contributes.
             x[1792] = 3.0f;
             x[0] = 3.0f;
         },
         9.0},
        {"ramp",
         [] (std::vector<float>& x)
         {
             // The sum of i squared for 0 to 1791 is 1791 * 1792 * 3583 / 6. Divided by 1792
             // squared, the energy is about 597, which makes an attenuation of about 75 dB.
             for (int i = 0; i < 1792; ++i)
                 x[(size_t)i] = i / 1792.0f;
         },
         1791.0 * 1792.0 * 3583.0 / 6.0 / (1792.0 * 1792.0)},
    };
    for (const auto& c : cases)
    {
        std::vector<float> x (2048, 0.0f);
        c.fill (x);
        const double expected = std::pow (10.0, -(2.5 * std::sqrt (c.energy) + 14.0) / 20.0);
        // The tolerance is relative because the gains range from about 0.2 for silence to about
        // 0.00018 for the ramp. A fixed tolerance would be too loose for the small ones.
        EXPECT_NEAR (ImpulseComputation::loudnessGainOf (x.data()), expected, expected * 1e-4) << c.what;
    }

    // Scaling covers the same 1792 samples as the energy: the last of them is changed and the one
    // after it is left alone.
    std::vector<float> x (2048, 2.0f);
    ImpulseComputation::scaleImpulse (x.data(), 0.25f);
    EXPECT_EQ (x[1791], 0.5f);
    EXPECT_EQ (x[1792], 2.0f);
}

TEST_F (ImpulseComputationTest, HostRatesOfThe44kFamilyConvertBankKernels)
{
    ImpulseComputation reference (&builtIns);
    reference.setFftSize (2048);
    Settings s;
    s.overload = 0.5f;
    ASSERT_EQ (compute (reference, s, 96000.0), Outcome::finished);

    struct Case
    {
        double rate;
        bool converted;
    };
    // What matters is the family of the rate, not the rate itself. The 44.1 kHz multiples are all
    // expected to give the same kernels converted to 88.2 kHz, and the 48 kHz multiples the
    // unconverted 96 kHz ones.
    for (const Case& c : {Case{44100.0, true}, Case{88200.0, true}, Case{176400.0, true}, Case{48000.0, false},
                          Case{96000.0, false}, Case{192000.0, false}})
    {
        SCOPED_TRACE (c.rate);
        ImpulseComputation atRate (&builtIns);
        atRate.setFftSize (2048);
        ASSERT_EQ (compute (atRate, s, c.rate), Outcome::finished);

        for (int k = 0; k < 3; ++k)
        {
            std::vector<float> expected (reference.getFinalKernel (k), reference.getFinalKernel (k) + 2048);
            if (c.converted)
            {
                // The conversion is applied to finished kernels, so the loudness comes from the
                // unconverted kernel 0. A new resampler per kernel keeps one kernel's state out of
                // the next.
                ImpulseResampler resampler;
                resampler.init (96000.0, 88200.0, 1792, 1792);
                resampler.process (expected.data());
                // Makes up the level after the conversion by 10 to the power 0.036, about 1.086 or
                // 0.72 dB. The samples from 1792 on are already zero in the reference.
                for (int i = 0; i < 1792; ++i)
                    expected[(size_t)i] *= (float)std::pow (10.0, 0.036);
            }
            expectKernelNear (atRate.getFinalKernel (k), expected, 1e-7f, "kernel");
        }
    }
    EXPECT_NEAR (ImpulseComputation::kRateConversionGain, 1.0864257, 1e-6);
}

TEST_F (ImpulseComputationTest, SingleImpulseKindIsNotConvertedAgain)
{
    std::vector<double> impulse (2048, 0.0);
    for (int i = 0; i < 2048; ++i)
        impulse[(size_t)i] = 0.8 * std::exp (-i / 150.0) * std::cos (i * 0.11);
    const juce::File file = folder.write ("Single.vur", ImpulseBankWriter::makeSingleImpulseVur (impulse));

    // The expected kernels are built without any resampling at both rates, so a conversion at
    // 88200 would show up as a mismatch.
    for (double rate : {88200.0, 96000.0})
    {
        SCOPED_TRACE (rate);
        ImpulseComputation c;
        c.setFftSize (2048);
        ImpulseRequest request = makeRequest ({}, "Single", kCabTypeVurSingle, file.getFullPathName());
        ASSERT_EQ (c.computeImpulse (request, rate), Outcome::finished);

        // The source is the loaded impulse placed 100 samples into the mix slot.
        std::vector<float> sources[3];
        const float* pointers[3];
        for (int k = 0; k < 3; ++k)
        {
            sources[k].assign (2048, 0.0f);
            // The impulse starts at sample 100 and the cut at 90, so it begins at sample 10 of the
            // finished kernel. The five-sample fade-in therefore touches nothing but zeros. At the
            // far end, kernel sample 1791 comes from impulse sample 1781.
            for (int i = 100; i < 1892; ++i)
                sources[k][(size_t)i] = c.getBank().getKernelImpulse (k)[i - 100];
            pointers[k] = sources[k].data();
        }
        const ExpectedKernels expected = finishFromSources (pointers, request.mfKernelGains);
        for (int k = 0; k < 3; ++k)
            expectKernelNear (c.getFinalKernel (k), expected.kernels[k], 1e-7f, "kernel");
    }
}

TEST_F (ImpulseComputationTest, SpectralVurKernelsAreTheImpulsesTheyWereMadeFrom)
{
    // Three known impulses, written as magnitude and phase of their 2048-point
    // transforms (the phase being the argument of X[k]).
    std::vector<double> h[3];
    // Each further kernel decays more slowly, oscillates at a lower frequency and is quieter, so
    // swapped kernels or a lost level ratio between them would be noticed.
    for (int k = 0; k < 3; ++k)
    {
        h[k].assign (2048, 0.0);
        for (int i = 150; i < 1700; ++i)
            h[k][(size_t)i] =
                std::exp (-(i - 150) / (120.0 * (k + 1))) * std::sin ((i - 150) * 0.2 / (k + 1)) / (k + 1);
    }
    ImpulseBankWriter::SpectralKernel kernels[3];
    double largest = 0.0;
    std::vector<std::complex<double>> spectra[3];
    for (int k = 0; k < 3; ++k)
    {
        spectra[k].resize (1024);
        for (int bin = 0; bin < 1024; ++bin)
        {
            std::complex<double> sum = 0.0;
            // Summing over 150 to 1699 is enough, since the impulses are zero outside that range.
            for (int n = 150; n < 1700; ++n)
                sum += h[k][(size_t)n] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * bin * n / 2048.0);
            spectra[k][(size_t)bin] = sum;
            // One maximum is taken over the three kernels together. Dividing by it keeps the
            // magnitudes at 1 or below without changing the levels of the kernels relative to each
            // other.
            largest = std::max (largest, std::abs (sum));
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        kernels[k].magnitudes.resize (1024);
        kernels[k].phases.resize (1024);
        for (int bin = 0; bin < 1024; ++bin)
        {
            kernels[k].magnitudes[(size_t)bin] = std::abs (spectra[k][(size_t)bin]) / largest;
            kernels[k].phases[(size_t)bin] = std::arg (spectra[k][(size_t)bin]);
        }
    }
    const juce::File file = folder.write ("Known.vur", ImpulseBankWriter::makeSpectralVur (kernels));

    ImpulseRequest request = makeRequest ({}, "Known", kCabTypeVurSpectral, file.getFullPathName());
    ASSERT_EQ (computation.computeImpulse (request, 96000.0), Outcome::finished);

    // Bin 1024 is dropped, so the impulses come back without their Nyquist part.
    std::vector<double> expected[3];
    for (int k = 0; k < 3; ++k)
    {
        expected[k].assign (2048, 0.0);
        for (int n = 0; n < 2048; ++n)
        {
            // Bin 0 enters once, while bins 1 to 1023 count twice, standing in for their mirrored
            // conjugates in the upper half of the transform.
            double v = spectra[k][0].real();
            for (int bin = 1; bin < 1024; ++bin)
                v += 2.0 * std::real (spectra[k][(size_t)bin] *
                                      std::polar (1.0, 2.0 * juce::MathConstants<double>::pi * bin * n / 2048.0));
            expected[k][(size_t)n] = v / 2048.0;
        }
    }
    // The three kernels are divided by the peak of kernel 0, found over the first 1992 samples.
    // This also cancels the common factor put into the magnitudes, so it need not appear in the
    // expected values.
    double peak = 0.0;
    for (int n = 0; n < 1992; ++n)
        peak = std::max (peak, std::abs (expected[0][(size_t)n]));

    std::vector<float> sources[3];
    const float* pointers[3];
    for (int k = 0; k < 3; ++k)
    {
        sources[k].assign (2048, 0.0f);
        // Unlike a single impulse, the samples keep their index here: positions 100 to 1891 are
        // taken over in place and what lies outside is dropped.
        for (int i = 100; i < 1892; ++i)
            sources[k][(size_t)i] = (float)(expected[k][(size_t)i] / peak);
        pointers[k] = sources[k].data();
    }
    const ExpectedKernels finished = finishFromSources (pointers, request.mfKernelGains);
    // Looser than the 1e-7 used elsewhere, because these samples went into the file as magnitudes
    // and phases and had to be transformed back.
    for (int k = 0; k < 3; ++k)
        expectKernelNear (computation.getFinalKernel (k), finished.kernels[k], 2e-5f, "kernel");
}

TEST_F (ImpulseComputationTest, SilentSpectralKernelsGiveSilenceNotNaN)
{
    struct Case
    {
        const char* what;
        double magnitude;
        int32_t scale0;
    };
    // Both cases leave kernel 0 silent, once through its magnitudes and once through its scale.
    // Its peak is then 0, and normalising by that peak must not turn the samples into NaN.
    for (const Case& c : {Case{"all-zero magnitudes", 0.0, 1 << 20}, Case{"phase scale 0 in kernel 0", 0.5, 0}})
    {
        SCOPED_TRACE (c.what);
        ImpulseBankWriter::SpectralKernel kernels[3];
        for (int k = 0; k < 3; ++k)
        {
            kernels[k].magnitudes.assign (1024, k == 0 ? c.magnitude : 0.0);
            kernels[k].phases.assign (1024, 0.25);
        }
        kernels[0].scale = c.scale0;
        kernels[1].magnitudes.assign (1024, c.magnitude);
        kernels[1].scale = 0;
        const juce::File file = folder.write ("Silent.vur", ImpulseBankWriter::makeSpectralVur (kernels));

        // Needs no built-in banks, since the cabinet comes from a file.
        ImpulseComputation silent;
        silent.setFftSize (4096);
        ImpulseRequest request = makeRequest ({}, "Silent", kCabTypeVurSpectral, file.getFullPathName());
        ASSERT_EQ (silent.computeImpulse (request, 88200.0), Outcome::finished);
        for (int k = 0; k < 3; ++k)
        {
            for (int i = 0; i < 2048; ++i)
                ASSERT_EQ (silent.getFinalKernel (k)[i], 0.0f) << "kernel " << k << " sample " << i;
            for (int entry = 0; entry < 2; ++entry)
                for (int i = 0; i < (2048 << entry); ++i)
                    ASSERT_EQ (silent.getSpectrum (k, entry)[i], 0.0f);
        }
        // Silence has energy 0, so the gain is that of 14 dB attenuation, about 0.2.
        EXPECT_TRUE (std::isfinite (silent.getLoudnessGain()));
    }
}

TEST_F (ImpulseComputationTest, NewerRequestStopsTheComputationBeforeTheNextKernel)
{
    ImpulseComputation reference (&builtIns);
    reference.setFftSize (2048);
    Settings s;
    s.microphone = 2;
    // The overload must not be 0 here. Kernels 1 and 2 would then have zero spectra even when
    // transformed, and the check below could not tell whether they had been reached.
    s.overload = 0.4f;
    ASSERT_EQ (compute (reference, s), Outcome::finished);

    struct Case
    {
        const char* what;
        int stopAt;             // which question of the stop check says stop
        int kernelsTransformed; // kernels whose spectra were made before the stop
    };
    // Two questions are asked per kernel, one at its start and one before its transforms, so
    // kernel k starts with question 2k + 1: 1, 3 and 5. A stop at question 4 comes after kernel
    // 1's impulse work but before its spectra, hence still one transformed kernel.
    const Case cases[] = {
        {"before kernel 0", 1, 0},
        {"at the start of kernel 1", 3, 1},
        {"during kernel 1, before its transforms", 4, 1},
        {"at the start of kernel 2", 5, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ImpulseComputation stopped (&builtIns);
        stopped.setFftSize (2048);
        ImpulseRequest request = makeRequest (s);
        StopAtCall stop (c.stopAt);
        EXPECT_EQ (stopped.computeImpulse (request, 96000.0, &stop), Outcome::stopped);
        EXPECT_EQ (stop.miCalls, c.stopAt);

        for (int k = 0; k < 3; ++k)
        {
            const float* spectrum = stopped.getSpectrum (k, 0);
            // A new computation's spectra are expected to be zero, so a single non-zero value
            // shows that the transform was run.
            const bool transformed = std::any_of (spectrum, spectrum + 2048, [] (float v) { return v != 0.0f; });
            EXPECT_EQ (transformed, k < c.kernelsTransformed) << "kernel " << k;
        }
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (stopped.getFinalKernel (2)[i], 0.0f) << "kernel 2 was computed";

        // The next computation, with nothing changed since, still completes
        // the kernels the stopped one left unfinished.
        ImpulseRequest again = makeRequest (s);
        // With both flags cleared, the request gives no reason to recompute. The computation has
        // to remember by itself that it was stopped, or it would report stale or empty kernels as
        // finished.
        again.mbParametersChanged = false;
        again.mbCabinetChanged = false;
        ASSERT_EQ (stopped.computeImpulse (again, 96000.0), Outcome::finished);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 2048; ++i)
                ASSERT_EQ (stopped.getFinalKernel (k)[i], reference.getFinalKernel (k)[i]) << "kernel " << k;
    }

    std::atomic<bool> waiting{false};
    // The check looks at the flag whenever it is asked, so a change made after construction is
    // seen.
    ImpulseComputation::FlagStopCheck flag (waiting);
    EXPECT_FALSE (flag.shouldStop());
    waiting = true;
    EXPECT_TRUE (flag.shouldStop());
}

TEST_F (ImpulseComputationTest, SpectraAtEverySizeAreTransformsOfTheFinishedKernels)
{
    // Gives the sizes 2048, 4096 and 8192. The settings below avoid the extremes, so
    // interpolation, Phasmir delay and overload all shape the kernels being transformed.
    computation.setFftSize (8192);
    ASSERT_EQ (computation.getNumSpectra(), 3);
    Settings s;
    s.distance = 0.3f;
    s.centre = 0.6f;
    s.phasmir = 0.2f;
    s.overload = 0.8f;
    ASSERT_EQ (compute (computation, s), Outcome::finished);

    for (int k = 0; k < 3; ++k)
    {
        const float* kernel = computation.getFinalKernel (k);
        for (int i = 1792; i < 2048; ++i)
            ASSERT_EQ (kernel[i], 0.0f);
        for (int entry = 0; entry < 3; ++entry)
        {
            const int size = 2048 << entry;
            ASSERT_EQ (computation.getFftSet (k)->getSize (entry), size);
            const auto expected = naiveSplitSpectrum (kernel, 2048, size);
            // The tolerance follows the largest value of the spectrum, because transform errors
            // grow with the level. The floor of 1e-3 keeps it from shrinking to nothing for a very
            // quiet kernel.
            double scale = 1e-3;
            for (double v : expected)
                scale = std::max (scale, std::abs (v));
            const float* spectrum = computation.getSpectrum (k, entry);
            for (int i = 0; i < size; ++i)
                ASSERT_NEAR (spectrum[i], expected[(size_t)i], 2e-5 * scale)
                    << "kernel " << k << " size " << size << " element " << i;
        }
    }
}

TEST_F (ImpulseComputationTest, NothingIsComputedWithoutRateOrFftSize)
{
    ImpulseRequest request = makeRequest ({});
    // A rate of 0 ends the computation early, and a computation that has yet to load a bank
    // reports its load as failed.
    EXPECT_EQ (computation.computeImpulse (request, 0.0), Outcome::notComputed);
    EXPECT_TRUE (computation.isLoadFailed());

    struct Case
    {
        int fftSize;
        int entries;
    };
    // 2048 and 4096 give one and two spectra. 3000 is not a power of two, and 1024 and 0 lie below
    // the smallest size, so these leave no spectra and nothing is computed.
    for (const Case& c : {Case{2048, 1}, Case{4096, 2}, Case{3000, 0}, Case{1024, 0}, Case{0, 0}})
    {
        ImpulseComputation sized (&builtIns);
        sized.setFftSize (c.fftSize);
        EXPECT_EQ (sized.getNumSpectra(), c.entries) << c.fftSize;
        ImpulseRequest r = makeRequest ({});
        EXPECT_EQ (sized.computeImpulse (r, 96000.0), c.entries > 0 ? Outcome::finished : Outcome::notComputed)
            << c.fftSize;
    }
}

TEST_F (ImpulseComputationTest, FailedLoadKeepsThePreviousKernelsAndIsReported)
{
    ASSERT_EQ (compute (computation, {}), Outcome::finished);
    EXPECT_FALSE (computation.isLoadFailed());
    const std::vector<float> before (computation.getFinalKernel (0), computation.getFinalKernel (0) + 2048);

    const juce::File missing = folder.get().getChildFile ("Missing.obl");
    // The second attempt repeats the same request, to make sure that a failed load is reported
    // again and not taken for an unchanged cabinet.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        ImpulseRequest request = makeRequest ({}, "Missing", kCabTypeGuitar, missing.getFullPathName());
        EXPECT_EQ (computation.computeImpulse (request, 96000.0), Outcome::loadFailed) << "attempt " << attempt;
        EXPECT_TRUE (computation.isLoadFailed());
        EXPECT_EQ (std::vector<float> (computation.getFinalKernel (0), computation.getFinalKernel (0) + 2048), before);
    }

    // The file now appears under the very path that failed before, so success depends on the
    // loader trying again instead of remembering the failure.
    folder.write ("Missing.obl",
                  ImpulseBankWriter::makeDataFile (makeHeader ("Missing"), makeIdentifiableBank (Form::perBlock)));
    ImpulseRequest request = makeRequest ({}, "Missing", kCabTypeGuitar, missing.getFullPathName());
    EXPECT_EQ (computation.computeImpulse (request, 96000.0), Outcome::finished);
    EXPECT_FALSE (computation.isLoadFailed());
}

TEST_F (ImpulseComputationTest, UnchangedParametersReuseTheKernelImpulses)
{
    Settings s;
    ASSERT_EQ (compute (computation, s), Outcome::finished);
    // A copy is needed, because later computations write into the buffer the pointer refers to.
    const std::vector<float> first (computation.getFinalKernel (0), computation.getFinalKernel (0) + 2048);

    s.distance = 0.0f; // would be corner 2, but nobody said the parameters or the cabinet changed
    ImpulseRequest same = makeRequest (s);
    same.mbParametersChanged = false;
    same.mbCabinetChanged = false;
    ASSERT_EQ (computation.computeImpulse (same, 96000.0), Outcome::finished);
    EXPECT_EQ (std::vector<float> (computation.getFinalKernel (0), computation.getFinalKernel (0) + 2048), first);

    // Consulting the loader counts as a load even when it answers "unchanged".
    ImpulseRequest consulted = makeRequest (s);
    // Only the parameter flag is cleared, so the loader is still asked. The kernel impulse then
    // moves to corner 2, matching distance 0, although the bank itself stays the same.
    consulted.mbParametersChanged = false;
    ASSERT_EQ (computation.computeImpulse (consulted, 96000.0), Outcome::finished);
    EXPECT_EQ (computation.getLastLoadResult(), ImpulseBank::kLoadUnchanged);
    EXPECT_TRUE (identify (computation.getBank().getKernelImpulse (0)) == (BlockId{0, 1, 2, 0}));

    s.distance = 1.0f;
    ImpulseRequest changed = makeRequest (s);
    // The opposite combination: changed parameters alone rebuild the kernels from the bank already
    // loaded. Going back to distance 1 must give the first kernel again exactly.
    changed.mbCabinetChanged = false;
    ASSERT_EQ (computation.computeImpulse (changed, 96000.0), Outcome::finished);
    EXPECT_TRUE (identify (computation.getBank().getKernelImpulse (0)) == (BlockId{0, 1, 0, 0}));
    EXPECT_EQ (std::vector<float> (computation.getFinalKernel (0), computation.getFinalKernel (0) + 2048), first);
}

// Kernels and spectra of a computation that loads its bank through the cache
// against one that unpacked a private copy of the same bytes, bit for bit.
TEST (ImpulseComputationSharedBank, KernelsFromASharedBankAreThoseOfAPrivateUnpack)
{
    BuiltInStub builtIns;
    builtIns.banks[0] = makeIdentifiableBank (Form::running);
    // Lives outside the loop, so the three cases draw on the same cache while the computations are
    // created anew for each.
    SharedBankCache cache;

    struct Case
    {
        const char* what;
        Settings settings;
        double rate;
    };
    // Microphone 6 at the back, every other setting away from its default.
    const Settings moved{6, 0, 0.3f, 0.8f, 0.4f, 0.9f};
    const Case cases[] = {
        {"defaults at 96 kHz", Settings{}, 96000.0},
        {"moved at 96 kHz", moved, 96000.0},
        {"moved at 88.2 kHz", moved, 88200.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ImpulseComputation shared (&builtIns, &cache), sharedToo (&builtIns, &cache), reference (&builtIns, &cache);
        for (auto* computation : {&shared, &sharedToo, &reference})
            computation->setFftSize (8192);

        ImpulseRequest request = makeRequest (c.settings);
        ImpulseRequest requestToo = makeRequest (c.settings);
        ASSERT_EQ (shared.computeImpulse (request, c.rate), Outcome::finished);
        ASSERT_EQ (sharedToo.computeImpulse (requestToo, c.rate), Outcome::finished);
        // Two computations holding the same bank object prove that the cache was really used.
        // Without this the comparison below could pass on two private copies.
        ASSERT_EQ (shared.getBank().getSharedBank(), sharedToo.getBank().getSharedBank());

        // The bank is unpacked by hand first, and the cabinet flag is cleared before computing.
        // With the flag left set, computeImpulse would consult the loader, which could replace the
        // private bank with the shared one.
        ImpulseRequest privateRequest = makeRequest (c.settings);
        ASSERT_EQ (reference.getBank().unpackImpulseBank (privateRequest, builtIns.banks[0].data()),
                   ImpulseBank::kLoadOk);
        privateRequest.mbCabinetChanged = false;
        ASSERT_EQ (reference.computeImpulse (privateRequest, c.rate), Outcome::finished);
        ASSERT_NE (reference.getBank().getSharedBank(), shared.getBank().getSharedBank());

        for (const auto* computation : {&shared, &sharedToo})
            for (int k = 0; k < 3; ++k)
            {
                // Compares bytes rather than values, so even a zero with a different sign would
                // count as a difference.
                EXPECT_EQ (
                    std::memcmp (computation->getFinalKernel (k), reference.getFinalKernel (k), sizeof (float) * 2048),
                    0)
                    << "kernel " << k;
                for (int i = 0; i < reference.getNumSpectra(); ++i)
                    EXPECT_EQ (std::memcmp (computation->getSpectrum (k, i), reference.getSpectrum (k, i),
                                            sizeof (float) * (size_t)(2048 << i)),
                               0)
                        << "kernel " << k << " size index " << i;
            }
    }
}
} // namespace
