// The preset manager of one processor. So far it only holds the current
// preset file and the preset folder. The processor builds it before it reads
// the configuration file and deletes it when it is destroyed.
#pragma once

#include <juce_core/juce_core.h>

class VandrelProcess;

// Not built yet: loading, saving and importing presets (XML and older binary formats).
class MainTreatment
{
public:
    explicit MainTreatment (VandrelProcess* processor);
    ~MainTreatment();

    juce::String getPresetFile() const { return msPresetFile; }

    void setPresetFolder (const juce::String& folder) { msPresetFolder = folder; }
    juce::String getPresetFolder() const { return msPresetFolder; }

    VandrelProcess* mpProcessor;
    // The current preset file; the state chunk reader assigns it directly.
    juce::String msPresetFile;
    juce::String msPresetFolder;

private:
    JUCE_DECLARE_NON_COPYABLE (MainTreatment)
};
