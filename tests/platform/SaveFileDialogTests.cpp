// The save-file dialog and the file manager's reveal, both replaceable.
#include "platform/SaveFileDialog.h"

#include <gtest/gtest.h>

namespace
{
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

    platform::setSaveFileChooser ({});
    platform::setFileRevealer ({});
}
} // namespace
