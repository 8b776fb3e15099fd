// One or eight channels' convolution engines for one second of audio at
// 96 kHz, block by block in turn as the processor runs them, at internal
// blocks of 64 to 2048 samples, Overload off and on, measured in the same
// iteration beside
//   floor: FFTW's bare transforms at the engine's FFT size with the complex
//          products in between, one forward transform per channel (three
//          with Overload) and one inverse (what this design cannot go
//          below), and
//   zita:  zita-convolver in uniform vector mode with the same 1792-tap
//          kernels at the same block size, one convolver per channel, the
//          square and the cube as two more inputs with Overload (when the
//          benchmark is built with it).
// The counters give each time per second of audio and the engine's ratios.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#if VANDREL_BENCH_HAVE_ZITA
#include <sched.h>
#include <zita-convolver.h>
#endif

#include "ConvolutionFloor.h"
#include "cabinets/ImpulseReadyMessage.h"
#include "core/ParameterTables.h"
#include "dsp/FFT_Real_Lib.h"
#include "dsp/FftSetBySize.h"
#include "dsp/VandrelSimulationHP.h"

namespace
{
constexpr int kRate = 96000;
constexpr int kTaps = VandrelSimulationHP::kImpulseLength;

using Clock = std::chrono::steady_clock;

std::vector<float> randomSamples (int length, unsigned seed, float decay = 0.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t)length);
    for (int i = 0; i < length; ++i)
        v[(size_t)i] = dist (rng) * (decay > 0.0f ? std::exp (-(float)i / decay) : 1.0f);
    return v;
}

std::unique_ptr<ImpulseReadyMessage> makeMessage (int fftSize, const std::vector<float> kernels[3])
{
    auto message = std::make_unique<ImpulseReadyMessage> (fftSize, CabinetDescription(), false);
    message->mImpulse = kernels[0];
    for (int size = FftSetBySize::kMinSize; size <= fftSize; size <<= 1)
    {
        FFT_Real_Lib::FFT_float fft (size);
        for (int k = 0; k < 3; ++k)
        {
            std::vector<float> padded ((size_t)size, 0.0f), spectrum ((size_t)size);
            std::copy (kernels[k].begin(), kernels[k].end(), padded.begin());
            fft.forwardTransform (padded.data(), spectrum.data());
            message->mKernelSpectra[k].push_back (std::move (spectrum));
        }
    }
    return message;
}

// The engine without a processor: it then takes the dry delay from its
// own rate and posts no impulse requests, which is all a benchmark needs.
struct EngineRig
{
    RelaxedFloat values[kNumDescriptors] = {};
    std::unique_ptr<VandrelSimulationHP> engine;
    std::vector<float> block;
    int n, d, sizeIndex;

    EngineRig (int blockSize, bool overload, const std::vector<float> kernels[3]) : n (blockSize)
    {
        values[kDescMikingOnOff] = 1.0f;
        values[kDescMikingDryWet] = 0.8f;
        values[kDescMikingOverload] = overload ? 0.3f : 0.0f;
        engine = std::make_unique<VandrelSimulationHP> (nullptr, values, 0);
        engine->parameterChanged (kDescMikingDryWet);
        engine->parameterChanged (kDescMikingOverload);
        engine->setBlockSizeAndRate (blockSize, kRate);
        engine->prepare();
        d = FftSetBySize::fftSizeFor (n + kTaps);
        sizeIndex = FftSetBySize::sizeIndexOf (d);
        engine->handleMessage (*makeMessage (engine->getFftSize(), kernels));
        block.resize ((size_t)n);
    }

    void runBlock (const float* input)
    {
        std::memcpy (block.data(), input, sizeof (float) * (size_t)n);
        engine->process (block.data(), n, d, sizeIndex);
        benchmark::DoNotOptimize (block.data());
    }
};

#if VANDREL_BENCH_HAVE_ZITA
struct ZitaRig
{
    int n;
    int inputs;
    Convproc convolver;

