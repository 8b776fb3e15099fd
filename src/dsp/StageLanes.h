// Sorting a group of channels' stages for a run side by side in SIMD lanes:
// the settled ones (no ramp, fade or switch moving) go into lanes, every
// other one runs on its own at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <xmmintrin.h>

namespace StageLanes
{
constexpr int kLanes = 4;     // an SSE register's
constexpr int kWideLanes = 8; // an AVX register's, and the largest group

// Fills lane and io (up to N of each) with the settled stages and their
// samples and returns how many there are; 0 when fewer than two are settled
// (a lone settled stage has then run on its own as well). Null stages or
// samples are skipped.
template <typename Stage, std::size_t N>
int sortIntoLanes (Stage* const stages[], float* const samples[], int count, int numSamples, Stage* (&lane)[N],
                   float* (&io)[N])
{
    count = std::clamp (count, 0, (int)N);
    int used = 0;
    for (int k = 0; k < count; ++k)
    {
        if (stages[k] == nullptr || samples[k] == nullptr)
            continue;
        if (stages[k]->isSettled())
        {
            lane[used] = stages[k];
            io[used++] = samples[k];
        }
        else
            stages[k]->process (samples[k], numSamples);
    }
    if (used == 1)
    {
        lane[0]->process (io[0], numSamples);
        return 0;
    }
    return used;
}

// Runs step (one sample of every lane in, one out) over numSamples samples of
// the used lanes in place; lanes beyond used read lane 0 and write to scratch.
// Four samples of each lane at a time, transposed into four steps of all lanes.
template <typename Step>
void runInLanes (float* const io[kLanes], int used, int numSamples, Step&& step)
{
    const float* in[kLanes];
    for (int k = 0; k < kLanes; ++k)
        in[k] = k < used ? io[k] : io[0];
    float discard[4];
    auto out = [&io, &discard, used] (int k, int i) { return k < used ? io[k] + i : discard; };

    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 r0 = _mm_loadu_ps (in[0] + i), r1 = _mm_loadu_ps (in[1] + i);
        __m128 r2 = _mm_loadu_ps (in[2] + i), r3 = _mm_loadu_ps (in[3] + i);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        r0 = step (r0);
        r1 = step (r1);
        r2 = step (r2);
        r3 = step (r3);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _mm_storeu_ps (out (0, i), r0);
        _mm_storeu_ps (out (1, i), r1);
        _mm_storeu_ps (out (2, i), r2);
        _mm_storeu_ps (out (3, i), r3);
    }
    for (; i < numSamples; ++i)
    {
        float wet[4];
        _mm_storeu_ps (wet, step (_mm_setr_ps (in[0][i], in[1][i], in[2][i], in[3][i])));
        for (int k = 0; k < used; ++k)
            io[k][i] = wet[k];
    }
}
} // namespace StageLanes
