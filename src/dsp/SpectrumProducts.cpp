/*
 * Multiplies two spectra of real signals bin by bin and either stores the products or adds them to
 * a running sum. A split spectrum of d floats keeps the real parts at 0 to d/2 - 1, the imaginary
 * parts at d/2 + k, and the real bin d/2 in the otherwise unused slot d/2. The complexMultiply
 * family keeps that layout, while the spectrum family writes interleaved pairs. Functions without
 * a suffix choose scalar or SSE code through giSseLevel. An interleaved sum starts with a plain
 * multiply, continues with accumulating calls and gets a nonzero scale with its last product.
 */
#include "dsp/SpectrumProducts.h"

#include "core/SharedHelpers.h"
#include "dsp/SpectrumProductsAvx.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

void complexMultiply_fpu (const float* x, const float* h, float* y, int d) noexcept
{
    const int half = d / 2;
    // Bins 0 and d/2 of a real signal have no imaginary part, so one real product each is enough
    // and the loop can start at 1.
    y[0] = x[0] * h[0];
    y[half] = x[half] * h[half];
    for (int k = 1; k < half; ++k)
    {
        // All four parts are read before the bin is written, so y may be the same array as x or h.
        // For 1 + 2i times 3 + 4i, the real part is 3 - 8 = -5 and the imaginary part 4 + 6 = 10.
        const float a = x[k], b = x[half + k], c = h[k], e = h[half + k];
        y[k] = a * c - b * e;
        y[half + k] = a * e + b * c;
    }
}

void complexMultiplyAccumulate_fpu (const float* x, const float* h, float* y, int d) noexcept
{
    const int half = d / 2;
    y[0] = y[0] + x[0] * h[0];
    y[half] = y[half] + x[half] * h[half];
    for (int k = 1; k < half; ++k)
    {
        const float a = x[k], b = x[half + k], c = h[k], e = h[half + k];
        // The product is completed before the old sum is added, the same grouping as in the vector
        // form. y must hold valid sums on entry.
        y[k] = y[k] + (a * c - b * e);
        y[half + k] = y[half + k] + (a * e + b * c);
    }
}

#if defined(__SSE__)
// The four-wide pass treats bins 0 and d/2 as one complex bin like the others;
// they are then set by their real products (the accumulating form adds those
// to the sums they held before the pass).
void complexMultiply_sse (const float* x, const float* h, float* y, int d) noexcept
{
    const int half = d / 2;
    // A pass takes four bins and there is no loop for a remainder. d = 16 gives half = 8 and two
    // passes; d = 12 gives half = 6 and goes to the scalar form.
    if (half % 4 != 0)
    {
        complexMultiply_fpu (x, h, y, d);
        return;
    }
    // Both products are taken before the loop, since its first pass overwrites y[0] and y[half],
    // which are also the inputs when working in place.
    const float dc = x[0] * h[0];
    const float nyquist = x[half] * h[half];
    for (int k = 0; k < half; k += 4)
    {
        // Unaligned loads, so the arrays can start at any float.
        const __m128 a = _mm_loadu_ps (x + k);
        const __m128 b = _mm_loadu_ps (x + half + k);
        const __m128 c = _mm_loadu_ps (h + k);
        const __m128 e = _mm_loadu_ps (h + half + k);
        _mm_storeu_ps (y + k, _mm_sub_ps (_mm_mul_ps (a, c), _mm_mul_ps (b, e)));
        _mm_storeu_ps (y + half + k, _mm_add_ps (_mm_mul_ps (a, e), _mm_mul_ps (b, c)));
    }
    y[0] = dc;
    y[half] = nyquist;
}

void complexMultiplyAccumulate_sse (const float* x, const float* h, float* y, int d) noexcept
{
    const int half = d / 2;
    if (half % 4 != 0)
    {
        complexMultiplyAccumulate_fpu (x, h, y, d);
        return;
    }
    // Reads the old sums of both real bins now; the first pass adds its mixed product to them and
    // would spoil them.
    const float dc = y[0] + x[0] * h[0];
    const float nyquist = y[half] + x[half] * h[half];
    for (int k = 0; k < half; k += 4)
    {
        const __m128 a = _mm_loadu_ps (x + k);
        const __m128 b = _mm_loadu_ps (x + half + k);
        const __m128 c = _mm_loadu_ps (h + k);
        const __m128 e = _mm_loadu_ps (h + half + k);
        const __m128 re = _mm_sub_ps (_mm_mul_ps (a, c), _mm_mul_ps (b, e));
        const __m128 im = _mm_add_ps (_mm_mul_ps (a, e), _mm_mul_ps (b, c));
        _mm_storeu_ps (y + k, _mm_add_ps (_mm_loadu_ps (y + k), re));
        _mm_storeu_ps (y + half + k, _mm_add_ps (_mm_loadu_ps (y + half + k), im));
    }
    y[0] = dc;
    y[half] = nyquist;
}
#else
// Without SSE the same names run the scalar code, so callers need no build conditions of their
// own.
void complexMultiply_sse (const float* x, const float* h, float* y, int d) noexcept
{
    complexMultiply_fpu (x, h, y, d);
}

