// The parts of stored paths. Paths kept in state chunks and presets may come from
// Windows (reverse solidus) or from this system (solidus), so both count as
// separators here.
#pragma once

#include <juce_core/juce_core.h>

namespace storedpath
{
inline int lastSeparator (const juce::String& path)
{
    return juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
}

// The text after the last separator; the whole text when there is none.
inline juce::String fileNameOf (const juce::String& path)
{
    return path.substring (lastSeparator (path) + 1);
}

// The text before the last separator; empty when there is none.
inline juce::String folderOf (const juce::String& path)
{
    const int separator = lastSeparator (path);
    return separator < 0 ? juce::String() : path.substring (0, separator);
}

// From the last "." on, when that "." comes after the last separator; else empty.
inline juce::String extensionOf (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    return dot > lastSeparator (path) ? path.substring (dot) : juce::String();
}

// The file name up to its last "."; the whole file name when it has none.
inline juce::String nameWithoutExtensionOf (const juce::String& path)
{
    const auto name = fileNameOf (path);
    const int dot = name.lastIndexOfChar ('.');
    return dot < 0 ? name : name.substring (0, dot);
}

// A path this system can open: absolute, and naming an existing file.
inline bool isExistingFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}
} // namespace storedpath
