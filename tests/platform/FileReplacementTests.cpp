// Replacing a file's content: whole or not at all, never over a read-only file.
#include "platform/FileReplacement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class FileReplacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name in the temp folder, so the folder itself still
        // has to be made.
        mFolder = juce::File::createTempFile ("replace");
        mFolder.createDirectory();
    }
    void TearDown() override { mFolder.deleteRecursively(); }

    juce::File mFolder;
};

TEST_F (FileReplacement, ReplacesOnlyWhatItMayAndSaysWhatHappened)
{
    const auto target = mFolder.getChildFile ("settings.cfg");
    EXPECT_EQ (platform::replaceFileContent (target, "first"), platform::ReplaceResult::written);
    EXPECT_EQ (target.loadFileAsString(), "first");
    // Empty text is content like any other: the file is cut to 0 bytes and the result is still
    // written.
    EXPECT_EQ (platform::replaceFileContent (target, juce::String()), platform::ReplaceResult::written);
    EXPECT_EQ (target.getSize(), 0);

    // From here the file is read-only, and a refusal must change neither its text nor its mode.
    target.replaceWithText ("kept");
    ASSERT_TRUE (target.setReadOnly (true));
    EXPECT_TRUE (platform::isReadOnlyFile (target));
    EXPECT_EQ (platform::replaceFileContent (target, "lost"), platform::ReplaceResult::readOnly);
    EXPECT_EQ (target.loadFileAsString(), "kept");
    EXPECT_TRUE (platform::isReadOnlyFile (target));
    target.setReadOnly (false);
    EXPECT_FALSE (platform::isReadOnlyFile (target));

    // A folder as the target and a file whose parents don't exist both give failed; missing
    // parents are not created.
    EXPECT_EQ (platform::replaceFileContent (mFolder, "x"), platform::ReplaceResult::failed);
    EXPECT_EQ (platform::replaceFileContent (mFolder.getChildFile ("no/such/folder/f.cfg"), "x"),
               platform::ReplaceResult::failed);
    EXPECT_FALSE (platform::isReadOnlyFile (mFolder.getChildFile ("missing")));
    // Nothing but the target is left in the folder.
    EXPECT_EQ (mFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    // Without ignoreHiddenFiles this count takes in dot files too, so a hidden temporary file left
    // by a replacement would make it 2.
    EXPECT_EQ (mFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (FileReplacement, ConcurrentWritersLeaveOneWholeContentForEveryReader)
{
    const auto target = mFolder.getChildFile ("shared.cfg");
    // The lengths differ widely, so a cut or mixed file, such as three b's followed by leftover
    // a's, equals neither text.
    const juce::String contents[] = {juce::String::repeatedString ("a", 50000), juce::String::repeatedString ("b", 3)};
    ASSERT_EQ (platform::replaceFileContent (target, contents[0]), platform::ReplaceResult::written);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    // Each writer keeps storing its own text; w is captured by value because the loop changes it
    // while the thread runs.
    for (int w = 0; w < 2; ++w)
        writers.emplace_back (
            [&, w]
            {
                while (!stop)
                    if (platform::replaceFileContent (target, contents[w]) != platform::ReplaceResult::written)
                        ++failures;
            });
    int torn = 0;
    for (int i = 0; i < 500; ++i)
    {
        juce::MemoryBlock content;
        // A failed read becomes an empty string, which matches neither text and so counts as torn.
        const auto text = platform::readFileContent (target, content) ? content.toString() : juce::String();
        if (text != contents[0] && text != contents[1])
            ++torn;
    }
    // The writers loop until this is set, so it has to come before the joins.
    stop = true;
    for (auto& t : writers)
        t.join();
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (mFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
}
} // namespace
