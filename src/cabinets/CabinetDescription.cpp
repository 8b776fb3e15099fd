/*
 * Gives cabinet records and browser list entries their cleared state, moves cabinet records
 * between owners, and converts between the raw bank header and text. A new record starts through
 * clear(), except one built by moving, which gets its values from the move assignment. The name,
 * studio and microphone getters decode CabHeader on each call, so they follow the header bytes and
 * not fields such as CabName or Studio.
 */
#include "cabinets/CabinetDescription.h"

#include <cstring>

const juce::String gUserImpulseFileFilters[kNumUserImpulseFileFilters] = {"*.vur", "*.wav", "*.aif", "*.aiff"};
// The order must match the kUserImpulsePrefix constants, which serve as indexes.
const juce::String gUserImpulsePrefixes[kNumUserImpulsePrefixes] = {"U: ", "W: ", "NA: "};

//==============================================================================
CabinetDescription::CabinetDescription()
{
    clear();
}

// The numeric members hold no defined value until the assignment fills them, so a member added to
// the class must be added there and to clear() too.
CabinetDescription::CabinetDescription (CabinetDescription&& other) noexcept
{
    *this = std::move (other);
}

CabinetDescription& CabinetDescription::operator= (CabinetDescription&& other) noexcept
{
    // Without this check a self-move would reach the reset of CabData and lose the record's own
    // data.
    if (this == &other)
        return *this;

    CabName = std::move (other.CabName);
    CabSize = other.CabSize;
    CabOpen = other.CabOpen;
    CabType = other.CabType;
    CabInMemory = other.CabInMemory;
    CabPath = std::move (other.CabPath);
    CabData = std::move (other.CabData);
    other.CabData.reset();
    // The header and plain fields are copied, so the source keeps its old CabType and is a cleared
    // record only after clear().
    std::memcpy (CabHeader, other.CabHeader, sizeof (CabHeader));
    CabImage = std::move (other.CabImage);
    CabImageThumb = std::move (other.CabImageThumb);
    CabImageBack = std::move (other.CabImageBack);
    CabDsc = std::move (other.CabDsc);
    CabDate = other.CabDate;
    Hauteur = other.Hauteur;
    HauteurCm = other.HauteurCm;
    OffsetY = other.OffsetY;
    CrdMicX = other.CrdMicX;
    CrdMicY = other.CrdMicY;
    CrdMicX_b = other.CrdMicX_b;
    CrdMicY_b = other.CrdMicY_b;
    CabMics = std::move (other.CabMics);
    CabCatgs = std::move (other.CabCatgs);
    Studio = std::move (other.Studio);
    CabOnSale = other.CabOnSale;
    CabDateInfo = other.CabDateInfo;
    CabPicture = std::move (other.CabPicture);
    CabStoreId = other.CabStoreId;
    CabSizeText = std::move (other.CabSizeText);
    return *this;
}

void CabinetDescription::clear()
{
    CabName = {};
    CabSize = 0;
    CabOpen = false;
    CabType = kCabTypeNone;
    CabInMemory = false;
    CabPath = {};
    CabData.reset();
    std::memset (CabHeader, 0, sizeof (CabHeader));
    CabImage = {};
    CabImageThumb = {};
    CabImageBack = {};
    CabDsc = {};
    CabDate = 0;
    Hauteur = 0;
    HauteurCm = 0;
    OffsetY = 0;
    CrdMicX = 0;
    CrdMicY = 0;
    CrdMicX_b = 0;
    CrdMicY_b = 0;
    CabMics.clear();
    CabCatgs.clear();
    Studio = {};
    CabOnSale = false;
    CabDateInfo = 0;
    CabPicture = {};
    CabStoreId = 0;
    CabSizeText = {};
}

juce::String CabinetDescription::readHeaderText (const juce::uint8* header, int offset, int length)
{
    int n = 0;
    while (n < length && header[offset + n] != 0)
        ++n;
    // 8-bit text: every byte is one character.
    juce::String text;
    // Bytes from 128 up take two bytes each in a UTF-8 string, so n * 2 covers the longest result.
    text.preallocateBytes ((size_t)n * 2);
    for (int i = 0; i < n; ++i)
        text += juce::String::charToString ((juce::juce_wchar)header[offset + i]);
    return text;
}

// Zeroing the field first removes the tail of a longer old text. A text that fills the field gets
// no terminating zero, which readHeaderText handles by stopping at length.
void CabinetDescription::writeHeaderText (juce::uint8* header, int offset, int length, const juce::String& text)
{
    std::memset (header + offset, 0, (size_t)length);
    const int n = juce::jmin (length, text.length());
    for (int i = 0; i < n; ++i)
        header[offset + i] = (juce::uint8) (text[i] & 0xff);
}

juce::String CabinetDescription::getHeaderName() const
{
    return readHeaderText (CabHeader, kCabHeaderNameOffset, kCabHeaderNameLength);
}

juce::String CabinetDescription::getHeaderStudio() const
{
    return readHeaderText (CabHeader, kCabHeaderStudioOffset, kCabHeaderStudioLength);
}

int CabinetDescription::getMicId (int slot) const
{
    if (slot < 0 || slot >= kCabNumMicSlots)
        return -1;
    // A stored byte gives 0 to 255, so it can't be confused with the -1 above.
    return CabHeader[kCabHeaderMicIdOffset + slot];
}

int CabinetDescription::getMicPictureIndex (int slot) const
{
    if (slot < 0 || slot >= kCabNumMicSlots)
        return -1;
    return CabHeader[kCabHeaderMicPictureOffset + slot];
}

juce::String CabinetDescription::getMicName (int slot) const
{
    if (slot < 0 || slot >= kCabNumMicSlots)
        return {};
    // Slot 2 starts at 83 + 2 * 12 = 107, and slot 7 ends just before the studio field at 179.
    return readHeaderText (CabHeader, kCabHeaderMicNameOffset + slot * kCabHeaderMicNameLength,
                           kCabHeaderMicNameLength);
}

bool CabinetDescription::isValidBankHeader (const juce::uint8* header)
{
    // The null test must come first. The caller supplies at least 63 readable bytes, as the
    // instrument byte is at offset 62; the format byte and texts are not checked.
    return header != nullptr && header[kCabHeaderLengthOffset] == kCabHeaderSize &&
           header[kCabHeaderSizeOffset] <= kCabMaxSizeIndex && header[kCabHeaderOpenOffset] <= 1 &&
           header[kCabHeaderInstrumentOffset] <= 1;
}

//==============================================================================
CabinetListItem::CabinetListItem()
{
    clear();
}

void CabinetListItem::clear()
{
    valid = false;
    name = {};
    isCabinet = false;
    // Zero is a real size index, instrument, location and list position, so -1 marks these as
    // unset.
    sizeIndex = -1;
    sizeLabel = {};
    instrumentType = -1;
    location = -1;
    catalogueIndex = -1;
    storeId = -1;
    path = {};
    favourite = false;
    description = {};
    picture = {};
    masterIndex = -1;
    studio = {};
    microphones.clear();
    categories.clear();
}
