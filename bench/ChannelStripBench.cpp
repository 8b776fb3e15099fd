// The channel strip's stages on the audio thread: power amplifier, six-band
// equaliser, exciter, compressor and reverb, each set through the processor's
// parameters to work for real (amplifier at mid drive, every EQ band on with
// gains, both exciter gains up, the compressor compressing, the biggest room).
//
// stageAlone       one stage of channel 0 on its own (or all five in the
//                  chain's order), per block at the channel rate: 256 samples
//                  for a host at 48 kHz / 128, 64 for 96 kHz / 64. "budget%"
//                  is the block's share of its real-time duration, for one
//                  stage of one channel.
// stageLanes       the power amplifiers, equalisers or exciters of four or
//                  eight channels side by side in SIMD lanes, per block;
//                  "budget%" per channel.
// fullStrip        processBlock with 20 channels, Overload on and every stage
//                  on; beside it the same with the stages off. "budget%" is
//                  the share of one core.
// silenceAfterBurst  the cost of silence right after a loud burst beside the
//                  cost of steady signal, per stage and for the five together,
//                  in windows of one second of audio:
//                    steady_ns      mean ns per block of steady signal
//                    silence_ns     mean ns per block over 60 s of silence
//                    worst_ns       the slowest one-second window of silence
//                    last10s_ns     mean ns per block of its last ten seconds
//                    worst/steady   worst_ns over the slowest steady window
//                  A stage called directly runs under both floating-point
//                  modes: "flush" (flush-to-zero and denormals-are-zero, as
//                  processBlock sets them) and "ieee" (both cleared, as on a
//                  thread that never set them), where a state that decays
//                  into denormals shows. The label names every state member
//                  of channel 0's stages that held denormal values: the
//                  largest count seen, the first and last second it was seen
//                  and the count at the end.
// silenceAfterBurstFullStrip  the same through processBlock (20 channels,
//                  every stage and Overload on), which flushes by itself.
#include "BenchProcessor.h"

#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kChannelRate = 96000.0;

enum class Stage
{
    powerAmp,
    equalizer,
    exciter,
    compressor,
    reverb,
    all, // the five in the processor's order
    none
};

// The stage settings, as normalised host values of channel c.
void setParameter (VandrelProcess& p, int c, int d, float value)
{
    p.setParameter (hostIndexOf (c, d), value);
}

void switchStageOn (VandrelProcess& p, int c, Stage stage)
{
    const bool all = stage == Stage::all;
    if (all || stage == Stage::powerAmp)
    {
        setParameter (p, c, kDescPowerAmpModel, 5.5f / 8.0f); // PP EL34
        setParameter (p, c, kDescPowerAmpVolume, 0.5f);       // 15 dB of drive
        setParameter (p, c, kDescPowerAmpPresence, 0.6f);
        setParameter (p, c, kDescPowerAmpDepth, 0.6f);
        setParameter (p, c, kDescPowerAmpOnOff, 1.0f);
    }
    if (all || stage == Stage::equalizer)
    {
        static constexpr float kGainDb[kNumEqBands] = {6.0f, -4.0f, 3.0f, -5.0f, 4.0f, 2.0f};
        setParameter (p, c, kDescEqMode, 1.0f); // parametric: every band switchable
        for (int b = 0; b < kNumEqBands; ++b)
        {
            setParameter (p, c, kDescEqBandOn0 + b, 1.0f);
            setParameter (p, c, kDescEqGain0 + b, (kGainDb[b] + 20.0f) / 40.0f);
        }
        setParameter (p, c, kDescEqOnOff, 1.0f);
    }
    if (all || stage == Stage::exciter)
    {
        setParameter (p, c, kDescExciterHighGain, 0.6f);
        setParameter (p, c, kDescExciterLowGain, 0.4f);
        setParameter (p, c, kDescExciterOnOff, 1.0f);
    }
    if (all || stage == Stage::compressor)
    {
        setParameter (p, c, kDescCompThreshold, 33.0f / 63.0f); // -30 dB
        setParameter (p, c, kDescCompRatio, 0.5f);
        setParameter (p, c, kDescCompAttack, 0.2f);
        setParameter (p, c, kDescCompRelease, 0.4f);
        setParameter (p, c, kDescCompMakeUp, 6.0f / 63.0f);
        setParameter (p, c, kDescCompOnOff, 1.0f);
    }
    if (all || stage == Stage::reverb)
    {
        setParameter (p, c, kDescReverbRoom, 7.0f / 8.0f); // Cathedral
        setParameter (p, c, kDescReverbDryWet, 0.5f);
        setParameter (p, c, kDescReverbOnOff, 1.0f);
    }
}

