// One preset in memory: the mixer of up to 20 channels ("instances"), the
// three global values and a header naming the program and format that wrote
// it. Every value is kept normalised, as the host sees it; the .vdr XML file
// stores each as a small raw integer scaled by the parameter's maximum raw
// value. The header ints use -1 for "not set".
#pragma once

#include "core/ParameterTables.h"

#include <juce_core/juce_core.h>

class Preset
{
public:
    Preset();

    void reset();

    // Writes the record as a .vdr document; true only when the file was
    // really replaced (a failed or refused write leaves the old file whole).
    bool saveXml (const juce::File& file) const;
    // Fills the record from a .vdr document without resetting it first; false
    // when the file is missing, is a folder or holds no XML element.
    bool readXml (const juce::File& file);
    // The same from a parsed document (the fuzz target's way in).
    void readXml (const juce::XmlElement& root);
    std::unique_ptr<juce::XmlElement> toXml() const;

    // Raw value of a normalised one for a maximum raw value (single-precision
    // product, nearest integer with halves to even), and back.
    static int rawOf (float value, int maxRaw);
    static float valueOf (int raw, int maxRaw);

    // Older formats numbered the microphones differently.
    static constexpr int kOldMicrophoneOrder[8] = {7, 0, 3, 4, 2, 6, 5, 1};
    static constexpr int kWrittenFormatVersion = 8;
    static constexpr int kProductThisPlugin = 3;
    static constexpr int kProductPadded = 4;

    bool untouched = true;
    juce::String cabinetNames[kMaxChannels];
    int cabinetModes[kMaxChannels] = {};
    juce::String impulsePaths[kMaxChannels];
    float values[kMaxChannels][kNumDescriptors] = {};
    float globals[kNumGlobalParams] = {};
    int product = -1;
    int formatVersion = -1;
    int powerAmpLink = -1;
    int pairLinks[kMaxChannels / 2] = {};
    int softwareMajor = -1;
    int softwareMinor = -1;
    int softwarePatch = -1;
    int instanceCount = -1;

private:
    void readInstance (const juce::XmlElement& instance);
};
