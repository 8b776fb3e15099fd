// The plug-in's constant parameter and name tables and the lookups of the
// step tables. Every table is constant-initialised, so it exists before any
// static constructor or the entry point runs and is never written afterwards.
#include "core/ParameterTables.h"

#include <cmath>
#include <iterator>
#include <limits>

// Unbounded definitions: a table with a wrong number of entries no longer
// matches its declaration and fails to compile.
const ParameterDescriptor gParameterDescriptors[] = {
    {0, "InVolume", 2, 0.5f, 0.0, -12.0, 12.0, 24.0, 0.2, "dB"},
    {1, "OutVolume", 2, 0.5f, 0.0, -12.0, 12.0, 24.0, 0.2, "dB"},
    {2, "Arcade Mode", 2, 1.0f, 1.0, 0.0, 1.0, 1.0, 1.0, ""},
    {3, "PwAmp OnOff", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {4, "PwAmp Model", 1, 0.5f, 4.0, 0.0, 7.0, 8.0, 1.0, "index"},
    {5, "PwAmp Volume", 1, 0.0f, 0.0, 0.0, 30.0, 30.0, 1.0, "dB"},
    {6, "PwAmp Presence", 1, 0.5f, 50.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {7, "PwAmp Depth", 1, 0.5f, 50.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {8, "PwAmp Character", 1, 1.0f, 1.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {9, "Miking OnOff", 1, 1.0f, 1.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {10, "Miking Cabinet", 2, 0.0f, 1.0, 0.0, 999.0, 1000.0, 0.001, "index"},
    {11, "Miking Microphone", 2, 0.625f, 5.0, 0.0, 7.0, 8.0, 1.0, "index"},
    {12, "Miking Distance", 1, 0.0f, 0.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {13, "Miking Center", 1, 0.0f, 0.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {14, "Miking FrontBack", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {15, "Miking Phasmir", 1, 0.0f, 0.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {16, "Miking Overload", 1, 0.0f, 0.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {17, "Miking Dry/wet", 1, 1.0f, 100.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {18, "EQ OnOff", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {19, "EQ Mode", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, ""},
    {20, "EQ Gain 0", 1, 0.5f, 0.0, -20.0, 20.0, 40.0, 1.0, "dB"},
    {21, "EQ Gain 1", 1, 0.5f, 0.0, -20.0, 20.0, 40.0, 1.0, "dB"},
    {22, "EQ Gain 2", 1, 0.5f, 0.0, -20.0, 20.0, 40.0, 1.0, "dB"},
    {23, "EQ Gain 3", 1, 0.5f, 0.0, -20.0, 20.0, 40.0, 1.0, "dB"},
    {24, "EQ Gain 4", 1, 0.5f, 0.0, -20.0, 20.0, 40.0, 1.0, "dB"},
    {25, "EQ Gain 5", 1, 0.5f, 0.0, -20.0, 20.0, 40.0, 1.0, "dB"},
    {26, "Exc OnOff", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {27, "Exc High Gain", 1, 0.0f, 0.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {28, "Exc Low Gain", 1, 0.0f, 0.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {29, "Comp OnOff", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {30, "Comp Threshold", 1, 51.0f / 63.0f, -12.0, -63.0, 0.0, 63.0, 1.0, "dB"},
    {31, "Comp Ratio", 1, 5.0f / 127.0f, 5.0, 0.0, 127.0, 127.0, 1.0, ":1"},
    {32, "Comp Attack", 1, 0.0f, 0.0, 0.0, 127.0, 127.0, 1.0, "ms"},
    {33, "Comp Release", 1, 0.0f, 0.0, 0.0, 127.0, 127.0, 1.0, "ms"},
    {34, "Comp MakeUp", 2, 0.0f, 0.0, 0.0, 63.0, 63.0, 1.0, "dB"},
    {35, "Rev OnOff", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {36, "Rev Room", 2, 0.0f, 0.0, 0.0, 8.0, 8.0, 1.0, "index"},
    {37, "Rev Delay", 1, 0.5f, 50.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {38, "Rev Feedback", 1, 0.5f, 50.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {39, "Rev Lowpass", 1, 0.5f, 50.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {40, "Rev Drywet", 1, 1.0f, 100.0, 0.0, 100.0, 100.0, 1.0, "%"},
    {41, "EQ Freq 0", 1, 40.0f / 127.0f, 40.0, 0.0, 127.0, 127.0, 1.0, "Hz"},
    {42, "EQ Freq 1", 1, 12.0f / 127.0f, 12.0, 0.0, 127.0, 127.0, 1.0, "Hz"},
    {43, "EQ Freq 2", 1, 27.0f / 127.0f, 27.0, 0.0, 127.0, 127.0, 1.0, "Hz"},
    {44, "EQ Freq 3", 1, 44.0f / 127.0f, 44.0, 0.0, 127.0, 127.0, 1.0, "Hz"},
    {45, "EQ Freq 4", 1, 66.0f / 127.0f, 66.0, 0.0, 127.0, 127.0, 1.0, "Hz"},
    {46, "EQ Freq 5", 1, 50.0f / 127.0f, 50.0, 0.0, 127.0, 127.0, 1.0, "kHz"},
    {47, "EQ Band On 0", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {48, "EQ Band On 1", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {49, "EQ Band On 2", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {50, "EQ Band On 3", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {51, "EQ Band On 4", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {52, "EQ Band On 5", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {53, "EQ Low Type", 1, 0.0f, 0.0, 0.0, 3.0, 3.0, 1.0, ""},
    {54, "EQ Q 1", 1, 45.0f / 127.0f, 45.0, 0.0, 127.0, 127.0, 1.0, ""},
    {55, "EQ Q 2", 1, 45.0f / 127.0f, 45.0, 0.0, 127.0, 127.0, 1.0, ""},
    {56, "EQ Q 3", 1, 45.0f / 127.0f, 45.0, 0.0, 127.0, 127.0, 1.0, ""},
    {57, "EQ Q 4", 1, 45.0f / 127.0f, 45.0, 0.0, 127.0, 127.0, 1.0, ""},
    {58, "EQ High Type", 1, 0.0f, 0.0, 0.0, 3.0, 3.0, 1.0, ""},
    {59, "Arcade guitar bass", 0, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {60, "Arcade Power Amp", 0, 0.0f, 0.0, 0.0, 30.0, 30.0, 1.0, ""},
    {61, "Arcade Distance", 0, 0.5f, 22.0, 0.0, 44.0, 44.0, 1.0, ""},
    {62, "Arcade Tone", 0, 0.5f, 22.0, 0.0, 44.0, 44.0, 1.0, ""},
    {63, "Arcade Contour", 0, 0.5f, 20.0, 0.0, 40.0, 40.0, 1.0, ""},
    {64, "Arcade Harmonics", 0, 0.0f, 0.0, 0.0, 44.0, 44.0, 1.0, ""},
    {65, "Arcade destroy", 0, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {66, "Arcade Compression", 0, 0.0f, 0.0, 0.0, 35.0, 35.0, 1.0, ""},
    {67, "Arcade Level", 0, 90.0f / 127.0f, 90.0, -95.0, 0.0, 95.0, 1.0, "dB"},
    {68, "Channel OnOff", 1, 1.0f, 1.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {69, "Channel Mute", 2, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {70, "Channel Solo", 1, 0.0f, 0.0, 0.0, 1.0, 1.0, 1.0, "bool"},
    {71, "Channel Vol", 2, 90.0f / 127.0f, 90.0, 0.0, 127.0, 127.0, 1.0, "dB"},
    {72, "Channel Pan", 2, 0.0f, -63.0, -63.0, 63.0, 126.0, 1.0, ""},
};

// Row n describes the same parameter as row n of gParameterDescriptors, so pair the two tables by
// position and not by the wording of the names. The last number is this table's own and may differ
// from the descriptor's span: row 0 has 120, which is the span of 24.0 dB divided by 0.2, but row
// 6 has 127 where the descriptor spans 100. Row 10 has an empty tag, so code that searches by tag
// must allow for one.
const PresetTag gPresetTags[] = {
    {0, "VDR_GLOBAL_LEVEL_IN", 120},
    {1, "VDR_GLOBAL_LEVEL_OUT", 120},
    {2, "VDR_MODE_JEU", 1},
    {3, "VDR_AMP_BYPASS", 1},
    {4, "VDR_AMP_MODEL", 8},
    {5, "VDR_AMP_GAIN", 30},
    {6, "VDR_AMP_PRESENCE", 127},
    {7, "VDR_AMP_DEPTH", 127},
    {8, "VDR_AMP_CHARACTER", 1},
    {9, "VDR_SIMU_BYPASS", 1},
    {10, "", 1},
    {11, "VDR_MIC", 8},
    {12, "VDR_DISTANCE", 127},
    {13, "VDR_CENTER", 127},
    {14, "VDR_FRONTBACK", 1},
    {15, "VDR_PHASMIR", 127},
    {16, "VDR_OVERLOAD", 127},
    {17, "VDR_DRYWET", 127},
    {18, "VDR_EQ_BYPASS", 1},
    {19, "VDR_EQ_MODE", 3},
    {20, "VDR_EQ_GAIN0", 40},
    {21, "VDR_EQ_F0", 40},
    {22, "VDR_EQ_F1", 40},
    {23, "VDR_EQ_F2", 40},
    {24, "VDR_EQ_F3", 40},
    {25, "VDR_EQ_F4", 40},
    {26, "VDR_EXCITER_BYPASS", 1},
    {27, "VDR_EXCITER_GAIN", 127},
    {28, "VDR_EXCITER_FREQ", 127},
    {29, "VDR_COMP_BYPASS", 1},
    {30, "VDR_COMP_THRESHOLD", 63},
    {31, "VDR_COMP_RATIO", 127},
    {32, "VDR_COMP_ATTACK", 127},
    {33, "VDR_COMP_RELEASE", 127},
    {34, "VDR_COMP_MAKEUP", 63},
    {35, "VDR_REVERB_ON_OFF", 1},
    {36, "VDR_REVERB_ROOM", 9},
    {37, "VDR_REVERB_DELAY", 127},
    {38, "VDR_REVERB_FEEDBACK", 127},
    {39, "VDR_REVERB_LOWPASS", 127},
    {40, "VDR_REVERB_DRY_WET", 127},
    {41, "VDR_LOWCUT_FREQ", 127},
    {42, "VDR_EQ_FREQ1", 127},
    {43, "VDR_EQ_FREQ2", 127},
    {44, "VDR_EQ_FREQ3", 127},
    {45, "VDR_EQ_FREQ4", 127},
    {46, "VDR_EQ_FREQ5", 127},
    {47, "VDR_LOWCUT_BYPASS", 1},
    {48, "VDR_EQ_ONOFF1", 1},
    {49, "VDR_EQ_ONOFF2", 1},
    {50, "VDR_EQ_ONOFF3", 1},
    {51, "VDR_EQ_ONOFF4", 1},
    {52, "VDR_EQ_ONOFF5", 1},
    {53, "VDR_EQ_LOW_TYPE", 4},
    {54, "VDR_EQ_Q1", 127},
    {55, "VDR_EQ_Q2", 127},
    {56, "VDR_EQ_Q3", 127},
    {57, "VDR_EQ_Q4", 127},
    {58, "VDR_EQ_HIGH_TYPE", 4},
    {59, "VDR_ARCADE_GUITARBASS", 1},
    {60, "VDR_ARCADE_POWERAMP", 30},
    {61, "VDR_ARCADE_DISTANCE", 44},
    {62, "VDR_ARCADE_TONE", 44},
    {63, "VDR_ARCADE_CONTOUR", 40},
    {64, "VDR_ARCADE_HARMONICS", 127},
    {65, "VDR_ARCADE_DESTROY", 1},
    {66, "VDR_ARCADE_COMPRESSION", 127},
    {67, "VDR_ARCADE_LEVEL", 127},
    {68, "VDR_ON", 1},
    {69, "VDR_MUTE_CHANNEL", 1},
    {70, "VDR_SOLO", 1},
    {71, "VDR_LEVEL_OUT_L", 127},
    {72, "VDR_LEVEL_OUT_R_BAL", 127},
};

// The first number repeats the row's position, and the second is a different order of the same
// eight models, in which neighbours change places: 0 with 1, 2 with 3, 4 with 5, 6 with 7.
// Applying the swap twice leads back to the start, so the same column converts in both directions.
// The rows match the range 0 to 7 of descriptor 4; a new model would need that range, the swap
// column and the size check below changed together.
const TubeModel gTubeModels[] = {
    {0, 1, "SE 6L6", 0.7f, 0.5f, 0.25f, 1.0f, 0.1f, 0.1f, 0, 0.56f, 0.3f, 0.2f, 1.24f, 1.0f, 0.0f, 0.0f},
    {1, 0, "SE EL34", 0.95f, 0.5f, 0.35f, 1.0f, 0.1f, 0.1f, 0, 0.55f, 0.5f, 0.2f, 1.41f, 1.1f, 0.0f, 0.0f},
    {2, 3, "SE EL84", 1.0f, 0.5f, 0.35f, 1.0f, 0.1f, 0.1f, 2, 0.55f, 0.3f, 0.2f, 1.24f, 1.3f, 0.0f, 0.0f},
    {3, 2, "SE KT88", 0.8f, 0.5f, 0.25f, 1.0f, 0.1f, 0.1f, 4, 0.58f, 0.3f, 0.75f, 1.24f, 1.0f, 0.0f, 0.0f},
    {4, 5, "PP 6L6", 0.7f, 0.5f, 0.25f, 0.0f, 0.1f, 0.3f, 0, 0.56f, 0.3f, 0.2f, 1.76f, 1.0f, 4.5f, 0.0f},
    {5, 4, "PP EL34", 0.95f, 0.5f, 0.35f, 0.3f, 0.1f, 0.3f, 0, 0.55f, 0.5f, 0.2f, 1.76f, 1.1f, 2.0f, 0.0f},
    {6, 7, "PP EL84", 1.0f, 0.5f, 0.35f, 0.3f, 0.1f, 0.3f, 2, 0.55f, 0.3f, 0.2f, 1.76f, 1.3f, 2.0f, 0.0f},
    {7, 6, "PP KT88", 0.8f, 0.5f, 0.25f, 0.0f, 0.1f, 0.3f, 4, 0.58f, 0.3f, 0.75f, 1.76f, 1.0f, 3.5f, 0.0f},
};

// Equal lengths let one descriptor number index both tables. The check counts rows only: two rows
// swapped by mistake would still compile, so the leading number of each row has to be kept equal
// to its position by hand.
static_assert (std::size (gParameterDescriptors) == kNumDescriptors);
static_assert (std::size (gPresetTags) == kNumDescriptors);
static_assert (std::size (gTubeModels) == 8);

// The position is the key and the order follows no rule of size, so a new name belongs at the end;
// inserting one would rename every entry after it. Some entries carry blanks that are part of the
// text ("MIX ", "4x6 "), which matters to code that compares or trims them. Entries 8, 10 and 29
// are not sizes.
const char* const gCabinetSizeNames[] = {"2x10",  "4x10", "6x10", "8x10", "1x12", "2x12", "4x12", "1x15",
                                         "ERR ",  "1x18", "MIX ", "4x6 ", "2x15", "9x10", "2x18", "1x6",
                                         "2x6",   "1x8",  "2x8",  "4x8",  "1x10", "4x15", "6x12", "8x12",
                                         "10x10", "6x6",  "8x6",  "6x8",  "8x8",  " -- "};

// Indexed by the value of descriptor 36, whose range 0 to 8 needs exactly these nine names.
const char* const gReverbRoomNames[] = {"Studio A", "Studio B", "Basement",  "Loft",  "Hall A",
                                        "Hall B",   "Crypt",    "Cathedral", "Custom"};

const char* const gInstrumentTypeNames[] = {"Guitar", "Bass", "User"};

const char* const gCabinetOriginNames[] = {"Computer", "Exchange"};

// These literal counts make a forgotten comma fail the build: two adjacent string literals would
// otherwise merge silently into one name and shift the rest.
static_assert (std::size (gCabinetSizeNames) == 30);
static_assert (std::size (gReverbRoomNames) == 9);
static_assert (std::size (gInstrumentTypeNames) == 3);
static_assert (std::size (gCabinetOriginNames) == 2);

// Both extensions include their dot, so they are appended to a bare name as they are.
const char* const gsLogFileName = "OblLogFile.txt";
const char* const gsCabinetDataExtension = ".obl";
const char* const gsCabinetPackageExtension = ".pmcab";
const char* const gsCabinetDataFolderName = "Obl Cabinets";
const char* const gsCabinetFolderName = "Cabinets";

// The values of the six 128-step tables, entry 0 first.
const double gStepTable10To500[] = {
    10.0,  11.0,  12.0,  13.0,  14.0,  15.0,  16.0,  17.0,  18.0,  19.0,  20.0,  21.0,  22.0,  23.0,  24.0,  25.0,
    26.0,  27.0,  28.0,  29.0,  30.0,  31.0,  32.0,  33.0,  34.0,  35.0,  36.0,  37.0,  38.0,  39.0,  40.0,  41.0,
    42.0,  43.0,  44.0,  45.0,  46.0,  47.0,  48.0,  49.0,  50.0,  51.0,  52.0,  53.0,  54.0,  55.0,  56.0,  57.0,
    58.0,  59.0,  60.0,  61.0,  62.0,  63.0,  64.0,  65.0,  66.0,  67.0,  68.0,  69.0,  70.0,  71.0,  72.0,  73.0,
    74.0,  76.0,  79.0,  82.0,  85.0,  89.0,  92.0,  96.0,  99.0,  103.0, 107.0, 111.0, 115.0, 120.0, 124.0, 128.0,
    132.0, 137.0, 142.0, 147.0, 152.0, 157.0, 162.0, 168.0, 173.0, 179.0, 184.0, 190.0, 196.0, 202.0, 209.0, 215.0,
    222.0, 228.0, 235.0, 242.0, 249.0, 256.0, 264.0, 271.0, 279.0, 287.0, 295.0, 303.0, 311.0, 320.0, 328.0, 337.0,
    346.0, 355.0, 364.0, 374.0, 383.0, 393.0, 403.0, 413.0, 423.0, 434.0, 444.0, 455.0, 466.0, 477.0, 489.0, 500.0};

// The gaps widen from 6 at the bottom to 700 at the top, so a step has no fixed width and no
// formula here replaces the table. The default steps 12, 27, 44 and 66 of descriptors 42 to 45
// read 125, 350, 800 and 2000 Hz.
const double gStepTable20To20000[] = {
    20.0,    26.0,    34.0,    42.0,    50.0,    57.0,    65.0,    75.0,    84.0,    94.0,    103.0,   114.0,   125.0,
    137.0,   148.0,   160.0,   173.0,   185.0,   200.0,   215.0,   230.0,   245.0,   260.0,   275.0,   290.0,   310.0,
    330.0,   350.0,   370.0,   390.0,   410.0,   430.0,   450.0,   475.0,   500.0,   530.0,   555.0,   580.0,   610.0,
    640.0,   670.0,   700.0,   735.0,   765.0,   800.0,   835.0,   870.0,   910.0,   950.0,   1000.0,  1040.0,  1080.0,
    1130.0,  1180.0,  1220.0,  1270.0,  1320.0,  1380.0,  1430.0,  1500.0,  1560.0,  1620.0,  1690.0,  1750.0,  1830.0,
    1920.0,  2000.0,  2090.0,  2180.0,  2260.0,  2350.0,  2450.0,  2530.0,  2640.0,  2720.0,  2830.0,  2950.0,  3080.0,
    3200.0,  3300.0,  3420.0,  3550.0,  3700.0,  3850.0,  4000.0,  4150.0,  4300.0,  4500.0,  4650.0,  4800.0,  5000.0,
    5200.0,  5450.0,  5650.0,  5850.0,  6050.0,  6300.0,  6550.0,  6800.0,  7050.0,  7300.0,  7600.0,  7850.0,  8150.0,
    8450.0,  8800.0,  9150.0,  9450.0,  9800.0,  10150.0, 10600.0, 11000.0, 11450.0, 11800.0, 12250.0, 12650.0, 13150.0,
    13750.0, 14250.0, 14750.0, 15300.0, 15850.0, 16400.0, 17000.0, 17800.0, 18500.0, 19300.0, 20000.0};

// Up to step 104 the value is 1 + step / 10 (step 104 reads 11.4); beyond it the gaps widen. Two
// descriptors share the numbers under different units: the default step 5 of descriptor 31 reads
// 1.5 as a ratio, the default step 50 of descriptor 46 reads 6.0 as kHz. Tuning the table for one
// changes the other.
const double gStepTable1To20[] = {
    1.0,  1.1,  1.2,  1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2.0,  2.1,  2.2,  2.3,  2.4,  2.5,  2.6,  2.7,  2.8,
    2.9,  3.0,  3.1,  3.2,  3.3,  3.4,  3.5,  3.6,  3.7,  3.8,  3.9,  4.0,  4.1,  4.2,  4.3,  4.4,  4.5,  4.6,  4.7,
    4.8,  4.9,  5.0,  5.1,  5.2,  5.3,  5.4,  5.5,  5.6,  5.7,  5.8,  5.9,  6.0,  6.1,  6.2,  6.3,  6.4,  6.5,  6.6,
    6.7,  6.8,  6.9,  7.0,  7.1,  7.2,  7.3,  7.4,  7.5,  7.6,  7.7,  7.8,  7.9,  8.0,  8.1,  8.2,  8.3,  8.4,  8.5,
    8.6,  8.7,  8.8,  8.9,  9.0,  9.1,  9.2,  9.3,  9.4,  9.5,  9.6,  9.7,  9.8,  9.9,  10.0, 10.1, 10.2, 10.3, 10.4,
    10.5, 10.6, 10.7, 10.8, 10.9, 11.0, 11.1, 11.2, 11.3, 11.4, 11.7, 12.0, 12.4, 12.7, 13.0, 13.3, 13.7, 14.0, 14.4,
    14.7, 15.1, 15.5, 15.9, 16.2, 16.6, 17.0, 17.4, 17.8, 18.3, 18.7, 19.1, 19.6, 20.0};

// Steps of 0.1 run up to 3.3 at step 32. From step 47 (10.0) onwards the entries are whole
// numbers, which formatStepTableValue prints without a decimal.
const double gStepTable01To200[] = {
    0.1,   0.2,   0.3,   0.4,   0.5,   0.6,   0.7,   0.8,   0.9,   1.0,   1.1,   1.2,   1.3,   1.4,   1.5,   1.6,
    1.7,   1.8,   1.9,   2.0,   2.1,   2.2,   2.3,   2.4,   2.5,   2.6,   2.7,   2.8,   2.9,   3.0,   3.1,   3.2,
    3.3,   3.6,   3.9,   4.3,   4.7,   5.0,   5.5,   5.9,   6.3,   6.8,   7.3,   7.9,   8.4,   9.0,   9.6,   10.0,
    11.0,  12.0,  13.0,  14.0,  15.0,  16.0,  17.0,  18.0,  19.0,  20.0,  21.0,  22.0,  23.0,  24.0,  25.0,  26.0,
    27.0,  28.0,  29.0,  30.0,  31.0,  32.0,  34.0,  35.0,  37.0,  38.0,  40.0,  41.0,  43.0,  45.0,  46.0,  48.0,
    50.0,  52.0,  54.0,  56.0,  58.0,  60.0,  62.0,  64.0,  67.0,  69.0,  71.0,  74.0,  76.0,  79.0,  81.0,  84.0,
    86.0,  89.0,  92.0,  95.0,  98.0,  101.0, 104.0, 107.0, 110.0, 113.0, 116.0, 120.0, 123.0, 126.0, 130.0, 134.0,
    137.0, 141.0, 145.0, 149.0, 152.0, 156.0, 160.0, 165.0, 169.0, 173.0, 177.0, 182.0, 186.0, 191.0, 195.0, 200.0};

// Step 90 is exactly 0 dB, the default step of descriptors 67 and 71. Its neighbours lie 0.38 dB
// away, while the lowest two steps are almost 5 dB apart. Step 0 is a finite -97.61 dB, not minus
// infinity.
const double gStepTableLevelDb[] = {
    -97.61, -92.65, -88.28, -84.37, -80.83, -77.6,  -74.62, -71.87, -69.31, -66.91, -64.66, -62.54, -60.53,
    -58.63, -56.82, -55.09, -53.44, -51.86, -50.34, -48.88, -47.48, -46.13, -44.83, -43.57, -42.35, -41.17,
    -40.03, -38.92, -37.85, -36.8,  -35.78, -34.79, -33.83, -32.89, -31.97, -31.08, -30.2,  -29.35, -28.52,
    -27.7,  -26.9,  -26.12, -25.35, -24.6,  -23.87, -23.15, -22.44, -21.75, -21.06, -20.4,  -19.74, -19.09,
    -18.46, -17.83, -17.22, -16.62, -16.02, -15.44, -14.86, -14.29, -13.74, -13.19, -12.64, -12.11, -11.58,
    -11.06, -10.55, -10.05, -9.55,  -9.06,  -8.57,  -8.09,  -7.62,  -7.15,  -6.69,  -6.23,  -5.78,  -5.34,
    -4.9,   -4.47,  -4.04,  -3.61,  -3.19,  -2.78,  -2.37,  -1.96,  -1.56,  -1.16,  -0.77,  -0.38,  0.0,
    0.38,   0.76,   1.13,   1.5,    1.87,   2.23,   2.59,   2.95,   3.3,    3.65,   3.99,   4.33,   4.67,
    5.01,   5.34,   5.67,   6.0,    6.32,   6.65,   6.96,   7.28,   7.59,   7.9,    8.21,   8.52,   8.82,
    9.12,   9.42,   9.72,   10.01,  10.3,   10.59,  10.88,  11.16,  11.44,  11.72,  12.0};

// The entries lie so close together that two decimals are needed to tell them apart: steps 44 and
// 45 are 1.39 and 1.42, and both would print as 1.4 with one. Step 45 is the default of
// descriptors 54 to 57.
const double gStepTableQ[] = {
    0.01, 0.04, 0.07, 0.1,  0.13, 0.16, 0.19, 0.22, 0.26, 0.29, 0.32, 0.35, 0.38, 0.41, 0.44, 0.48, 0.51, 0.54, 0.57,
    0.6,  0.63, 0.66, 0.7,  0.73, 0.76, 0.79, 0.82, 0.85, 0.88, 0.92, 0.95, 0.98, 1.01, 1.04, 1.07, 1.1,  1.14, 1.17,
    1.2,  1.23, 1.26, 1.29, 1.32, 1.36, 1.39, 1.42, 1.45, 1.48, 1.51, 1.54, 1.58, 1.61, 1.64, 1.67, 1.7,  1.73, 1.76,
    1.8,  1.84, 1.86, 1.89, 1.92, 1.95, 1.98, 2.02, 2.05, 2.08, 2.11, 2.14, 2.17, 2.2,  2.24, 2.27, 2.3,  2.33, 2.36,
    2.39, 2.42, 2.46, 2.49, 2.52, 2.55, 2.58, 2.61, 2.64, 2.68, 2.71, 2.74, 2.77, 2.8,  2.83, 2.86, 2.9,  2.93, 2.96,
    2.99, 3.02, 3.05, 3.08, 3.12, 3.15, 3.18, 3.21, 3.24, 3.27, 3.3,  3.34, 3.37, 3.4,  3.43, 3.46, 3.49, 3.52, 3.56,
    3.59, 3.62, 3.65, 3.68, 3.71, 3.74, 3.78, 3.81, 3.84, 3.87, 3.9,  3.93, 3.96, 4.0};

// The lookups below read table[kNumSteps - 1] without asking for a length, so a shorter table
// would be read past its end. The ascending order that findParameterStep relies on is not checked
// here and must be kept when values are edited.
static_assert (std::size (gStepTable10To500) == kNumSteps);
static_assert (std::size (gStepTable20To20000) == kNumSteps);
static_assert (std::size (gStepTable1To20) == kNumSteps);
static_assert (std::size (gStepTable01To200) == kNumSteps);
static_assert (std::size (gStepTableLevelDb) == kNumSteps);
static_assert (std::size (gStepTableQ) == kNumSteps);

bool hasParameterStepTable (int descriptor)
{
    return getParameterStepTable (descriptor) != nullptr;
}

// The pointer leads to constant storage that lives as long as the program; nobody frees it. Any
// descriptor not listed, negative or too large ones included, gives null, so the result must be
// tested before it is indexed.
const double* getParameterStepTable (int descriptor)
{
    switch (descriptor)
    {
        case 31:
        case 46:
            return gStepTable1To20;
        case 32:
            return gStepTable01To200;
        case 33:
        // Shared by a time in ms and a frequency in Hz; the unit comes from the descriptor. Step
        // 40, the default of descriptor 41, reads 50 Hz.
        case 41:
            return gStepTable10To500;
        case 42:
        case 43:
        case 44:
        case 45:
            return gStepTable20To20000;
        case 54:
        case 55:
        case 56:
        case 57:
            return gStepTableQ;
        case 67:
        case 71:
            return gStepTableLevelDb;
        default:
            return nullptr;
    }
}

// Either output pointer may be null when the caller does not want that value. Without a step table
// the outputs are still written, as null and 0, so a caller never goes on with values left from an
// earlier call.
int getParameterStepTableInfo (int descriptor, const double** table, int* count)
{
    const double* stepTable = getParameterStepTable (descriptor);
    const int numSteps = stepTable != nullptr ? kNumSteps : 0;

    if (table != nullptr)
        *table = stepTable;

    if (count != nullptr)
        *count = numSteps;

    return numSteps;
}

// The most decimals a step value is shown with. Zero does not mean that there is no step table:
// descriptors 33 and 41 to 45 have one made of whole numbers. Descriptors 67 and 71 read the same
// table but differ here, so step 89 (-0.38 dB) shows as "0" for the first and "-0.4" for the
// second.
int getParameterDecimals (int descriptor)
{
    switch (descriptor)
    {
        case 31:
        case 32:
        case 46:
        case 71:
            return 1;
        case 54:
        case 55:
        case 56:
        case 57:
            return 2;
        default:
            return 0;
    }
}

// Takes the raw value as a step number from 0 to 127, not as the normalised 0 to 1, and returns
// the table's value as text without its unit. Raw 45 for descriptor 54 gives "1.42".
juce::String formatStepTableValue (int descriptor, double raw)
{
    const double* table = getParameterStepTable (descriptor);

    // The empty string tells the caller that this descriptor has no step table and its value needs
    // another formatting.
    if (table == nullptr)
        return {};

    // A raw value outside 0..127 (or not a number) reads the nearest end of
    // the table rather than memory beyond it.
    int step = 0;

    // Adding 0.5 and truncating rounds to the nearest step, halves upwards: 0.4 reads step 0, 0.5
    // reads step 1, 126.5 reads step 127. The limits are tested before the cast because converting
    // a huge or infinite double to int is undefined. A value that is not a number fails both tests
    // and keeps step 0.
    if (raw + 0.5 >= (double)(kNumSteps - 1))
        step = kNumSteps - 1;
    else if (raw + 0.5 > 0.0)
        step = (int)(raw + 0.5);

    const double value = table[step];
    const int decimals = getParameterDecimals (descriptor);

    if (decimals == 0)
        return juce::String (roundHalfEven (value));

    // Whole entries lose their ".0": for descriptor 31, 11.0 shows as "11" and 11.4 as "11.4". The
    // exact comparison is sound because the values come straight from literals and a whole number
    // of this size has an exact double.
    if (value == std::floor (value))
        return juce::String ((juce::int64)value);

    return juce::String (value, decimals);
}

// The reverse of the table lookup: the step whose entry lies nearest to a real value such as 350
// Hz, or -1 when the descriptor has no table. Values beyond either end get the end step. It works
// only on a table in ascending order.
int findParameterStep (int descriptor, double value)
{
    const double* table = getParameterStepTable (descriptor);

    if (table == nullptr)
        return -1;

    // Testing the top end first also settles plus infinity and leaves the loop only values below
    // the last entry.
    if (value >= table[kNumSteps - 1])
        return kNumSteps - 1;

    // Also the answer for a value that is not a number.
    if (!(value >= table[0]))
        return 0;

    // Stops at the first pair of entries that encloses the value. Stopping at kNumSteps - 2 keeps
    // table[i + 1] inside the table.
    for (int i = 0; i < kNumSteps - 1; ++i)
    {
        // The nearer neighbour wins and a tie stays on the lower step. In the 20 to 20000 table,
        // 60 lies 3 above 57 and 5 below 65 and gives step 5; 62 gives step 6; 23, midway between
        // 20 and 26, gives step 0.
        if (value <= table[i + 1])
            return (value - table[i] > table[i + 1] - value) ? i + 1 : i;
    }

    // Not reached, since a value below the last entry is caught by the final pass at the latest;
    // the function still needs a return here.
    return kNumSteps - 1;
}

// Writes a pan position as a magnitude with a side letter: -20 becomes "20L", 20 becomes "20R",
// the centre "0". For any descriptor but 72 it returns false and leaves text as it was, so the
// caller can go on to its general formatting.
bool formatPanValue (int descriptor, double value, juce::String& text)
{
    if (descriptor != 72)
        return false;

    if (value == 0.0)
    {
        text = "0";
        return true;
    }

    // The side is taken from the value before rounding, so -0.3 reads "0L"; only an exact zero,
    // handled above, is the centre. A value that is not a number passes neither comparison below
    // and gives a plain "0".
    text = juce::String (roundHalfEven (std::abs (value)));

    if (value < 0.0)
        text << "L";
    else if (value > 0.0)
        text << "R";

    return true;
}

// Gives a typed pan value back the sign that formatPanValue turned into a letter. The value must
// arrive as the magnitude read from the text: "20L" with 20 becomes -20, but -20 would be turned
// into 20. Only a capital L as the very last character counts, so "20l" or "20L " changes nothing.
void applyPanTextSign (int descriptor, const juce::String& text, double& value)
{
    if (descriptor == 72 && text.getLastCharacter() == 'L')
        value = -value;
}

// Rounds to the nearest integer with halves going to the even neighbour: 2.5 gives 2, 3.5 gives 4,
// -2.5 gives -2. Being written out, it does not depend on the thread's current rounding mode, as
// std::nearbyint does.
int roundHalfEven (double x)
{
    constexpr double kMaxInt = (double)std::numeric_limits<int>::max();
    constexpr double kMinInt = (double)std::numeric_limits<int>::min();

    if (std::isnan (x))
        return 0;

    // This limit and the one below must come before the cast at the end, since converting a double
    // outside the range of int is undefined. Infinities end here too.
    if (x >= kMaxInt)
        return std::numeric_limits<int>::max();

    if (x <= kMinInt)
        return std::numeric_limits<int>::min();

    // Floor, unlike truncation, keeps the fraction between 0 and 1 for negative values as well:
    // -1.3 splits into -2 and 0.7 and rounds to -1.
    const double lower = std::floor (x);
    const double fraction = x - lower;
    double rounded = lower;

    // std::fmod keeps the sign of its first argument, so an odd negative number leaves -1.
    // Comparing with 0 covers both signs; comparing with 1 would miss -3.
    if (fraction > 0.5)
        rounded = lower + 1.0;
    else if (fraction == 0.5 && std::fmod (lower, 2.0) != 0.0)
        rounded = lower + 1.0;

    return (int)rounded;
}

// Turns the normalised value of the cabinet parameter into an index in steps of 0.001, as
// descriptor 10 lays down: 0.012 gives 12 and 1.0 gives 1000. The result is not limited to the
// number of cabinets present, so the caller has to check it before indexing a list.
int cabinetIndexFromValue (float value) noexcept
{
    // Most thousandths have no exact float, so the product may land slightly beside the whole
    // number. That is why the result is rounded at the end; truncation could give the index below.
    const float product = value * 1000.0f;
    if (!(product > 0.0f)) // zero, negative or NaN
        return 0;
    // The cap keeps the cast below defined for huge values and for infinity; 1000000000 still fits
    // a 32-bit int.
    if (product >= 1.0e9f)
        return 1000000000;
    return (int)std::nearbyint (product); // the default rounding: nearest, halves to even
}
