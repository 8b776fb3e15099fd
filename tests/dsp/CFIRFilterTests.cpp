// The single-rate FIR filters in both forms against a direct convolution, and
// the twofold resamplers with the half-band table: impulse and step responses,
// the frequency response (flat passband, attenuated images and aliases), the
// delay of a round trip, and streams cut into blocks of any length. The block
// forms are held to the per-sample forms bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "dsp/CFIRFilter.h"
#include "support/ScopedSseLevel.h"
#include "support/TestSignals.h"

namespace
{
using TestSignals::randomSignal;

std::vector<float> sine (int n, double cyclesPerSample, double phase = 0.0)
{
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = (float)std::sin (2.0 * M_PI * cyclesPerSample * i + phase);
    return x;
}

// A signal well inside the passband of the channel rate: a few sines below
// 0.3 cycles per channel-rate sample.
std::vector<float> bandLimited (int n, double cyclesPerSampleScale)
{
    const double freqs[] = {0.013, 0.071, 0.137, 0.219, 0.287};
    std::vector<float> x ((size_t)n, 0.0f);
    for (int k = 0; k < 5; ++k)
    {
        const auto part = sine (n, freqs[k] * cyclesPerSampleScale, 0.7 * k);
        for (int i = 0; i < n; ++i)
            x[(size_t)i] += 0.2f * part[(size_t)i];
    }
    return x;
}

// Amplitude of the component at cyclesPerSample over samples [from, from + count).
double amplitudeAt (const std::vector<float>& x, int from, int count, double cyclesPerSample)
{
    std::complex<double> sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double)x[(size_t)(from + i)] * std::polar (1.0, -2.0 * M_PI * cyclesPerSample * i);
    return 2.0 * std::abs (sum) / count;
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

std::unique_ptr<CFIRFilter_gen> makeFir (bool vectorised, int taps, const float* coefficients)
{
    if (vectorised)
        return std::make_unique<CFIRFilter_sse> (taps, coefficients);
    return std::make_unique<CFIRFilter_fpu> (taps, coefficients);
}

std::vector<float> upsampled (CFIRFilter_Polyphase_gen& r, const std::vector<float>& in)
{
    std::vector<float> out (2 * in.size());
    r.upsample ((int)in.size(), out.data(), in.data());
    return out;
}

std::vector<float> downsampled (CFIRFilter_Polyphase_gen& r, const std::vector<float>& in)
{
    std::vector<float> out (in.size() / 2);
    r.downsample ((int)out.size(), out.data(), in.data());
    return out;
}

// Bit patterns, so that signed zeros and NaNs compare too.
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

void expectSameBits (const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ (bitsOf (actual[i]), bitsOf (expected[i]))
            << what << ", sample " << i << ": " << actual[i] << " instead of " << expected[i];
}

// Inputs on which a changed summation order shows: noise; noise with runs of
// negative zeros (0 + -0 is +0, so a sum that skips its leading zero keeps a
// -0 the per-sample sum turns into +0), denormals and magnitudes far apart;
// and an infinity, whose product with a zero padding coefficient is a NaN.
enum class Signal
{
    noise,
    zerosAndExtremes,
    nonFinite
};

std::vector<float> testSignal (Signal kind, int n, unsigned seed)
{
    auto x = randomSignal (n, seed);
    if (kind == Signal::zerosAndExtremes)
        for (int i = 0; i < n; ++i)
        {
            if ((i / 40) % 3 == 1)
                x[(size_t)i] = -0.0f;
            else if (i % 7 == 3)
                x[(size_t)i] *= 1.0e30f;
            else if (i % 11 == 5)
                x[(size_t)i] = std::numeric_limits<float>::denorm_min() * (float)(i % 5);
        }
    if (kind == Signal::nonFinite && n > 0)
        x[(size_t)(n / 3)] = std::numeric_limits<float>::infinity();
    return x;
}

const char* signalName (Signal kind)
{
    switch (kind)
    {
        case Signal::noise:
            return "noise";
        case Signal::zerosAndExtremes:
            return "zeros and extremes";
        case Signal::nonFinite:
            return "non-finite";
    }
    return "?";
}

// Block lengths: shorter than the history, around the vector width and the
// resamplers' chunk, host block sizes, and odd ones that leave a pair open.
const int kBlockLengths[] = {1, 2, 3, 5, 7, 13, 64, 127, 128, 255, 256, 257, 512, 4096};

// Feeds in to a filter block by block, the lengths taken in turn from
// lengths, with one per-sample call after every block so that the two entry
// points also hand their state to each other.
std::vector<float> filteredInBlocks (CFIRFilter_gen& filter, const std::vector<float>& in,
                                     const std::vector<int>& lengths)
{
    std::vector<float> out (in.size());
    size_t at = 0;
    for (size_t b = 0; at < in.size(); ++b)
    {
        const int n = (int)std::min ((size_t)lengths[b % lengths.size()], in.size() - at);
        filter.processBlock (n, out.data() + at, in.data() + at);
        at += (size_t)n;
        if (at < in.size())
        {
            out[at] = filter.processSample (in[at]);
            ++at;
        }
    }
    return out;
}

std::vector<float> filteredBySample (CFIRFilter_gen& filter, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = filter.processSample (in[i]);
    return out;
}

// The resampler stepped one sample at a time through its two branches, built
// as the resampler builds them: the per-sample reference for the block forms.
class PerSampleResampler
{
public:
    explicit PerSampleResampler (bool vectorised)
    {
        float even[kHalfBandEvenTaps];
        float odd[kHalfBandOddTaps];
        splitHalfBandTable (even, odd);
        if (vectorised)
            mpCentre = std::make_unique<CFIRFilter_Simplified_sse> (even);
        else
            mpCentre = std::make_unique<CFIRFilter_Simplified_fpu> (even);
        mpOdd = makeFir (vectorised, kHalfBandOddTaps, odd);
    }

