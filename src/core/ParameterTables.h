// The plug-in's parameter vocabulary: the 73 descriptors with their preset
// tags, the tube models, the name tables, the file-name constants and the six
// 128-step tables with their lookups. Built before any processor, never written
// afterwards, read from every thread without locking.
#pragma once

#include <juce_core/juce_core.h>

// Parameter numbering: descriptors 0 to 2 are global, 3 to 72 repeat for
// each of the 20 channels at host index d + 70 * channel.
constexpr int kNumDescriptors = 73;
constexpr int kNumGlobalParams = 3;
constexpr int kParamsPerChannel = 70;
constexpr int kMaxChannels = 20;
constexpr int kNumHostParams = kNumGlobalParams + kMaxChannels * kParamsPerChannel; // 1403
constexpr int kNumSteps = 128;

// The descriptors by number: the globals, then each channel's, stage by stage
// in the order of the descriptor table.
enum DescriptorNumber : int
{
    kDescInputLevel = 0,
    kDescOutputLevel = 1,
    kDescArcadeMode = 2,

    kDescPowerAmpOnOff = 3,
    kDescPowerAmpModel = 4,
    kDescPowerAmpVolume = 5,
    kDescPowerAmpPresence = 6,
    kDescPowerAmpDepth = 7,
    kDescPowerAmpCharacter = 8,

    kDescMikingOnOff = 9,
    kDescMikingCabinet = 10,
    kDescMikingMicrophone = 11,
    kDescMikingDistance = 12,
    kDescMikingCenter = 13,
    kDescMikingFrontBack = 14,
    kDescMikingPhasmir = 15,
    kDescMikingOverload = 16,
    kDescMikingDryWet = 17,

    kDescEqOnOff = 18,
    kDescEqMode = 19,
    kDescEqGain0 = 20, // to kDescEqGain0 + 5
    kDescExciterOnOff = 26,
    kDescExciterHighGain = 27,
    kDescExciterLowGain = 28,
    kDescCompOnOff = 29,
    kDescCompThreshold = 30,
    kDescCompRatio = 31,
    kDescCompAttack = 32,
    kDescCompRelease = 33,
    kDescCompMakeUp = 34,
    kDescReverbOnOff = 35,
    kDescReverbRoom = 36,
    kDescReverbDelay = 37,
    kDescReverbFeedback = 38,
    kDescReverbLowpass = 39,
    kDescReverbDryWet = 40,
    kDescEqFreq0 = 41,   // to kDescEqFreq0 + 5
    kDescEqBandOn0 = 47, // to kDescEqBandOn0 + 5
    kDescEqLowType = 53,
    kDescEqQ1 = 54, // to kDescEqQ1 + 3 (bands 1 to 4)
    kDescEqHighType = 58,

    kDescArcadeInstrument = 59,
    kDescArcadePowerAmp = 60,
    kDescArcadeDistance = 61,
    kDescArcadeTone = 62,
    kDescArcadeContour = 63,
    kDescArcadeHarmonics = 64,
    kDescArcadeDestroy = 65,
    kDescArcadeCompression = 66,
    kDescArcadeLevel = 67,

    kDescChannelOnOff = 68,
    kDescChannelMute = 69,
    kDescChannelSolo = 70,
    kDescChannelVolume = 71,
    kDescChannelPan = 72,
};

constexpr int kNumEqBands = 6;

