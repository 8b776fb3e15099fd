// Arbitrary bytes as a host state chunk, whole and cut short, restored into
// one processor that lives for the whole run (as a host keeps its instance
// between loads), then the processor's own chunk restored again. The data
// tree is a folder of its own; notices go to the log only.
#include "core/Logging.h"
#include "core/StateChunk.h"
#include "core/VandrelProcess.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
juce::ScopedJuceInitialiser_GUI* gpFramework = nullptr;
VandrelProcess* gpProcessor = nullptr;

void pumpMessages()
{
    // What a restore posts (impulse requests, browser events) is delivered,
    // so that nothing piles up from one input to the next.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vandrel-fuzz-chunk-" + juce::String (juce::Time::currentTimeMillis()));
    root.createDirectory();
    setenv ("VANDREL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);

    // Kept for the life of the process: the framework and the processor are
    // built once, never torn down between inputs.
    gpFramework = new juce::ScopedJuceInitialiser_GUI();
    StateChunk::setMessageBoxHandler ([] (const juce::String&, const juce::String&) {});
    gpProcessor = new VandrelProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = *gpProcessor;
    const int length = (int)juce::jmin (size, (size_t)1 << 20);
    processor.setStateInformation (data, length);
    processor.setStateInformation (data, length / 2);
    processor.setStateInformation (size > 0 ? data : nullptr, length > 0 ? length - 1 : 0);

    // Whatever was restored writes a chunk that restores.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    pumpMessages();
    processor.clearCabinetNotices();
    // The log text keeps every line of the process; it must not grow without end.
    gsLogText.clear();
    return 0;
}
