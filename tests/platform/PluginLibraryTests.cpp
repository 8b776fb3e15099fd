// The file of the library that holds the plug-in's code, and its override.
#include "platform/PluginLibrary.h"

#include <gtest/gtest.h>

namespace
{
TEST (PluginLibrary, FindsTheFileThatHoldsThisCode)
{
    const auto library = platform::getPluginLibraryFile();
    EXPECT_TRUE (library.existsAsFile()) << library.getFullPathName();
    EXPECT_EQ (library, juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    const juce::File elsewhere ("/opt/host/plugins/Vandrel Orbalune.so");
    platform::setPluginLibraryFileOverride (elsewhere);
    EXPECT_EQ (platform::getPluginLibraryFile(), elsewhere);
    platform::setPluginLibraryFileOverride ({});
    EXPECT_EQ (platform::getPluginLibraryFile(), library);
}
} // namespace
