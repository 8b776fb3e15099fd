// The save-file dialog and the file manager's reveal, both replaceable.
#include "platform/SaveFileDialog.h"

#include <gtest/gtest.h>

namespace
{
// The chooser and the revealer are free functions' shared settings, so the test covers both in one
// go: install a replacement, make the request, then compare what the replacement saw with what was
// sent and what came back with what it answered.
TEST (SaveFileDialog, AReplacedChooserAnswersTheRequest)
{
    platform::SaveFileRequest seen;
    platform::setSaveFileChooser (
        [&seen] (const platform::SaveFileRequest& request)
        {
            seen = request;
            return juce::File ("/tmp/chosen.log");
        });
    platform::SaveFileRequest request;
    request.title = "save the log file as";
    request.filePatterns = "*.log";
    EXPECT_EQ (platform::chooseFileToSave (request), juce::File ("/tmp/chosen.log"));
    EXPECT_EQ (seen.title, "save the log file as");
    EXPECT_EQ (seen.filePatterns, "*.log");

    juce::File revealed;
    platform::setFileRevealer ([&revealed] (const juce::File& f) { revealed = f; });
    platform::revealInFileManager (juce::File ("/tmp/chosen.log"));
    EXPECT_EQ (revealed, juce::File ("/tmp/chosen.log"));

    // The revealer captured a local by reference, and both replacements would stay in force for
    // later tests, so each is cleared with an empty function before the locals go out of scope.
    platform::setSaveFileChooser ({});
    platform::setFileRevealer ({});
}
TEST (SaveFileDialog, ReplacedAsyncChoosersAnswerTheirRequests)
{
    platform::SaveFileRequest seenSave;
    platform::FolderRequest seenFolder;
    platform::setAsyncSaveFileChooser (
        [&] (const platform::SaveFileRequest& request, platform::FileChoice done)
        {
            seenSave = request;
            done (juce::File ("/tmp/a.vdr"));
        });
    platform::setAsyncFolderChooser (
        [&] (const platform::FolderRequest& request, platform::FileChoice done)
        {
            seenFolder = request;
            done ({});
        });

    // The folder starts with a path so that the empty file from a cancelled choice shows as a
    // change. Starting empty, the check would pass even if the callback never ran.
    juce::File saved, folder ("/unchanged");
    platform::SaveFileRequest save;
    save.title = "save the preset as";
    save.filePatterns = "*.vdr";
    platform::chooseFileToSaveAsync (save, [&] (const juce::File& f) { saved = f; });
    platform::chooseFolderAsync ({"Please select your preset folder", juce::File ("/tmp")},
                                 [&] (const juce::File& f) { folder = f; });
    // Checking straight after the calls works because both replacements call done before they
    // return.
    EXPECT_EQ (saved, juce::File ("/tmp/a.vdr"));
    EXPECT_EQ (seenSave.filePatterns, "*.vdr");
    EXPECT_EQ (folder, juce::File()); // cancelled
    EXPECT_EQ (seenFolder.title, "Please select your preset folder");
    EXPECT_EQ (seenFolder.startingPoint, juce::File ("/tmp"));

    platform::setAsyncSaveFileChooser ({});
    platform::setAsyncFolderChooser ({});
}
} // namespace
