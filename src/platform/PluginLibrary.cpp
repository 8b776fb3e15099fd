/*
 * Finds the library by asking the dynamic loader which file holds the address of libraryAnchor,
 * unless an override is set. The running executable is the last resort.
 */
#include "platform/PluginLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace platform
{
namespace
{
    std::mutex gOverrideLock;
    juce::File gLibraryOverride;

    // Any address inside this library identifies it to the dynamic loader.
    void libraryAnchor() {}
} // namespace

juce::File getPluginLibraryFile()
{
    {
        const std::lock_guard<std::mutex> lock (gOverrideLock);
        // A default File stands for "no override", so that value cannot itself be given as an
        // answer.
        if (gLibraryOverride != juce::File())
            return gLibraryOverride;
    }

    Dl_info info{};
    // The loader may report a relative name, which would depend on the working folder, so only an
    // absolute one is taken.
    if (dladdr (reinterpret_cast<void*> (&libraryAnchor), &info) != 0 && info.dli_fname != nullptr &&
        juce::File::isAbsolutePath (info.dli_fname))
        return juce::File (juce::String::fromUTF8 (info.dli_fname));

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

void setPluginLibraryFileOverride (const juce::File& file)
{
    const std::lock_guard<std::mutex> lock (gOverrideLock);
    gLibraryOverride = file;
}
} // namespace platform