    void upsample (float x, float* pair)
    {
        pair[0] = 2.0f * mpCentre->processSample (x);
        pair[1] = 2.0f * mpOdd->processSample (x);
    }

    // Host sample k of a stream; returns true and the output for an even k.
    bool downsample (size_t k, float x, float& out)
    {
        if ((k & 1) != 0)
        {
            mfHeld = mpOdd->processSample (x);
            return false;
        }
        out = mpCentre->processSample (x) + mfHeld;
        return true;
    }

    std::vector<float> upsampled (const std::vector<float>& in)
    {
        std::vector<float> out (2 * in.size());
        for (size_t i = 0; i < in.size(); ++i)
            upsample (in[i], out.data() + 2 * i);
        return out;
    }

    std::vector<float> downsampled (const std::vector<float>& in)
    {
        std::vector<float> out;
        float y = 0.0f;
        for (size_t k = 0; k < in.size(); ++k)
            if (downsample (k, in[k], y))
                out.push_back (y);
        return out;
    }

private:
    std::unique_ptr<CFIRFilter_gen> mpCentre;
    std::unique_ptr<CFIRFilter_gen> mpOdd;
    float mfHeld = 0.0f;
};

// The sum of the odd taps (the level of the odd outputs of an upsampled constant / 2).
float oddTapSum()
{
    float sum = 0.0f;
    for (int k = 1; k < kHalfBandTaps; k += 2)
        sum += gfHalfBandTable[k];
    return sum;
}

//==============================================================================
class CFIRFilterForms : public testing::TestWithParam<bool>
{
};

// Tap counts around the group size of four catch a wrong padding or shift.
TEST_P (CFIRFilterForms, ComputeTheDirectConvolutionForAnyTapCount)
{
    for (int taps : {1, 3, 4, 5, 7, 8, 12, 13, 25})
    {
        const auto coefficients = randomSignal (taps, 100u + (unsigned)taps);
        const auto input = randomSignal (300, 7u);
        auto fir = makeFir (GetParam(), taps, coefficients.data());

        for (int n = 0; n < (int)input.size(); ++n)
        {
            double expected = 0.0;
            for (int j = 0; j < taps && j <= n; ++j)
                expected += (double)coefficients[(size_t)j] * input[(size_t)(n - j)];
            ASSERT_NEAR (fir->processSample (input[(size_t)n]), expected, 1.0e-5) << taps << " taps, sample " << n;
        }
    }
}

TEST_P (CFIRFilterForms, ResetSilencesTheHistory)
{
    const auto coefficients = randomSignal (12, 3u);
    auto fir = makeFir (GetParam(), 12, coefficients.data());
    for (float x : randomSignal (40, 4u))
        fir->processSample (x);
    fir->reset();
    EXPECT_FLOAT_EQ (fir->processSample (1.0f), coefficients[0]);
    EXPECT_FLOAT_EQ (fir->processSample (0.0f), coefficients[1]);
}

TEST_P (CFIRFilterForms, SimplifiedCentreBranchIsASixSampleDelay)
{
    std::unique_ptr<CFIRFilter_gen> centre;
    const float coefficients[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
    if (GetParam())
        centre = std::make_unique<CFIRFilter_Simplified_sse> (coefficients);
    else
        centre = std::make_unique<CFIRFilter_Simplified_fpu> (coefficients);

    const auto input = randomSignal (50, 9u);
    for (int n = 0; n < 50; ++n)
    {
        const float expected = n >= 6 ? 0.5f * input[(size_t)(n - 6)] : 0.0f;
        ASSERT_EQ (centre->processSample (input[(size_t)n]), expected) << "sample " << n;
    }

    // Reset clears the ring whatever its position.
    centre->reset();
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ (centre->processSample (1.0f), 0.0f);
    EXPECT_EQ (centre->processSample (1.0f), 0.5f);
}

// Tap counts around the group size of four (padding), the odd branch's 12, and
// more than the block form keeps on its stack (where it steps sample by sample).
TEST_P (CFIRFilterForms, BlocksEqualSampleBySampleBitForBit)
{
    for (int taps : {1, 3, 4, 5, 7, 8, 12, 13, 25, 70})
        for (Signal kind : {Signal::noise, Signal::zerosAndExtremes, Signal::nonFinite})
        {
            // Negative coefficients turn zero inputs into negative zero products.
            auto coefficients = randomSignal (taps, 200u + (unsigned)taps);
            for (int j = 0; j < taps; j += 3)
                coefficients[(size_t)j] = -std::fabs (coefficients[(size_t)j]);
            const auto input = testSignal (kind, 6000, 17u + (unsigned)taps);

            auto reference = makeFir (GetParam(), taps, coefficients.data());
            const auto expected = filteredBySample (*reference, input);
            for (int n : kBlockLengths)
            {
                auto fir = makeFir (GetParam(), taps, coefficients.data());
                expectSameBits (filteredInBlocks (*fir, input, {n}), expected,
                                std::to_string (taps) + " taps, " + signalName (kind) + ", blocks of " +
                                    std::to_string (n));
            }
            auto fir = makeFir (GetParam(), taps, coefficients.data());
            expectSameBits (filteredInBlocks (*fir, input, {1, 2, 3, 127, 128, 5, 512, 13, 64}), expected,
                            std::to_string (taps) + " taps, " + signalName (kind) + ", mixed blocks");
        }
}

// The vectorised block form runs eight outputs per register where the
// processor has AVX; with that switched off it runs four. Both must give the
// bits of the sample-by-sample form.
TEST (CFIRFilterForms, NarrowAndWideBlockFormsBothEqualSampleBySample)
{
    for (bool wide : {true, false})
    {
        const ScopedAvx avx (wide);
        const bool used = gbAvxAvailable;
        if (wide && !used)
            continue; // no AVX here: the narrow run below is the one that counts
        for (int taps : {5, 12, 13, 25, 64})
            for (Signal kind : {Signal::noise, Signal::zerosAndExtremes, Signal::nonFinite})
            {
                const auto coefficients = randomSignal (taps, 300u + (unsigned)taps);
                const auto input = testSignal (kind, 3000, 23u + (unsigned)taps);
                CFIRFilter_sse reference (taps, coefficients.data());
                const auto expected = filteredBySample (reference, input);
                for (int n : {7, 8, 15, 16, 17, 24, 128, 257, 512})
                {
                    CFIRFilter_sse fir (taps, coefficients.data());
                    expectSameBits (filteredInBlocks (fir, input, {n}), expected,
                                    std::string (used ? "wide, " : "narrow, ") + std::to_string (taps) + " taps, " +
                                        signalName (kind) + ", blocks of " + std::to_string (n));
                }
            }
    }
}

TEST_P (CFIRFilterForms, CentreBranchBlocksEqualSampleBySampleFromEveryRingPosition)
{
    const float coefficients[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.49977398f};
    const auto makeCentre = [this, &coefficients]() -> std::unique_ptr<CFIRFilter_gen>
    {
        if (GetParam())
            return std::make_unique<CFIRFilter_Simplified_sse> (coefficients);
        return std::make_unique<CFIRFilter_Simplified_fpu> (coefficients);
    };

    for (Signal kind : {Signal::noise, Signal::zerosAndExtremes, Signal::nonFinite})
    {
        const auto input = testSignal (kind, 3000, 23u);
        auto reference = makeCentre();
        const auto expected = filteredBySample (*reference, input);

        // Each length leaves the ring at another position for the next block.
        for (int n : kBlockLengths)
        {
            auto centre = makeCentre();
            expectSameBits (filteredInBlocks (*centre, input, {n}), expected,
                            std::string (signalName (kind)) + ", blocks of " + std::to_string (n));
        }
        auto centre = makeCentre();
        expectSameBits (filteredInBlocks (*centre, input, {1, 2, 3, 4, 5, 6, 7, 8, 9}), expected,
                        std::string (signalName (kind)) + ", blocks of 1 to 9");
    }

    // A reset in the middle of a stream clears the ring for the block form too.
    const auto input = randomSignal (40, 29u);
    auto reference = makeCentre();
    auto centre = makeCentre();
    std::vector<float> expected (40), actual (40);
    for (int i = 0; i < 17; ++i)
        expected[(size_t)i] = reference->processSample (input[(size_t)i]);
    centre->processBlock (17, actual.data(), input.data());
    reference->reset();
    centre->reset();
    for (int i = 17; i < 40; ++i)
        expected[(size_t)i] = reference->processSample (input[(size_t)i]);
    centre->processBlock (23, actual.data() + 17, input.data() + 17);
    expectSameBits (actual, expected, "reset after 17 samples");
}

TEST_P (CFIRFilterForms, BlockOfNothingLeavesTheStateAlone)
{
    const auto coefficients = randomSignal (12, 5u);
    auto fir = makeFir (GetParam(), 12, coefficients.data());
    auto reference = makeFir (GetParam(), 12, coefficients.data());
    const auto input = randomSignal (20, 6u);
    float unused = 7.0f;
    for (float x : input)
    {
        fir->processBlock (0, &unused, &x);
        fir->processBlock (-3, &unused, &x);
        ASSERT_EQ (bitsOf (fir->processSample (x)), bitsOf (reference->processSample (x)));
    }
    EXPECT_EQ (unused, 7.0f);
}

INSTANTIATE_TEST_SUITE_P (HalfBand, CFIRFilterForms, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& p)
                          { return p.param ? std::string ("sse") : std::string ("fpu"); });

TEST (CFIRFilterForms, VectorisedAndPlainFormsAgree)
{
    const auto input = randomSignal (2000, 11u);
    CFIRFilter_sse sse (kHalfBandTaps, gfHalfBandTable);
    CFIRFilter_fpu fpu (kHalfBandTaps, gfHalfBandTable);
    for (float x : input)
        ASSERT_NEAR (sse.processSample (x), fpu.processSample (x), 1.0e-6f);
}

//==============================================================================
// The resamplers of both forms, made through the factory under the SSE level
// that selects them.
class CFIRFilterResamplers : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ScopedSseLevel level (GetParam());
        mpResampler = createHalfBandResampler();
        mpOther = createHalfBandResampler();
    }

    std::unique_ptr<CFIRFilter_Polyphase_gen> mpResampler;
    std::unique_ptr<CFIRFilter_Polyphase_gen> mpOther;
};