// The full simulation (not Arcade), so that the stage parameters reach the stages.
bench::ConfigureProcessor stripConfiguration (int channels, Stage stage, bool overload)
{
    return [=] (VandrelProcess& p)
    {
        p.setParameter (kDescArcadeMode, 0.0f);
        for (int c = 0; c < channels; ++c)
        {
            switchStageOn (p, c, stage);
            if (overload)
                setParameter (p, c, kDescMikingOverload, 0.5f);
        }
    };
}

// Channel 0's stage on a block at the channel rate, in place, as the
// processor's channel chain runs it.
void runStage (VandrelProcess& p, Stage stage, float* x, int n)
{
    switch (stage)
    {
        case Stage::powerAmp:
            p.mpPowerAmp[0]->process (x, n);
            break;
        case Stage::equalizer:
            p.mpEqualizer[0]->process (x, n);
            break;
        case Stage::exciter:
            p.mpExciter[0]->process (x, n);
            break;
        case Stage::compressor:
            p.mpCompressor[0]->process (x, n);
            break;
        case Stage::reverb:
            p.mpReverb[0]->process (x, n);
            break;
        case Stage::none:
            break;
        case Stage::all:
            p.mpPowerAmp[0]->process (x, n);
            p.mpEqualizer[0]->process (x, n);
            p.mpExciter[0]->process (x, n);
            p.mpCompressor[0]->process (x, n);
            p.mpReverb[0]->process (x, n);
            break;
    }
}

bool hasStageEngines (const VandrelProcess& p)
{
    return p.mpPowerAmp[0] != nullptr && p.mpEqualizer[0] != nullptr && p.mpExciter[0] != nullptr &&
           p.mpCompressor[0] != nullptr && p.mpReverb[0] != nullptr;
}

// Whether the parameters switched channel 0's stage (or all five) on.
bool isStageOn (const VandrelProcess& p, Stage stage)
{
    switch (stage)
    {
        case Stage::powerAmp:
            return p.mpPowerAmp[0]->mbOn;
        case Stage::equalizer:
            return p.mpEqualizer[0]->mbOn;
        case Stage::exciter:
            return p.mpExciter[0]->mbOn;
        case Stage::compressor:
            return p.mpCompressor[0]->mbOn;
        case Stage::reverb:
            return p.mpReverb[0]->mbOn;
        case Stage::none:
            return true;
        case Stage::all:
            break;
    }
    return isStageOn (p, Stage::powerAmp) && isStageOn (p, Stage::equalizer) && isStageOn (p, Stage::exciter) &&
           isStageOn (p, Stage::compressor) && isStageOn (p, Stage::reverb);
}

// Channel 0 ready to be timed: engines built and the stage switched on.
bool checkStage (benchmark::State& state, const VandrelProcess& p, Stage stage)
{
    if (!hasStageEngines (p))
        state.SkipWithError ("channel 0 has no stage engines");
    else if (!isStageOn (p, stage))
        state.SkipWithError ("the parameters did not switch the stage on");
    else
        return true;
    return false;
}

