#include "dsp/CFIRFilter_sse.h"

#include "core/SharedHelpers.h"

#include <algorithm>
#include <emmintrin.h>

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