void complexMultiplyAccumulate_sse (const float* x, const float* h, float* y, int d) noexcept
{
    complexMultiplyAccumulate_fpu (x, h, y, d);
}
#endif

void complexMultiply (const float* x, const float* h, float* y, int d) noexcept
{
    // The level is tested on each call, and zero selects the scalar form.
    if (giSseLevel != 0)
        complexMultiply_sse (x, h, y, d);
    else
        complexMultiply_fpu (x, h, y, d);
}

void complexMultiplyAccumulate (const float* x, const float* h, float* y, int d) noexcept
{
    if (giSseLevel != 0)
        complexMultiplyAccumulate_sse (x, h, y, d);
    else
        complexMultiplyAccumulate_fpu (x, h, y, d);
}

//==============================================================================
namespace
{
// The DC and Nyquist bins of an interleaved sum, once the bins between are
// written: scaled and with zero imaginary parts when this is the last product.
inline void finishRealBins (float* s, int d, float dc, float nyquist, float scale) noexcept
{
    // A scale of zero marks a sum that is still being built, so nothing is multiplied by it. Any
    // other value closes the sum.
    if (scale != 0.0f)
    {
        s[0] = dc * scale;
        s[1] = 0.0f;
        s[d] = nyquist * scale;
        s[d + 1] = 0.0f;
    }
    else
    {
        s[0] = dc;
        s[1] = 0.0f;
        // s[d + 1] is left unwritten until the last product, and accumulating calls read just s[d]
        // from this pair. The finished spectrum takes d + 2 floats.
        s[d] = nyquist;
    }
}

template <bool accumulate>
void spectrumProducts_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    const int half = d / 2;
    // The split input keeps its last real bin at x[half], while the interleaved sum keeps it at
    // s[d].
    const float dc = accumulate ? s[0] + x[0] * h[0] : x[0] * h[0];
    const float nyquist = accumulate ? s[d] + x[half] * h[half] : x[half] * h[half];
    const bool last = scale != 0.0f;
    for (int k = 1; k < half; ++k)
    {
        const float a = x[k], b = x[half + k], c = h[k], e = h[half + k];
        float re = a * c - b * e;
        float im = a * e + b * c;
        if (accumulate)
        {
            // The running sum is neither scaled nor conjugated. Adding to one that was already
            // closed would mix the two forms.
            re = s[2 * k] + re;
            im = s[2 * k + 1] + im;
        }
        s[2 * k] = last ? re * scale : re;
        // The last product also flips the sign of the imaginary part. A sum of -5 + 10i with scale
        // 0.5 is stored as -2.5 and -5.
        s[2 * k + 1] = last ? im * -scale : im;
    }
    finishRealBins (s, d, dc, nyquist, scale);
}

