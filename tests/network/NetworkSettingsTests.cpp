// The network settings: the environment of the run overrides the build's
// store root, public key and CA file, and a scoped change is undone.
#include "support/TestHelpers.h"

#include "network/NetworkSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets an environment variable for a scope (unset when value is null).
class ScopedEnvironment
{
public:
    // The old value is copied before the variable is changed, because the pointer getenv returns
    // may no longer be valid after setenv or unsetenv.
    ScopedEnvironment (const char* name, const char* value) : msName (name)
    {
        if (const char* old = std::getenv (name))
            mOld = std::string (old);
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    // An empty mOld means the variable did not exist before, so it is removed again rather than
    // left as an empty string.
    ~ScopedEnvironment()
    {
        if (mOld)
            setenv (msName.c_str(), mOld->c_str(), 1);
        else
            unsetenv (msName.c_str());
    }

private:
    std::string msName;
    std::optional<std::string> mOld;
};

TEST (NetworkSettings, TheEnvironmentOverridesTheBuildsDefaults)
{
    // createTempFile only picks an unused name; the folder exists once the next line has created
    // it.
    const auto folder = juce::File::createTempFile ("settings");
    folder.createDirectory();
    const auto keyFile = folder.getChildFile ("key.pem");
    keyFile.replaceWithText ("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");

    {
        const ScopedEnvironment root ("VANDREL_STORE_ROOT", "https://127.0.0.1:4443/");
        // The path's temporary string lives until the end of this statement, which is long enough
        // because setenv copies the value.
        const ScopedEnvironment key ("VANDREL_STORE_PUBLIC_KEY_FILE", keyFile.getFullPathName().toRawUTF8());
        const ScopedEnvironment ca ("VANDREL_CA_FILE", "/etc/test-ca.pem");
        // The settings must be built while the three overrides are in scope, as each one is undone
        // at the closing brace.
        const auto settings = getDefaultNetworkSettings();
        EXPECT_EQ (settings.msStoreRoot, "https://127.0.0.1:4443/");
        EXPECT_EQ (settings.msRsaPublicKeyPem, keyFile.loadFileAsString());
        EXPECT_EQ (settings.msCaFile, "/etc/test-ca.pem");
    }
    {
        // A key file named by a relative path, or one that does not exist, is not read.
        const ScopedEnvironment root ("VANDREL_STORE_ROOT", nullptr);
        const ScopedEnvironment key ("VANDREL_STORE_PUBLIC_KEY_FILE", "key.pem");
        const ScopedEnvironment ca ("VANDREL_CA_FILE", nullptr);
        const auto settings = getDefaultNetworkSettings();
        // The built-in root depends on the build, so just its form is checked: https at the front
        // and a slash at the end.
        EXPECT_TRUE (settings.msStoreRoot.startsWith ("https://"));
        EXPECT_TRUE (settings.msStoreRoot.endsWith ("/"));
        EXPECT_NE (settings.msRsaPublicKeyPem, keyFile.loadFileAsString());
        EXPECT_EQ (settings.msCaFile, "");
    }
    folder.deleteRecursively();
}

TEST (NetworkSettings, AScopedChangeIsUndone)
{
    const auto before = getNetworkSettings();
    {
        // Starting from a copy keeps the other fields as they were, so just the root and the
        // timeout differ inside the block.
        auto changed = before;
        changed.msStoreRoot = "https://127.0.0.1:1/";
        changed.miRequestTimeoutMs = 7;
        const ScopedNetworkSettings scoped (changed);
        EXPECT_EQ (getNetworkSettings().msStoreRoot, "https://127.0.0.1:1/");
        EXPECT_EQ (getNetworkSettings().miRequestTimeoutMs, 7);
    }
    // The scoped object is destroyed by now, so both changed fields must read as they did before
    // the block.
    EXPECT_EQ (getNetworkSettings().msStoreRoot, before.msStoreRoot);
    EXPECT_EQ (getNetworkSettings().miRequestTimeoutMs, before.miRequestTimeoutMs);
}

TEST (NetworkSettings, TestsStartWithTheStoreOnAClosedLoopbackPort)
{
    EXPECT_EQ (getNetworkSettings().msStoreRoot, "https://127.0.0.1:9/");
}
} // namespace
