// Sorting up to four channels' stages for a run side by side in SSE lanes:
// the settled ones (no ramp, fade or switch moving) go into lanes, every
// other one runs on its own at once.
#pragma once

#include <algorithm>

namespace StageLanes
{
constexpr int kLanes = 4;

// Fills lane and io with the settled stages and their samples and returns
// how many there are; 0 when fewer than two are settled (a lone settled stage
// has then run on its own as well). Null stages or samples are skipped.
template <typename Stage>
int sortIntoLanes (Stage* const stages[], float* const samples[], int count, int numSamples, Stage* lane[kLanes],
                   float* io[kLanes])
{
    count = std::clamp (count, 0, kLanes);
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
} // namespace StageLanes
