// The power amplifiers and equalisers of eight channels side by side in the
// eight lanes of AVX registers, where the processor has AVX: per lane exactly
// the four-wide forms' operations in the same order (no fused multiply-add),
// so each lane gives the bits of its stage run alone. Only these functions
// are compiled for AVX; nothing here is shared with code that runs without it.
#include "dsp/PowerAmpSimulation.h"
#include "dsp/SixBandEqualizer.h"

#include <algorithm>
#include <immintrin.h>
#include <limits>

// Runs up to eight channels through one set of arithmetic, one channel per register lane. The two
// runEightLanes methods receive tables whose column k belongs to io[k], and helpers load these
// into a lane struct. runSteps then feeds the samples through that struct's step in time order, in
// place, and the state rows are stored back so that the next block continues from them. Nothing is
// kept here between calls. No processor check is made here, so a caller must already know that AVX
// is present, and used must be 1 to 8.
template <>
struct LaneRegisterOf<8>
{
    using type = __m256;
};

namespace
{
constexpr float kFlush = PowerAmpSimulation::kFlushLevel;

// Clears only the sign bit, so -0 becomes 0 and a NaN stays a NaN.
__attribute__ ((target ("avx"))) inline __m256 absOf (__m256 v)
{
    return _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
}

// mask ? a : b per lane.
__attribute__ ((target ("avx"))) inline __m256 select (__m256 mask, __m256 a, __m256 b)
{
    // The choice is bitwise, so each mask lane must be all ones or all zeros, as the compares
    // give; a plain 1.0f would mix the bits of a and b.
    return _mm256_or_ps (_mm256_and_ps (mask, a), _mm256_andnot_ps (mask, b));
}

// The soft clip's terms, per lane.
struct ClipLanes8
{
    // The clipped value is (base + bias) * quotient. The two are kept apart because the bias joins
    // later and the callers group the products differently. With bias 0, v = 1 gives base 5 and
    // quotient 1 / 5.3, so about 0.94.
    __m256 base, quotient;