#if defined(__SSE__)
template <bool accumulate>
void spectrumProducts_sse (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    const int half = d / 2;
    if (half % 4 != 0)
    {
        spectrumProducts_fpu<accumulate> (x, h, s, d, scale);
        return;
    }
    // Has to be read before the loop, whose first pass writes over s[0] and s[1].
    const float dc = accumulate ? s[0] + x[0] * h[0] : x[0] * h[0];
    const float nyquist = accumulate ? s[d] + x[half] * h[half] : x[half] * h[half];
    const bool last = scale != 0.0f;
    const __m128 positive = _mm_set1_ps (scale);
    const __m128 negative = _mm_set1_ps (-scale);
    // Bin 0's lane mixes the DC and Nyquist values; finishRealBins sets both.
    for (int k = 0; k < half; k += 4)
    {
        const __m128 a = _mm_loadu_ps (x + k);
        const __m128 b = _mm_loadu_ps (x + half + k);
        const __m128 c = _mm_loadu_ps (h + k);
        const __m128 e = _mm_loadu_ps (h + half + k);
        __m128 re = _mm_sub_ps (_mm_mul_ps (a, c), _mm_mul_ps (b, e));
        __m128 im = _mm_add_ps (_mm_mul_ps (a, e), _mm_mul_ps (b, c));
        if (accumulate)
        {
            // The sums so far, split back into real and imaginary parts.
            const __m128 lo = _mm_loadu_ps (s + 2 * k);
            const __m128 hi = _mm_loadu_ps (s + 2 * k + 4);
            // lo holds re0 im0 re1 im1 and hi holds re2 im2 re3 im3. The first shuffle collects
            // the four real parts, the second the four imaginary parts.
            re = _mm_add_ps (_mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0)), re);
            im = _mm_add_ps (_mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1)), im);
        }
        if (last)
        {
            // Scaling the imaginary parts by -scale does the conjugation in the same
            // multiplication.
            re = _mm_mul_ps (re, positive);
            im = _mm_mul_ps (im, negative);
        }
        // Interleaves again: the low halves give re0 im0 re1 im1, the high halves bins 2 and 3.
        // The last pass ends at s[d - 1], so s[d] is left to finishRealBins.
        _mm_storeu_ps (s + 2 * k, _mm_unpacklo_ps (re, im));
        _mm_storeu_ps (s + 2 * k + 4, _mm_unpackhi_ps (re, im));
    }
    finishRealBins (s, d, dc, nyquist, scale);
}
#endif

// x interleaved: a = Re, xi = Im = -b, so a c - b e = a c + xi e and
// a e + b c = a e - xi c, the same roundings.
template <bool accumulate>
void interleavedProducts_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    const int half = d / 2;
    const float dc = accumulate ? s[0] + x[0] * h[0] : x[0] * h[0];
    // The interleaved x has its last real bin at x[d], but h is still split and has it at h[half].
    const float nyquist = accumulate ? s[d] + x[d] * h[half] : x[d] * h[half];
    const bool last = scale != 0.0f;
    for (int k = 1; k < half; ++k)
    {
        const float a = x[2 * k], xi = x[2 * k + 1], c = h[k], e = h[half + k];
        // The product 1 + 2i times 3 + 4i from the split form arrives here with xi = -2: the real
        // part is 3 - 8 = -5 and the imaginary part 4 + 6 = 10, as before.
        float re = a * c + xi * e;
        float im = a * e - xi * c;
        if (accumulate)
        {
            re = s[2 * k] + re;
            im = s[2 * k + 1] + im;
        }
        s[2 * k] = last ? re * scale : re;
        s[2 * k + 1] = last ? im * -scale : im;
    }
    finishRealBins (s, d, dc, nyquist, scale);
}

#if defined(__SSE__)
template <bool accumulate>
void interleavedProducts_sse (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    const int half = d / 2;
    if (half % 4 != 0)
    {
        interleavedProducts_fpu<accumulate> (x, h, s, d, scale);
        return;
    }
    const float dc = accumulate ? s[0] + x[0] * h[0] : x[0] * h[0];
    const float nyquist = accumulate ? s[d] + x[d] * h[half] : x[d] * h[half];
    // The AVX route needs half to be a multiple of 8. half = 16 can take it, while half = 12 stays
    // with the four-wide loop below.
    if (gbAvxAvailable && half % 8 == 0)
    {
        if (accumulate)
            interleavedProductSumBins_avx (x, h, s, half, scale);
        else
            interleavedProductBins_avx (x, h, s, half, scale);
        // The real bins were computed before the branch, so this route ends in the same way as the
        // SSE loop.
        finishRealBins (s, d, dc, nyquist, scale);
        return;
    }
    const bool last = scale != 0.0f;
    const __m128 positive = _mm_set1_ps (scale);
    const __m128 negative = _mm_set1_ps (-scale);
    // Bin 0's lane is set by finishRealBins, as in the split form.
    for (int k = 0; k < half; k += 4)
    {
        const __m128 xlo = _mm_loadu_ps (x + 2 * k);
        const __m128 xhi = _mm_loadu_ps (x + 2 * k + 4);
        // Separates x into real parts and sign-flipped imaginary parts. h needs no such step
        // because it is split.
        const __m128 a = _mm_shuffle_ps (xlo, xhi, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 xi = _mm_shuffle_ps (xlo, xhi, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 c = _mm_loadu_ps (h + k);
        const __m128 e = _mm_loadu_ps (h + half + k);
        // Compared with the split form the two signs are swapped, which makes up for the flipped
        // imaginary part of x.
        __m128 re = _mm_add_ps (_mm_mul_ps (a, c), _mm_mul_ps (xi, e));
        __m128 im = _mm_sub_ps (_mm_mul_ps (a, e), _mm_mul_ps (xi, c));
        if (accumulate)
        {
            const __m128 lo = _mm_loadu_ps (s + 2 * k);
            const __m128 hi = _mm_loadu_ps (s + 2 * k + 4);
            // The sum so far is interleaved as well and is taken apart in the same way before the
            // products are added.
            re = _mm_add_ps (_mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0)), re);
            im = _mm_add_ps (_mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1)), im);
        }
        if (last)
        {
            re = _mm_mul_ps (re, positive);
            im = _mm_mul_ps (im, negative);
        }
        _mm_storeu_ps (s + 2 * k, _mm_unpacklo_ps (re, im));
        _mm_storeu_ps (s + 2 * k + 4, _mm_unpackhi_ps (re, im));
    }
    finishRealBins (s, d, dc, nyquist, scale);
}
#endif
} // namespace

