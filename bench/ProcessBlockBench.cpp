// The processor's whole block path, processBlock, with 2 and 20 channels at
// 48 kHz / 128 samples (resampled to 96 kHz around the mixer) and at 96 kHz /
// 64 samples. The channels keep their default settings: cabinet, level, pan
// and fades are in the path, the other stages as far as they process.
// "budget%" is the share of the block's real-time duration in per cent.
//
// The processor's data tree goes to a temporary folder, never the user's.
#include <benchmark/benchmark.h>

#include "cabinets/CabinetCatalogue.h"
#include "core/VandrelProcess.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
void useTemporaryDataTree()
{
    static const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("vandrel-bench-" + juce::String (juce::Time::currentTimeMillis()));
    root.createDirectory();
    setenv ("VANDREL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);
}

// The engines of a channel, as the channel management builds them.
void buildEngines (VandrelProcess& p, int c)
{
    float* row = p.mfVandrelParam + kParamsPerChannel * c;
    const auto slot = (size_t)c;
    if (p.mpPowerAmp[slot] == nullptr)
        p.mpPowerAmp[slot] = std::make_unique<PowerAmpSimulation> (&p, row);
    if (p.mpSimulation[slot] == nullptr)
        p.mpSimulation[slot] = createChannelSimulation (&p, row, c);
    if (p.mpEqualizer[slot] == nullptr)
        p.mpEqualizer[slot] = std::make_unique<SixBandEqualizer> (&p, row);
    if (p.mpExciter[slot] == nullptr)
        p.mpExciter[slot] = std::make_unique<ExciterFilter> (&p);
    if (p.mpCompressor[slot] == nullptr)
        p.mpCompressor[slot] = std::make_unique<Compressor> (&p, row);
    if (p.mpReverb[slot] == nullptr)
        p.mpReverb[slot] = std::make_unique<ReverbSimulation> (&p, row);
}

void processBlock (benchmark::State& state, double rate, int block)
{
    const int channels = (int)state.range (0);
    useTemporaryDataTree();
    auto processor = std::make_unique<VandrelProcess>();
    clearCabinetCatalogue();
    seedOfficialCabinets();
    processor->copyCabinetCatalogue();
    for (int c = 2; c < channels; ++c)
        buildEngines (*processor, c);
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->miNumChannels = channels;
    }
    processor->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i, phase += 0.031)
            buffer.setSample (0, i, 0.3f * (float)std::sin (phase));
        buffer.copyFrom (1, 0, buffer, 0, 0, block);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        state.counters["budget%"] = 100.0 * elapsed.count() / (double)state.iterations() / (block / rate);

    processor.reset();
    clearCabinetCatalogue();
}
} // namespace

BENCHMARK_CAPTURE (processBlock, 48k_128, 48000.0, 128)->Arg (2)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, 96k_64, 96000.0, 64)->Arg (2)->Arg (20)->Unit (benchmark::kMicrosecond);
