#include "dsp/SpectrumProducts.h"

#include "core/SharedHelpers.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

void complexMultiply_fpu (const float* x, const float* h, float* y, int d) noexcept
{
    const int half = d / 2;
    y[0] = x[0] * h[0];
    y[half] = x[half] * h[half];
    for (int k = 1; k < half; ++k)
    {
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
    if (half % 4 != 0)
    {
        complexMultiply_fpu (x, h, y, d);
        return;
    }
    const float dc = x[0] * h[0];
    const float nyquist = x[half] * h[half];
    for (int k = 0; k < half; k += 4)
    {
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