// The thread's flush-to-zero and denormals-are-zero bits for a scope.
class ScopedFloatMode
{
public:
    explicit ScopedFloatMode (bool flush)
    {
#if defined(__SSE__)
        constexpr unsigned kFlushBits = 0x8040; // FTZ | DAZ
        miSaved = _mm_getcsr();
        _mm_setcsr (flush ? (miSaved | kFlushBits) : (miSaved & ~kFlushBits));
#else
        (void)flush;
#endif
    }
    ~ScopedFloatMode()
    {
#if defined(__SSE__)
        _mm_setcsr (miSaved);
#endif
    }
    ScopedFloatMode (const ScopedFloatMode&) = delete;
    ScopedFloatMode& operator= (const ScopedFloatMode&) = delete;

private:
    unsigned miSaved = 0;
};

// Test signals at the channel rate: a steady tone with a little noise, a
// loud noise burst, silence.
class SignalSource
{
public:
    void steady (float* x, int n)
    {
        for (int i = 0; i < n; ++i, mdPhase += 2.0 * 3.141592653589793 * 110.0 / kChannelRate)
            x[i] = 0.3f * (float)std::sin (mdPhase) + 0.15f * (float)std::sin (3.0 * mdPhase) + 0.02f * noise();
    }

    void burst (float* x, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] = 0.95f * noise();
    }

private:
    float noise()
    {
        miSeed = miSeed * 1664525u + 1013904223u;
        return (float)(miSeed >> 8) / 8388608.0f - 1.0f;
    }

    double mdPhase = 0.0;
    std::uint32_t miSeed = 12345u;
};

//==============================================================================
// Denormal probes: named float state of channel 0's stages.

bool isDenormal (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
}

struct StateProbe
{
    std::string name;
    const float* values;
    size_t count;
    size_t maxDenormals = 0;
    size_t lastDenormals = 0; // at the last scan
    double firstSeconds = -1.0;
    double lastSeconds = -1.0;
};

template <size_t N>
void addProbe (std::vector<StateProbe>& probes, const char* name, const float (&values)[N])
{
    probes.push_back ({name, values, N});
}

void addProbe (std::vector<StateProbe>& probes, const char* name, const float& value)
{
    probes.push_back ({name, &value, 1});
}

std::vector<StateProbe> stateProbes (const VandrelProcess& p)
{
    std::vector<StateProbe> probes;
    const auto& amp = *p.mpPowerAmp[0];
    addProbe (probes, "PowerAmpSimulation::mfPreviousInput", amp.mfPreviousInput);
    addProbe (probes, "PowerAmpSimulation::mfEnvelopePower", amp.mfEnvelopePower);
    addProbe (probes, "PowerAmpSimulation::mfEnvelope", amp.mfEnvelope);
    addProbe (probes, "PowerAmpSimulation::mfState", amp.mfState);
    addProbe (probes, "PowerAmpSimulation::mFilterState", amp.mFilterState);
    addProbe (probes, "PowerAmpSimulation::mNewFilterState", amp.mNewFilterState);

    const auto& eq = *p.mpEqualizer[0];
    addProbe (probes, "SixBandEqualizer::mState1", eq.mState1);
    addProbe (probes, "SixBandEqualizer::mState2", eq.mState2);
    addProbe (probes, "SixBandEqualizer::mNewState1", eq.mNewState1);
    addProbe (probes, "SixBandEqualizer::mNewState2", eq.mNewState2);

    const auto& exciter = *p.mpExciter[0];
    addProbe (probes, "ExciterFilter::mfState1", exciter.mfState1);
    addProbe (probes, "ExciterFilter::mfState2", exciter.mfState2);

    const auto& comp = *p.mpCompressor[0];
    addProbe (probes, "Compressor::mfEnvelopePower", comp.mfEnvelopePower);
    addProbe (probes, "Compressor::mfEnvelope", comp.mfEnvelope);
    addProbe (probes, "Compressor::mfCurrentGain", comp.mfCurrentGain);

    const auto& reverb = *p.mpReverb[0];
    for (int line = 0; line < ReverbSimulation::kNumCombLines; ++line)
        probes.push_back ({"ReverbSimulation::mDelayMemory[" + std::to_string (line) + "] (comb)",
                           reverb.mDelayMemory[line], (size_t)ReverbSimulation::kLineSize});
    probes.push_back ({"ReverbSimulation::mDelayMemory[6] (allpass)",
                       reverb.mDelayMemory[ReverbSimulation::kNumCombLines], (size_t)ReverbSimulation::kLineSize});
    addProbe (probes, "ReverbSimulation::mfLineState", reverb.mfLineState);
    addProbe (probes, "ReverbSimulation::mDecimatorEven", reverb.mDecimatorEven);
    addProbe (probes, "ReverbSimulation::mDecimatorOdd", reverb.mDecimatorOdd);
    addProbe (probes, "ReverbSimulation::mInterpolator", reverb.mInterpolator);
    addProbe (probes, "ReverbSimulation::mfDecimatorOddOut", reverb.mfDecimatorOddOut);
    addProbe (probes, "ReverbSimulation::mfOddWetDue", reverb.mfOddWetDue);
    return probes;
}