TEST_P (CFIRFilterResamplers, FactoryFollowsTheSseLevel)
{
    const bool vectorised = dynamic_cast<CFIRFilter_Polyphase_sse*> (mpResampler.get()) != nullptr;
    const bool plain = dynamic_cast<CFIRFilter_Polyphase_fpu*> (mpResampler.get()) != nullptr;
    EXPECT_EQ (vectorised, GetParam() >= 1);
    EXPECT_EQ (plain, GetParam() == 0);
}

TEST_P (CFIRFilterResamplers, UpsampledImpulseIsTwiceTheTable)
{
    std::vector<float> impulse (40, 0.0f);
    impulse[0] = 1.0f;
    const auto out = upsampled (*mpResampler, impulse);
    for (int k = 0; k < (int)out.size(); ++k)
    {
        const float expected = k < kHalfBandTaps ? 2.0f * gfHalfBandTable[k] : 0.0f;
        ASSERT_FLOAT_EQ (out[(size_t)k], expected) << "output " << k;
    }
}

TEST_P (CFIRFilterResamplers, ConstantsSettleAtUnity)
{
    const std::vector<float> ones (64, 1.0f);

    const auto up = upsampled (*mpResampler, ones);
    for (int k = 2 * 12; k < (int)up.size(); k += 2)
    {
        ASSERT_FLOAT_EQ (up[(size_t)k], 2.0f * gfHalfBandTable[kHalfBandCentre]);
        ASSERT_NEAR (up[(size_t)k + 1], 2.0f * oddTapSum(), 1.0e-6f);
        ASSERT_NEAR (up[(size_t)k], 1.0f, 1.0e-3f);
        ASSERT_NEAR (up[(size_t)k + 1], 1.0f, 1.0e-3f);
    }

    const auto down = downsampled (*mpOther, ones);
    for (int i = 12; i < (int)down.size(); ++i)
        ASSERT_NEAR (down[(size_t)i], 1.0f, 1.0e-6f) << "output " << i;
}

