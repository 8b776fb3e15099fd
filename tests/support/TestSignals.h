// Generated test signals shared by the DSP tests, and their peak.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace TestSignals
{
// n samples of uniform noise in [-amplitude, amplitude), the same for the same
// seed.
inline std::vector<float> randomSignal (int n, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> x ((size_t)n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

// The largest magnitude of the samples (0 for none).
inline double maxAbs (const std::vector<float>& v)
{
    double m = 0.0;
    for (float f : v)
        m = std::max (m, (double)std::fabs (f));
    return m;
}
} // namespace TestSignals
