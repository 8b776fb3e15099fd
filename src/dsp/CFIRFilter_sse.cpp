#include "dsp/CFIRFilter_sse.h"

#include "core/SharedHelpers.h"

#include <algorithm>
#include <emmintrin.h>
#include <immintrin.h>

namespace
{
// One output summed as processSample sums it, from a stream x (x[i] the
// sample for the output, readable back to x[i - 4 * groups + 1]).
float sseOutput (const float* coefficients, int groups, const float* x, int i)
{
    float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < 4; ++l)
            lane[l] += coefficients[4 * g + l] * x[i - 4 * g - l];
    return (lane[0] + lane[2]) + (lane[1] + lane[3]);
}

// Outputs from to to - 1, eight or four at a time: lane k of a register holds
// output i + k, and the partial sums aN (bN for the next four outputs) play
// accumulator lane N of processSample. splat holds every coefficient in all
// four lanes.
void sseOutputs (const __m128* splat, const float* coefficients, int groups, const float* x, int from, int to,
                 float* out)
{
    int i = from;
    for (; i + 8 <= to; i += 8)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
        __m128 b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps(), b2 = _mm_setzero_ps(), b3 = _mm_setzero_ps();
        for (int g = 0; g < groups; ++g)
        {
            const __m128* c = splat + 4 * g;
            const float* d = x + i - 4 * g;
            a0 = _mm_add_ps (a0, _mm_mul_ps (c[0], _mm_loadu_ps (d)));
            b0 = _mm_add_ps (b0, _mm_mul_ps (c[0], _mm_loadu_ps (d + 4)));
            a1 = _mm_add_ps (a1, _mm_mul_ps (c[1], _mm_loadu_ps (d - 1)));
            b1 = _mm_add_ps (b1, _mm_mul_ps (c[1], _mm_loadu_ps (d + 3)));
            a2 = _mm_add_ps (a2, _mm_mul_ps (c[2], _mm_loadu_ps (d - 2)));
            b2 = _mm_add_ps (b2, _mm_mul_ps (c[2], _mm_loadu_ps (d + 2)));
            a3 = _mm_add_ps (a3, _mm_mul_ps (c[3], _mm_loadu_ps (d - 3)));
            b3 = _mm_add_ps (b3, _mm_mul_ps (c[3], _mm_loadu_ps (d + 1)));
        }
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_add_ps (a0, a2), _mm_add_ps (a1, a3)));
        _mm_storeu_ps (out + i + 4, _mm_add_ps (_mm_add_ps (b0, b2), _mm_add_ps (b1, b3)));
    }
    for (; i + 4 <= to; i += 4)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
        for (int g = 0; g < groups; ++g)
        {
            const __m128* c = splat + 4 * g;
            const float* d = x + i - 4 * g;
            a0 = _mm_add_ps (a0, _mm_mul_ps (c[0], _mm_loadu_ps (d)));
            a1 = _mm_add_ps (a1, _mm_mul_ps (c[1], _mm_loadu_ps (d - 1)));
            a2 = _mm_add_ps (a2, _mm_mul_ps (c[2], _mm_loadu_ps (d - 2)));
            a3 = _mm_add_ps (a3, _mm_mul_ps (c[3], _mm_loadu_ps (d - 3)));
        }
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_add_ps (a0, a2), _mm_add_ps (a1, a3)));
    }
    for (; i < to; ++i)
        out[i] = sseOutput (coefficients, groups, x, i);
}

