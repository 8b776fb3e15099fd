// Replacing a file's content without ever leaving it half written: the new
// content goes to a temporary file in the same folder, which is then renamed
// over the old one. Two writers racing leave one whole file, the last one's.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
enum class ReplaceResult
{
    written,
    readOnly, // the existing file is read-only: left as it is
    failed    // the temporary file could not be written or renamed: the old file stays
};

// True when the file exists and its owner may not write it (the permission
// bits, whoever runs the plug-in).
bool isReadOnlyFile (const juce::File& file);

ReplaceResult replaceFileContent (const juce::File& target, const void* data, size_t size);
// Reads a whole file from one open handle up to its end, so that a file
// renamed over meanwhile gives the old content whole rather than a mix
// (a size taken from the name could belong to the new one). False when it
// cannot be opened or read.
bool readFileContent (const juce::File& file, juce::MemoryBlock& content);
ReplaceResult replaceFileContent (const juce::File& target, const juce::String& text);
} // namespace platform
