#include "platform/DataFolders.h"

#include <cstdlib>

namespace platform
{
namespace
{
    juce::String environmentValue (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    }
} // namespace

juce::File getApplicationDataRoot()
{
    // Only absolute paths are taken: a relative value would depend on the host's
    // working folder.
    const auto root = environmentValue ("VANDREL_DATA_ROOT");
    if (juce::File::isAbsolutePath (root))
        return juce::File (root);

    const auto xdg = environmentValue ("XDG_DATA_HOME");
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".local")
        .getChildFile ("share");
}

juce::File getUserDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace platform