void scanProbes (std::vector<StateProbe>& probes, double seconds)
{
    for (auto& probe : probes)
    {
        size_t denormals = 0;
        for (size_t i = 0; i < probe.count; ++i)
            denormals += isDenormal (probe.values[i]) ? 1u : 0u;
        if (denormals > 0)
        {
            if (probe.firstSeconds < 0.0)
                probe.firstSeconds = seconds;
            probe.lastSeconds = seconds;
        }
        probe.maxDenormals = std::max (probe.maxDenormals, denormals);
        probe.lastDenormals = denormals;
    }
}

std::string probeReport (const std::vector<StateProbe>& probes)
{
    std::string report;
    for (const auto& probe : probes)
        if (probe.maxDenormals > 0)
        {
            char text[96];
            std::snprintf (text, sizeof text, " %zu/%zu from %.0fs to %.0fs, %zu at the end", probe.maxDenormals,
                           probe.count, probe.firstSeconds, probe.lastSeconds, probe.lastDenormals);
            report += (report.empty() ? "denormal: " : "; ") + probe.name + text;
        }
    return report.empty() ? "no denormal state" : report;
}

//==============================================================================
// Timing in windows of one second of audio.

struct WindowTimes
{
    double totalNs = 0.0;
    double worstNs = 0.0; // mean ns per block of the slowest window
    long blocks = 0;
    std::vector<double> windowNs; // mean ns per block of every window

    double meanNs() const { return blocks > 0 ? totalNs / (double)blocks : 0.0; }
    // Mean ns per block of the last count windows.
    double tailNs (size_t count) const
    {
        count = std::min (count, windowNs.size());
        if (count == 0)
            return 0.0;
        double sum = 0.0;
        for (size_t i = windowNs.size() - count; i < windowNs.size(); ++i)
            sum += windowNs[i];
        return sum / (double)count;
    }
};

// Runs windows of blocksPerWindow blocks for the given seconds; fill makes
// each block's input, run processes it; after each window scan looks at the
// state.
template <typename Fill, typename Run, typename Scan>
WindowTimes timeWindows (int seconds, int blocksPerWindow, Fill&& fill, Run&& run, Scan&& scan)
{
    WindowTimes times;
    for (int w = 0; w < seconds; ++w)
    {
        double windowNs = 0.0;
        for (int b = 0; b < blocksPerWindow; ++b)
        {
            fill();
            const auto start = Clock::now();
            run();
            windowNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();
        }
        times.totalNs += windowNs;
        times.blocks += blocksPerWindow;
        times.worstNs = std::max (times.worstNs, windowNs / blocksPerWindow);
        times.windowNs.push_back (windowNs / blocksPerWindow);
        scan ((double)(w + 1));
    }
    return times;
}

constexpr int kWarmUpSeconds = 1;
constexpr int kSteadySeconds = 5;
constexpr double kBurstSeconds = 0.5;
constexpr int kSilenceSeconds = 60; // the biggest room's tail decays well into the denormal range

