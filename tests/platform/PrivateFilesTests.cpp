// Owner-only folders and files: the modes hold whatever the umask, a
// replacement is never readable by others, and a failed one keeps the old
// content.
#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Gives each test an empty folder of its own and a umask that takes no permission bits away.
class PrivateFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = juce::File::createTempFile ("private");
        mFolder.createDirectory();
        // The widest umask: every mode comes from the code itself.
        mOldMask = ::umask (0);
    }
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override
    {
        ::umask (mOldMask);
        mFolder.deleteRecursively();
    }

    juce::File mFolder;
    mode_t mOldMask = 0;
};

TEST_F (PrivateFiles, AFolderIsCreatedOrNarrowedToItsOwner)
{
    // Neither a nor b exists yet, so the call has to create the parent as well.
    const auto fresh = mFolder.getChildFile ("a").getChildFile ("b");
    EXPECT_TRUE (platform::makePrivateFolder (fresh));
    EXPECT_EQ (platform::getPermissionBits (fresh), 0700);

    const auto wide = mFolder.getChildFile ("wide");
    ASSERT_EQ (::mkdir (wide.getFullPathName().toRawUTF8(), 0777), 0);
    // With the umask at 0 mkdir grants the full 0777; under 022 it would be 0755. The check proves
    // there is something to narrow.
    ASSERT_EQ (platform::getPermissionBits (wide), 0777);
    EXPECT_TRUE (platform::makePrivateFolder (wide));
    EXPECT_EQ (platform::getPermissionBits (wide), 0700);

    const auto file = mFolder.getChildFile ("plain");
    file.replaceWithText ("x");
    EXPECT_FALSE (platform::makePrivateFolder (file)) << "a file is no folder";
    // A path that doesn't exist gives -1, which can't be mistaken for a mode.
    EXPECT_EQ (platform::getPermissionBits (mFolder.getChildFile ("none")), -1);
}

