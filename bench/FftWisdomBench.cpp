// What a process pays to build its transforms, with FFTW's remembered plans
// in the data folder (a second process: the file the first one saved) and
// without them (the first process, or one whose file was damaged):
//   construction: the processor's constructor, which is the host's effOpen;
//                 target with the file present: under 50 ms;
//   new size:     the transform sets a block size change builds for 2048 to
//                 8192 (the engine's and the impulse thread's three);
//   prepare:      prepareToPlay at 96 kHz / 4096 after a construction: the
//                 same sizes, and the channels' impulses computed and waited
//                 for.
// Each iteration starts as a new process does: FFTW's wisdom forgotten, the
// file read again (present) or deleted (absent).
#include <benchmark/benchmark.h>

#include "BenchProcessor.h"
#include "dsp/FftSetBySize.h"
#include "dsp/FftWisdom.h"

#include <memory>

namespace
{
// The wisdom file for every size the benchmarks plan, made once by a first
// process's work and kept, as that process saved it.
const juce::MemoryBlock& savedWisdom()
{
    static const juce::MemoryBlock saved = []
    {
        bench::useTemporaryDataTree();
        FftWisdom::forgetForNewProcess();
        auto processor = std::make_unique<VandrelProcess>();
        processor->setRateAndBufferSizeDetails (96000.0, 4096);
        processor->prepareToPlay (96000.0, 4096);
        processor.reset();
        juce::MemoryBlock contents;
        FftWisdom::getWisdomFile().loadFileAsData (contents);
        return contents;
    }();
    return saved;
}

// Each iteration as a new process starts: FFTW's wisdom forgotten, the saved
// file back in place (argument 1) or none (0). Untimed, the processor that
// makeProcessor returns (or none) is built before timed runs on it, and
// destroyed after.
template <typename MakeProcessor, typename Timed>
void eachAsNewProcess (benchmark::State& state, MakeProcessor makeProcessor, Timed timed)
{
    const bool withFile = state.range (0) != 0;
    const auto& saved = savedWisdom();
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto file = FftWisdom::getWisdomFile();
        if (withFile)
            file.replaceWithData (saved.getData(), saved.getSize());
        else
            file.deleteFile();
        FftWisdom::forgetForNewProcess();
        if (saved.isEmpty() || file.existsAsFile() != withFile)
        {
            state.SkipWithError ("the wisdom file could not be set up");
            break;
        }
        std::unique_ptr<VandrelProcess> processor = makeProcessor();
        state.ResumeTiming();
        timed (processor);
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    state.SetLabel (withFile ? "wisdom present" : "wisdom absent");
}

std::unique_ptr<VandrelProcess> noProcessor()
{
    return nullptr;
}

void processorConstruction (benchmark::State& state)
{
    eachAsNewProcess (state, noProcessor,
                      [] (std::unique_ptr<VandrelProcess>& processor)
                      { processor = std::make_unique<VandrelProcess>(); });
    if (state.range (0) != 0)
        state.counters["target_ms"] = 50.0;
}

void transformSetsForANewSize (benchmark::State& state)
{
    eachAsNewProcess (state, noProcessor,
                      [] (std::unique_ptr<VandrelProcess>&)
                      {
                          for (int set = 0; set < 4; ++set)
                          {
                              const FftSetBySize sizes (8192);
                              benchmark::DoNotOptimize (sizes.getFft (2));
                          }
                      });
}

void prepareAtANewSize (benchmark::State& state)
{
    eachAsNewProcess (
        state, [] { return std::make_unique<VandrelProcess>(); },
        [] (std::unique_ptr<VandrelProcess>& processor)
        {
            processor->setRateAndBufferSizeDetails (96000.0, 4096);
            processor->prepareToPlay (96000.0, 4096);
        });
}
} // namespace

BENCHMARK (processorConstruction)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (transformSetsForANewSize)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (prepareAtANewSize)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (3);
