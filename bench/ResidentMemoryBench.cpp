// Resident memory of one prepared instance: 20 channels playing Caldora at
// 96 kHz, read from /proc/self/statm after prepareToPlay, for host blocks of
// 128, 512 and 2048 samples.
//
// "instance_MB" is the growth of the process's resident set from before the
// processor was built to after its preparation; "resident_MB" the whole
// process. Run this benchmark alone (--benchmark_filter=ResidentMemory), as
// memory the allocator keeps from an earlier benchmark would count as well.
//
// Beside it, where the memory goes:
//   built_MB        growth from building the 20 channels (before preparation)
//   stacks_MB       resident thread stacks (8 MB anonymous mappings)
//   file_MB         resident file-backed pages (code, embedded banks)
//   kernels_MB      the engines' kernel spectra (4 banks x 3 kernels per size)
//   engine_fft_MB   the engines' block buffers, their own transforms' arrays
//                   (or, once, those of the host's shared scratch)
//   thread_fft_MB   the impulse threads' transforms' arrays, final kernels
//                   and kernel scratch (the spectra go straight into results)
//   bank_copies     distinct unpacked banks alive, bank_copies_MB their size
#include "BenchProcessor.h"

#include "cabinets/ImpulseComputation.h"
#include "cabinets/ImpulseThread.h"
#include "cabinets/SharedBankCache.h"
#include "dsp/ConvolutionScratch.h"

#include <fstream>
#include <sstream>
#include <string>

namespace
{
constexpr double kMB = 1024.0 * 1024.0;

double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double)resident * (double)sysconf (_SC_PAGESIZE);
}

// Resident bytes of thread stacks and of file-backed mappings, from smaps.
struct MappingShares
{
    double stacks = 0.0;
    double files = 0.0;
};

MappingShares readMappingShares()
{
    MappingShares shares;
    std::ifstream smaps ("/proc/self/smaps");
    std::string line;
    bool isStack = false, isFile = false;
    while (std::getline (smaps, line))
    {
        std::istringstream fields (line);
        std::string first;
        fields >> first;
        if (first.find ('-') != std::string::npos && first.back() != ':')
        {
            // A mapping header: range, permissions, offset, device, inode, path.
            const auto dash = first.find ('-');
            const unsigned long begin = std::stoul (first.substr (0, dash), nullptr, 16);
            const unsigned long end = std::stoul (first.substr (dash + 1), nullptr, 16);
            std::string perms, offset, device, inode, path;
            fields >> perms >> offset >> device >> inode;
            std::getline (fields, path);
            const bool anonymous = inode == "0";
            isFile = !anonymous;
            isStack = anonymous && (end - begin) == 8u * 1024u * 1024u && perms.rfind ("rw", 0) == 0;
        }
        else if (first == "Rss:")
        {
            double kb = 0.0;
            fields >> kb;
            if (isStack)
                shares.stacks += kb * 1024.0;
            else if (isFile)
                shares.files += kb * 1024.0;
        }
    }
    return shares;
}

struct EngineShares
{
    double kernels = 0.0;
    double engineFft = 0.0;
    double threadFft = 0.0;
};

// The floats of every size 2048 .. n added up.
double sizesUpTo (double n)
{
    double sum = 0.0;
    for (int size = FftSetBySize::kMinSize; size <= (int)n; size <<= 1)
        sum += size;
    return sum;
}

EngineShares engineShares (const VandrelProcess& processor, int channels)
{
    EngineShares shares;
    constexpr double kFloat = sizeof (float);
    for (int c = 0; c < channels; ++c)
    {
        const auto* engine = processor.mpSimulation[(size_t)c].get();
        if (engine == nullptr)
            continue;
        const double n = engine->getFftSize();
        for (const auto& set : engine->mKernelSets)
            shares.kernels +=
                (double)set.miSize * VandrelSimulationHP::kNumBanks * VandrelSimulationHP::kNumKernels * kFloat;
        // Dry out (n - 1792) and history, three inputs and their spectra, two
        // overlaps; with a set of its own, the set's work arrays (2n), a
        // buffer per size and two inverse outputs.
        double engineFloats = (n - VandrelSimulationHP::kImpulseLength) + VandrelSimulationHP::kMaxDryDelay + 8.0 * n;
        if (engine->mpFftSet != nullptr)
            engineFloats += sizesUpTo (n) + 4.0 * n;
        shares.engineFft += engineFloats * kFloat;
        // The forward transforms' shared work arrays (2n); three final
        // kernels of 2048; the mix, spectrum and inverse scratch; the
        // 2048-point inverse's arrays.
        shares.threadFft +=
            (2.0 * n + 3.0 * ImpulseComputation::kKernelImpulseLength + ImpulseComputation::kMixLength + 4.0 * 2048.0) *
            kFloat;
    }
    if (const auto* scratch = processor.getConvolutionScratch())
    {
        // Shared by every engine: the set's work arrays and a buffer per
        // size, and two inverse outputs of the largest size.
        double largest = 0.0;
        for (int size = FftSetBySize::kMinSize; scratch->covers (size); size <<= 1)
            largest = size;
        shares.engineFft += (sizesUpTo (largest) + 4.0 * largest) * kFloat;
    }
    return shares;
}

void residentMemory (benchmark::State& state)
{
    constexpr int channels = 20;
    constexpr double rate = 96000.0;
    const int block = (int)state.range (0);

    for (auto _ : state)
    {
        const double before = residentBytes();
        std::unique_ptr<VandrelProcess> processor;
        double built = 0.0;
        processor = bench::makePlayingProcessor (state, channels, rate, block,
                                                 [&] (VandrelProcess&) { built = residentBytes() - before; });
        if (processor == nullptr)
            return;
        const double after = residentBytes();
        const MappingShares mappings = readMappingShares();
        const EngineShares engines = engineShares (*processor, channels);
        const auto banks = SharedBankCache::getInstance().getStats();

        state.counters["instance_MB"] = (after - before) / kMB;
        state.counters["resident_MB"] = after / kMB;
        state.counters["built_MB"] = built / kMB;
        state.counters["stacks_MB"] = mappings.stacks / kMB;
        state.counters["file_MB"] = mappings.files / kMB;
        state.counters["kernels_MB"] = engines.kernels / kMB;
        state.counters["engine_fft_MB"] = engines.engineFft / kMB;
        state.counters["thread_fft_MB"] = engines.threadFft / kMB;
        state.counters["bank_copies"] = (double)banks.liveEntries;
        state.counters["bank_copies_MB"] = (double)banks.liveBytes / kMB;

        processor.reset();
    }
}

BENCHMARK (residentMemory)->Name ("ResidentMemory/20ch/96k")->Arg (128)->Arg (512)->Arg (2048)->Iterations (1);
} // namespace
