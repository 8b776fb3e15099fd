/*
 * Clears the read-only state through the framework's own file calls; a folder created here gets
 * one such pass over it before its existence is checked.
 */
#include "platform/FileAttributes.h"

namespace platform
{
bool clearReadOnly (const juce::File& fileOrFolder, bool recursive)
{
    if (!fileOrFolder.exists())
        return false;
    return fileOrFolder.setReadOnly (false, recursive);
}

bool createWritableFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
    {
        if (!folder.createDirectory().wasOk())
            return false;
        clearReadOnly (folder, true);
    }
    return folder.isDirectory();
}
} // namespace platform