// The same outputs sixteen or eight at a time in AVX registers: each lane
// still sees exactly the operations of sseOutputs (multiplies and adds in the
// same order, no fused multiply-add), so the results are the same bits. The
// rest of the range goes to sseOutputs.
__attribute__ ((target ("avx"))) void avxOutputs (const __m128* splat, const float* coefficients, int groups,
                                                  const float* x, int from, int to, float* out)
{
    __m256 wide[4 * CFIRFilter_sse::kMaxBlockGroups];
    for (int j = 0; j < 4 * groups; ++j)
        wide[j] = _mm256_set1_ps (coefficients[j]);

    int i = from;
    for (; i + 16 <= to; i += 16)
    {
        __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
        __m256 b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps(), b2 = _mm256_setzero_ps(), b3 = _mm256_setzero_ps();
        for (int g = 0; g < groups; ++g)
        {
            const __m256* c = wide + 4 * g;
            const float* d = x + i - 4 * g;
            a0 = _mm256_add_ps (a0, _mm256_mul_ps (c[0], _mm256_loadu_ps (d)));
            b0 = _mm256_add_ps (b0, _mm256_mul_ps (c[0], _mm256_loadu_ps (d + 8)));
            a1 = _mm256_add_ps (a1, _mm256_mul_ps (c[1], _mm256_loadu_ps (d - 1)));
            b1 = _mm256_add_ps (b1, _mm256_mul_ps (c[1], _mm256_loadu_ps (d + 7)));
            a2 = _mm256_add_ps (a2, _mm256_mul_ps (c[2], _mm256_loadu_ps (d - 2)));
            b2 = _mm256_add_ps (b2, _mm256_mul_ps (c[2], _mm256_loadu_ps (d + 6)));
            a3 = _mm256_add_ps (a3, _mm256_mul_ps (c[3], _mm256_loadu_ps (d - 3)));
            b3 = _mm256_add_ps (b3, _mm256_mul_ps (c[3], _mm256_loadu_ps (d + 5)));
        }
        _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_add_ps (a0, a2), _mm256_add_ps (a1, a3)));
        _mm256_storeu_ps (out + i + 8, _mm256_add_ps (_mm256_add_ps (b0, b2), _mm256_add_ps (b1, b3)));
    }
    for (; i + 8 <= to; i += 8)
    {
        __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
        for (int g = 0; g < groups; ++g)
        {
            const __m256* c = wide + 4 * g;
            const float* d = x + i - 4 * g;
            a0 = _mm256_add_ps (a0, _mm256_mul_ps (c[0], _mm256_loadu_ps (d)));
            a1 = _mm256_add_ps (a1, _mm256_mul_ps (c[1], _mm256_loadu_ps (d - 1)));
            a2 = _mm256_add_ps (a2, _mm256_mul_ps (c[2], _mm256_loadu_ps (d - 2)));
            a3 = _mm256_add_ps (a3, _mm256_mul_ps (c[3], _mm256_loadu_ps (d - 3)));
        }
        _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_add_ps (a0, a2), _mm256_add_ps (a1, a3)));
    }
    // Leaving the wide registers clean before the SSE code that follows.
    _mm256_zeroupper();
    sseOutputs (splat, coefficients, groups, x, i, to, out);
}

void blockOutputs (const __m128* splat, const float* coefficients, int groups, const float* x, int from, int to,
                   float* out)
{
    if (gbAvxAvailable)
        avxOutputs (splat, coefficients, groups, x, from, to, out);
    else
        sseOutputs (splat, coefficients, groups, x, from, to, out);
}
} // namespace

CFIRFilter_sse::CFIRFilter_sse (int taps, const float* coefficients)
{
    const int groups = (taps + 3) / 4;
    if (taps > 0 && coefficients != nullptr && allocAlignedFloats (mpDelayLine, groups * 4) &&
        allocAlignedFloats (mpCoefficients, groups * 4))
    {
        std::copy (coefficients, coefficients + taps, mpCoefficients);
        miTaps = taps;
        miGroups = groups;
    }
    else
    {
        freeFloatBuffer (mpDelayLine);
        freeFloatBuffer (mpCoefficients);
    }
}

CFIRFilter_sse::~CFIRFilter_sse()
{
    freeFloatBuffer (mpDelayLine);
    freeFloatBuffer (mpCoefficients);
}

void CFIRFilter_sse::reset()
{
    std::fill (mpDelayLine, mpDelayLine + miGroups * 4, 0.0f);
}

