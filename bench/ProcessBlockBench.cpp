// The processor's whole block path, processBlock, with 2 and 20 channels of
// Caldora (the default cabinet, convolved on every channel) at 48 kHz / 128
// samples (resampled to 96 kHz around the mixer) and at 96 kHz / 64 samples.
// Cabinet, level, pan and fades are in the path, the other stages as far as
// they process. "budget%" is the share of the block's real-time duration in
// per cent.
//
// Beside it, the time from a microphone change to the new impulse being
// heard: the change goes to the channel's impulse thread, which mixes,
// transforms and installs the new kernels ("ready_ms", measured while the
// audio keeps running); the audio thread then convolves them beside the old
// ones for one block and crossfades over the next. "heard_ms" adds the worst
// case of that at real-time pace: up to one block until the next block
// starts, and the two blocks.
//
// The processor's data tree goes to a temporary folder, never the user's
// (BenchProcessor.h).
#include "BenchProcessor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
using bench::makePlayingProcessor;
using bench::ToneBlock;

void processBlock (benchmark::State& state, double rate, int block)
{
    const int channels = (int)state.range (0);
    auto processor = makePlayingProcessor (state, channels, rate, block);
    if (processor == nullptr)
        return;

    bench::timeProcessBlocks (state, *processor, rate, block, 4);
    processor.reset();
}

// Each iteration changes channel 0's microphone (back and forth between two)
// while an audio thread of its own plays the 20 channels at real-time pace,
// and waits for the impulse thread to install the new kernels.
void microphoneChangeToHeard (benchmark::State& state, double rate, int block)
{
    auto processor = makePlayingProcessor (state, 20, rate, block);
    if (processor == nullptr)
        return;

    std::atomic<bool> playing{true};
    std::thread audio (
        [&]
        {
            ToneBlock tone (block);
            const auto period = std::chrono::duration<double> (block / rate);
            auto due = Clock::now();
            while (playing)
            {
                tone.next();
                {
                    const juce::ScopedLock lock (processor->getCallbackLock());
                    processor->processBlock (tone.buffer, tone.midi);
                }
                due += std::chrono::duration_cast<Clock::duration> (period);
                std::this_thread::sleep_until (due);
            }
        });

    auto& engine = *processor->mpSimulation[0];
    const int microphone = hostIndexOf (0, kDescMikingMicrophone);
    double readySeconds = 0.0;
    bool toggle = false;
    // Waits for the flag to take the value, at most five seconds.
    auto waitFor = [&engine] (bool ready)
    {
        const auto deadline = Clock::now() + std::chrono::seconds (5);
        while (engine.mbNewImpulseReady != ready)
        {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    for (auto _ : state)
    {
        // The previous impulse has been switched in.
        if (!waitFor (false))
        {
            state.SkipWithError ("the audio thread did not switch the impulse in");
            break;
        }
        toggle = !toggle;
        const auto start = Clock::now();
        processor->setParameter (microphone, toggle ? 0.25f : 0.625f);
        if (!waitFor (true))
        {
            state.SkipWithError ("no new impulse within five seconds");
            break;
        }
        const std::chrono::duration<double> ready = Clock::now() - start;
        readySeconds += ready.count();
        state.SetIterationTime (ready.count());
    }
    playing = false;
    audio.join();

    if (state.iterations() > 0)
    {
        const double readyMs = 1000.0 * readySeconds / (double)state.iterations();
        state.counters["ready_ms"] = readyMs;
        state.counters["heard_ms"] = readyMs + 3000.0 * block / rate;
    }
    processor.reset();
}
} // namespace

BENCHMARK_CAPTURE (processBlock, caldora_48k_128, 48000.0, 128)->Arg (2)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, caldora_96k_64, 96000.0, 64)->Arg (2)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, caldora_48k_512, 48000.0, 512)->Arg (2)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (microphoneChangeToHeard, 20ch_48k_128, 48000.0, 128)
    ->UseManualTime()
    ->Iterations (50)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (microphoneChangeToHeard, 20ch_96k_64, 96000.0, 64)
    ->UseManualTime()
    ->Iterations (50)
    ->Unit (benchmark::kMillisecond);