TEST_P (CFIRFilterResamplers, ZeroCountDoesNothing)
{
    float out[2] = {5.0f, 6.0f};
    const float in[2] = {1.0f, 1.0f};
    mpResampler->upsample (0, out, in);
    mpResampler->downsample (0, out, in);
    EXPECT_EQ (out[0], 5.0f);
    EXPECT_EQ (out[1], 6.0f);

    // Nothing entered the history either: an impulse still gives the table.
    float impulseOut[2] = {};
    mpResampler->upsample (1, impulseOut, in);
    EXPECT_FLOAT_EQ (impulseOut[0], 2.0f * gfHalfBandTable[0]);
    EXPECT_FLOAT_EQ (impulseOut[1], 2.0f * gfHalfBandTable[1]);
}

TEST_P (CFIRFilterResamplers, ResetRestoresSilentHistory)
{
    const auto noise = randomSignal (100, 21u);
    upsampled (*mpResampler, noise);
    downsampled (*mpOther, noise);
    mpResampler->reset();
    mpOther->reset();

    std::vector<float> impulse (20, 0.0f);
    impulse[0] = 1.0f;
    const auto up = upsampled (*mpResampler, impulse);
    EXPECT_FLOAT_EQ (up[1], 2.0f * gfHalfBandTable[1]);
    EXPECT_FLOAT_EQ (up[12], 2.0f * gfHalfBandTable[12]);

    // Downsampling an impulse at an even input gives the even taps, at an odd
    // input (the held value) the odd taps.
    std::vector<float> highImpulse (40, 0.0f);
    highImpulse[1] = 1.0f;
    const auto down = downsampled (*mpOther, highImpulse);
    for (int i = 0; i < (int)down.size(); ++i)
    {
        const int k = 2 * i - 1;
        const float expected = (k >= 0 && k < kHalfBandTaps) ? gfHalfBandTable[k] : 0.0f;
        ASSERT_FLOAT_EQ (down[(size_t)i], expected) << "output " << i;
    }
}

