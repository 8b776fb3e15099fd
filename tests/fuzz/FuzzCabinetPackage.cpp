// Unpacks arbitrary bytes as a cabinet package, in both modes, in a folder of
// its own that is emptied after every input. Every fault is logged to the
// standard error without a file logger (-close_fd_mask=2 quiets it).
#include "cabinets/CabinetPackage.h"
#include "core/Logging.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace
{
const juce::File& fuzzFolder()
{
    static const juce::File folder = []
    {
        auto created = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("vandrel-fuzz-package-" + juce::String (juce::Time::currentTimeMillis()));
        created.createDirectory();
        return created;
    }();
    return folder;
}

void emptyFolder (const juce::File& folder)
{
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        entry.setReadOnly (false, true);
        entry.deleteRecursively();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::File& folder = fuzzFolder();
    const juce::File package = folder.getChildFile ("Fuzz.pmcab");
    if (package.replaceWithData (data, size) || size == 0)
    {
        bool verified = false;
        unpackCabinetPackage (package.getFullPathName(), false, verified, "d41d8cd98f00b204e9800998ecf8427e");
    }

    const juce::File information = folder.getChildFile ("Fuzz.infocab");
    if (information.replaceWithData (data, size) || size == 0)
    {
        bool verified = false;
        unpackCabinetPackage (information.getFullPathName(), true, verified, {});
    }

    emptyFolder (folder);
    // The log text keeps every line of the process; millions of inputs must
    // not pile up there. Nothing else runs in this process to read it.
    gsLogText.clear();
    return 0;
}
