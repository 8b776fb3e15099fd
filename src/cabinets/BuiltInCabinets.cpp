#include "cabinets/BuiltInCabinets.h"

#include "BuiltInCabinetData.h"
#include "cabinets/CabinetCatalogue.h"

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

constexpr BuiltInGeometry kBuiltIns[kNumBuiltInCabinets] = {
    {kBuiltInCabinetCaldora, 6, 208, 76, 265, 120, 200, 220, 200, 13},
    {kBuiltInCabinetMorvenna, 5, 132, 52, 253, 132, 190, 210, 200, 53},
};

struct EmbeddedPicture
{
    const unsigned char* data;
    int size;
};

// What each built-in cabinet carries besides its geometry, in the same order.
struct BuiltInContent
{
    const unsigned char* data; // bank header and bank
    EmbeddedPicture front, thumbnail, back, picture;
    const char* description;
};

namespace Data = BuiltInCabinetData;

const BuiltInContent kContents[kNumBuiltInCabinets] = {
    {Data::caldoraBank,
     {Data::caldoraFront, Data::caldoraFrontSize},
     {Data::caldoraThumb, Data::caldoraThumbSize},
     {Data::caldoraBack, Data::caldoraBackSize},
     {Data::caldoraPicture, Data::caldoraPictureSize},
     "Caldora is a closed-back 4x12 built in the Pellamar workshop from birch plywood and loaded with four "
     "25-watt 12-inch speakers: a tight, deep low end, a warm mid hump and a smooth top."},
    {Data::morvennaBank,
     {Data::morvennaFront, Data::morvennaFrontSize},
     {Data::morvennaThumb, Data::morvennaThumbSize},
     {Data::morvennaBack, Data::morvennaBackSize},
     {Data::morvennaPicture, Data::morvennaPictureSize},
     "Morvenna is a compact closed-back 2x12 from the Pellamar workshop with two 60-watt 12-inch speakers in a "
     "pine cabinet: punchy low mids, a bright presence region and a quick attack."},
};

static_assert (Data::caldoraBankSize == kCabHeaderSize + ImpulseBank::kBankBytes, "embedded Caldora bank size");
static_assert (Data::morvennaBankSize == kCabHeaderSize + ImpulseBank::kBankBytes, "embedded Morvenna bank size");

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

// The framework's image cache is keyed by the data's address, so every
// processor instance shares one decoded copy of each picture.
juce::Image pictureOf (const EmbeddedPicture& picture)
{
    return juce::ImageCache::getFromMemory (picture.data, picture.size);
}

class EmbeddedBuiltInCabinets : public BuiltInCabinetSource
{
public:
    bool isBuiltInCabinetName (const juce::String& name) const override
    {
        const juce::ScopedLock lock (gCabinetListLock);
        for (const auto& cabinet : gCabinetList)
            if (cabinet.CabName == name)
                return true;
        return false;
    }

    const juce::uint8* getBuiltInBank (int index) const override { return getBuiltInCabinetBank (index); }
};
} // namespace

const juce::uint8* getBuiltInCabinetData (int index) noexcept
{
    return juce::isPositiveAndBelow (index, kNumBuiltInCabinets) ? kContents[index].data : nullptr;
}

const juce::uint8* getBuiltInCabinetBank (int index) noexcept
{
    const juce::uint8* data = getBuiltInCabinetData (index);
    return data != nullptr ? data + kCabHeaderSize : nullptr;
}

const BuiltInCabinetSource& getBuiltInCabinetSource() noexcept
{
    static const EmbeddedBuiltInCabinets source;
    return source;
}

CabinetDescription makeBuiltInCabinetRecord (const juce::String& name)
{
    CabinetDescription record;
    for (int index = 0; index < kNumBuiltInCabinets; ++index)
    {
        const BuiltInGeometry& cabinet = kBuiltIns[index];
        if (name != cabinet.name)
            continue;

        const BuiltInContent& content = kContents[index];
        record.CabName = cabinet.name;
        record.CabSize = cabinet.sizeIndex;
        record.CabOpen = false;
        record.CabType = kCabTypeGuitar;
        record.CabPath = {};
        fillHeader (record.CabHeader, cabinet);
        record.CabImage = pictureOf (content.front);
        record.CabImageThumb = pictureOf (content.thumbnail);
        record.CabImageBack = pictureOf (content.back);
        record.CabPicture = pictureOf (content.picture);
        record.CabDsc = content.description;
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
