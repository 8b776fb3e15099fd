#include "cabinets/BuiltInCabinets.h"

#include "core/VandrelProcess.h"

#include <cstring>

namespace
{
struct BuiltInGeometry
{
    const char* name;
    int sizeIndex;
    int hauteur, hauteurCm, offsetY;
    int micX, micY, micXBack, micYBack;
    juce::uint8 reserved73;
};

constexpr BuiltInGeometry kBuiltIns[] = {
    {kBuiltInCabinetCaldora, 6, 208, 76, 265, 120, 200, 220, 200, 13},
    {kBuiltInCabinetMorvenna, 5, 132, 52, 253, 132, 190, 210, 200, 53},
};

constexpr juce::uint8 kMicIds[kCabNumMicSlots] = {1, 3, 4, 5, 0, 7, 2, 6};
constexpr juce::uint8 kMicPictures[kCabNumMicSlots] = {0, 0, 2, 2, 1, 1, 1, 1};
constexpr const char* kMicNames[kCabNumMicSlots] = {"Vozerurere", "Cnd 87", "Rbn 121",    "Rbn 160",
                                                    "Dyn 421",    "Dyn 57", "Dyn Bass20", "Dyn Bass52"};

// Local midnight of 24 May 2014, daylight saving left to the system.
juce::int64 builtInCabinetDate()
{
    return juce::Time (2014, 4, 24, 0, 0, 0, 0, true).toMilliseconds();
}

void fillHeader (juce::uint8* header, const BuiltInGeometry& cabinet)
{
    std::memset (header, 0, kCabHeaderSize);
    header[kCabHeaderFormatOffset] = 0x08;
    header[kCabHeaderLengthOffset] = 0x83;
    CabinetDescription::writeHeaderText (header, kCabHeaderNameOffset, kCabHeaderNameLength, cabinet.name);
    header[kCabHeaderSizeOffset] = (juce::uint8)cabinet.sizeIndex;
    header[kCabHeaderOpenOffset] = 0;
    header[kCabHeaderInstrumentOffset] = 0;
    header[63] = 1;
    header[64] = 0;
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
    {
        header[kCabHeaderMicIdOffset + slot] = kMicIds[slot];
        header[kCabHeaderMicPictureOffset + slot] = kMicPictures[slot];
        CabinetDescription::writeHeaderText (header, kCabHeaderMicNameOffset + slot * kCabHeaderMicNameLength,
                                             kCabHeaderMicNameLength, kMicNames[slot]);
    }
    header[73] = cabinet.reserved73;
    header[74] = 0;
    CabinetDescription::writeHeaderText (header, kCabHeaderStudioOffset, kCabHeaderStudioLength, "Pellamar Studio");
}
} // namespace

// The pictures, the description texts and the embedded impulse banks of the
// two cabinets are added with the cabinet content.
CabinetDescription VandrelProcess::makeBuiltInCabinet (const juce::String& name)
{
    CabinetDescription record;
    for (const auto& cabinet : kBuiltIns)
    {
        if (name != cabinet.name)
            continue;

        record.CabName = cabinet.name;
        record.CabSize = cabinet.sizeIndex;
        record.CabOpen = false;
        record.CabType = kCabTypeGuitar;
        record.CabPath = {};
        fillHeader (record.CabHeader, cabinet);
        record.CabDate = builtInCabinetDate();
        record.Hauteur = cabinet.hauteur;
        record.HauteurCm = cabinet.hauteurCm;
        record.OffsetY = cabinet.offsetY;
        record.CrdMicX = cabinet.micX;
        record.CrdMicY = cabinet.micY;
        record.CrdMicX_b = cabinet.micXBack;
        record.CrdMicY_b = cabinet.micYBack;
        break;
    }
    return record;
}
