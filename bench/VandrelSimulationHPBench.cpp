// One channel's convolution engine for one second of audio at 96 kHz, at
// internal blocks of 64 to 2048 samples, Overload off and on, measured in the
// same iteration beside
//   floor: FFTW's bare forward and inverse transforms at the engine's FFT size
//          with one complex multiply in between (what this design cannot go
//          below), and
//   zita:  zita-convolver in uniform vector mode with the same 1792-tap kernel
//          at the same block size (when the benchmark is built with it).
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

    void run (const std::vector<float>& input)
    {
        for (size_t start = 0; start + (size_t)n <= input.size(); start += (size_t)n)
        {
            std::memcpy (block.data(), input.data() + start, sizeof (float) * (size_t)n);
            engine->process (block.data(), n, d, sizeIndex);
            benchmark::DoNotOptimize (block.data());
        }
    }
};

struct FloorRig
{
    int n, d;
    float* time;
    float* out;
    fftwf_complex* spectrum;
    fftwf_complex* product;
    fftwf_complex* kernel;
    fftwf_plan forward, inverse;

    FloorRig (int blockSize, const std::vector<float>& k0) : n (blockSize), d (FftSetBySize::fftSizeFor (n + kTaps))
    {
        time = fftwf_alloc_real ((size_t)d);
        out = fftwf_alloc_real ((size_t)d);
        spectrum = fftwf_alloc_complex ((size_t)d / 2 + 1);
        product = fftwf_alloc_complex ((size_t)d / 2 + 1);
        kernel = fftwf_alloc_complex ((size_t)d / 2 + 1);
        {
            const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
            forward = fftwf_plan_dft_r2c_1d (d, time, spectrum, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (d, product, out, FFTW_MEASURE);
        }
        std::memset (time, 0, sizeof (float) * (size_t)d);
        std::copy (k0.begin(), k0.end(), time);
        fftwf_execute (forward);
        std::memcpy (kernel, spectrum, sizeof (fftwf_complex) * ((size_t)d / 2 + 1));
        std::memset (time, 0, sizeof (float) * (size_t)d);
    }

    ~FloorRig()
    {
        {
            const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
        }
        fftwf_free (time);
        fftwf_free (out);
        fftwf_free (spectrum);
        fftwf_free (product);
        fftwf_free (kernel);
    }

    void run (const std::vector<float>& input)
    {
        const int bins = d / 2 + 1;
        for (size_t start = 0; start + (size_t)n <= input.size(); start += (size_t)n)
        {
            std::memcpy (time, input.data() + start, sizeof (float) * (size_t)n);
            fftwf_execute (forward);
            for (int k = 0; k < bins; ++k)
            {
                const float a = spectrum[k][0], b = spectrum[k][1], c = kernel[k][0], e = kernel[k][1];
                product[k][0] = a * c - b * e;
                product[k][1] = a * e + b * c;
            }
            fftwf_execute (inverse);
            benchmark::DoNotOptimize (out);
        }
    }
};

#if VANDREL_BENCH_HAVE_ZITA
struct ZitaRig
{
    int n;
    Convproc convolver;

    ZitaRig (int blockSize, std::vector<float> k0) : n (blockSize)
    {
        convolver.set_options (Convproc::OPT_VECTOR_MODE | Convproc::OPT_FFTW_MEASURE);
        convolver.configure (1, 1, (uint32_t)kTaps, (uint32_t)n, (uint32_t)n, (uint32_t)n, 0.0f);
        convolver.impdata_create (0, 0, 1, k0.data(), 0, kTaps);
        convolver.start_process (0, SCHED_OTHER);
    }

    ~ZitaRig()
    {
        convolver.stop_process();
        convolver.cleanup();
    }

    void run (const std::vector<float>& input)
    {
        for (size_t start = 0; start + (size_t)n <= input.size(); start += (size_t)n)
        {
            std::memcpy (convolver.inpdata (0), input.data() + start, sizeof (float) * (size_t)n);
            convolver.process (true);
            benchmark::DoNotOptimize (convolver.outdata (0));
        }
    }
};
#endif

template <typename Rig>
double secondsFor (Rig& rig, const std::vector<float>& input)
{
    const auto start = Clock::now();
    rig.run (input);
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void BM_ChannelEnginePerSecondOfAudio (benchmark::State& state)
{
    const int n = (int)state.range (0);
    const bool overload = state.range (1) != 0;
    const std::vector<float> kernels[3] = {randomSamples (kTaps, 1, 300.0f), randomSamples (kTaps, 2, 100.0f),
                                           randomSamples (kTaps, 3, 100.0f)};
    const auto input = randomSamples (kRate, 4);

    EngineRig engine (n, overload, kernels);
    FloorRig floor (n, kernels[0]);
#if VANDREL_BENCH_HAVE_ZITA
    ZitaRig zita (n, kernels[0]);
#endif
    // Warm up every path once (first-touch of buffers, the bank switch).
    engine.run (input);
    floor.run (input);

    double engineTime = 0.0, floorTime = 0.0, zitaTime = 0.0;
    for (auto _ : state)
    {
        const double t = secondsFor (engine, input);
        state.SetIterationTime (t);
        engineTime += t;
        floorTime += secondsFor (floor, input);
#if VANDREL_BENCH_HAVE_ZITA
        zitaTime += secondsFor (zita, input);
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
    ->ArgNames ({"block", "overload"})
    ->ArgsProduct ({{64, 128, 256, 512, 2048}, {0, 1}})
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