// Frequencies in cycles per channel-rate sample (upsampling input, downsampling output).
struct ToneCase
{
    double cycles;
    double passbandToleranceDb; // largest deviation of the wanted tone from 0 dB
    double minimumRejectionDb;  // image (upsampling) or alias (downsampling)
};

class CFIRFilterResamplerResponse : public testing::TestWithParam<std::tuple<int, ToneCase>>
{
};

TEST_P (CFIRFilterResamplerResponse, UpsamplingKeepsThePassbandAndRejectsTheImage)
{
    ScopedSseLevel level (std::get<0> (GetParam()));
    const auto tone = std::get<1> (GetParam());
    auto resampler = createHalfBandResampler();

    const int settle = 64;
    const int count = 2000; // tone and image complete whole cycles at these frequencies
    const auto out = upsampled (*resampler, sine (settle + count / 2, tone.cycles));

    const double wanted = amplitudeAt (out, 2 * settle, count, tone.cycles / 2.0);
    const double image = amplitudeAt (out, 2 * settle, count, (1.0 - tone.cycles) / 2.0);
    EXPECT_NEAR (toDb (wanted), 0.0, tone.passbandToleranceDb);
    EXPECT_LT (toDb (image), -tone.minimumRejectionDb);
}

TEST_P (CFIRFilterResamplerResponse, DownsamplingKeepsThePassbandAndRejectsTheAlias)
{
    ScopedSseLevel level (std::get<0> (GetParam()));
    const auto tone = std::get<1> (GetParam());
    const int settle = 64;
    const int count = 1000;

    auto passResampler = createHalfBandResampler();
    const auto pass = downsampled (*passResampler, sine (2 * (settle + count), tone.cycles / 2.0));
    EXPECT_NEAR (toDb (amplitudeAt (pass, settle, count, tone.cycles)), 0.0, tone.passbandToleranceDb);

    // A tone above the channel rate's Nyquist folds onto the same frequency.
    auto aliasResampler = createHalfBandResampler();
    const auto alias = downsampled (*aliasResampler, sine (2 * (settle + count), (1.0 - tone.cycles) / 2.0));
    EXPECT_LT (toDb (amplitudeAt (alias, settle, count, tone.cycles)), -tone.minimumRejectionDb);
}

