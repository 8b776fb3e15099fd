// The interleaved-input products eight bins at a time in AVX registers, where
// the processor has AVX: per bin exactly the four-wide form's operations in
// the same order (no fused multiply-add), so both give the same bits. Only
// these functions are compiled for AVX.
#include "dsp/SpectrumProductsAvx.h"

#include <immintrin.h>

namespace
{
// Bins k .. k + 7 of an interleaved spectrum at p (16 floats) split into
// their real and imaginary parts, each in bin order.
__attribute__ ((target ("avx"))) inline void split (const float* p, __m256& re, __m256& im)
{
    const __m256 first = _mm256_loadu_ps (p);      // bins 0-3
    const __m256 second = _mm256_loadu_ps (p + 8); // bins 4-7
    const __m256 low = _mm256_permute2f128_ps (first, second, 0x20);
    const __m256 high = _mm256_permute2f128_ps (first, second, 0x31);
    re = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    im = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}

template <bool accumulate>
__attribute__ ((target ("avx"))) void products (const float* x, const float* h, float* s, int half, float scale)
{
    const bool last = scale != 0.0f;
    const __m256 positive = _mm256_set1_ps (scale);
    const __m256 negative = _mm256_set1_ps (-scale);
    for (int k = 0; k < half; k += 8)
    {
        __m256 a, xi;
        split (x + 2 * k, a, xi);
        const __m256 c = _mm256_loadu_ps (h + k);
        const __m256 e = _mm256_loadu_ps (h + half + k);
        __m256 re = _mm256_add_ps (_mm256_mul_ps (a, c), _mm256_mul_ps (xi, e));
        __m256 im = _mm256_sub_ps (_mm256_mul_ps (a, e), _mm256_mul_ps (xi, c));
        if (accumulate)
        {
            __m256 sumRe, sumIm;
            split (s + 2 * k, sumRe, sumIm);
            re = _mm256_add_ps (sumRe, re);
            im = _mm256_add_ps (sumIm, im);
        }
        if (last)
        {
            re = _mm256_mul_ps (re, positive);
            im = _mm256_mul_ps (im, negative);
        }
        const __m256 low = _mm256_unpacklo_ps (re, im);  // bins 0, 1 | 4, 5
        const __m256 high = _mm256_unpackhi_ps (re, im); // bins 2, 3 | 6, 7
        _mm256_storeu_ps (s + 2 * k, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (s + 2 * k + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }
}
} // namespace

void interleavedProductBins_avx (const float* x, const float* h, float* s, int half, float scale) noexcept
{
    products<false> (x, h, s, half, scale);
}

void interleavedProductSumBins_avx (const float* x, const float* h, float* s, int half, float scale) noexcept
{
    products<true> (x, h, s, half, scale);
}
