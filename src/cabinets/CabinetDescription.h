// The value records that describe a cabinet or a user impulse file everywhere
// in the plug-in (catalogue, channels, impulse requests and finished impulses),
// and the lighter entry the cabinet browser lists are made of. Both are plain
// values: copied between threads, never shared by pointer.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

//==============================================================================
// Record types (CabType).
constexpr int kCabTypeNone = -1;       // cleared record
constexpr int kCabTypeGuitar = 0;      // guitar cabinet (impulse bank)
constexpr int kCabTypeBass = 1;        // bass cabinet (impulse bank)
constexpr int kCabTypeVurSpectral = 2; // .vur file with three spectral kernels
constexpr int kCabTypeVurSingle = 3;   // .vur file with one impulse
constexpr int kCabTypeWav = 4;         // WAV user impulse
constexpr int kCabTypeAiff = 5;        // AIFF user impulse (.aif or .aiff)

//==============================================================================
// The 216-byte bank header that precedes every impulse bank and is carried in
// every cabinet record of types 0 and 1. Text fields are 8-bit characters
// padded with zero bytes; reserved bytes are carried unchanged.
constexpr int kCabHeaderSize = 216;
constexpr int kCabNumMicSlots = 8;

constexpr int kCabHeaderFormatOffset = 0; // 1 byte, 8 in the built-in banks
constexpr int kCabHeaderLengthOffset = 1; // 1 byte, 216
constexpr int kCabHeaderNameOffset = 2;   // 56 bytes
constexpr int kCabHeaderNameLength = 56;
constexpr int kCabHeaderSizeOffset = 60;       // 1 byte, size index 0..30
constexpr int kCabHeaderOpenOffset = 61;       // 1 byte, 0 or 1
constexpr int kCabHeaderInstrumentOffset = 62; // 1 byte, 0 guitar, 1 bass
constexpr int kCabHeaderMicIdOffset = 65;      // 8 bytes, one per slot
constexpr int kCabHeaderMicPictureOffset = 75; // 8 bytes, one per slot
constexpr int kCabHeaderMicNameOffset = 83;    // 8 names of 12 bytes, slot 0 first
constexpr int kCabHeaderMicNameLength = 12;
constexpr int kCabHeaderStudioOffset = 179; // 32 bytes
constexpr int kCabHeaderStudioLength = 32;

constexpr int kCabMaxSizeIndex = 30;

// Microphone picture indexes used by the built-in cabinets.
constexpr int kMicPictureCondenser = 0;
constexpr int kMicPictureDynamic = 1;
constexpr int kMicPictureRibbon = 2;

// The user impulse menu's file patterns and entry prefixes.
constexpr int kNumUserImpulseFileFilters = 4;
extern const juce::String gUserImpulseFileFilters[kNumUserImpulseFileFilters]; // "*.vur" "*.wav" "*.aif" "*.aiff"
constexpr int kNumUserImpulsePrefixes = 3;
extern const juce::String gUserImpulsePrefixes[kNumUserImpulsePrefixes]; // "U: " "W: " "NA: "
constexpr int kUserImpulsePrefixSpectral = 0;                            // "U: "
constexpr int kUserImpulsePrefixImpulse = 1;                             // "W: "
constexpr int kUserImpulsePrefixUnusable = 2;                            // "NA: "

//==============================================================================
class CabinetDescription
{
public:
    CabinetDescription();
    CabinetDescription (const CabinetDescription&) = default;
    CabinetDescription& operator= (const CabinetDescription&) = default;
    // Moving takes over strings, images, lists and data and leaves the source
    // with them empty (a moved-from juce::MemoryBlock alone would keep its size).
    CabinetDescription (CabinetDescription&& other) noexcept;
    CabinetDescription& operator= (CabinetDescription&& other) noexcept;
    ~CabinetDescription() = default;

    // Back to the default state: no cabinet (type -1), everything empty or zero.
    void clear();

