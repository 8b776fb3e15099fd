// The products of spectra in the split layout that the convolution sums: the
// vectorised and plain forms agree bit for bit, a product of two spectra is
// the circular convolution of their signals, and the products written straight
// into the inverse transform's spectrum give bit for bit what the split
// products and the inverse transform give, also from spectra in FFTW's
// interleaved layout.
#include "dsp/FFT_Real_Lib.h"
#include "dsp/SpectrumProducts.h"
#include "support/ScopedSseLevel.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using TestSignals::randomSignal;

TEST (SpectrumProducts, VectorisedAndPlainFormsAgreeBitForBit)
{
    for (int d : {8, 2048, 4096})
    {
        SCOPED_TRACE (d);
        const auto x = randomSignal (d, 201, 3.0f), h = randomSignal (d, 202, 3.0f),
                   start = randomSignal (d, 203, 3.0f);
        std::vector<float> a ((size_t)d), b ((size_t)d);
        complexMultiply_fpu (x.data(), h.data(), a.data(), d);
        complexMultiply_sse (x.data(), h.data(), b.data(), d);
        EXPECT_EQ (a, b);
        a = start;
        b = start;
        complexMultiplyAccumulate_fpu (x.data(), h.data(), a.data(), d);
        complexMultiplyAccumulate_sse (x.data(), h.data(), b.data(), d);
        EXPECT_EQ (a, b);

        // The real-only bins: DC and Nyquist are plain products.
        EXPECT_EQ (a[0], start[0] + x[0] * h[0]);
        EXPECT_EQ (a[(size_t)d / 2], start[(size_t)d / 2] + x[(size_t)d / 2] * h[(size_t)d / 2]);
    }
}