INSTANTIATE_TEST_SUITE_P (HalfBand, CFIRFilterResamplerResponse,
                          testing::Combine (testing::Values (0, 2),
                                            testing::Values (ToneCase{0.05, 0.01, 60.0}, ToneCase{0.2, 0.02, 55.0},
                                                             ToneCase{0.3, 0.03, 50.0}, ToneCase{0.35, 0.06, 43.0})),
                          [] (const testing::TestParamInfo<std::tuple<int, ToneCase>>& p)
                          {
                              const int permille = (int)std::lround (1000.0 * std::get<1> (p.param).cycles);
                              return std::string (std::get<0> (p.param) == 0 ? "fpu_" : "sse_") + "tone" +
                                     std::to_string (permille);
                          });

// Upsampling then downsampling delays by 12 channel-rate samples (two halves
// of the 25-tap filter's centre delay at the high rate); the other order by
// 24 host-rate samples. Signals inside the passband come back unchanged.
TEST_P (CFIRFilterResamplers, UpThenDownIsATwelveSampleDelay)
{
    const int n = 3000;
    const auto x = bandLimited (n, 1.0);
    const auto back = downsampled (*mpOther, upsampled (*mpResampler, x));

    double worst = 0.0;
    for (int i = 64; i < n; ++i)
        worst = std::max (worst, (double)std::fabs (back[(size_t)i] - x[(size_t)(i - 12)]));
    EXPECT_LT (worst, 0.01);

    mpResampler->reset();
    mpOther->reset();
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    const auto response = downsampled (*mpOther, upsampled (*mpResampler, impulse));
    const auto peak = std::max_element (response.begin(), response.end()) - response.begin();
    EXPECT_EQ (peak, 12);
}

