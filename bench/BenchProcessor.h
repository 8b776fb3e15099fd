// The prepared processor the processor benchmarks play: channels on and
// playing Caldora (the default cabinet), the data tree in a temporary folder,
// never the user's, and a steady tone to feed it.
#pragma once

#include <benchmark/benchmark.h>

#include "core/VandrelProcess.h"
#include "dsp/VandrelSimulationHP.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace bench
{
inline void useTemporaryDataTree()
{
    static const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("vandrel-bench-" + juce::String (juce::Time::currentTimeMillis()));
    root.createDirectory();
    setenv ("VANDREL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);
}

// A delivered impulse, waiting to be switched in or already heard.
inline bool hasImpulse (const VandrelSimulationHP& engine)
{
    const auto impulse = engine.getImpulse();
    return std::any_of (impulse.begin(), impulse.end(), [] (float x) { return x != 0.0f; });
}

// Sets a processor's parameters before it is prepared.
using ConfigureProcessor = std::function<void (VandrelProcess&)>;

// A processor with the given number of channels, all on and playing Caldora,
// configured, then prepared as a host prepares it. Null (and the benchmark
// skipped) when a channel has no impulse of Caldora.
inline std::unique_ptr<VandrelProcess> makePlayingProcessor (benchmark::State& state, int channels, double rate,
                                                             int block, const ConfigureProcessor& configure = {})
{
    useTemporaryDataTree();
    auto processor = std::make_unique<VandrelProcess>();
    processor->setNumChannels (channels, false);
    for (int c = 0; c < channels; ++c)
        processor->setParameter (hostIndexOf (c, kDescChannelOnOff), 1.0f);
    if (configure)
        configure (*processor);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    for (int c = 0; c < channels; ++c)
    {
        const auto* engine = processor->mpSimulation[(size_t)c].get();
        const char* fault = engine == nullptr                           ? "a channel has no convolution engine"
                            : processor->mbImpulseUnavailable[c]        ? "a channel's impulse is unavailable"
                            : engine->getCabinet().CabName != "Caldora" ? "a channel does not play Caldora"
                            : !engine->mbNewImpulseReady && !hasImpulse (*engine)
                                ? "a channel has no impulse of Caldora"
                                : nullptr;
        if (fault != nullptr)
        {
            state.SkipWithError (fault);
            return nullptr;
        }
    }
    return processor;
}

// A stereo host block of a steady sine, the same on both sides.
struct ToneBlock
{
    explicit ToneBlock (int n) : buffer (2, n) {}

    void next()
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.031)
            buffer.setSample (0, i, 0.3f * (float)std::sin (phase));
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double phase = 0.0;
};

// Times processBlock on tone blocks after a few untimed ones (which switch the
// impulses and stages in and fade the channels up) and reports "budget%",
// the share of the blocks' real-time duration.
inline void timeProcessBlocks (benchmark::State& state, VandrelProcess& processor, double rate, int block,
                               int untimedBlocks)
{
    ToneBlock tone (block);
    for (int i = 0; i < untimedBlocks; ++i)
    {
        tone.next();
        processor.processBlock (tone.buffer, tone.midi);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        tone.next();
        processor.processBlock (tone.buffer, tone.midi);
        benchmark::DoNotOptimize (tone.buffer.getReadPointer (0));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        state.counters["budget%"] = 100.0 * elapsed.count() / (double)state.iterations() / (block / rate);
}
} // namespace bench
