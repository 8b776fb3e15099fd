// Files that only their owner may read: a folder of mode 0700 and files of
// mode 0600, whatever the process's umask. A file is replaced through a
// temporary sibling that is created with mode 0600 from the start and then
// renamed over the old one, so its content is never readable by others, not
// even for a moment, and a reader sees the old file or the new one whole.
#pragma once

#include "platform/FileReplacement.h"

#include <juce_core/juce_core.h>

namespace platform
{
// Creates the folder (missing parents with the usual modes) or, when it
// exists, narrows it to mode 0700. True when it exists with that mode.
bool makePrivateFolder (const juce::File& folder);

// Writes the bytes as the file's new content with mode 0600. A read-only
// file is replaced as well (its folder decides). The old content stays when
// this fails.
ReplaceResult replacePrivateFileContent (const juce::File& target, const void* data, size_t size);

// Writes the bytes as the new file target with mode 0600 unless a file of
// that name exists already: created, or exists (the file there stays as it
// is, so that of two processes creating it at once both go on with the
// same one), or failed. Readers never see the new file partly written.
enum class CreateResult
{
    created,
    exists,
    failed
};
CreateResult createPrivateFile (const juce::File& target, const void* data, size_t size);

// Reads the whole content of a plain file of at most maxSize bytes. A link,
// a named pipe, a device, a folder or a larger file is not read (false), so
// that a name planted in the folder neither points the reader elsewhere nor
// blocks it.
bool readPrivateFileContent (const juce::File& file, juce::MemoryBlock& content, juce::int64 maxSize);

// Narrows an existing plain file to mode 0600; true when it has that mode
// afterwards. A link is not followed (the file it names keeps its mode).
bool makeFilePrivate (const juce::File& file);

// The permission bits of a file or folder (0777 mask), -1 when there is none.
int getPermissionBits (const juce::File& fileOrFolder);
} // namespace platform
