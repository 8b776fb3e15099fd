// Where the plug-in's own library file is: the host loads it from anywhere,
// and files beside it ("StoreConfig.xml", an old configuration file) are read.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The shared library (or executable) that holds this code.
juce::File getPluginLibraryFile();

// Replaces the answer above, for tests; a default File restores the real query.
void setPluginLibraryFileOverride (const juce::File& file);
} // namespace platform
