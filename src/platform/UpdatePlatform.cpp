/*
 * Holds four overridable settings in globals behind one mutex and falls back to built-in values
 * while they are empty. The setters store empty values too, so restoring a default needs no
 * separate call. The download page is fixed and takes no lock.
 */
#include "platform/UpdatePlatform.h"

#include <mutex>

namespace platform
{
namespace
{
    std::mutex gUpdatePlatformLock;
    juce::String gsPlatformName, gsRuntimeName, gsOperatingSystemName;
    juce::File gDownloadsFolder;

    // value refers to one of the globals, so it must be tested and copied under the lock; passed
    // by value, it would be copied before the lock was held.
    juce::String orDefault (const juce::String& value, const char* fallback)
    {
        const std::lock_guard<std::mutex> lock (gUpdatePlatformLock);
        return value.isNotEmpty() ? value : juce::String (fallback);
    }
} // namespace

juce::String getUpdatePlatformName()
{
    return orDefault (gsPlatformName, "Linux64");
}

juce::String getUpdateRuntimeName()
{
    return orDefault (gsRuntimeName, "vst");
}

juce::String getUpdateOperatingSystemName()
{
    return orDefault (gsOperatingSystemName, "linux");
}

juce::String getProductDownloadPage()
{
    return "https://www.pellamar.com/vandrel-orbalune/download";
}

juce::File getDownloadsFolder()
{
    {
        const std::lock_guard<std::mutex> lock (gUpdatePlatformLock);
        // A default File means that no override is set.
        if (gDownloadsFolder != juce::File())
            return gDownloadsFolder;
    }
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");
}

void setUpdatePlatformNames (const juce::String& platformName, const juce::String& runtimeName,
                             const juce::String& operatingSystemName)
{
    const std::lock_guard<std::mutex> lock (gUpdatePlatformLock);
    gsPlatformName = platformName;
    gsRuntimeName = runtimeName;
    gsOperatingSystemName = operatingSystemName;
}

void setDownloadsFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (gUpdatePlatformLock);
    gDownloadsFolder = folder;
}
} // namespace platform