void reportSteadyAndSilence (benchmark::State& state, const WindowTimes& steady, const WindowTimes& silence,
                             const std::vector<StateProbe>& probes)
{
    state.counters["steady_ns"] = steady.meanNs();
    state.counters["silence_ns"] = silence.meanNs();
    state.counters["worst_ns"] = silence.worstNs;
    state.counters["last10s_ns"] = silence.tailNs (10);
    state.counters["worst/steady"] = steady.worstNs > 0.0 ? silence.worstNs / steady.worstNs : 0.0;
    state.SetLabel (probeReport (probes));
}

//==============================================================================

// A processor playing channel 0 with the given stage on, after host blocks
// that build the crossfade ramp at the channel block length and let the stage
// finish switching on; null (the benchmark skipped) when the stage is not on.
std::unique_ptr<VandrelProcess> makeStageProcessor (benchmark::State& state, Stage stage, double rate, int block)
{
    auto processor = bench::makePlayingProcessor (state, 1, rate, block, stripConfiguration (1, stage, false));
    if (processor == nullptr || !checkStage (state, *processor, stage))
        return nullptr;
    bench::ToneBlock tone (block);
    for (int i = 0; i < 8; ++i)
    {
        tone.next();
        processor->processBlock (tone.buffer, tone.midi);
    }
    return processor;
}

// One stage of channel 0 on its own, per block at the channel rate.
void stageAlone (benchmark::State& state, Stage stage, double rate, int block)
{
    auto processor = makeStageProcessor (state, stage, rate, block);
    if (processor == nullptr)
        return;

    const int n = processor->miCrossfadeLength;
    constexpr int kSourceBlocks = 64;
    std::vector<float> source ((size_t)(n * kSourceBlocks)), work ((size_t)n);
    SignalSource signal;
    signal.steady (source.data(), (int)source.size());

    const ScopedFloatMode flush (true);
    for (int i = 0; i < kSourceBlocks; ++i)
        runStage (*processor, stage, source.data() + (size_t)(i * n), n); // warm-up
    signal.steady (source.data(), (int)source.size());

    int next = 0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        std::memcpy (work.data(), source.data() + (size_t)(next * n), sizeof (float) * (size_t)n);
        next = (next + 1) % kSourceBlocks;
        runStage (*processor, stage, work.data(), n);
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (state.iterations() > 0)
        state.counters["budget%"] = 100.0 * elapsed.count() / (double)state.iterations() / (n / kChannelRate);
    // The compressor's gain reduction at the end, in dB.
    if (stage == Stage::compressor || stage == Stage::all)
        state.counters["reduction_dB"] =
            -20.0 * std::log10 (std::max (processor->mpCompressor[0]->getCurrentGain(), 1.0e-6f));
    processor.reset();
}

