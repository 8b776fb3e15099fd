/*
 * Turns the banks and pictures embedded in the plug-in into complete cabinet records.
 * makeBuiltInCabinetRecord finds a name in one table, takes the entry of the same index from a
 * second, writes a bank header and wraps each picture in an image whose size is known at once but
 * whose pixels wait for their first use. The impulse loader reaches the same banks through a
 * stateless source object; its name test reads the shared cabinet list under that list's lock, not
 * the tables here.
 */
#include "cabinets/BuiltInCabinets.h"

#include "BuiltInCabinetData.h"
#include "cabinets/CabinetCatalogue.h"
#include "core/Logging.h"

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

// The row number is the cabinet index, and kContents is read with the same index, so rows must be
// added or moved in both tables together.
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

// getBuiltInCabinetBank steps over the header by a fixed kCabHeaderSize and hands out a bare
// pointer without a length, so data of another size has to stop the build.
static_assert (Data::caldoraBankSize == kCabHeaderSize + ImpulseBank::kBankBytes, "embedded Caldora bank size");
static_assert (Data::morvennaBankSize == kCabHeaderSize + ImpulseBank::kBankBytes, "embedded Morvenna bank size");

// Indexed by microphone slot, like the two tables below: slot 4 has id 0, picture 1 and the name
// "Dyn 421". A change of order has to be made in all three.
constexpr juce::uint8 kMicIds[kCabNumMicSlots] = {1, 3, 4, 5, 0, 7, 2, 6};
constexpr juce::uint8 kMicPictures[kCabNumMicSlots] = {0, 0, 2, 2, 1, 1, 1, 1};
constexpr const char* kMicNames[kCabNumMicSlots] = {"Vozerurere", "Cnd 87", "Rbn 121",    "Rbn 160",
                                                    "Dyn 421",    "Dyn 57", "Dyn Bass20", "Dyn Bass52"};

// Local midnight of 24 May 2014, daylight saving left to the system.
juce::int64 builtInCabinetDate()
{
    // juce::Time counts months from 0, so 4 is May. Being local midnight, the millisecond value
    // differs from one time zone to another.
    return juce::Time (2014, 4, 24, 0, 0, 0, 0, true).toMilliseconds();
}

void fillHeader (juce::uint8* header, const BuiltInGeometry& cabinet)
{
    // The caller's buffer must hold kCabHeaderSize bytes. Whatever is not written below stays 0,
    // so the header does not depend on what the buffer held before.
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
        // Each slot has a text field of fixed length: the name of slot 3 starts three field
        // lengths after that of slot 0.
        CabinetDescription::writeHeaderText (header, kCabHeaderMicNameOffset + slot * kCabHeaderMicNameLength,
                                             kCabHeaderMicNameLength, kMicNames[slot]);
    }
    header[73] = cabinet.reserved73;
    header[74] = 0;
    CabinetDescription::writeHeaderText (header, kCabHeaderStudioOffset, kCabHeaderStudioLength, "Pellamar Studio");
}

// Size and pixel format of an embedded PNG, read from its chunks the way the
// framework's decoder decides them: alpha when the colour type has it or a
// transparency chunk comes before the image data. Invalid when the data is not
// a well-formed PNG start.
struct PictureShape
{
    int width = 0, height = 0;
    juce::Image::PixelFormat format = juce::Image::UnknownFormat;

    // The format doubles as the success flag, so a default-constructed shape, as returned on each
    // failure, is invalid.
    bool isValid() const noexcept { return format != juce::Image::UnknownFormat; }
};

PictureShape readPictureShape (const EmbeddedPicture& picture)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    constexpr size_t kChunkOverhead = 12; // length, type, checksum
    constexpr size_t kHeaderLength = 13;
    const auto* data = picture.data;
    // A negative size cast to size_t would become huge and pass the length test; as 0 it fails it.
    const size_t size = picture.size > 0 ? (size_t)picture.size : 0;
    // The minimum is 8 + 12 + 13 = 33 bytes, the signature and the whole first chunk, which keeps
    // the fixed offsets read below (up to 25) inside the data.
    if (data == nullptr || size < 8 + kChunkOverhead + kHeaderLength || std::memcmp (data, kSignature, 8) != 0)
        return {};

    auto readBigEndian = [data] (size_t at)
    {
        // Widened to unsigned before the shift: a byte of 0x80 or more moved up by 24 bits would
        // not fit a signed int.
        return ((juce::uint32)data[at] << 24) | ((juce::uint32)data[at + 1] << 16) | ((juce::uint32)data[at + 2] << 8) |
               (juce::uint32)data[at + 3];
    };
    // Here at is the start of a chunk, whose type follows the four length bytes.
    auto isType = [data] (size_t at, const char* type) { return std::memcmp (data + at + 4, type, 4) == 0; };

    if (readBigEndian (8) != kHeaderLength || !isType (8, "IHDR"))
        return {};
    // The first chunk starts at 8, so its content starts at 16: width, then height at 20, bit
    // depth at 24 and colour type at 25.
    const juce::uint32 width = readBigEndian (16), height = readBigEndian (20);
    const juce::uint8 colourType = data[25];
    if (width == 0 || height == 0 || width > 0x7fff || height > 0x7fff)
        return {};

    // Bit 2 of a PNG colour type means alpha: types 4 and 6 have it and skip the chunk walk, types
    // 0, 2 and 3 need it.
    bool hasAlpha = (colourType & 4) != 0;
    for (size_t at = 8; !hasAlpha && at + kChunkOverhead <= size;)
    {
        const size_t length = readBigEndian (at);
        // The length is compared with what is left, since at + length could wrap where size_t has
        // 32 bits. The loop condition keeps the subtraction from going below 0.
        if (isType (at, "IDAT") || isType (at, "IEND") || length > size - at - kChunkOverhead)
            break;
        hasAlpha = isType (at, "tRNS");
        at += kChunkOverhead + length;
    }

    PictureShape shape;
    shape.width = (int)width;
    shape.height = (int)height;
    shape.format = hasAlpha ? juce::Image::ARGB : juce::Image::RGB;
    return shape;
}