void spectrumMultiplyInterleaved_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    // false overwrites s, so its earlier content does not matter and this form can start a sum.
    interleavedProducts_fpu<false> (x, h, s, d, scale);
}

void spectrumMultiplyAccumulateInterleaved_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    // true adds to s, which must already hold an open sum from a call with scale 0.
    interleavedProducts_fpu<true> (x, h, s, d, scale);
}

void spectrumMultiplyInterleaved_sse (const float* x, const float* h, float* s, int d, float scale) noexcept
{
#if defined(__SSE__)
    // The SSE template itself goes on to AVX or back to scalar code, depending on the length and
    // the processor.
    interleavedProducts_sse<false> (x, h, s, d, scale);
#else
    interleavedProducts_fpu<false> (x, h, s, d, scale);
#endif
}

void spectrumMultiplyAccumulateInterleaved_sse (const float* x, const float* h, float* s, int d, float scale) noexcept
{
#if defined(__SSE__)
    interleavedProducts_sse<true> (x, h, s, d, scale);
#else
    interleavedProducts_fpu<true> (x, h, s, d, scale);
#endif
}

void spectrumMultiplyInterleaved (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    // For a sum of one product, this call alone with a nonzero scale gives the finished spectrum.
    if (giSseLevel != 0)
        spectrumMultiplyInterleaved_sse (x, h, s, d, scale);
    else
        spectrumMultiplyInterleaved_fpu (x, h, s, d, scale);
}

void spectrumMultiplyAccumulateInterleaved (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    // Three products summed take a multiply with scale 0, an accumulate with scale 0 and an
    // accumulate with the final scale.
    if (giSseLevel != 0)
        spectrumMultiplyAccumulateInterleaved_sse (x, h, s, d, scale);
    else
        spectrumMultiplyAccumulateInterleaved_fpu (x, h, s, d, scale);
}

void spectrumMultiply_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    spectrumProducts_fpu<false> (x, h, s, d, scale);
}

void spectrumMultiplyAccumulate_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    spectrumProducts_fpu<true> (x, h, s, d, scale);
}

void spectrumMultiply_sse (const float* x, const float* h, float* s, int d, float scale) noexcept
{
#if defined(__SSE__)
    // Unlike the interleaved form, the split form has no AVX route and works four bins at a time
    // at most.
    spectrumProducts_sse<false> (x, h, s, d, scale);
#else
    spectrumProducts_fpu<false> (x, h, s, d, scale);
#endif
}

void spectrumMultiplyAccumulate_sse (const float* x, const float* h, float* s, int d, float scale) noexcept
{
#if defined(__SSE__)
    spectrumProducts_sse<true> (x, h, s, d, scale);
#else
    spectrumProducts_fpu<true> (x, h, s, d, scale);
#endif
}

void spectrumMultiply (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    // Takes both inputs split and gives the same interleaved output as the form above, so either
    // kind of x can contribute to one sum.
    if (giSseLevel != 0)
        spectrumMultiply_sse (x, h, s, d, scale);
    else
        spectrumMultiply_fpu (x, h, s, d, scale);
}

void spectrumMultiplyAccumulate (const float* x, const float* h, float* s, int d, float scale) noexcept
{
    if (giSseLevel != 0)
        spectrumMultiplyAccumulate_sse (x, h, s, d, scale);
    else
        spectrumMultiplyAccumulate_fpu (x, h, s, d, scale);
}