    // Bank header reading. Texts stop at the first zero byte of their field.
    int getHeaderFormat() const { return CabHeader[kCabHeaderFormatOffset]; }
    int getHeaderLength() const { return CabHeader[kCabHeaderLengthOffset]; }
    juce::String getHeaderName() const;
    int getHeaderSizeIndex() const { return CabHeader[kCabHeaderSizeOffset]; }
    bool getHeaderOpen() const { return CabHeader[kCabHeaderOpenOffset] != 0; }
    int getHeaderInstrument() const { return CabHeader[kCabHeaderInstrumentOffset]; }
    int getMicId (int slot) const;            // -1 for a slot outside 0..7
    int getMicPictureIndex (int slot) const;  // -1 for a slot outside 0..7
    juce::String getMicName (int slot) const; // empty for a slot outside 0..7
    juce::String getHeaderStudio() const;

    // True when a header may come from an installed or store cabinet: header
    // length 216, size index at most 30, open and instrument bytes at most 1.
    static bool isValidBankHeader (const juce::uint8* header);

    // Writes text into a zero-padded header field (cut to the field's length).
    static void writeHeaderText (juce::uint8* header, int offset, int length, const juce::String& text);
    static juce::String readHeaderText (const juce::uint8* header, int offset, int length);

    //==============================================================================
    juce::String CabName;      // the key by which cabinets are compared and reloaded
    juce::int32 CabSize;       // index into gCabinetSizeNames
    bool CabOpen;              // open-back cabinet
    juce::int32 CabType;       // kCabType..., -1 no cabinet
    bool CabInMemory;          // data held in CabData instead of a file
    juce::String CabPath;      // data file or user impulse file
    juce::MemoryBlock CabData; // data file contents when CabInMemory is set
    juce::uint8 CabHeader[kCabHeaderSize];
    juce::Image CabImage;             // front picture
    juce::Image CabImageThumb;        // thumbnail
    juce::Image CabImageBack;         // back picture
    juce::String CabDsc;              // description text
    juce::int64 CabDate;              // milliseconds since 1970 at local midnight
    juce::int32 Hauteur;              // picture height for the microphone positioner
    juce::int32 HauteurCm;            // cabinet height in centimetres
    juce::int32 OffsetY;              // vertical offset of the picture
    juce::int32 CrdMicX, CrdMicY;     // front microphone coordinates
    juce::int32 CrdMicX_b, CrdMicY_b; // back microphone coordinates
    juce::StringArray CabMics;
    juce::StringArray CabCatgs;
    juce::String Studio;
    bool CabOnSale;
    juce::int64 CabDateInfo;
    juce::Image CabPicture;   // picture shown with the description
    juce::int32 CabStoreId;   // 0 for records not from the store
    juce::String CabSizeText; // the store's size text
};

//==============================================================================
class CabinetListItem
{
public:
    CabinetListItem();
    CabinetListItem (const CabinetListItem&) = default;
    CabinetListItem& operator= (const CabinetListItem&) = default;
    CabinetListItem (CabinetListItem&&) noexcept = default;
    CabinetListItem& operator= (CabinetListItem&&) noexcept = default;
    ~CabinetListItem() = default;

    // Back to the cleared state: flags 0, integer fields -1, texts and lists empty.
    void clear();

    bool valid;                 // set in every built entry
    juce::String name;          // CabName, or a user impulse file's name with extension
    bool isCabinet;             // cabinet (installed or store) rather than a user impulse file
    juce::int32 sizeIndex;      // CabSize; -1 for user impulse files
    juce::String sizeLabel;     // size name, store size text, or empty
    juce::int32 instrumentType; // 0 guitar, 1 bass, 2 user impulse file
    juce::int32 location;       // 0 computer, 1 online
    juce::int32 catalogueIndex; // position in the installed catalogue (user files after it)
    juce::int32 storeId;        // CabStoreId for store cabinets, -1 otherwise
    juce::String path;          // user impulse file path; empty for cabinets
    bool favourite;
    juce::String description;
    juce::Image picture;
    juce::int32 masterIndex; // position in the browser's master list
    juce::String studio;
    juce::StringArray microphones;
    juce::StringArray categories;
};
