// The twofold half-band resamplers around the mixer, alone: a host block goes
// to the channel rate and back for one audio channel, in the plain and the
// vectorised form, once through the resamplers' block entry points and once
// sample by sample through their two branches (one virtual call and one delay
// line shift per branch and sample, the way the resamplers used to work).
// "budget%" is the share of the block's real-time duration that one channel's
// round trip costs, in per cent.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "dsp/CFIRFilter.h"

namespace
{
// Either a resampler's block entry points or its branches stepped one sample
// at a time; both give the same samples.
class Resampler
{
public:
    Resampler (bool vectorised, bool blocks)
    {
        if (blocks)
        {
            if (vectorised)
                mpBlocks = std::make_unique<CFIRFilter_Polyphase_sse>();
            else
                mpBlocks = std::make_unique<CFIRFilter_Polyphase_fpu>();
            return;
        }

        float even[kHalfBandEvenTaps];
        float odd[kHalfBandOddTaps];
        splitHalfBandTable (even, odd);
        if (vectorised)
        {
            mpCentre = std::make_unique<CFIRFilter_Simplified_sse> (even);
            mpOdd = std::make_unique<CFIRFilter_sse> (kHalfBandOddTaps, odd);
        }
        else
        {
            mpCentre = std::make_unique<CFIRFilter_Simplified_fpu> (even);
            mpOdd = std::make_unique<CFIRFilter_fpu> (kHalfBandOddTaps, odd);
        }
    }

    void upsample (int count, float* out, const float* in)
    {
        if (mpBlocks != nullptr)
        {
            mpBlocks->upsample (count, out, in);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            out[2 * i] = 2.0f * mpCentre->processSample (in[i]);
            out[2 * i + 1] = 2.0f * mpOdd->processSample (in[i]);
        }
    }

    void downsample (int count, float* out, const float* in)
    {
        if (mpBlocks != nullptr)
        {
            mpBlocks->downsample (count, out, in);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            out[i] = mpCentre->processSample (in[2 * i]) + mfHeld;
            mfHeld = mpOdd->processSample (in[2 * i + 1]);
        }
    }

private:
    std::unique_ptr<CFIRFilter_Polyphase_gen> mpBlocks;
    std::unique_ptr<CFIRFilter_gen> mpCentre;
    std::unique_ptr<CFIRFilter_gen> mpOdd;
    float mfHeld = 0.0f;
};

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
void upThenDown (benchmark::State& state, bool vectorised, bool blocks, double hostRate)
{
    const int n = (int)state.range (0);
    Resampler up (vectorised, blocks);
    Resampler down (vectorised, blocks);
    auto host = noise (n);
    std::vector<float> channel ((size_t)(2 * n));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        up.upsample (n, channel.data(), host.data());
        down.downsample (n, host.data(), channel.data());
        benchmark::DoNotOptimize (host.data());
    }
    setBudget (state, start, n, hostRate);
}

// 176.4 and 192 kHz: down to the channel rate, then up again.
void downThenUp (benchmark::State& state, bool vectorised, bool blocks, double hostRate)
{
    const int n = (int)state.range (0);
    Resampler up (vectorised, blocks);
    Resampler down (vectorised, blocks);
    auto host = noise (n);
    std::vector<float> channel ((size_t)(n / 2));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        down.downsample (n / 2, channel.data(), host.data());
        up.upsample (n / 2, host.data(), channel.data());
        benchmark::DoNotOptimize (host.data());
    }
    setBudget (state, start, n, hostRate);
}
} // namespace

BENCHMARK_CAPTURE (upThenDown, fpu_48k_per_sample, false, false, 48000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (upThenDown, fpu_48k_blocks, false, true, 48000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (upThenDown, sse_48k_per_sample, true, false, 48000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (upThenDown, sse_48k_blocks, true, true, 48000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (downThenUp, fpu_192k_per_sample, false, false, 192000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (downThenUp, fpu_192k_blocks, false, true, 192000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (downThenUp, sse_192k_per_sample, true, false, 192000.0)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK_CAPTURE (downThenUp, sse_192k_blocks, true, true, 192000.0)->Arg (64)->Arg (128)->Arg (512);
