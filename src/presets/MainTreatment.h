// The preset manager of one processor: captures the processor into a Preset,
// applies a Preset (or an older binary image) back through the host, saves
// and imports preset files, and keeps the preset folder, the current preset
// file and two compare slots. The processor builds it before it reads the
// configuration file and deletes it when it is destroyed. Message thread.
#pragma once

#include "presets/BinaryPreset.h"
#include "presets/Preset.h"

#include <juce_core/juce_core.h>

#include <functional>

class VandrelProcess;

class MainTreatment
{
public:
    explicit MainTreatment (VandrelProcess* processor);
    ~MainTreatment();

    // The files the preset menus list, in this order.
    static const juce::StringArray& getPresetFileFilters();

    void savePreset (Preset& destination);
    // Applies a preset; false for a null or untouched one, or one whose
    // instance count is outside 1..20.
    bool loadPreset (const Preset* preset);
    bool loadBinaryPreset (const BinaryPreset* image);
    // Captures the processor into the current preset and writes it; true only
    // when the file was really replaced (a read-only file is refused).
    bool saveFile (const juce::File& file);
    // The save chooser, then saveFile; done (may be empty) receives the result,
    // false when cancelled or when the file could not be written.
    void savePresetAs (std::function<void (bool)> done = {});
    // The folder chooser; done receives whether a folder was chosen.
    void choosePresetFolder (std::function<void (bool)> done = {});
    // Loads a preset file by its extension (".vdr", ".pvm", ".preset", exact case).
    bool importPresetFile (const juce::File& file);
    bool storeCompareSlot (int flag);
    bool recallCompareSlot (bool useA);

    juce::String getPresetFile() const { return msPresetFile; }
    void setPresetFolder (const juce::String& folder) { msPresetFolder = folder; }
    juce::String getPresetFolder() const { return msPresetFolder; }
    const Preset& getCurrentPreset() const { return mCurrentPreset; }

    void getInstanceCabinet (int channel, int& mode, juce::String& name) const;
    float getInstanceParameter (int channel, int descriptor) const;
    bool instanceCountDiffers() const;
    bool globalParametersDiffer() const;
    bool mixerParametersDiffer() const;

    juce::String msPresetFolder;
    Preset mCurrentPreset;
    Preset mComparePresetA;
    Preset mComparePresetB;
    bool mbCompareA = false;
    // The current preset file; the state chunk reader assigns it directly.
    juce::String msPresetFile;
    VandrelProcess* mpProcessor;

private:
    // Sets a parameter through the host, a value outside 0..1 replaced by the
    // descriptor's default.
    void setClamped (int hostIndex, float value);
    // The single-channel layout of the oldest formats: two channels, pair 0
    // linked, channel 1 off, both centred.
    void applySingleChannelMixer();
    // A stored user impulse name in a folder, resolved as the processor finds
    // moved user impulses; the catalogue's data file for a cabinet.
    juce::String resolveCabinetFile (const juce::String& name, int mode, const juce::String& folder);
    // Only pair 0 keeps its link in presets of this program up to 2.0.10.
    static bool onlyFirstPairLinks (int product, int major, int minor, int patch);

    JUCE_DECLARE_NON_COPYABLE (MainTreatment)
};