// The pixels of an embedded picture, decoded the first time anything reads,
// draws into or copies them. A processor without an editor never does, and the
// eight built-in pictures take some 3 MB once decoded.
class DeferredPicturePixels : public juce::ImagePixelData
{
public:
    DeferredPicturePixels (const EmbeddedPicture& source, const PictureShape& shape)
        : juce::ImagePixelData (shape.format, shape.width, shape.height), mSource (source)
    {
        // The framework's own PNG loader sets this property on the images it decodes, so code that
        // asks for it finds it here too.
        userData.set ("originalImageHadAlpha", shape.format == juce::Image::ARGB);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // The drawing happens later, through the returned context and out of this class's sight,
        // so listeners are told of the change beforehand.
        sendDataChangeMessage();
        return decoded().createLowLevelContext();
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // The bitmap refers to the decoded pixels themselves, so mapping it for reading is enough
        // to start the decoding.
        decoded().initialiseBitmapData (bitmap, x, y, mode);
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    // The clone is an ordinary decoded image, so changing a copy leaves the shared picture alone.
    Ptr clone() override { return decoded().clone(); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    // Decoded once, under the lock, by whichever thread asks first; the
    // result never changes afterwards.
    juce::ImagePixelData& decoded()
    {
        const juce::ScopedLock lock (mDecodeLock);
        if (mPixels == nullptr)
        {
            juce::Image image = juce::ImageFileFormat::loadFrom (mSource.data, (size_t)mSource.size);
            // Callers have already been told the size and format, so the pixels must keep to them.
            // A failed decode gives a null image of 0 x 0, fails this test too and ends as a
            // cleared picture of the promised size.
            if (image.getWidth() != width || image.getHeight() != height)
            {
                writeLogAlways (gsLogText, "Built-in cabinet picture not decoded as %d x %d, left blank", width,
                                height);
                image = juce::Image (pixelFormat, width, height, true, juce::SoftwareImageType());
            }
            else if (image.getFormat() != pixelFormat)
                image = image.convertedToFormat (pixelFormat);
            mPixels = image.getPixelData();
        }
        return *mPixels;
    }

    // Holds a pointer and a size, not the bytes, so the source has to outlive this object, as
    // embedded data does.
    const EmbeddedPicture mSource;
    juce::CriticalSection mDecodeLock;
    Ptr mPixels;
};

// The framework's image cache is keyed by the data's address, so every
// processor instance shares one copy of each picture.
juce::Image pictureOf (const EmbeddedPicture& picture)
{
    const PictureShape shape = readPictureShape (picture);
    // Data whose start cannot be parsed has no known size to promise, so the framework decodes it
    // at once instead.
    if (!shape.isValid())
        return juce::ImageCache::getFromMemory (picture.data, picture.size);

    const auto hashCode = (juce::int64) (juce::pointer_sized_int)picture.data;
    juce::Image image = juce::ImageCache::getFromHashCode (hashCode);
    if (image.isNull())
    {
        // The image takes a counted reference to the new object, which is deleted with the last
        // image or cache entry that uses it.
        image = juce::Image (*new DeferredPicturePixels (picture, shape));
        juce::ImageCache::addImageToCache (image, hashCode);
    }
    return image;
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
    // Null has to be passed on as null: with the header size added it would look like a valid
    // bank.
    return data != nullptr ? data + kCabHeaderSize : nullptr;
}

const BuiltInCabinetSource& getBuiltInCabinetSource() noexcept
{
    // Built on the first call, which the language makes thread-safe; the object has no members, so
    // threads can share it.
    static const EmbeddedBuiltInCabinets source;
    return source;
}

CabinetDescription makeBuiltInCabinetRecord (const juce::String& name)
{
    CabinetDescription record;
    for (int index = 0; index < kNumBuiltInCabinets; ++index)
    {
        const BuiltInGeometry& cabinet = kBuiltIns[index];
        // Exact text, so "caldora" matches nothing and the record leaves the loop as it was
        // constructed.
        if (name != cabinet.name)
            continue;

        const BuiltInContent& content = kContents[index];
        record.CabName = cabinet.name;
        record.CabSize = cabinet.sizeIndex;
        record.CabOpen = false;
        record.CabType = kCabTypeGuitar;
        record.CabPath = {};
        fillHeader (record.CabHeader, cabinet);
        // Only the picture's first chunks are read here; building a record decodes no pixels as
        // long as the picture's shape can be read.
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