    __attribute__ ((target ("avx"))) explicit ClipLanes8 (__m256 v)
    {
        const __m256 magnitude = absOf (v);
        base = _mm256_add_ps (magnitude, _mm256_set1_ps (4.0f));
        // The 0.3 keeps the divisor above zero when v is 0. The sign of v survives only in the
        // quotient.
        quotient = _mm256_div_ps (v, _mm256_add_ps (_mm256_mul_ps (base, magnitude), _mm256_set1_ps (0.3f)));
    }
};

struct PowerAmpLanes8 : PowerAmpLaneRegisters<8>
{
    // Advances all lanes by one sample: a midpoint step of the feedback state y, the clip, the
    // level follower that sets the bias, then the output filter. The bias used throughout is the
    // one left by the previous sample; the new one is stored only after its last use.
    __attribute__ ((target ("avx"))) __m256 step (__m256 dry)
    {
        const __m256 flush = _mm256_set1_ps (kFlush);
        const __m256 g = _mm256_mul_ps (inputGain, dry);
        const __m256 g10 = _mm256_mul_ps (_mm256_set1_ps (0.1f), g);

        // First slope, taken at the old y. The half step from it gives yh, the estimate of y
        // midway between the two samples.
        const ClipLanes8 k1 (_mm256_sub_ps (g10, _mm256_mul_ps (feedback, y)));
        const __m256 q1 = _mm256_mul_ps (halfRate, k1.quotient);
        const __m256 yh0 = _mm256_add_ps (_mm256_sub_ps (y, _mm256_mul_ps (halfDecay, y)), _mm256_mul_ps (k1.base, q1));
        const __m256 yh = _mm256_add_ps (yh0, _mm256_mul_ps (bias, q1));

        // A tenth of the mean of the last and the present input, to match the midpoint: 0.2 and
        // 0.4 give 0.6 * 0.05 = 0.03.
        const __m256 mean10 = _mm256_mul_ps (_mm256_add_ps (g, previousInput), _mm256_set1_ps (0.05f));
        const ClipLanes8 k2 (_mm256_sub_ps (_mm256_sub_ps (mean10, _mm256_mul_ps (feedback, yh0)),
                                            _mm256_mul_ps (_mm256_mul_ps (feedback, q1), bias)));
        // The full step starts again from y but takes its decay and slope at the midpoint, so yh
        // is only an intermediate value.
        const __m256 y2 = _mm256_sub_ps (y, _mm256_mul_ps (fullDecay, yh));
        const __m256 n2 = _mm256_mul_ps (fullRate, _mm256_add_ps (k2.base, bias));
        __m256 yNext = _mm256_add_ps (y2, _mm256_mul_ps (n2, k2.quotient));
        // Equals g10 - feedback * yNext, written out in its parts. The grouping decides the
        // rounding, so simplifying it would change the output bits.
        __m256 v3 = _mm256_sub_ps (_mm256_sub_ps (g10, _mm256_mul_ps (feedback, y2)),
                                   _mm256_mul_ps (_mm256_mul_ps (feedback, n2), k2.quotient));
        const __m256 tiny = _mm256_cmp_ps (absOf (yNext), flush, _CMP_LT_OS);
        yNext = _mm256_andnot_ps (tiny, yNext);
        // Where yNext was flushed to zero its feedback term must go too, which leaves g10 alone.
        v3 = select (tiny, g10, v3);
        y = yNext;
        previousInput = g;

        const ClipLanes8 k3 (v3);
        const __m256 scale = _mm256_add_ps (k3.base, bias);
        const __m256 u = _mm256_mul_ps (scale, k3.quotient);

        // A running mean of u squared: envelopeCoef * u * u plus the kept share of the old power.
        // Its root s is the level the envelope follows.
        power = _mm256_add_ps (_mm256_mul_ps (u, _mm256_mul_ps (_mm256_mul_ps (scale, envelopeCoef), k3.quotient)),
                               _mm256_mul_ps (envelopeKeep, power));
        const __m256 s = _mm256_sqrt_ps (power);
        const __m256 rising = _mm256_cmp_ps (s, envelope, _CMP_GT_OS);
        const __m256 attacked = _mm256_add_ps (_mm256_mul_ps (attackKeep, s), _mm256_mul_ps (attack, envelope));
        const __m256 released = _mm256_add_ps (_mm256_mul_ps (releaseKeep, s), _mm256_mul_ps (release, envelope));
        // The sag values are built from s and the old envelope, so they must be formed before
        // envelope is overwritten below.
        const __m256 sagAttacked = _mm256_add_ps (
            _mm256_add_ps (_mm256_mul_ps (attackKeep8, s), _mm256_mul_ps (attack8, envelope)), sagThreshold8);
        const __m256 sagReleased = _mm256_add_ps (
            _mm256_add_ps (_mm256_mul_ps (releaseKeep8, s), _mm256_mul_ps (release8, envelope)), sagThreshold8);
        __m256 nextEnvelope = select (rising, attacked, released);
        const __m256 sag = select (rising, sagAttacked, sagReleased);
        // Power is cleared together with the envelope, so a faded lane restarts from exact zero in
        // both.
        const __m256 silent = _mm256_cmp_ps (nextEnvelope, flush, _CMP_LT_OS);
        nextEnvelope = _mm256_andnot_ps (silent, nextEnvelope);
        power = _mm256_andnot_ps (silent, power);
        envelope = nextEnvelope;
        // std::max (sag, -4) keeps sag unless sag < -4, as maxps (-4, sag) does.
        const __m256 sagging = _mm256_and_ps (sagEnabled, _mm256_cmp_ps (nextEnvelope, sagThreshold, _CMP_GT_OS));
        // Lanes without sag, or not above the threshold, get bias 0. The floor of -4 matters
        // because base is at least 4: base + bias cannot turn negative and flip the clip's sign.
        // At -4, v = 1 still gives 1 / 5.3, about 0.19.
        bias = _mm256_and_ps (sagging, _mm256_max_ps (_mm256_set1_ps (-4.0f), sag));

        __m256 filtered = _mm256_add_ps (_mm256_mul_ps (c0, u), s0);
        filtered = _mm256_andnot_ps (_mm256_cmp_ps (absOf (filtered), flush, _CMP_LT_OS), filtered);
        // s0 takes the old s1, so the two updates cannot be swapped. Both use the flushed output,
        // which keeps the filter state in line with what is returned.
        s0 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (c1, u), _mm256_mul_ps (c3, filtered)), s1);
        s1 = _mm256_sub_ps (_mm256_mul_ps (c2, u), _mm256_mul_ps (c4, filtered));
        return _mm256_mul_ps (filtered, outputGain);
    }
};