// The power amplifiers (or equalisers, or exciters) of channels 0 to 3 (or
// 0 to 7) side by side in SIMD lanes, per block at the channel rate;
// "budget%" is per channel, to set beside stageAlone.
void stageLanes (benchmark::State& state, Stage stage, double rate, int block)
{
    constexpr int kMaxLanes = 8;
    const int count = (int)state.range (0);
    if (count < 1 || count > kMaxLanes)
    {
        state.SkipWithError ("1 to 8 lanes");
        return;
    }
    auto processor = bench::makePlayingProcessor (state, count, rate, block, stripConfiguration (count, stage, false));
    if (processor == nullptr || !checkStage (state, *processor, stage))
        return;
    bench::ToneBlock tone (block);
    for (int i = 0; i < 8; ++i)
    {
        tone.next();
        processor->processBlock (tone.buffer, tone.midi);
    }

    const int n = processor->miCrossfadeLength;
    constexpr int kSourceBlocks = 64;
    std::vector<float> source ((size_t)(n * kSourceBlocks)), work ((size_t)(n * count));
    SignalSource signal;
    signal.steady (source.data(), (int)source.size());
    float* lanes[kMaxLanes];
    PowerAmpSimulation* powerAmps[kMaxLanes];
    SixBandEqualizer* equalizers[kMaxLanes];
    ExciterFilter* exciters[kMaxLanes];
    for (int k = 0; k < count; ++k)
    {
        lanes[k] = work.data() + (size_t)(k * n);
        powerAmps[k] = processor->mpPowerAmp[(size_t)k].get();
        equalizers[k] = processor->mpEqualizer[(size_t)k].get();
        exciters[k] = processor->mpExciter[(size_t)k].get();
    }

    const ScopedFloatMode flush (true);
    int next = 0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (int k = 0; k < count; ++k)
            std::memcpy (lanes[k], source.data() + (size_t)(((next + k) % kSourceBlocks) * n),
                         sizeof (float) * (size_t)n);
        next = (next + 1) % kSourceBlocks;
        if (stage == Stage::powerAmp)
            PowerAmpSimulation::processLanes (powerAmps, lanes, count, n);
        else if (stage == Stage::equalizer)
            SixBandEqualizer::processLanes (equalizers, lanes, count, n);
        else
            ExciterFilter::processLanes (exciters, lanes, count, n);
        benchmark::DoNotOptimize (work.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (state.iterations() > 0)
        state.counters["budget%"] = 100.0 * elapsed.count() / (double)state.iterations() / count / (n / kChannelRate);
    processor.reset();
}

// processBlock with 20 channels, Overload on, every stage on (or, for
// comparison, none: the cabinet's three-kernel convolution alone).
void fullStrip (benchmark::State& state, Stage stages, double rate, int block)
{
    const int channels = (int)state.range (0);
    auto processor =
        bench::makePlayingProcessor (state, channels, rate, block, stripConfiguration (channels, stages, true));
    if (processor == nullptr || !checkStage (state, *processor, stages))
        return;

    bench::timeProcessBlocks (state, *processor, rate, block, 8);
    processor.reset();
}

// Not timed: renders 20 channels with every stage and Overload on (48 kHz /
// 128, a tone with loud and quiet stretches, every host block length from 1
// to 128 in turn) and writes both sides' samples as raw floats to the file
// VANDREL_STRIP_RENDER names, so that two builds' outputs can be compared
// byte for byte. Skipped without it. Two processes plan the same transforms
// only with the same FFT wisdom: VANDREL_STRIP_WISDOM names a wisdom file
// that is used when it exists and written after the render when not.
void fullStripRender (benchmark::State& state)
{
    const char* path = std::getenv ("VANDREL_STRIP_RENDER");
    if (path == nullptr || *path == 0)
    {
        state.SkipWithError ("VANDREL_STRIP_RENDER names no file");
        return;
    }
    bench::useTemporaryDataTree();
    const char* wisdomPath = std::getenv ("VANDREL_STRIP_WISDOM");
    const juce::File shared = wisdomPath != nullptr && *wisdomPath != 0 ? juce::File (wisdomPath) : juce::File();
    const auto own = juce::File (std::getenv ("VANDREL_DATA_ROOT"))
                         .getChildFile ("Pellamar")
                         .getChildFile ("Vandrel Orbalune")
                         .getChildFile ("fftw-wisdom.dat");
    const bool seeded = shared != juce::File() && shared.existsAsFile();
    if (seeded && !(own.getParentDirectory().createDirectory() && shared.copyFileTo (own)))
    {
        state.SkipWithError ("the wisdom file could not be copied");
        return;
    }
    constexpr int kBlock = 128;
    auto processor =
        bench::makePlayingProcessor (state, 20, 48000.0, kBlock, stripConfiguration (20, Stage::all, true));
    if (processor == nullptr || !checkStage (state, *processor, Stage::all))
        return;

    std::vector<float> out;
    for (auto _ : state)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (int block = 0; block < 3000; ++block)
        {
            const int n = 1 + (block * 37) % kBlock;
            const float level = (block / 200) % 2 == 0 ? 0.6f : 0.02f;
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            for (int i = 0; i < n; ++i, phase += 0.031)
                view.setSample (0, i, level * (float)std::sin (phase));
            view.copyFrom (1, 0, view, 0, 0, n);
            processor->processBlock (view, midi);
            for (int i = 0; i < n; ++i)
                for (int side = 0; side < 2; ++side)
                    out.push_back (view.getSample (side, i));
        }
    }
    std::FILE* file = std::fopen (path, "wb");
    if (file == nullptr || std::fwrite (out.data(), sizeof (float), out.size(), file) != out.size())
        state.SkipWithError ("the render could not be written");
    if (file != nullptr)
        std::fclose (file);
    processor.reset();
    if (shared != juce::File() && !seeded && !own.copyFileTo (shared))
        state.SkipWithError ("the wisdom file could not be written");
}

