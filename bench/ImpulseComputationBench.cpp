// Time from an impulse request to finished kernels (three kernels, their
// spectra at every FFT size up to N) for N = 2048, 4096 and 8192: with a
// cabinet change (a data file read, checked and unpacked, then everything
// mixed anew) and without (a microphone setting changed on the loaded bank),
// at 96 kHz and at 88.2 kHz (with the rate conversion).
#include <benchmark/benchmark.h>

#include <cmath>
#include <juce_core/juce_core.h>

#include "../tools/generators/ImpulseBankWriter.h"
#include "cabinets/ImpulseComputation.h"

namespace
{
double benchSample (int block, int i)
{
    uint32_t h = (uint32_t)(block * 7919 + i + 17) * 2654435761u;
    h ^= h >> 13;
    return 0.5 * std::exp (-i / 300.0) * ((double)h / 4294967296.0 * 2.0 - 1.0);
}

// Two cabinet data files in a temporary folder, made once.
struct BenchCabinets
{
    BenchCabinets()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vandrel-bench-cabinets-" + juce::String (juce::Time::currentTimeMillis()));
        folder.createDirectory();
        const auto bank = ImpulseBankWriter::encodeBank (benchSample, ImpulseBankWriter::CheckForm::running);
        for (const char* name : {"Bench A", "Bench B"})
        {
            ImpulseBankWriter::HeaderFields fields;
            fields.name = name;
            const auto file = ImpulseBankWriter::makeDataFile (ImpulseBankWriter::makeHeader (fields), bank);
            folder.getChildFile (juce::String (name) + ".obl").replaceWithData (file.data(), file.size());
        }
    }
    ~BenchCabinets() { folder.deleteRecursively(); }

    CabinetDescription record (int which) const
    {
        CabinetDescription cabinet;
        cabinet.CabName = which == 0 ? "Bench A" : "Bench B";
        cabinet.CabType = kCabTypeGuitar;
        cabinet.CabPath = folder.getChildFile (cabinet.CabName + ".obl").getFullPathName();
        return cabinet;
    }

    juce::File folder;
};

const BenchCabinets& cabinets()
{
    static BenchCabinets instance;
    return instance;
}

void BM_RequestToFinishedKernels (benchmark::State& state)
{
    const int fftSize = (int)state.range (0);
    const bool cabinetChange = state.range (1) != 0;
    const double rate = state.range (2) != 0 ? 88200.0 : 96000.0;

    ImpulseComputation computation;
    computation.setFftSize (fftSize);

    ImpulseRequest request;
    request.mCabinet = cabinets().record (0);
    request.setOverload (0.5f);
    request.mfPhasmir = 0.1f;
    if (computation.computeImpulse (request, rate) != ImpulseComputation::Outcome::finished)
    {
        state.SkipWithError ("first computation failed");
        return;
    }

    int iteration = 0;
    for (auto _ : state)
    {
        ++iteration;
        request.mfDistance = (iteration % 2) != 0 ? 0.25f : 0.75f;
        request.mbParametersChanged = true;
        request.mbCabinetChanged = cabinetChange;
        if (cabinetChange)
            request.mCabinet = cabinets().record (iteration % 2);
        const auto outcome = computation.computeImpulse (request, rate);
        benchmark::DoNotOptimize (outcome);
        benchmark::DoNotOptimize (computation.getSpectrum (2, computation.getNumSpectra() - 1));
    }
    state.SetLabel (juce::String (cabinetChange ? "cabinet change" : "microphone change").toStdString() +
                    (rate == 88200.0 ? ", 88.2 kHz" : ", 96 kHz"));
}
} // namespace

BENCHMARK (BM_RequestToFinishedKernels)
    ->ArgNames ({"N", "cabinet", "rate44k"})
    ->ArgsProduct ({{2048, 4096, 8192}, {0, 1}, {0, 1}})
    ->Unit (benchmark::kMillisecond);
