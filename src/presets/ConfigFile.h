// The settings the configuration file "Vandrel Orbalune.cfg" carries, as one
// document reads them (element names without regard to case, the first match
// winning; attribute names exactly). The processor applies them
// (VandrelProcess::loadConfig) and writes them (VandrelProcess::saveConfig).
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

struct ConfigSettings
{
    std::optional<juce::String> presetFolder;      // "PresetFolder" Path
    std::optional<juce::String> userImpulseFolder; // "UserImpulses" Path
    std::optional<bool> updateAlerts;              // "UpdateAlerts" Value
    std::optional<int> logLevel;                   // "CreateTrace" Value, 0..3
    std::optional<bool> convertArcadeAlerts;       // "ConvertArcadeAlerts" Value
    bool showWelcomeVendariaWindow = true;         // "ShowWelcomeVendariaWindow" value
    std::optional<int> userImpulseAlignMode;       // "UserIROffet" value
    std::optional<int> guiSize;                    // "GUISize" value: index 0, 1 or 2
    bool arcadeMode = false;                       // "ArcadeMode" value
};

ConfigSettings readConfigSettings (const juce::XmlElement& root);

// The GUI scale of an index 0, 1, 2.
float guiSizeRatioOf (int index);