TEST_P (CFIRFilterResamplers, DownThenUpIsATwentyFourSampleDelay)
{
    const int n = 6000;
    const auto x = bandLimited (n, 0.5); // inside the passband of the half rate
    const auto back = upsampled (*mpOther, downsampled (*mpResampler, x));

    double worst = 0.0;
    for (int i = 128; i < n; ++i)
        worst = std::max (worst, (double)std::fabs (back[(size_t)i] - x[(size_t)(i - 24)]));
    EXPECT_LT (worst, 0.01);
}

TEST_P (CFIRFilterResamplers, TwoHalfStepsEqualOneDownsamplingStep)
{
    const auto x = randomSignal (200, 31u);
    const auto whole = downsampled (*mpResampler, x);
    for (int i = 0; i < 100; ++i)
    {
        const float out = mpOther->downsampleEvenSample (x[(size_t)(2 * i)]);
        mpOther->downsampleOddSample (x[(size_t)(2 * i + 1)]);
        ASSERT_EQ (out, whole[(size_t)i]) << "output " << i;
    }
}

// Block after block of one length, from a history that a first odd block left
// in the middle of the centre ring: both directions equal the per-sample steps.
TEST_P (CFIRFilterResamplers, BlocksEqualThePerSampleStepsBitForBit)
{
    const bool vectorised = GetParam() >= 1;
    for (Signal kind : {Signal::noise, Signal::zerosAndExtremes, Signal::nonFinite})
        for (int n : kBlockLengths)
        {
            const std::string what = std::string (signalName (kind)) + ", blocks of " + std::to_string (n);
            const int lead = 5;
            const int total = lead + 3 * n;

            const auto low = testSignal (kind, total, 51u);
            std::vector<float> up ((size_t)(2 * total));
            {
                ScopedSseLevel level (GetParam());
                auto resampler = createHalfBandResampler();
                resampler->upsample (lead, up.data(), low.data());
                for (int at = lead; at < total; at += n)
                    resampler->upsample (n, up.data() + 2 * at, low.data() + at);
            }
            expectSameBits (up, PerSampleResampler (vectorised).upsampled (low), "upsampling, " + what);

            const auto high = testSignal (kind, 2 * total, 53u);
            std::vector<float> down ((size_t)total);
            {
                ScopedSseLevel level (GetParam());
                auto resampler = createHalfBandResampler();
                resampler->downsample (lead, down.data(), high.data());
                for (int at = lead; at < total; at += n)
                    resampler->downsample (n, down.data() + at, high.data() + 2 * at);
            }
            const auto expectedDown = PerSampleResampler (vectorised).downsampled (high);
            expectSameBits (down, expectedDown, "downsampling, " + what);

            // In place: each block's output overwrites the start of its own input.
            auto inPlace = high;
            {
                ScopedSseLevel level (GetParam());
                auto resampler = createHalfBandResampler();
                resampler->downsample (lead, inPlace.data(), inPlace.data());
                for (int at = lead; at < total; at += n)
                    resampler->downsample (n, inPlace.data() + at, inPlace.data() + 2 * at);
            }
            inPlace.resize ((size_t)total);
            expectSameBits (inPlace, expectedDown, "downsampling in place, " + what);
        }
}