// Four samples of each of eight lanes at a time: two 4 x 4 transposes give
// four steps of all eight lanes; lanes beyond used read lane 0 and write to
// scratch.
template <typename Lanes>
__attribute__ ((target ("avx"))) void runSteps (Lanes& st, float* const io[], int used, int numSamples)
{
    const float* in[8];
    for (int k = 0; k < 8; ++k)
        in[k] = k < used ? io[k] : io[0];
    float discard[4];
    auto out = [&io, &discard, used] (int k, int i) { return k < used ? io[k] + i : discard; };

    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        // All eight lanes are read before any is stored. Spare lanes read io[0], which the stores
        // below overwrite.
        __m128 r0 = _mm_loadu_ps (in[0] + i), r1 = _mm_loadu_ps (in[1] + i);
        __m128 r2 = _mm_loadu_ps (in[2] + i), r3 = _mm_loadu_ps (in[3] + i);
        __m128 h0 = _mm_loadu_ps (in[4] + i), h1 = _mm_loadu_ps (in[5] + i);
        __m128 h2 = _mm_loadu_ps (in[6] + i), h3 = _mm_loadu_ps (in[7] + i);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _MM_TRANSPOSE4_PS (h0, h1, h2, h3);
        __m128* const low[4] = {&r0, &r1, &r2, &r3};
        __m128* const high[4] = {&h0, &h1, &h2, &h3};
        // After the transposes, r0 to r3 hold samples i to i + 3 of lanes 0-3, and h0 to h3 those
        // of lanes 4-7. The steps must run in this order because each one depends on the state
        // left by the one before.
        for (int t = 0; t < 4; ++t)
        {
            const __m256 wet = st.step (_mm256_set_m128 (*high[t], *low[t]));
            *low[t] = _mm256_castps256_ps128 (wet);
            *high[t] = _mm256_extractf128_ps (wet, 1);
        }
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _MM_TRANSPOSE4_PS (h0, h1, h2, h3);
        _mm_storeu_ps (out (0, i), r0);
        _mm_storeu_ps (out (1, i), r1);
        _mm_storeu_ps (out (2, i), r2);
        _mm_storeu_ps (out (3, i), r3);
        _mm_storeu_ps (out (4, i), h0);
        _mm_storeu_ps (out (5, i), h1);
        _mm_storeu_ps (out (6, i), h2);
        _mm_storeu_ps (out (7, i), h3);
    }
    // The one to three samples left over: of 10 samples, 8 and 9 come here. Only used lanes are
    // copied out.
    for (; i < numSamples; ++i)
    {
        float wet[8];
        _mm256_storeu_ps (wet, st.step (_mm256_setr_ps (in[0][i], in[1][i], in[2][i], in[3][i], in[4][i], in[5][i],
                                                        in[6][i], in[7][i])));
        for (int k = 0; k < used; ++k)
            io[k][i] = wet[k];
    }
}
// The lanes' rows as PowerAmpSimulation::processLanes forms them; the state
// rows (from firstState) are written back.
__attribute__ ((target ("avx"))) void runLanes (float (*rows)[8], int numRows, int firstState, float* const io[],
                                                int used, int numSamples)
{
    PowerAmpLanes8 st{};
    __m256* fields[kPowerAmpLaneRows];
    // Points each entry at the register member for that row, so loading and storing share one
    // order.
    st.listRows (fields);
    const int n = std::min (numRows, kPowerAmpLaneRows);
    for (int r = 0; r < n; ++r)
        *fields[r] = _mm256_loadu_ps (rows[r]);
    // Turns the loaded number into a full lane mask, which step needs for its bitwise and; any
    // nonzero value switches sag on.
    st.sagEnabled = _mm256_cmp_ps (st.sagEnabled, _mm256_setzero_ps(), _CMP_NEQ_UQ);

    runSteps (st, io, used, numSamples);

    // Rows before firstState are only read. Columns beyond used are stored as well, but hold the
    // outcome of channel 0's input.
    for (int r = firstState; r < n; ++r)
        _mm256_storeu_ps (rows[r], *fields[r]);
}
// The equaliser's six biquads per lane, as the four-wide form.
struct EqualizerLanes8
{
    __m256 coef[kNumEqBands][5];
    __m256 s1[kNumEqBands], s2[kNumEqBands];

