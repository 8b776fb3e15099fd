// The products of spectra in the split layout that the convolution sums: the
// vectorised and plain forms agree bit for bit, and a product of two spectra
// is the circular convolution of their signals.
#include "dsp/FFT_Real_Lib.h"
#include "dsp/SpectrumProducts.h"
#include "support/ScopedSseLevel.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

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
} // namespace
