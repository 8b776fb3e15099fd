// The real FFT: what FFTW_MEASURE planning costs when a transform object is
// built, against FFTW_ESTIMATE, and what each plan gives per transform pair.
// Planning is timed with FFTW's remembered plans (wisdom) forgotten first, the
// cost the first engine or impulse thread of a process pays for each size.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <random>
#include <vector>

#include "dsp/FFT_Real_Lib.h"

namespace
{
using FFT_Real_Lib::FFT_float;
using FFT_Real_Lib::Planning;

void forgetWisdom()
{
    const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
    fftwf_forget_wisdom();
}

void planning (benchmark::State& state, Planning mode)
{
    const int size = (int)state.range (0);
    for (auto _ : state)
    {
        state.PauseTiming();
        forgetWisdom();
        state.ResumeTiming();
        FFT_float fft (size, mode);
        benchmark::DoNotOptimize (fft.isValid());
    }
}

// A second object of a size already planned in this process: FFTW reuses
// the remembered plan, so only the first object of each size pays.
void planningAgain (benchmark::State& state)
{
    const int size = (int)state.range (0);
    forgetWisdom();
    FFT_float first (size, Planning::measure);
    for (auto _ : state)
    {
        FFT_float fft (size, Planning::measure);
        benchmark::DoNotOptimize (fft.isValid());
    }
}

void forwardInversePair (benchmark::State& state, Planning mode)
{
    const int size = (int)state.range (0);
    forgetWisdom();
    FFT_float fft (size, mode);
    std::vector<float> x ((size_t)size), spectrum ((size_t)size), back ((size_t)size);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (auto& v : x)
        v = dist (rng);
    for (auto _ : state)
    {
        fft.forwardTransform (x.data(), spectrum.data());
        fft.inverseTransform (spectrum.data(), back.data());
        benchmark::DoNotOptimize (back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}

void BM_FftPlanEstimate (benchmark::State& state)
{
    planning (state, Planning::estimate);
}
void BM_FftPlanMeasure (benchmark::State& state)
{
    planning (state, Planning::measure);
}
void BM_FftPlanMeasureRemembered (benchmark::State& state)
{
    planningAgain (state);
}
void BM_FftPairEstimatePlan (benchmark::State& state)
{
    forwardInversePair (state, Planning::estimate);
}
void BM_FftPairMeasurePlan (benchmark::State& state)
{
    forwardInversePair (state, Planning::measure);
}
} // namespace

BENCHMARK (BM_FftPlanEstimate)->RangeMultiplier (2)->Range (2048, 16384)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FftPlanMeasure)->RangeMultiplier (2)->Range (2048, 16384)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_FftPlanMeasureRemembered)->RangeMultiplier (2)->Range (2048, 16384)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FftPairEstimatePlan)->RangeMultiplier (2)->Range (2048, 16384)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FftPairMeasurePlan)->RangeMultiplier (2)->Range (2048, 16384)->Unit (benchmark::kMicrosecond);
