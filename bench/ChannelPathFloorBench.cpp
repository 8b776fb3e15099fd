// The processor's block path against its design floor, measured in the same
// iterations, block by block:
//   plugin: processBlock in the full simulation with only the cabinet stage
//           on (every channel on, Caldora, Overload off or on);
//   floor:  per block what this design cannot go below: for each side (the
//           even and the odd channels, which share their input transforms
//           while their power amplifiers are off) one forward transform,
//           three with Overload (the signal, its square and its cube); per
//           channel the complex products into one spectrum and one inverse
//           transform; with FFTW's own MEASURE plans at the engine's FFT size
//           and a working set of every channel's buffers, so caches are
//           shared as in the plug-in;
//   strip:  processBlock with every stage on as well, so that the stages'
//           own cost ("stages_us", strip minus plugin) is reported beside it.
// "ratio" is plugin / floor; "budget%" the plug-in's share of the blocks'
// real-time duration, "strip_budget%" the strip's. The tone of each block is
// made before its clock starts, as the floor's input is.
#include <benchmark/benchmark.h>

#include "BenchProcessor.h"
#include "ConvolutionFloor.h"

#include <chrono>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

bench::ConfigureProcessor simulation (int channels, bool overload, bool everyStage)
{
    return [=] (VandrelProcess& p)
    {
        p.setParameter (kDescArcadeMode, 0.0f);
        for (int c = 0; c < channels; ++c)
        {
            p.setParameter (hostIndexOf (c, kDescMikingOverload), overload ? 0.5f : 0.0f);
            for (int d : {kDescPowerAmpOnOff, kDescEqOnOff, kDescExciterOnOff, kDescCompOnOff, kDescReverbOnOff})
                p.setParameter (hostIndexOf (c, d), everyStage ? 1.0f : 0.0f);
            if (everyStage)
            {
                p.setParameter (hostIndexOf (c, kDescPowerAmpVolume), 0.7f);
                p.setParameter (hostIndexOf (c, kDescEqGain0 + 2), 0.7f);
                p.setParameter (hostIndexOf (c, kDescExciterHighGain), 0.6f);
                p.setParameter (hostIndexOf (c, kDescCompThreshold), 0.3f);
                p.setParameter (hostIndexOf (c, kDescReverbDryWet), 0.4f);
            }
        }
    };
}

void channelPathAgainstFloor (benchmark::State& state, double rate, int block)
{
    const int channels = (int)state.range (0);
    const bool overload = state.range (1) != 0;
    auto plugin = bench::makePlayingProcessor (state, channels, rate, block, simulation (channels, overload, false));
    if (plugin == nullptr)
        return;
    auto strip = bench::makePlayingProcessor (state, channels, rate, block, simulation (channels, overload, true));
    if (strip == nullptr)
        return;

    const int internal = VandrelSimulationHP::internalBlockSize (block, (int)rate);
    const int fftSize = VandrelSimulationHP::fftSizeForBlock (block, (int)rate);
    bench::ConvolutionFloor floor (channels, internal, fftSize, overload, true);
    std::vector<float> floorInput ((size_t)internal);

    bench::ToneBlock tone (block);
    auto play = [&tone] (VandrelProcess& p)
    {
        tone.next();
        const auto start = Clock::now();
        p.processBlock (tone.buffer, tone.midi);
        benchmark::DoNotOptimize (tone.buffer.getReadPointer (0));
        return Clock::now() - start;
    };
    for (int i = 0; i < 8; ++i)
    {
        play (*plugin);
        play (*strip);
    }

    Clock::duration pluginTime{}, stripTime{}, floorTime{};
    for (auto _ : state)
    {
        pluginTime += play (*plugin);
        stripTime += play (*strip);

        for (int i = 0; i < internal; ++i)
            floorInput[(size_t)i] = tone.buffer.getSample (0, i % block);
        const auto start = Clock::now();
        floor.run (floorInput.data());
        floorTime += Clock::now() - start;
    }

    const double iterations = (double)std::max<benchmark::IterationCount> (state.iterations(), 1);
    const auto micros = [iterations] (Clock::duration d)
    { return std::chrono::duration<double, std::micro> (d).count() / iterations; };
    const double blockMicros = 1.0e6 * block / rate;
    state.counters["plugin_us"] = micros (pluginTime);
    state.counters["floor_us"] = micros (floorTime);
    state.counters["ratio"] = micros (floorTime) > 0.0 ? micros (pluginTime) / micros (floorTime) : 0.0;
    state.counters["stages_us"] = micros (stripTime) - micros (pluginTime);
    state.counters["budget%"] = 100.0 * micros (pluginTime) / blockMicros;
    state.counters["strip_budget%"] = 100.0 * micros (stripTime) / blockMicros;
}

void pathArguments (benchmark::internal::Benchmark* b)
{
    for (int channels : {2, 8, 20})
        for (int overload : {0, 1})
            b->Args ({channels, overload});
    b->ArgNames ({"channels", "overload"});
    b->Unit (benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE (channelPathAgainstFloor, 48k_64, 48000.0, 64)->Apply (pathArguments);
BENCHMARK_CAPTURE (channelPathAgainstFloor, 48k_128, 48000.0, 128)->Apply (pathArguments);
BENCHMARK_CAPTURE (channelPathAgainstFloor, 48k_512, 48000.0, 512)->Apply (pathArguments);
BENCHMARK_CAPTURE (channelPathAgainstFloor, 96k_64, 96000.0, 64)->Apply (pathArguments);
BENCHMARK_CAPTURE (channelPathAgainstFloor, 96k_256, 96000.0, 256)->Apply (pathArguments);
BENCHMARK_CAPTURE (channelPathAgainstFloor, 96k_1024, 96000.0, 1024)->Apply (pathArguments);
BENCHMARK_CAPTURE (channelPathAgainstFloor, 44k1_128, 44100.0, 128)->Apply (pathArguments);
} // namespace
