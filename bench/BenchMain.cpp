// Benchmark entry point: JUCE's GUI support is initialised once for the whole
// run, as the plug-in's entry point does, so the benchmark thread is the
// message thread and engines that post to it can be built. Processors built
// here never reach the store: it is a closed port on the loopback address.
#include "network/NetworkSettings.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto settings = getNetworkSettings();
    settings.msStoreRoot = "https://127.0.0.1:9/";
    setNetworkSettings (settings);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