TEST_F (PrivateFiles, AReplacementHasOwnerOnlyModeAndReplacesAReadOnlyFile)
{
    const auto target = mFolder.getChildFile ("secret.bin");
    const char first[] = "first";
    // The size is 5 although the array holds 6 bytes, so the closing zero stays out of the file.
    EXPECT_EQ (platform::replacePrivateFileContent (target, first, 5), platform::ReplaceResult::written);
    EXPECT_EQ (target.loadFileAsString(), "first");
    EXPECT_EQ (platform::getPermissionBits (target), 0600);

    // An older file others could read, and read-only: replaced, narrowed.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
    // Unlike replaceFileContent, which answers readOnly and keeps the old text, this call replaces
    // a file with mode 0444.
    EXPECT_EQ (platform::replacePrivateFileContent (target, "second", 6), platform::ReplaceResult::written);
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (platform::getPermissionBits (target), 0600);
    // A null pointer is accepted with size 0 and leaves an empty file.
    EXPECT_EQ (platform::replacePrivateFileContent (target, nullptr, 0), platform::ReplaceResult::written);
    EXPECT_EQ (target.getSize(), 0);

    // No temporary file is left behind.
    EXPECT_EQ (mFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // The count above skips hidden files, so names that begin with a dot are looked for
    // separately.
    EXPECT_EQ (mFolder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST_F (PrivateFiles, AFailedReplacementKeepsTheOldContent)
{
    const auto folderTarget = mFolder.getChildFile ("taken");
    folderTarget.createDirectory();
    EXPECT_EQ (platform::replacePrivateFileContent (folderTarget, "x", 1), platform::ReplaceResult::failed);
    EXPECT_TRUE (folderTarget.isDirectory());

    const auto missingFolder = mFolder.getChildFile ("missing").getChildFile ("file");
    // The missing parent is not created on the way to the failure.
    EXPECT_EQ (platform::replacePrivateFileContent (missingFolder, "x", 1), platform::ReplaceResult::failed);
    EXPECT_FALSE (missingFolder.exists());

    const auto target = mFolder.getChildFile ("kept");
    target.replaceWithText ("kept");
    // Null data with a size of 3 is refused before the old content is lost.
    EXPECT_EQ (platform::replacePrivateFileContent (target, nullptr, 3), platform::ReplaceResult::failed);
    EXPECT_EQ (target.loadFileAsString(), "kept");

    EXPECT_TRUE (platform::makeFilePrivate (target));
    EXPECT_EQ (platform::getPermissionBits (target), 0600);
    EXPECT_FALSE (platform::makeFilePrivate (mFolder.getChildFile ("none")));
}

TEST_F (PrivateFiles, OnlyAPlainFileIsReadAndNoLinkIsFollowed)
{
    const auto outside = mFolder.getChildFile ("outside.txt");
    outside.replaceWithText ("elsewhere");
    // The mode is set outright so that the check after the link test compares with a known value.
    ASSERT_EQ (::chmod (outside.getFullPathName().toRawUTF8(), 0644), 0);

    const auto plain = mFolder.getChildFile ("plain");
    plain.replaceWithText ("0123456789");
    const auto link = mFolder.getChildFile ("link");
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing, so a careless
    // reader would hang here.
    const auto pipe = mFolder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = mFolder.getChildFile ("folder");
    folder.createDirectory();

    // Should a reader block on the pipe after all, opening its other end lets
    // it go on, and the check below tells.
    std::atomic<bool> done{false};
    std::thread releaser (
        [&]
        {
            while (!done)
            {
                // With O_NONBLOCK this open fails at once while nobody reads the pipe, so it is
                // tried again every 20 ms. Once a reader is waiting it succeeds, and the close
                // gives that reader end of file.
                const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close (fd);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
        });

    // The size limit is inclusive: the plain file has 10 bytes, so a limit of 10 reads it and a
    // limit of 9 refuses it whole, not cut short.
    const struct
    {
        const char* what;
        juce::File file;
        juce::int64 maxSize;
        bool read;
    } cases[] = {
        {"a plain file", plain, 10, true},      {"a plain file over the size", plain, 9, false},
        {"a link to a file", link, 100, false}, {"a named pipe", pipe, 100, false},
        {"a folder", folder, 100, false},       {"nothing", mFolder.getChildFile ("none"), 100, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The block starts out filled to show that a refused read empties it and doesn't leave old
        // bytes for the caller.
        juce::MemoryBlock content ("stale", 5);
        EXPECT_EQ (platform::readPrivateFileContent (c.file, content, c.maxSize), c.read);
        EXPECT_EQ (content.toString(), c.read ? juce::String ("0123456789") : juce::String());
    }
    // The releaser loops until this is set, so it has to come before the join. The loop above uses
    // EXPECT, which doesn't return early and leave the thread unjoined.
    done = true;
    releaser.join();

    // Narrowing a link narrows nothing: the file it names keeps its mode.
    EXPECT_FALSE (platform::makeFilePrivate (link));
    EXPECT_EQ (platform::getPermissionBits (outside), 0644);
    // Only plain files are narrowed: the pipe is refused even though its mode is already 0600.
    EXPECT_FALSE (platform::makeFilePrivate (pipe));
}

TEST_F (PrivateFiles, ACreatedFileIsNeverReplacedByALaterOne)
{
    const auto target = mFolder.getChildFile ("key.bin");
    EXPECT_EQ (platform::createPrivateFile (target, "first", 5), platform::CreateResult::created);
    EXPECT_EQ (target.loadFileAsString(), "first");
    EXPECT_EQ (platform::getPermissionBits (target), 0600);

    // The second of two writers keeps the first one's file.
    EXPECT_EQ (platform::createPrivateFile (target, "second", 6), platform::CreateResult::exists);
    // The answer exists also means that nothing was written: the file still holds the first five
    // bytes.
    EXPECT_EQ (target.loadFileAsString(), "first");

    // A link in its place, even one naming nothing, is not written through.
    const auto named = mFolder.getChildFile ("named-by-link");
    const auto link = mFolder.getChildFile ("link.bin");
    // The link names a file that doesn't exist, so a create that followed it would make that file;
    // the check below shows it is still absent.
    ASSERT_EQ (::symlink (named.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (platform::createPrivateFile (link, "x", 1), platform::CreateResult::exists);
    EXPECT_FALSE (named.exists());

    // A missing parent folder gives failed, not exists, so a caller can tell it from losing to
    // another writer.
    EXPECT_EQ (platform::createPrivateFile (mFolder.getChildFile ("missing").getChildFile ("f"), "x", 1),
               platform::CreateResult::failed);
    // No temporary file is left behind.
    EXPECT_EQ (mFolder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}
} // namespace
