// File attributes. The plug-in's folders and files must stay writable for
// every later run, so it clears the read-only state of what it creates.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Makes a file writable, or a folder and everything under it when recursive.
// Returns false when any change failed.
bool clearReadOnly (const juce::File& fileOrFolder, bool recursive);

// Creates the folder with its missing parents unless it already exists, then
// makes it and everything under it writable. True when the folder exists
// afterwards.
bool createWritableFolder (const juce::File& folder);
} // namespace platform