// Host blocks around a channel at half the host rate, each direction on its
// own against the per-sample stream: sequences that start in the middle of a
// pair, blocks shorter than the history and longer than a chunk.
TEST_P (CFIRFilterResamplers, HostBlocksEqualThePerSampleStreamBitForBit)
{
    const bool vectorised = GetParam() >= 1;
    const std::vector<std::vector<int>> sequences = {
        {1, 2, 3, 127, 128, 512, 4096, 1, 64},
        {127, 127, 128, 3, 512},
        {3, 1, 1, 4096, 257, 2},
        {64, 128, 512, 7, 4096},
    };
    for (const auto& lengths : sequences)
    {
        const int total = std::accumulate (lengths.begin(), lengths.end(), 0);
        std::string what = "blocks";
        for (int n : lengths)
            what += " " + std::to_string (n);

        // Both fixture resamplers start every sequence from silence.
        mpResampler->reset();
        mpOther->reset();

        const auto host = testSignal (Signal::zerosAndExtremes, total, 61u);
        const auto expectedDown = PerSampleResampler (vectorised).downsampled (host);
        std::vector<float> down;
        {
            std::vector<float> block (4096);
            bool midPair = false;
            int at = 0;
            for (int n : lengths)
            {
                const int m = downsampleHostBlock (*mpResampler, midPair, n, block.data(), host.data() + at);
                ASSERT_EQ (m, halfRateCount (midPair, n)) << what;
                down.insert (down.end(), block.begin(), block.begin() + m);
                midPair = nextStartsMidPair (midPair, n);
                at += n;
            }
        }
        expectSameBits (down, expectedDown, "downsampling, " + what);

        const auto low = testSignal (Signal::zerosAndExtremes, (total + 1) / 2, 67u);
        auto expectedUp = PerSampleResampler (vectorised).upsampled (low);
        expectedUp.resize ((size_t)total);
        std::vector<float> up ((size_t)total);
        {
            bool midPair = false;
            float carried = 0.0f;
            int at = 0;
            int lowAt = 0;
            for (int n : lengths)
            {
                upsampleHostBlock (*mpOther, midPair, n, up.data() + at, low.data() + lowAt, carried);
                lowAt += halfRateCount (midPair, n);
                midPair = nextStartsMidPair (midPair, n);
                at += n;
            }
        }
        expectSameBits (up, expectedUp, "upsampling, " + what);
    }
}

// Host blocks of odd and even lengths at twice the channel rate: every block
// gets all of its output samples, and the stream equals the one of a host
// that sends even blocks only.
TEST_P (CFIRFilterResamplers, HostBlocksOfAnyLengthGiveTheSameStream)
{
    const int total = 1200;
    const auto x = randomSignal (total, 41u);

    std::vector<float> reference (total);
    {
        ScopedSseLevel level (GetParam());
        auto down = createHalfBandResampler();
        auto up = createHalfBandResampler();
        std::vector<float> half (total / 2);
        down->downsample (total / 2, half.data(), x.data());
        up->upsample (total / 2, reference.data(), half.data());
    }

    const int lengths[] = {1, 1, 2, 7, 64, 3, 128, 1, 5, 33, 2, 513, 17, 1, 255, 167};
    bool midPair = false;
    float carried = 0.0f;
    std::vector<float> streamed ((size_t)total, -100.0f);
    std::vector<float> half (1024);
    int at = 0;
    for (int n : lengths)
    {
        ASSERT_LE (at + n, total);
        const int m = downsampleHostBlock (*mpResampler, midPair, n, half.data(), x.data() + at);
        EXPECT_EQ (m, halfRateCount (midPair, n));
        upsampleHostBlock (*mpOther, midPair, n, streamed.data() + at, half.data(), carried);
        midPair = nextStartsMidPair (midPair, n);
        at += n;
    }
    ASSERT_EQ (at, total);

    for (int i = 0; i < total; ++i)
        ASSERT_EQ (streamed[(size_t)i], reference[(size_t)i]) << "sample " << i;
}

TEST (CFIRFilterHalfRateBlocks, CountSamplesAcrossPairs)
{
    struct Case
    {
        bool midPair;
        int n;
        int count;
        bool nextMidPair;
    };
    const Case cases[] = {{false, 0, 0, false}, {false, 1, 1, true},      {true, 1, 0, false},
                          {false, 2, 1, false}, {true, 2, 1, true},       {false, 5, 3, true},
                          {true, 5, 2, false},  {false, 512, 256, false}, {true, 512, 256, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (halfRateCount (c.midPair, c.n), c.count) << c.midPair << " " << c.n;
        EXPECT_EQ (nextStartsMidPair (c.midPair, c.n), c.nextMidPair) << c.midPair << " " << c.n;
    }
}

INSTANTIATE_TEST_SUITE_P (HalfBand, CFIRFilterResamplers, testing::Values (0, 1, 2),
                          [] (const testing::TestParamInfo<int>& p) { return "SseLevel" + std::to_string (p.param); });
} // namespace
