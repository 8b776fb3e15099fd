// The common image of the older binary preset files: binary .vdr (kinds 1 to
// 3), .pvm and .preset. 20 blocks of 1322 bytes, block i at 1322 x i, the
// head in the first 10 bytes of block 0; every byte a signed raw value, a
// negative one meaning "no value". Fields are addressed by their code: byte
// code of the head or of instance i's block, two bytes further in the
// .pvm/.preset layout (format version 4), except the impulse path.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

class BinaryPreset
{
public:
    static constexpr int kBlockSize = 1322;
    static constexpr int kNumBlocks = 20;
    static constexpr int kImageSize = kBlockSize * kNumBlocks; // 26450
    static constexpr int kPathOffset = 310;
    static constexpr int kMaxPathLength = 1024;

    // Head codes.
    static constexpr int kCodeInputLevel = 1;
    static constexpr int kCodeOutputLevel = 2;
    static constexpr int kCodeInstanceCount = 3;
    static constexpr int kCodePowerAmpLink = 4;
    static constexpr int kCodeSoftMajor = 5;
    static constexpr int kCodeSoftMinor = 6;
    static constexpr int kCodeSoftPatch = 7;
    // Instance codes with a meaning of their own.
    static constexpr int kCodeTubeModel = 11;
    static constexpr int kCodeName = 16;
    static constexpr int kCodeCabinetType = 272;
    static constexpr int kCodeLevel = 300;
    static constexpr int kCodePan = 301;
    static constexpr int kCodePairLink = 306;

    BinaryPreset();
    void clear();

    // Each reader fills the image from a file; false (with the "Preset" alert
    // where the file is unreadable or of the wrong size) on failure.
    bool readBinaryVdr (const juce::File& file);
    bool readPvm (const juce::File& file);
    bool readPresetFile (const juce::File& file);
    // The same from bytes in memory; no alert. name is for the log.
    bool readBinaryVdr (const juce::MemoryBlock& data, const juce::String& name);
    bool readPvm (const juce::MemoryBlock& data, const juce::String& name);
    bool readPresetFile (const juce::MemoryBlock& data, const juce::String& name);

    static int getMaxRawValue (int code);
    // The signed raw byte of a field (-1 for a field outside the image).
    int getRaw (int instance, int code) const;
    // The normalised value of a field, -1 when it holds none.
    float getLevelValue (int instance, int code) const;
    // The cabinet type (code 272) and name of an instance.
    int getCabinetName (int instance, juce::String& name) const;
    // The impulse path ("/" turned into "\"); true when it is not empty.
    bool getImpulsePath (int instance, juce::String& path) const;
    // The head's instance count (the head code, untouched).
    int getInstanceCount() const { return getRaw (0, kCodeInstanceCount); }

    // The descriptor a code sets, and the code of a descriptor (-1: none).
    static int codeOfDescriptor (int descriptor);

    std::array<juce::int8, kImageSize> image;
    bool untouched = true;
    int product = -1;
    int formatVersion = -1;

private:
    int fieldOffset (int instance, int code) const;
    juce::String readText (int offset, int maxLength) const;
};