// The descriptor ranges of the stages, first and last included.
struct DescriptorRange
{
    int first, last;
    constexpr bool contains (int d) const noexcept { return d >= first && d <= last; }
};
constexpr DescriptorRange kPowerAmpDescriptors{kDescPowerAmpOnOff, kDescPowerAmpCharacter};
constexpr DescriptorRange kMikingDescriptors{kDescMikingOnOff, kDescMikingDryWet};
constexpr DescriptorRange kEqGainDescriptors{kDescEqGain0, kDescEqGain0 + kNumEqBands - 1};
constexpr DescriptorRange kExciterDescriptors{kDescExciterOnOff, kDescExciterLowGain};
constexpr DescriptorRange kCompressorDescriptors{kDescCompOnOff, kDescCompMakeUp};
constexpr DescriptorRange kReverbDescriptors{kDescReverbOnOff, kDescReverbDryWet};
// Frequencies, band switches, shelf types and Qs: the equaliser's second block.
constexpr DescriptorRange kEqBandDescriptors{kDescEqFreq0, kDescEqHighType};
constexpr DescriptorRange kArcadeDescriptors{kDescArcadeInstrument, kDescArcadeLevel};
constexpr DescriptorRange kMixerDescriptors{kDescChannelOnOff, kDescChannelPan};

// Descriptor kinds.
constexpr int kKindArcadeOnly = 0;
constexpr int kKindSimulationOnly = 1;
constexpr int kKindBothModes = 2;

struct ParameterDescriptor
{
    int index;
    const char* name;
    int kind;
    float normalisedDefault;
    double defaultValue;
    double minimum;
    double maximum;
    double range;
    double step;
    const char* unit;
};

struct PresetTag
{
    int index;
    const char* tag;
    int maxRawValue;
};

struct TubeModel
{
    int index;
    int pairedIndex;
    const char* name;
    // c0 to c13; c6 (the tone filter type) is an integer, the others floats.
    float c0, c1, c2, c3, c4, c5;
    int c6;
    float c7, c8, c9, c10, c11, c12, c13;
};

extern const ParameterDescriptor gParameterDescriptors[kNumDescriptors];
extern const PresetTag gPresetTags[kNumDescriptors];
extern const TubeModel gTubeModels[8];

extern const char* const gCabinetSizeNames[30];
extern const char* const gReverbRoomNames[9];
extern const char* const gInstrumentTypeNames[3];
extern const char* const gCabinetOriginNames[2];

extern const char* const gsLogFileName;             // "OblLogFile.txt"
extern const char* const gsCabinetDataExtension;    // ".obl"
extern const char* const gsCabinetPackageExtension; // ".pmcab"
extern const char* const gsCabinetDataFolderName;   // "Obl Cabinets"
extern const char* const gsCabinetFolderName;       // "Cabinets"

extern const double gStepTable10To500[kNumSteps];
extern const double gStepTable20To20000[kNumSteps];
extern const double gStepTable1To20[kNumSteps];
extern const double gStepTable01To200[kNumSteps];
extern const double gStepTableLevelDb[kNumSteps];
extern const double gStepTableQ[kNumSteps];

// Descriptor of a host index, and the channel it belongs to (0 for the globals).
inline int descriptorOfHostIndex (int p)
{
    return p < kNumGlobalParams ? p : kNumGlobalParams + (p - kNumGlobalParams) % kParamsPerChannel;
}
inline int channelOfHostIndex (int p)
{
    return p < kNumGlobalParams ? 0 : (p - kNumGlobalParams) / kParamsPerChannel;
}
inline int hostIndexOf (int channel, int d)
{
    return d < kNumGlobalParams ? d : d + kParamsPerChannel * channel;
}

bool hasParameterStepTable (int descriptor);
const double* getParameterStepTable (int descriptor);
int getParameterStepTableInfo (int descriptor, const double** table, int* count = nullptr);
int getParameterDecimals (int descriptor);
juce::String formatStepTableValue (int descriptor, double raw);
int findParameterStep (int descriptor, double value);
bool formatPanValue (int descriptor, double value, juce::String& text);
void applyPanTextSign (int descriptor, const juce::String& text, double& value);

// Rounds to the nearest integer with halves to even, as every step, room,
// level and index conversion of the parameters does.
int roundHalfEven (double x);

// The cabinet index a "Miking Cabinet" value names: value x 1000 in single
// precision, rounded to nearest with halves to even; 0 for zero, negative or
// NaN values.
int cabinetIndexFromValue (float value) noexcept;
