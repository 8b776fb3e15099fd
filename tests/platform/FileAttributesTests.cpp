// Folders created with their parents and files made writable again, and a
// folder that a file blocks.
#include "platform/FileAttributes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The owner's write permission, read from the file's mode (a write-access
// check would always pass for a privileged user).
bool ownerCanWrite (const juce::File& f)
{
    const auto permissions = std::filesystem::status (f.getFullPathName().toStdString()).permissions();
    return (permissions & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

TEST (FileAttributes, CreatesMissingParentsAndLeavesEverythingWritable)
{
    const juce::TemporaryFile scratch;
    const auto top = scratch.getFile();
    const auto nested = top.getChildFile ("a").getChildFile ("b");
    ASSERT_TRUE (platform::createWritableFolder (nested));
    EXPECT_TRUE (nested.isDirectory());

    const auto file = nested.getChildFile ("locked.txt");
    file.replaceWithText ("x");
    file.setReadOnly (true);
    nested.setReadOnly (true);
    ASSERT_FALSE (ownerCanWrite (file));
    ASSERT_FALSE (ownerCanWrite (nested));
    EXPECT_TRUE (platform::clearReadOnly (top, true));
    EXPECT_TRUE (ownerCanWrite (file));
    EXPECT_TRUE (ownerCanWrite (nested));
    top.deleteRecursively();
}

TEST (FileAttributes, AFolderBlockedByAFileIsReportedAsFailed)
{
    const juce::TemporaryFile blocker;
    blocker.getFile().replaceWithText ("not a folder");
    EXPECT_FALSE (platform::createWritableFolder (blocker.getFile()));
    EXPECT_FALSE (platform::createWritableFolder (blocker.getFile().getChildFile ("below")));
}
} // namespace