    ZitaRig (int blockSize, bool overload, const std::vector<float> kernels[3])
        : n (blockSize), inputs (overload ? 3 : 1)
    {
        convolver.set_options (Convproc::OPT_VECTOR_MODE | Convproc::OPT_FFTW_MEASURE);
        convolver.configure ((uint32_t)inputs, 1, (uint32_t)kTaps, (uint32_t)n, (uint32_t)n, (uint32_t)n, 0.0f);
        for (int k = 0; k < inputs; ++k)
        {
            std::vector<float> kernel (kernels[k]);
            convolver.impdata_create ((uint32_t)k, 0, 1, kernel.data(), 0, kTaps);
        }
        convolver.start_process (0, SCHED_OTHER);
    }

    ~ZitaRig()
    {
        convolver.stop_process();
        convolver.cleanup();
    }

    void runBlock (const float* input)
    {
        std::memcpy (convolver.inpdata (0), input, sizeof (float) * (size_t)n);
        if (inputs == 3)
        {
            float* square = convolver.inpdata (1);
            float* cube = convolver.inpdata (2);
            for (int i = 0; i < n; ++i)
            {
                square[i] = input[i] * input[i];
                cube[i] = square[i] * input[i];
            }
        }
        convolver.process (true);
        benchmark::DoNotOptimize (convolver.outdata (0));
    }
};
#endif

// The seconds that running every rig of rigs over the input takes, block by
// block, each rig in turn.
template <typename Rigs, typename RunBlock>
double secondsFor (Rigs& rigs, const std::vector<float>& input, int n, RunBlock&& runBlock)
{
    const auto start = Clock::now();
    for (size_t from = 0; from + (size_t)n <= input.size(); from += (size_t)n)
        for (auto& rig : rigs)
            runBlock (*rig, input.data() + from);
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void BM_ChannelEnginePerSecondOfAudio (benchmark::State& state)
{
    const int n = (int)state.range (0);
    const bool overload = state.range (1) != 0;
    const int channels = (int)state.range (2);
    const std::vector<float> kernels[3] = {randomSamples (kTaps, 1, 300.0f), randomSamples (kTaps, 2, 100.0f),
                                           randomSamples (kTaps, 3, 100.0f)};
    const auto input = randomSamples (kRate, 4);

    std::vector<std::unique_ptr<EngineRig>> engines;
    for (int c = 0; c < channels; ++c)
        engines.push_back (std::make_unique<EngineRig> (n, overload, kernels));
    const int d = engines.front()->d;
    std::vector<std::unique_ptr<bench::ConvolutionFloor>> floor;
    floor.push_back (std::make_unique<bench::ConvolutionFloor> (channels, n, d, overload, false));
#if VANDREL_BENCH_HAVE_ZITA
    std::vector<std::unique_ptr<ZitaRig>> zita;
    for (int c = 0; c < channels; ++c)
        zita.push_back (std::make_unique<ZitaRig> (n, overload, kernels));
#endif
    auto runEngine = [] (EngineRig& rig, const float* block) { rig.runBlock (block); };
    auto runFloor = [] (bench::ConvolutionFloor& rig, const float* block) { rig.run (block); };
    // Warm up every path once (first-touch of buffers, the bank switch).
    secondsFor (engines, input, n, runEngine);
    secondsFor (floor, input, n, runFloor);

    double engineTime = 0.0, floorTime = 0.0, zitaTime = 0.0;
    for (auto _ : state)
    {
        const double t = secondsFor (engines, input, n, runEngine);
        state.SetIterationTime (t);
        engineTime += t;
        floorTime += secondsFor (floor, input, n, runFloor);
#if VANDREL_BENCH_HAVE_ZITA
        zitaTime += secondsFor (zita, input, n, [] (ZitaRig& rig, const float* block) { rig.runBlock (block); });
#endif
    }
    const double count = (double)state.iterations();
    state.counters["engine_ms"] = 1e3 * engineTime / count;
    state.counters["floor_ms"] = 1e3 * floorTime / count;
    state.counters["vs_floor"] = engineTime / floorTime;
#if VANDREL_BENCH_HAVE_ZITA
    state.counters["zita_ms"] = 1e3 * zitaTime / count;
    state.counters["vs_zita"] = engineTime / zitaTime;
#else
    juce::ignoreUnused (zitaTime);
#endif
    state.SetLabel (overload ? "overload on" : "overload off");
}
} // namespace

BENCHMARK (BM_ChannelEnginePerSecondOfAudio)
    ->ArgNames ({"block", "overload", "channels"})
    ->ArgsProduct ({{64, 128, 256, 512, 2048}, {0, 1}, {1, 8}})
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