// Steady signal, a loud burst, then silence through one stage (or the five)
// of channel 0, called directly under the given floating-point mode.
void silenceAfterBurst (benchmark::State& state, Stage stage, double rate, int block, bool flush)
{
    auto processor = makeStageProcessor (state, stage, rate, block);
    if (processor == nullptr)
        return;

    const int n = processor->miCrossfadeLength;
    const int blocksPerSecond = (int)(kChannelRate / n);
    std::vector<float> work ((size_t)n);
    auto probes = stateProbes (*processor);
    auto noScan = [] (double) {};

    for (auto _ : state)
    {
        const ScopedFloatMode mode (flush);
        SignalSource signal;
        auto run = [&] { runStage (*processor, stage, work.data(), n); };
        timeWindows (
            kWarmUpSeconds, blocksPerSecond, [&] { signal.steady (work.data(), n); }, run, noScan);
        const auto steady = timeWindows (
            kSteadySeconds, blocksPerSecond, [&] { signal.steady (work.data(), n); }, run, noScan);
        for (int b = 0; b < (int)(kBurstSeconds * blocksPerSecond); ++b)
        {
            signal.burst (work.data(), n);
            run();
        }
        const auto silence = timeWindows (
            kSilenceSeconds, blocksPerSecond, [&] { std::fill (work.begin(), work.end(), 0.0f); }, run,
            [&] (double seconds) { scanProbes (probes, seconds); });
        reportSteadyAndSilence (state, steady, silence, probes);
    }
    processor.reset();
}

// The same through processBlock with 20 channels, every stage on and
// Overload on; processBlock flushes denormals itself. The probes look at
// channel 0.
void silenceAfterBurstFullStrip (benchmark::State& state, double rate, int block)
{
    const int channels = (int)state.range (0);
    auto processor =
        bench::makePlayingProcessor (state, channels, rate, block, stripConfiguration (channels, Stage::all, true));
    if (processor == nullptr)
        return;
    if (!checkStage (state, *processor, Stage::all))
        return;

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocksPerSecond = (int)(rate / block);
    auto probes = stateProbes (*processor);
    auto noScan = [] (double) {};
    // The source runs at the host rate here; its tone is a little higher.
    SignalSource signal;
    auto fill = [&] (bool burst)
    {
        auto* left = buffer.getWritePointer (0);
        burst ? signal.burst (left, block) : signal.steady (left, block);
        buffer.copyFrom (1, 0, buffer, 0, 0, block);
    };
    auto run = [&] { processor->processBlock (buffer, midi); };

    for (auto _ : state)
    {
        timeWindows (
            kWarmUpSeconds, blocksPerSecond, [&] { fill (false); }, run, noScan);
        const auto steady = timeWindows (
            kSteadySeconds, blocksPerSecond, [&] { fill (false); }, run, noScan);
        for (int b = 0; b < (int)(kBurstSeconds * blocksPerSecond); ++b)
        {
            fill (true);
            run();
        }
        // Zero samples, not a buffer marked clear: a host that sends silence.
        const auto silence = timeWindows (
            kSilenceSeconds, blocksPerSecond,
            [&]
            {
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), block);
            },
            run, [&] (double seconds) { scanProbes (probes, seconds); });
        reportSteadyAndSilence (state, steady, silence, probes);
    }
    processor.reset();
}
} // namespace