float CFIRFilter_sse::processSample (float x)
{
    if (miGroups == 0)
        return 0.0f;

    // Shift the whole line by one float, group by group from the oldest: each
    // group moves up one lane and takes the top lane of the group before it.
    for (int g = miGroups - 1; g > 0; --g)
    {
        const __m128i current = _mm_castps_si128 (_mm_load_ps (mpDelayLine + 4 * g));
        const __m128i previous = _mm_castps_si128 (_mm_load_ps (mpDelayLine + 4 * (g - 1)));
        const __m128i shifted = _mm_or_si128 (_mm_slli_si128 (current, 4), _mm_srli_si128 (previous, 12));
        _mm_store_ps (mpDelayLine + 4 * g, _mm_castsi128_ps (shifted));
    }
    const __m128i first = _mm_slli_si128 (_mm_castps_si128 (_mm_load_ps (mpDelayLine)), 4);
    _mm_store_ps (mpDelayLine, _mm_move_ss (_mm_castsi128_ps (first), _mm_set_ss (x)));

    __m128 sum = _mm_setzero_ps();
    for (int g = 0; g < miGroups; ++g)
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (mpCoefficients + 4 * g), _mm_load_ps (mpDelayLine + 4 * g)));

    // (lane 0 + lane 2) + (lane 1 + lane 3)
    const __m128 halves = _mm_add_ps (sum, _mm_movehl_ps (sum, sum));
    return _mm_cvtss_f32 (_mm_add_ss (halves, _mm_shuffle_ps (halves, halves, _MM_SHUFFLE (1, 1, 1, 1))));
}

void CFIRFilter_sse::processBlock (int count, float* out, const float* in)
{
    if (count <= 0 || out == nullptr || in == nullptr)
        return;
    if (miGroups == 0)
    {
        std::fill (out, out + count, 0.0f);
        return;
    }
    if (miGroups > kMaxBlockGroups)
    {
        for (int i = 0; i < count; ++i)
            out[i] = processSample (in[i]);
        return;
    }

    // The padded line is the history: the padding products (0 times an older
    // sample) are part of every output, as in processSample. The first outputs
    // run on a copy of the line, oldest first, followed by the block's first
    // samples; the rest read the block.
    const int length = 4 * miGroups;
    float head[8 * kMaxBlockGroups];
    for (int k = 0; k < length; ++k)
        head[k] = mpDelayLine[length - 1 - k];
    const int headCount = std::min (count, length);
    for (int k = 0; k < headCount; ++k)
        head[length + k] = in[k];

    __m128 splat[4 * kMaxBlockGroups];
    for (int j = 0; j < length; ++j)
        splat[j] = _mm_set1_ps (mpCoefficients[j]);

    blockOutputs (splat, mpCoefficients, miGroups, head + length, 0, headCount, out);
    if (count > headCount)
        blockOutputs (splat, mpCoefficients, miGroups, in, headCount, count, out);

    const float* last = count >= length ? in + count - length : head + count;
    for (int k = 0; k < length; ++k)
        mpDelayLine[k] = last[length - 1 - k];
}

void CFIRFilter_sse::scaleBlock (int count, float* out, const float* in, float gain) noexcept
{
    const __m128 g = _mm_set1_ps (gain);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (g, _mm_loadu_ps (in + i)));
    for (; i < count; ++i)
        out[i] = gain * in[i];
}

void CFIRFilter_sse::interleaveScaled (int count, float* pairs, const float* even, const float* odd,
                                       float gain) noexcept
{
    const __m128 g = _mm_set1_ps (gain);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 e = _mm_mul_ps (g, _mm_loadu_ps (even + i));
        const __m128 o = _mm_mul_ps (g, _mm_loadu_ps (odd + i));
        _mm_storeu_ps (pairs + 2 * i, _mm_unpacklo_ps (e, o));
        _mm_storeu_ps (pairs + 2 * i + 4, _mm_unpackhi_ps (e, o));
    }
    for (; i < count; ++i)
    {
        pairs[2 * i] = gain * even[i];
        pairs[2 * i + 1] = gain * odd[i];
    }
}

void CFIRFilter_sse::deinterleave (int count, float* even, float* odd, const float* pairs) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 low = _mm_loadu_ps (pairs + 2 * i);
        const __m128 high = _mm_loadu_ps (pairs + 2 * i + 4);
        _mm_storeu_ps (even + i, _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (odd + i, _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    for (; i < count; ++i)
    {
        even[i] = pairs[2 * i];
        odd[i] = pairs[2 * i + 1];
    }
}

void CFIRFilter_sse::addBlocks (int count, float* out, const float* a, const float* b) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    for (; i < count; ++i)
        out[i] = a[i] + b[i];
}
