// What this build asks the update script for: the platform and runtime names
// of the plug-in installer's download entry, the operating-system name of the
// cabinet package list, and the folder downloaded installers go to. Each is a
// setting with this platform's default; tests point them elsewhere.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// "Linux64": the "platform" attribute of the installer entry this build takes.
juce::String getUpdatePlatformName();
// "vst": the plug-in format this library runs as (VST 2).
juce::String getUpdateRuntimeName();
// "linux": the "os" parameter of the cabinet package list request.
juce::String getUpdateOperatingSystemName();
// The user's "Downloads" folder (home folder + "Downloads").
juce::File getDownloadsFolder();

// The product's download page, opened in place of starting an installer:
// a downloaded installer is never run by the plug-in.
juce::String getProductDownloadPage();

// Tests: empty values (or a non-existent File) restore the defaults.
void setUpdatePlatformNames (const juce::String& platformName, const juce::String& runtimeName,
                             const juce::String& operatingSystemName);
void setDownloadsFolder (const juce::File& folder);
} // namespace platform