    __attribute__ ((target ("avx"))) __m256 step (__m256 x)
    {
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 smallest = _mm256_set1_ps (std::numeric_limits<float>::min());
        for (int b = 0; b < kNumEqBands; ++b)
        {
            const __m256* c = coef[b];
            // Each band keeps two delayed sums; c[0] to c[2] weight the input and c[3] and c[4]
            // the output.
            const __m256 y = _mm256_add_ps (_mm256_mul_ps (c[0], x), s1[b]);
            const __m256 n1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (c[1], x), _mm256_mul_ps (c[3], y)), s2[b]);
            const __m256 n2 = _mm256_sub_ps (_mm256_mul_ps (c[2], x), _mm256_mul_ps (c[4], y));
            // True where n1 is nonzero but no larger than the smallest normal float; both states
            // are then cleared. An n1 of exactly 0 does not count, so a still meaningful n2 is
            // kept.
            const __m256 sunk = _mm256_and_ps (_mm256_cmp_ps (n1, _mm256_setzero_ps(), _CMP_NEQ_UQ),
                                               _mm256_cmp_ps (_mm256_and_ps (n1, magnitude), smallest, _CMP_LE_OS));
            s1[b] = _mm256_andnot_ps (sunk, n1);
            s2[b] = _mm256_andnot_ps (sunk, n2);
            x = y;
        }
        return x;
    }
};

__attribute__ ((target ("avx"))) void runEqualizerLanes (float (*coef)[5][8], float (*s1)[8], float (*s2)[8],
                                                         float* const io[], int used, int numSamples)
{
    EqualizerLanes8 st;
    for (int b = 0; b < kNumEqBands; ++b)
    {
        for (int j = 0; j < 5; ++j)
            st.coef[b][j] = _mm256_loadu_ps (coef[b][j]);
        st.s1[b] = _mm256_loadu_ps (s1[b]);
        st.s2[b] = _mm256_loadu_ps (s2[b]);
    }

    runSteps (st, io, used, numSamples);

    for (int b = 0; b < kNumEqBands; ++b)
    {
        _mm256_storeu_ps (s1[b], st.s1[b]);
        _mm256_storeu_ps (s2[b], st.s2[b]);
    }
}
} // namespace

void PowerAmpSimulation::runEightLanes (LaneRows& rows, float* const io[], int used, int numSamples)
{
    // A changed row count or first state row stops the build here; a changed order of rows does
    // not.
    static_assert (kLaneRows == 32 && kLaneFirstState == 25, "the rows runLanes loads");
    runLanes (rows, kLaneRows, kLaneFirstState, io, used, numSamples);
}

void SixBandEqualizer::runEightLanes (LaneRows& rows, float* const io[], int used, int numSamples)
{
    runEqualizerLanes (rows.coef, rows.s1, rows.s2, io, used, numSamples);
}
