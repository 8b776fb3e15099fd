/*
 * Writes a file by filling a temporary sibling and renaming it over the target, and reads one
 * through a single handle. The text overload encodes to UTF-8 and hands its bytes to the raw
 * overload. A folder or a read-only target is turned away before the temporary file is created.
 */
#include "platform/FileReplacement.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
bool isReadOnlyFile (const juce::File& file)
{
    struct stat info;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    // Only the owner's write bit counts: mode 0444 gives true, 0644 gives false.
    return (info.st_mode & S_IWUSR) == 0;
}

ReplaceResult replaceFileContent (const juce::File& target, const void* data, size_t size)
{
    if (target.isDirectory())
        return ReplaceResult::failed;
    // Renaming needs write permission on the folder, not on the file, so without this test a
    // read-only target would be replaced.
    if (isReadOnlyFile (target))
        return ReplaceResult::readOnly;

    // A hidden sibling named for this process and call, so that concurrent
    // writers (threads or instances) never share one.
    static std::atomic<unsigned> counter{0};
    const auto name =
        "." + target.getFileName() + "." + juce::String ((int)::getpid()) + "." + juce::String (++counter) + ".tmp";
    const auto temporary = target.getParentDirectory().getChildFile (name);
    bool ok = false;
    {
        juce::FileOutputStream out (temporary);
        // The stream opens an existing file at its end, so a leftover of the same name is emptied
        // first.
        ok = out.openedOk() && out.setPosition (0) && out.truncate().wasOk();
        if (ok && size > 0)
            ok = out.write (data, size);
        if (ok)
        {
            out.flush();
            // Buffered bytes reach the file only at the flush, so a late write error shows here.
            ok = out.getStatus().wasOk();
        }
    }
    // rename() swaps the name over in one step: a reader sees the old file or
    // the new one, never none.
    ok = ok && temporary.getSize() == (juce::int64)size &&
         std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
        temporary.deleteFile();
    return ok ? ReplaceResult::written : ReplaceResult::failed;
}

ReplaceResult replaceFileContent (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // The byte count includes the closing null: "abc" counts 4 and 3 bytes are written.
    return replaceFileContent (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
bool readFileContent (const juce::File& file, juce::MemoryBlock& content)
{
    content.reset();
    if (!file.existsAsFile())
        return false;
    std::FILE* in = std::fopen (file.getFullPathName().toRawUTF8(), "rb");
    if (in == nullptr)
        return false;
    char buffer[16384];
    size_t got;
    while ((got = std::fread (buffer, 1, sizeof (buffer), in)) > 0)
        content.append (buffer, got);
    // A return of 0 from fread means the end or an error; only ferror tells them apart.
    const bool ok = std::ferror (in) == 0;
    std::fclose (in);
    return ok;
}
} // namespace platform
