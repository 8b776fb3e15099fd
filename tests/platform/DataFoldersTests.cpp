// The root of the plug-in's data tree: the test root when it is an absolute
// path, else the user's data folder.
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets or clears an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value) : msName (name)
    {
        if (const char* old = std::getenv (name))
            mOld = std::string (old);
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (mOld.has_value())
            setenv (msName.c_str(), mOld->c_str(), 1);
        else
            unsetenv (msName.c_str());
    }

private:
    std::string msName;
    std::optional<std::string> mOld;
};

TEST (DataFolders, TheTestRootOverridesTheUserDataFolder)
{
    struct Case
    {
        const char* root;
        const char* xdg;
        juce::String expected;
    };
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const Case cases[] = {
        {"/tmp/vandrel-root", "/tmp/xdg", "/tmp/vandrel-root"},
        {nullptr, "/tmp/xdg", "/tmp/xdg"},
        {"relative/root", "/tmp/xdg", "/tmp/xdg"}, // only absolute paths count
        {"", "relative", home.getChildFile (".local").getChildFile ("share").getFullPathName()},
        {nullptr, nullptr, home.getChildFile (".local").getChildFile ("share").getFullPathName()},
    };
    for (const auto& c : cases)
    {
        const ScopedEnvironment root ("VANDREL_DATA_ROOT", c.root);
        const ScopedEnvironment xdg ("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ (platform::getApplicationDataRoot().getFullPathName(), c.expected)
            << (c.root ? c.root : "(unset)") << " / " << (c.xdg ? c.xdg : "(unset)");
    }
}
} // namespace