#define VANDREL_STAGE_ALONE(name, stage)                                                                               \
    BENCHMARK_CAPTURE (stageAlone, name##_48k_128, stage, 48000.0, 128)->Unit (benchmark::kNanosecond);                \
    BENCHMARK_CAPTURE (stageAlone, name##_96k_64, stage, 96000.0, 64)->Unit (benchmark::kNanosecond)

VANDREL_STAGE_ALONE (power_amp, Stage::powerAmp);
VANDREL_STAGE_ALONE (equalizer, Stage::equalizer);
VANDREL_STAGE_ALONE (exciter, Stage::exciter);
VANDREL_STAGE_ALONE (compressor, Stage::compressor);
VANDREL_STAGE_ALONE (reverb_cathedral, Stage::reverb);
VANDREL_STAGE_ALONE (all_five, Stage::all);

BENCHMARK_CAPTURE (stageLanes, power_amp_48k_128, Stage::powerAmp, 48000.0, 128)
    ->Arg (4)
    ->Arg (8)
    ->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (stageLanes, equalizer_48k_128, Stage::equalizer, 48000.0, 128)
    ->Arg (4)
    ->Arg (8)
    ->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (stageLanes, exciter_48k_128, Stage::exciter, 48000.0, 128)
    ->Arg (4)
    ->Arg (8)
    ->Unit (benchmark::kNanosecond);

BENCHMARK_CAPTURE (fullStrip, overload_48k_128, Stage::all, 48000.0, 128)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (fullStrip, overload_96k_64, Stage::all, 96000.0, 64)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (fullStrip, overload_stages_off_48k_128, Stage::none, 48000.0, 128)
    ->Arg (20)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (fullStrip, overload_stages_off_96k_64, Stage::none, 96000.0, 64)
    ->Arg (20)
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (fullStripRender)->Iterations (1)->Unit (benchmark::kMillisecond);

#define VANDREL_SILENCE_AFTER_BURST(name, stage)                                                                       \
    BENCHMARK_CAPTURE (silenceAfterBurst, name##_48k_128_flush, stage, 48000.0, 128, true)                             \
        ->Iterations (1)                                                                                               \
        ->Unit (benchmark::kMillisecond);                                                                              \
    BENCHMARK_CAPTURE (silenceAfterBurst, name##_48k_128_ieee, stage, 48000.0, 128, false)                             \
        ->Iterations (1)                                                                                               \
        ->Unit (benchmark::kMillisecond);                                                                              \
    BENCHMARK_CAPTURE (silenceAfterBurst, name##_96k_64_flush, stage, 96000.0, 64, true)                               \
        ->Iterations (1)                                                                                               \
        ->Unit (benchmark::kMillisecond);                                                                              \
    BENCHMARK_CAPTURE (silenceAfterBurst, name##_96k_64_ieee, stage, 96000.0, 64, false)                               \
        ->Iterations (1)                                                                                               \
        ->Unit (benchmark::kMillisecond)

VANDREL_SILENCE_AFTER_BURST (power_amp, Stage::powerAmp);
VANDREL_SILENCE_AFTER_BURST (equalizer, Stage::equalizer);
VANDREL_SILENCE_AFTER_BURST (exciter, Stage::exciter);
VANDREL_SILENCE_AFTER_BURST (compressor, Stage::compressor);
VANDREL_SILENCE_AFTER_BURST (reverb_cathedral, Stage::reverb);
VANDREL_SILENCE_AFTER_BURST (all_five, Stage::all);

BENCHMARK_CAPTURE (silenceAfterBurstFullStrip, overload_48k_128, 48000.0, 128)
    ->Arg (20)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (silenceAfterBurstFullStrip, overload_96k_64, 96000.0, 64)
    ->Arg (20)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
