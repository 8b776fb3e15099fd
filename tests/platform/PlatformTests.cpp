#include "platform/DataFolders.h"
#include "platform/FileAttributes.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"
#include "platform/SaveFileDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace
{
// The owner's write permission, read from the file's mode (a write-access
// check would always pass for a privileged user).
bool ownerCanWrite (const juce::File& f)
{
    const auto permissions = std::filesystem::status (f.getFullPathName().toStdString()).permissions();
    return (permissions & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value) : msName (name)
    {
        // The value is copied because a later setenv or unsetenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv (name))
            mOld = std::string (old);
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        // An unset variable and one set to an empty string are told apart: the first is unset
        // again, the second becomes empty again.
        if (mOld.has_value())
            setenv (msName.c_str(), mOld->c_str(), 1);
        else
            unsetenv (msName.c_str());
    }

private:
    std::string msName;
    std::optional<std::string> mOld;
};
} // namespace

TEST (DataFolders, TheTestRootOverridesTheUserDataFolder)
{
    struct Case
    {
        const char* root;
        const char* xdg;
        juce::String expected;
    };
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // An empty test root counts as unset, and a relative XDG_DATA_HOME is passed over as well,
    // which leaves .local/share under the home folder.
    const Case cases[] = {
        {"/tmp/vandrel-root", "/tmp/xdg", "/tmp/vandrel-root"},
        {nullptr, "/tmp/xdg", "/tmp/xdg"},
        {"relative/root", "/tmp/xdg", "/tmp/xdg"}, // only absolute paths count
        {"", "relative", home.getChildFile (".local").getChildFile ("share").getFullPathName()},
        {nullptr, nullptr, home.getChildFile (".local").getChildFile ("share").getFullPathName()},
    };
    for (const auto& c : cases)
    {
        // Both guards live for one pass of the loop, so no case sees the values of the one before.
        const ScopedEnvironment root ("VANDREL_DATA_ROOT", c.root);
        const ScopedEnvironment xdg ("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ (platform::getApplicationDataRoot().getFullPathName(), c.expected)
            << (c.root ? c.root : "(unset)") << " / " << (c.xdg ? c.xdg : "(unset)");
    }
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
    // Without these two checks the later ones could pass even if nothing had ever been locked.
    ASSERT_FALSE (ownerCanWrite (file));
    ASSERT_FALSE (ownerCanWrite (nested));
    // Starting at the top folder shows that the flag reaches two levels down, to the folder b and
    // the file in it.
    EXPECT_TRUE (platform::clearReadOnly (top, true));
    EXPECT_TRUE (ownerCanWrite (file));
    EXPECT_TRUE (ownerCanWrite (nested));
    // TemporaryFile deletes only a file or an empty folder, so the tree has to be removed here.
    top.deleteRecursively();
}

TEST (FileAttributes, AFolderBlockedByAFileIsReportedAsFailed)
{
    const juce::TemporaryFile blocker;
    blocker.getFile().replaceWithText ("not a folder");
    EXPECT_FALSE (platform::createWritableFolder (blocker.getFile()));
    EXPECT_FALSE (platform::createWritableFolder (blocker.getFile().getChildFile ("below")));
}

TEST (PluginLibrary, FindsTheFileThatHoldsThisCode)
{
    const auto library = platform::getPluginLibraryFile();
    EXPECT_TRUE (library.existsAsFile()) << library.getFullPathName();
    // The code under test is linked into the test program, so the file that holds it is the
    // executable.
    EXPECT_EQ (library, juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    const juce::File elsewhere ("/opt/host/plugins/Vandrel Orbalune.so");
    platform::setPluginLibraryFileOverride (elsewhere);
    EXPECT_EQ (platform::getPluginLibraryFile(), elsewhere);
    platform::setPluginLibraryFileOverride ({});
    EXPECT_EQ (platform::getPluginLibraryFile(), library);
}

TEST (MainDisplay, AnAreaIsAlwaysGivenAndCanBeReplaced)
{
    EXPECT_FALSE (platform::getMainDisplayUsableArea().isEmpty());
    platform::setMainDisplayUsableAreaOverride (juce::Rectangle<int> (0, 0, 1600, 900));
    EXPECT_EQ (platform::getMainDisplayUsableArea(), juce::Rectangle<int> (0, 0, 1600, 900));
    platform::setMainDisplayUsableAreaOverride (std::nullopt);
}

TEST (SaveFileDialog, AReplacedChooserAnswersTheRequest)
{
    platform::SaveFileRequest seen;
    platform::setSaveFileChooser (
        [&seen] (const platform::SaveFileRequest& request)
        {
            // The request is copied out so that its fields can be checked after the chooser has
            // returned.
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

    // Both functions capture locals by reference, so they are cleared while those locals still
    // exist.
    platform::setSaveFileChooser ({});
    platform::setFileRevealer ({});
}
