// The twofold half-band resamplers around the mixer, alone: a host block goes
// to the channel rate and back for one audio channel, in the plain and the
// vectorised form. "budget%" is the share of the block's real-time duration
// that one channel's round trip costs, in per cent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "dsp/CFIRFilter.h"

namespace
{
std::unique_ptr<CFIRFilter_Polyphase_gen> makeResampler (bool vectorised)
{
    if (vectorised)
        return std::make_unique<CFIRFilter_Polyphase_sse>();
    return std::make_unique<CFIRFilter_Polyphase_fpu>();
}

// The mean wall time of one iteration as a share of the block's duration, in per cent.
void setBudget (benchmark::State& state, std::chrono::steady_clock::time_point start, int hostBlock, double hostRate)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        state.counters["budget%"] = 100.0 * elapsed.count() / (double)state.iterations() / (hostBlock / hostRate);
}

std::vector<float> noise (int n)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x ((size_t)n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

// 44.1 and 48 kHz: up to the channel rate, then down again.
void upThenDown (benchmark::State& state, bool vectorised, double hostRate)
{
    const int n = (int)state.range (0);
    auto up = makeResampler (vectorised);
    auto down = makeResampler (vectorised);
    auto host = noise (n);
    std::vector<float> channel ((size_t)(2 * n));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        up->upsample (n, channel.data(), host.data());
        down->downsample (n, host.data(), channel.data());
        benchmark::DoNotOptimize (host.data());
    }
    setBudget (state, start, n, hostRate);
}

// 176.4 and 192 kHz: down to the channel rate, then up again.
void downThenUp (benchmark::State& state, bool vectorised, double hostRate)
{
    const int n = (int)state.range (0);
    auto up = makeResampler (vectorised);
    auto down = makeResampler (vectorised);
    auto host = noise (n);
    std::vector<float> channel ((size_t)(n / 2));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        down->downsample (n / 2, channel.data(), host.data());
        up->upsample (n / 2, host.data(), channel.data());
        benchmark::DoNotOptimize (host.data());
    }
    setBudget (state, start, n, hostRate);
}
} // namespace

BENCHMARK_CAPTURE (upThenDown, fpu_48k, false, 48000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (upThenDown, sse_48k, true, 48000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (downThenUp, fpu_192k, false, 192000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (downThenUp, sse_192k, true, 192000.0)->Arg (64)->Arg (128)->Arg (512);
