// The split spectrum layout, the scaling and the round trip of the real FFT,
// checked against a naive DFT, and the fixed 2048-point inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/FFT_Real_Lib.h"
#include "dsp/Fft2048Workspace.h"
#include "support/SpectrumMeasures.h"
#include "support/TestSignals.h"

namespace
{
using FFT_Real_Lib::FFT_float;

using TestSignals::maxAbs;
using TestSignals::randomSignal;

const int kSupportedSizes[] = {2048, 4096, 8192, 16384};

TEST (FFTRealLib, SmallTransformsFollowTheSplitLayout)
{
    FFT_float fft (4);
    ASSERT_TRUE (fft.isValid());
    const float x[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float spectrum[4] = {};
    fft.forwardTransform (x, spectrum);
    // DC 10, Re X[1] = -2, Nyquist -2, -Im X[1] = -2 (X[1] = -2 + 2i).
    EXPECT_FLOAT_EQ (spectrum[0], 10.0f);
    EXPECT_FLOAT_EQ (spectrum[1], -2.0f);
    EXPECT_FLOAT_EQ (spectrum[2], -2.0f);
    EXPECT_FLOAT_EQ (spectrum[3], -2.0f);

    float back[4] = {};
    fft.inverseTransform (spectrum, back);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (back[i], x[i]);
}

TEST (FFTRealLib, MatchesANaiveDftInLayoutAndSign)
{
    // Sizes small enough for an O(n^2) reference, including ones where the
    // second half is only one or three elements long.
    for (int n : {2, 4, 8, 16, 64, 256, 2048})
    {
        SCOPED_TRACE (n);
        const auto x = randomSignal (n, (unsigned)n);
        const auto expected = SpectrumMeasures::naiveSplitSpectrum (x.data(), n, n);
        FFT_float fft (n);
        std::vector<float> spectrum ((size_t)n);
        fft.forwardTransform (x.data(), spectrum.data());
        const double tolerance = 1e-5 * n;
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR (spectrum[(size_t)k], expected[(size_t)k], tolerance) << "element " << k;
    }
}

TEST (FFTRealLib, ImpulseAlternatingAndConstantSignalsAtEverySupportedSize)
{
    for (int n : kSupportedSizes)
    {
        SCOPED_TRACE (n);
        const int half = n / 2;
        FFT_float fft (n);
        std::vector<float> x ((size_t)n, 0.0f), spectrum ((size_t)n, -1.0f);

        // Unit impulse: 1 in elements 0 .. N/2, 0 in N/2 + 1 .. N - 1.
        x[0] = 1.0f;
        fft.forwardTransform (x.data(), spectrum.data());
        for (int k = 0; k < n; ++k)
            ASSERT_EQ (spectrum[(size_t)k], k <= half ? 1.0f : 0.0f) << "impulse, element " << k;

        // (-1)^n: element N/2 = N, everything else 0.
        for (int t = 0; t < n; ++t)
            x[(size_t)t] = (t % 2 == 0) ? 1.0f : -1.0f;
        fft.forwardTransform (x.data(), spectrum.data());
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR (spectrum[(size_t)k], k == half ? (float)n : 0.0f, 1e-3) << "alternating, element " << k;

        // A constant 1 gives DC = N: the forward transform is unscaled.
        std::fill (x.begin(), x.end(), 1.0f);
        fft.forwardTransform (x.data(), spectrum.data());
        EXPECT_NEAR (spectrum[0], (float)n, 1e-3);
        for (int k = 1; k < n; ++k)
            ASSERT_NEAR (spectrum[(size_t)k], 0.0f, 1e-3) << "constant, element " << k;
    }
}

TEST (FFTRealLib, SingleBinsLandInTheirElements)
{
    // cos at bin k gives X[k] = N/2, sin gives X[k] = -i N/2, whose stored
    // negated imaginary part in element N/2 + k is +N/2.
    const int n = 4096;
    const int half = n / 2;
    FFT_float fft (n);
    std::vector<float> x ((size_t)n), spectrum ((size_t)n);
    for (int k : {1, 7, 1000, half - 1})
    {
        SCOPED_TRACE (k);
        for (int t = 0; t < n; ++t)
            x[(size_t)t] = (float)std::cos (2.0 * M_PI * (double)((long long)k * t % n) / n);
        fft.forwardTransform (x.data(), spectrum.data());
        EXPECT_NEAR (spectrum[(size_t)k], half, 0.05);
        EXPECT_NEAR (spectrum[(size_t)(half + k)], 0.0, 0.05);

        for (int t = 0; t < n; ++t)
            x[(size_t)t] = (float)std::sin (2.0 * M_PI * (double)((long long)k * t % n) / n);
        fft.forwardTransform (x.data(), spectrum.data());
        EXPECT_NEAR (spectrum[(size_t)k], 0.0, 0.05);
        EXPECT_NEAR (spectrum[(size_t)(half + k)], half, 0.05);
    }
}

TEST (FFTRealLib, RoundTripReturnsTheSignalAtEverySupportedSize)
{
    for (int n : kSupportedSizes)
    {
        SCOPED_TRACE (n);
        FFT_float fft (n);
        const auto x = randomSignal (n, 7u + (unsigned)n);
        std::vector<float> spectrum ((size_t)n), back ((size_t)n);
        fft.forwardTransform (x.data(), spectrum.data());
        fft.inverseTransform (spectrum.data(), back.data());
        for (int t = 0; t < n; ++t)
            ASSERT_NEAR (back[(size_t)t], x[(size_t)t], 2e-6) << "sample " << t;
    }
}

TEST (FFTRealLib, InverseDividesByTheLength)
{
    // A spectrum that is N at DC only is the constant 1 in time.
    for (int n : kSupportedSizes)
    {
        FFT_float fft (n);
        std::vector<float> spectrum ((size_t)n, 0.0f), out ((size_t)n, 0.0f);
        spectrum[0] = (float)n;
        fft.inverseTransform (spectrum.data(), out.data());
        for (int t = 0; t < n; ++t)
            ASSERT_FLOAT_EQ (out[(size_t)t], 1.0f) << n << " sample " << t;
    }
}

TEST (FFTRealLib, TransformsLeaveTheirInputAndWorkOnUnalignedArrays)
{
    const int n = 2048;
    FFT_float fft (n);
    const auto x = randomSignal (n, 3u);

    // Offsets by one float put both arrays off FFTW's SIMD alignment.
    std::vector<float> inStore ((size_t)n + 4), spectrumStore ((size_t)n + 4), outStore ((size_t)n + 4);
    for (int offset : {0, 1, 2, 3})
    {
        SCOPED_TRACE (offset);
        float* in = inStore.data() + offset;
        float* spectrum = spectrumStore.data() + offset;
        float* out = outStore.data() + offset;
        std::copy (x.begin(), x.end(), in);
        fft.forwardTransform (in, spectrum);
        for (int t = 0; t < n; ++t)
            ASSERT_EQ (in[t], x[(size_t)t]);

        const std::vector<float> spectrumCopy (spectrum, spectrum + n);
        fft.inverseTransform (spectrum, out);
        for (int k = 0; k < n; ++k)
            ASSERT_EQ (spectrum[k], spectrumCopy[(size_t)k]);
        for (int t = 0; t < n; ++t)
            ASSERT_NEAR (out[t], x[(size_t)t], 2e-6);
    }
}

TEST (FFTRealLib, InvalidLengthsGiveAnObjectThatTouchesNothing)
{
    for (int n : {0, -4, 1, 3000})
    {
        FFT_float fft (n);
        EXPECT_FALSE (fft.isValid()) << n;
    }
    FFT_float fft (3000);
    std::vector<float> x (3000, 1.0f), out (3000, 5.0f);
    fft.forwardTransform (x.data(), out.data());
    fft.inverseTransform (x.data(), out.data());
    EXPECT_EQ (fft.getLength(), 0);
    EXPECT_EQ (maxAbs (out), 5.0);
}

// The padded transform is the plain one of the zero-padded input, bit for
// bit, whatever the plan's array held before (a longer input, an inverse).
TEST (FFTRealLib, PaddedForwardIsTheForwardOfTheZeroPaddedInput)
{
    struct Case
    {
        int length;
        int count;
    };
    for (const Case& c : {Case{2048, 2048}, Case{4096, 2048}, Case{8192, 1792}, Case{4096, 0}, Case{2048, 5000}})
    {
        FFT_float fft (c.length);
        const auto x = randomSignal (std::max (c.length, c.count), 23u);
        std::vector<float> padded (x.begin(), x.begin() + std::min (c.length, c.count));
        padded.resize ((size_t)c.length, 0.0f);
        std::vector<float> expected ((size_t)c.length), out ((size_t)c.length, 7.0f), scratch ((size_t)c.length);
        fft.forwardTransform (padded.data(), expected.data());

        // Leave other data in the object's arrays first.
        fft.forwardTransform (x.data(), scratch.data());
        fft.inverseTransform (scratch.data(), scratch.data());
        fft.forwardTransformPadded (x.data(), c.count, out.data());
        EXPECT_EQ (std::memcmp (out.data(), expected.data(), sizeof (float) * (size_t)c.length), 0)
            << c.length << " from " << c.count;
    }
}

// The interleaved forward transform is the split one before its layout
// change, bit for bit, from arrays FFTW can use directly or not.
TEST (FFTRealLib, InterleavedForwardHoldsTheSplitValues)
{
    for (const int offset : {0, 1})
    {
        SCOPED_TRACE (offset);
        const int n = 4096, half = n / 2;
        FFT_float fft (n);
        const auto x = randomSignal (n + 1, 41u);
        std::vector<float> split ((size_t)n), room ((size_t)n + 3, 5.0f);
        fft.forwardTransform (x.data() + offset, split.data());
        float* interleaved = room.data() + offset;
        fft.forwardTransformInterleaved (x.data() + offset, interleaved);
        EXPECT_EQ (interleaved[0], split[0]);
        EXPECT_EQ (interleaved[1], 0.0f);
        EXPECT_EQ (interleaved[n], split[(size_t)half]);
        EXPECT_EQ (interleaved[n + 1], 0.0f);
        for (int k = 1; k < half; ++k)
        {
            ASSERT_EQ (interleaved[2 * k], split[(size_t)k]) << k;
            ASSERT_EQ (-interleaved[2 * k + 1], split[(size_t)(half + k)]) << k;
        }
    }
}

// An object planned for one direction: that direction as a full object's,
// the other one silence.
TEST (FFTRealLib, OneDirectionObjectsTransformOnlyThatWay)
{
    using FFT_Real_Lib::Directions;
    FFT_float full (4096);
    FFT_float forward (4096, FFT_Real_Lib::kDefaultPlanning, Directions::forwardOnly);
    FFT_float inverse (4096, FFT_Real_Lib::kDefaultPlanning, Directions::inverseOnly);
    ASSERT_TRUE (forward.isValid());
    ASSERT_TRUE (inverse.isValid());

    const auto x = randomSignal (4096, 31u);
    std::vector<float> spectrum (4096), out (4096), expected (4096);
    full.forwardTransform (x.data(), expected.data());
    forward.forwardTransform (x.data(), out.data());
    EXPECT_TRUE (out == expected);
    inverse.forwardTransform (x.data(), out.data());
    EXPECT_EQ (maxAbs (out), 0.0);

    spectrum = expected;
    full.inverseTransform (spectrum.data(), expected.data());
    inverse.inverseTransform (spectrum.data(), out.data());
    EXPECT_TRUE (out == expected);
    forward.inverseTransform (spectrum.data(), out.data());
    EXPECT_EQ (maxAbs (out), 0.0);
    EXPECT_EQ (forward.getInverseSpectrum(), nullptr);
    EXPECT_NE (inverse.getInverseSpectrum(), nullptr);
}

TEST (FFTRealLib, Fixed2048InverseRoundTrips)
{
    Fft2048Workspace workspace;
    FFT_float forward (2048);
    const auto x = randomSignal (2048, 11u);
    std::vector<float> spectrum (2048), back (2048);
    forward.forwardTransform (x.data(), spectrum.data());
    inverseFft2048 (workspace, spectrum.data(), back.data());
    for (int t = 0; t < 2048; ++t)
        ASSERT_NEAR (back[(size_t)t], x[(size_t)t], 2e-6);

    // The 2^-11 scale: DC of 2048 is the constant 1.
    std::fill (spectrum.begin(), spectrum.end(), 0.0f);
    spectrum[0] = 2048.0f;
    inverseFft2048 (workspace, spectrum.data(), back.data());
    EXPECT_FLOAT_EQ (back[0], 1.0f);
    EXPECT_FLOAT_EQ (back[2047], 1.0f);
}
} // namespace