TEST (SpectrumProducts, ProductOfSpectraIsTheCircularConvolution)
{
    const int d = 2048;
    FFT_Real_Lib::FFT_float fft (d);
    const auto x = randomSignal (d, 211, 0.8f), h = randomSignal (d, 212, 0.8f);
    std::vector<float> xs ((size_t)d), hs ((size_t)d), ys ((size_t)d), y ((size_t)d);
    fft.forwardTransform (x.data(), xs.data());
    fft.forwardTransform (h.data(), hs.data());
    for (int level : {0, 2})
    {
        const ScopedSseLevel sse (level);
        complexMultiply (xs.data(), hs.data(), ys.data(), d);
        fft.inverseTransform (ys.data(), y.data());
        for (int t : {0, 1, 777, d - 1})
        {
            double expected = 0.0;
            for (int j = 0; j < d; ++j)
                expected += (double)h[(size_t)j] * x[(size_t)((t - j + d) % d)];
            EXPECT_NEAR (y[(size_t)t], expected, 1e-3) << t;
        }
    }
}
// One product (Overload off) or a sum of three (the signal, its square and its
// cube against their kernels), both ways, at sizes the vectorised form takes
// and one it leaves to the plain form, with both forms chosen.
TEST (SpectrumProducts, ProductsIntoTheInverseSpectrumEqualTheSplitProductsThenTheInverse)
{
    struct Case
    {
        int d;
        int terms;
        int sseLevel;
    };
    const Case cases[] = {{8, 1, 1},    {8, 3, 1},    {2048, 1, 0}, {2048, 3, 0},
                          {2048, 1, 1}, {2048, 3, 1}, {4096, 3, 1}, {16384, 3, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "d " << c.d << ", " << c.terms << " terms, SSE level " << c.sseLevel);
        const ScopedSseLevel level (c.sseLevel);
        FFT_Real_Lib::FFT_float fft (c.d);
        ASSERT_TRUE (fft.isValid());
        std::vector<std::vector<float>> x, h;
        for (int k = 0; k < c.terms; ++k)
        {
            // Spectra of very different sizes, as the powers of a signal have.
            const float size = k == 0 ? 3.0f : (k == 1 ? 0.02f : 40.0f);
            x.push_back (randomSignal (c.d, 300 + (unsigned)k, size));
            h.push_back (randomSignal (c.d, 310 + (unsigned)k, 1.0f));
        }

        std::vector<float> split ((size_t)c.d), separate ((size_t)c.d), fused ((size_t)c.d);
        complexMultiply (x[0].data(), h[0].data(), split.data(), c.d);
        for (int k = 1; k < c.terms; ++k)
            complexMultiplyAccumulate (x[(size_t)k].data(), h[(size_t)k].data(), split.data(), c.d);
        fft.inverseTransform (split.data(), separate.data());

        float* spectrum = fft.getInverseSpectrum();
        const float scale = 1.0f / (float)c.d;
        spectrumMultiply (x[0].data(), h[0].data(), spectrum, c.d, c.terms == 1 ? scale : 0.0f);
        for (int k = 1; k < c.terms; ++k)
            spectrumMultiplyAccumulate (x[(size_t)k].data(), h[(size_t)k].data(), spectrum, c.d,
                                        k == c.terms - 1 ? scale : 0.0f);
        fft.inverseTransformSpectrum (fused.data());
        EXPECT_EQ (fused, separate);
    }
}
// The interleaved-input forms against the split ones, on the two layouts of
// the same transforms: every element of the sum, part-way and finished, bit
// for bit. A signal with silent stretches gives the zero bins and signed
// zeros a block's spectrum has.
TEST (SpectrumProducts, InterleavedInputGivesTheSplitFormsSumsBitForBit)
{
    struct Case
    {
        int d;
        int terms;
        int sseLevel;
        bool avx; // eight bins at a time where the processor has AVX
    };
    const Case cases[] = {{8, 3, 1, false},    {16, 3, 1, true},    {2048, 1, 0, false},
                          {2048, 3, 0, false}, {2048, 1, 1, false}, {2048, 3, 1, false},
                          {2048, 1, 1, true},  {2048, 3, 1, true},  {8192, 3, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "d " << c.d << ", " << c.terms << " terms, SSE level " << c.sseLevel
                                         << (c.avx ? ", AVX" : ""));
        const ScopedSseLevel level (c.sseLevel);
        const ScopedAvx avx (c.avx);
        FFT_Real_Lib::FFT_float fft (c.d);
        std::vector<std::vector<float>> split, interleaved, h;
        for (int k = 0; k < c.terms; ++k)
        {
            auto x = randomSignal (c.d, 400 + (unsigned)k, k == 1 ? 0.02f : 2.0f);
            std::fill (x.begin() + c.d / 2, x.end(), 0.0f);
            split.emplace_back ((size_t)c.d);
            interleaved.emplace_back ((size_t)c.d + 2);
            fft.forwardTransform (x.data(), split.back().data());
            fft.forwardTransformInterleaved (x.data(), interleaved.back().data());
            h.push_back (randomSignal (c.d, 410 + (unsigned)k, 1.0f));
        }
        for (const bool finished : {false, true})
        {
            const float scale = finished ? 1.0f / (float)c.d : 0.0f;
            std::vector<float> a ((size_t)c.d + 2, 9.0f), b ((size_t)c.d + 2, 9.0f);
            spectrumMultiply (split[0].data(), h[0].data(), a.data(), c.d, c.terms == 1 ? scale : 0.0f);
            spectrumMultiplyInterleaved (interleaved[0].data(), h[0].data(), b.data(), c.d,
                                         c.terms == 1 ? scale : 0.0f);
            for (int k = 1; k < c.terms; ++k)
            {
                const float last = k == c.terms - 1 ? scale : 0.0f;
                spectrumMultiplyAccumulate (split[(size_t)k].data(), h[(size_t)k].data(), a.data(), c.d, last);
                spectrumMultiplyAccumulateInterleaved (interleaved[(size_t)k].data(), h[(size_t)k].data(), b.data(),
                                                       c.d, last);
            }
            EXPECT_EQ (std::memcmp (a.data(), b.data(), sizeof (float) * a.size()), 0) << "finished " << finished;
        }
    }
}
} // namespace
