/*
 * Keeps one process-wide settings record behind a mutex and hands out copies of it. The record
 * starts from the build's values, which non-empty environment variables override, and it is
 * replaced as a whole, so a reader never sees a half-changed set.
 */
#include "network/NetworkSettings.h"

#include "core/SharedHelpers.h"

#include <cstdlib>
#include <mutex>

// The build's defaults: the store root and the store's public key (PEM text);
// no private value is ever compiled in.
#ifndef VANDREL_STORE_ROOT
#define VANDREL_STORE_ROOT "https://store.pellamar.com/"
#endif
#ifndef VANDREL_STORE_PUBLIC_KEY
#define VANDREL_STORE_PUBLIC_KEY ""
#endif

namespace
{
std::mutex gSettingsLock;

juce::String environmentValue (const char* name)
{
    // An unset variable and an empty one both give empty text, so neither overrides a build value.
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

NetworkSettings& currentSettings()
{
    // Built on first use. The callers hold gSettingsLock, which must also cover their use of the
    // returned reference.
    static NetworkSettings settings = getDefaultNetworkSettings();
    return settings;
}
} // namespace

NetworkSettings getDefaultNetworkSettings()
{
    NetworkSettings settings;
    settings.msStoreRoot = VANDREL_STORE_ROOT;
    settings.msRsaPublicKeyPem = VANDREL_STORE_PUBLIC_KEY;

    if (const auto root = environmentValue ("VANDREL_STORE_ROOT"); root.isNotEmpty())
        settings.msStoreRoot = root;
    if (const auto keyFile = environmentValue ("VANDREL_STORE_PUBLIC_KEY_FILE"); keyFile.isNotEmpty())
    {
        const juce::File file (keyFile);
        // A relative path or a missing file leaves the build's key in place.
        if (juce::File::isAbsolutePath (keyFile) && file.existsAsFile())
            settings.msRsaPublicKeyPem = loadTextFile (file);
    }
    if (const auto caFile = environmentValue ("VANDREL_CA_FILE"); caFile.isNotEmpty())
        settings.msCaFile = caFile;
    return settings;
}

NetworkSettings getNetworkSettings()
{
    const std::lock_guard<std::mutex> lock (gSettingsLock);
    return currentSettings();
}

void setNetworkSettings (const NetworkSettings& settings)
{
    const std::lock_guard<std::mutex> lock (gSettingsLock);
    currentSettings() = settings;
}

void resetNetworkSettings()
{
    // The defaults are worked out before setNetworkSettings takes the lock, so file reading does
    // not hold up other threads.
    setNetworkSettings (getDefaultNetworkSettings());
}

// The previous settings are copied before the body replaces them. Nested scopes must end in
// reverse order to restore correctly.
ScopedNetworkSettings::ScopedNetworkSettings (const NetworkSettings& settings) : mPrevious (getNetworkSettings())
{
    setNetworkSettings (settings);
}

ScopedNetworkSettings::~ScopedNetworkSettings()
{
    setNetworkSettings (mPrevious);
}
