#include "cabinets/CabinetDescriptionReader.h"

#include "cabinets/CabinetCatalogue.h"
#include "cabinets/CabinetPackage.h"
#include "core/EventLoopCaller.h"
#include "core/HtmlEntities.h"
#include "core/Logging.h"
#include "core/SharedHelpers.h"

#include <cstring>
#include <ctime>
#include <limits>
#include <png.h>

namespace
{
constexpr const char* kPackageExtension = ".pmcab";
constexpr const char* kPictureSuffix = "C";
constexpr const char* kDefaultInfoDate = "0000-00-00";
constexpr juce::int64 kUnrepresentableDate = -1000;

int clampedToInt (juce::int64 value)
{
    return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(),
                              (juce::int64)std::numeric_limits<int>::max(), value);
}

int intAttributeOf (const juce::XmlElement& root, const char* name)
{
    return clampedToInt (readLeadingInteger (root.getStringAttribute (name)));
}

// The first child element whose tag equals tag ignoring case.
const juce::XmlElement* firstChildTagged (const juce::XmlElement& root, const char* tag)
{
    for (const auto* child : root.getChildIterator())
        if (!child->isTextElement() && child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// The "name" of every child element, in document order.
void appendChildNames (juce::StringArray& names, const juce::XmlElement* list)
{
    if (list == nullptr)
        return;
    for (const auto* child : list->getChildIterator())
        if (!child->isTextElement())
            names.add (child->getStringAttribute ("name"));
}

// A file of the data file's folder, named from its base name alone.
juce::File besideDataFile (const juce::File& dataFile, const juce::String& name)
{
    const auto folder = dataFile.getParentDirectory();
    const auto file = folder.getChildFile (name);
    // The base name holds no separator; a name the framework would still
    // resolve elsewhere ("." or "..") gives no file.
    return file.getParentDirectory() == folder && file.getFileName() == name ? file : juce::File();
}

bool startsWithIgnoringCase (const char* text, std::size_t size, const char* prefix)
{
    const std::size_t length = std::strlen (prefix);
    if (size < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char)text[i]) !=
            (juce::juce_wchar)prefix[i])
            return false;
    return true;
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Why the character reference by number at bytes[i] ("&#") may not go to the
// parser, or null. The parser reads it without bounds of its own: up to 8
// hexadecimal digits (a text that ends after them carries it past the end),
// or up to 12 characters of any kind as decimal digits, and it writes a
// value beyond U+10FFFF as a malformed UTF-8 sequence.
const char* refusalOfNumberReference (const char* bytes, std::size_t size, std::size_t i)
{
    std::size_t j = i + 2;
    juce::int64 value = 0;
    if (j < size && (bytes[j] == 'x' || bytes[j] == 'X'))
    {
        ++j;
        for (int digits = 0; digits < 8 && j < size && isHexDigit (bytes[j]); ++digits, ++j)
            value = value * 16 + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)bytes[j]);
        if (j >= size)
            return "it ends inside a character reference";
    }
    else if (j < size && bytes[j] >= '0' && bytes[j] <= '9')
    {
        for (int chars = 0; chars < 12 && j < size && bytes[j] != ';'; ++chars, ++j)
        {
            if (bytes[j] < '0' || bytes[j] > '9')
                return "it has a malformed character reference";
            value = value * 10 + (bytes[j] - '0');
        }
    }
    return value > 0x10FFFF ? "it has a character reference beyond U+10FFFF" : nullptr;
}

// Why a text may not go to the parser, or an empty text. The parser nests
// one level per element, expands the entities of a document type
// declaration without bound, never gets past a processing instruction
// followed by text inside an element, and trusts references by number. So a
// text may hold no document type, no processing instruction but the XML
// declaration at its start, and no reference by number the parser cannot
// take; and as every element begins at a "<" that is not followed by "/",
// "!" or "?", counting those bounds the parser's depth and size.
juce::String refusalOf (const juce::String& text)
{
    const char* bytes = text.toRawUTF8();
    const std::size_t size = text.getCharPointer().sizeInBytes() - 1;
    std::size_t start = 0;
    while (start < size &&
           (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;

    int elements = 0;
    for (std::size_t i = 0; i + 1 < size; ++i)
    {
        if (bytes[i] == '&' && bytes[i + 1] == '#')
        {
            if (const char* why = refusalOfNumberReference (bytes, size, i))
                return why;
            continue;
        }
        // The parser takes an unknown entity's name, up to the next ";", as
        // its text, and one that begins with "<" as markup of its own, read
        // without the checks made here.
        if (bytes[i] == '&' && bytes[i + 1] == '<' && std::memchr (bytes + i, ';', size - i) != nullptr)
            return "it has a reference the parser would read as markup";
        if (bytes[i] != '<')
            continue;
        const char next = bytes[i + 1];
        if (next == '/')
            continue;
        if (next == '?')
        {
            if (i != start)
                return "it holds a processing instruction";
            continue;
        }
        if (next == '!')
        {
            if (startsWithIgnoringCase (bytes + i + 2, size - i - 2, "DOCTYPE"))
                return "it declares a document type";
            continue;
        }
        if (++elements > kMaxCabinetDescriptionElements)
            return "it has more than " + juce::String (kMaxCabinetDescriptionElements) + " elements";
    }
    return {};
}

} // namespace

//==============================================================================
// Decodes PNG bytes through libpng's own reader, which reports every error
// by its result: the framework's PNG decoder does not survive a file that
// libpng rejects. A picture larger than the bounds is logged and not
// allocated.
juce::Image decodeCabinetPicture (const juce::MemoryBlock& png, const juce::String& name)
{
    png_image picture;
    std::memset (&picture, 0, sizeof (picture));
    picture.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&picture, png.getData(), png.getSize()) == 0)
        return {};

    if (picture.width > (png_uint_32)kMaxCabinetPictureSide || picture.height > (png_uint_32)kMaxCabinetPictureSide ||
        (juce::int64)picture.width * (juce::int64)picture.height > kMaxCabinetPicturePixels)
    {
        writeLogAlways (gsLogText, "Cabinet picture of %u x %u pixels is too large, not read: %s",
                        (unsigned)picture.width, (unsigned)picture.height, name.toRawUTF8());
        png_image_free (&picture);
        return {};
    }

    // The framework's ARGB pixels lie in memory as B, G, R, A, premultiplied.
    juce::Image image (juce::Image::ARGB, (int)picture.width, (int)picture.height, false);
    picture.format = PNG_FORMAT_BGRA;
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        if (pixels.pixelStride != 4)
        {
            png_image_free (&picture);
            return {};
        }
        // On failure libpng has already released the reader.
        if (png_image_finish_read (&picture, nullptr, pixels.data, (png_int_32)pixels.lineStride, nullptr) == 0)
            return {};
        for (int y = 0; y < pixels.height; ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            for (int x = 0; x < pixels.width; ++x)
                row[x].premultiply();
        }
    }
    return image;
}

//==============================================================================
juce::String cabinetBaseNameOf (const juce::File& dataFile)
{
    const auto name = dataFile.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::File cabinetPackageOf (const juce::File& dataFile)
{
    return besideDataFile (dataFile, cabinetBaseNameOf (dataFile) + kPackageExtension);
}

juce::File cabinetDescriptionPictureOf (const juce::File& dataFile)
{
    return besideDataFile (dataFile, cabinetBaseNameOf (dataFile) + kPictureSuffix);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> parseCabinetDescriptionText (const juce::String& text, juce::String* refusal)
{
    const auto why = refusalOf (text);
    if (why.isNotEmpty())
    {
        if (refusal != nullptr)
            *refusal = why;
        return {};
    }
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readCabinetDescriptionDocument (juce::InputStream& package, juce::String* refusal)
{
    juce::String text;
    bool tooLarge = false;
    if (!readPackageDocumentText (package, text, (juce::int64)kMaxCabinetDescriptionBytes, &tooLarge))
    {
        if (tooLarge && refusal != nullptr)
            *refusal =
                "it decompresses to more than " + juce::String ((juce::int64)kMaxCabinetDescriptionBytes) + " bytes";
        return {};
    }
    if (text.isEmpty())
        return {};
    return parseCabinetDescriptionText (text, refusal);
}

std::unique_ptr<juce::XmlElement> readCabinetDescriptionDocument (const juce::File& package)
{
    if (package == juce::File() || !package.existsAsFile())
        return {};
    juce::FileInputStream stream (package);
    if (!stream.openedOk())
        return {};
    juce::String refusal;
    auto root = readCabinetDescriptionDocument (stream, &refusal);
    if (refusal.isNotEmpty())
        writeLogAlways (gsLogText, "Cabinet description not read, %s: %s", refusal.toRawUTF8(),
                        package.getFileName().toRawUTF8());
    return root;
}

juce::Image readCabinetDescriptionPicture (const juce::File& pictureFile)
{
    if (pictureFile == juce::File() || !pictureFile.existsAsFile())
        return {};
    juce::FileInputStream stream (pictureFile);
    if (!stream.openedOk())
        return {};
    // Read with a bound of its own: the size a file reports may not be the
    // size it delivers.
    juce::MemoryBlock png;
    if (stream.readIntoMemoryBlock (png, kMaxCabinetPictureFileBytes + 1) > (std::size_t)kMaxCabinetPictureFileBytes)
    {
        writeLogAlways (gsLogText, "Cabinet picture file is larger than %lld bytes, not read: %s",
                        (long long)kMaxCabinetPictureFileBytes, pictureFile.getFileName().toRawUTF8());
        return {};
    }
    return decodeCabinetPicture (png, pictureFile.getFileName());
}

//==============================================================================
int cabinetDescriptionVersionOf (const juce::XmlElement& root)
{
    return intAttributeOf (root, "Version");
}

juce::int64 cabinetDateOf (const juce::String& text)
{
    // Year, month and day; a missing part counts as 0. Each is kept within a
    // range the broken-down time's arithmetic cannot overflow.
    int parts[3] = {};
    int start = 0;
    for (int i = 0; i < 3; ++i)
    {
        const int dash = text.indexOfChar (start, '-');
        const auto part = dash < 0 ? text.substring (start) : text.substring (start, dash);
        parts[i] = (int)juce::jlimit ((juce::int64)-1000000, (juce::int64)1000000, readLeadingInteger (part));
        if (dash < 0)
            break;
        start = dash + 1;
    }

    std::tm local{};
    local.tm_year = parts[0] - 1900;
    local.tm_mon = parts[1] - 1;
    local.tm_mday = parts[2];
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime (&local);
    // Times before 1970 count as unrepresentable, as they are for the C
    // libraries that cannot go below the epoch.
    if (seconds == (std::time_t)-1 || seconds < 0)
        return kUnrepresentableDate;
    return (juce::int64)seconds * 1000;
}

void mergeCabinetDescription (CabinetDescription& record, const juce::XmlElement& root, const juce::Image& picture)
{
    record.CabDate = cabinetDateOf (root.getStringAttribute ("Date"));
    record.Hauteur = intAttributeOf (root, "Hauteur");
    record.HauteurCm = intAttributeOf (root, "HauteurCm");
    record.OffsetY = intAttributeOf (root, "OffsetY");
    record.CrdMicY = intAttributeOf (root, "CrdMicY");
    record.CrdMicX = intAttributeOf (root, "CrdMicX");
    const int backY = intAttributeOf (root, "CrdMicY_b");
    const int backX = intAttributeOf (root, "CrdMicX_b");
    record.CrdMicY_b = backY != 0 ? backY : record.CrdMicY;
    record.CrdMicX_b = backX != 0 ? backX : record.CrdMicX;

    if (const auto* description = firstChildTagged (root, "CabDsc"))
        record.CabDsc = decodeHtmlEntities (description->getAllSubText());

    if (cabinetDescriptionVersionOf (root) > 1)
    {
        if (picture.isValid())
            record.CabPicture = picture;
        record.CabDateInfo = cabinetDateOf (root.getStringAttribute ("InfDate", kDefaultInfoDate));
        record.CabOnSale = !root.hasAttribute ("OnSale") || intAttributeOf (root, "OnSale") != 0;
        record.Studio = root.getStringAttribute ("Studio");
        appendChildNames (record.CabMics, firstChildTagged (root, "mics"));
        appendChildNames (record.CabCatgs, firstChildTagged (root, "catgs"));
        record.CabSize = intAttributeOf (root, "Size");
        const int instrument = intAttributeOf (root, "Instrument");
        if (instrument == kCabTypeGuitar || instrument == kCabTypeBass)
            record.CabType = instrument;
        record.CabOpen = intAttributeOf (root, "Open") != 0;
    }

    record.CabInMemory = false;
}

//==============================================================================
void parseCabinetDescription (const juce::String& dataFilePath)
{
    if (dataFilePath.isEmpty() || !juce::File::isAbsolutePath (dataFilePath))
    {
        if (dataFilePath.isNotEmpty())
            writeLogAlways (gsLogText, "Cabinet data file path is not a full path: %s", dataFilePath.toRawUTF8());
        return;
    }
    const juce::File dataFile (dataFilePath);
    const auto name = cabinetBaseNameOf (dataFile);

    const auto root = readCabinetDescriptionDocument (cabinetPackageOf (dataFile));
    if (root == nullptr)
        return;

    const bool readsStoreFacts = cabinetDescriptionVersionOf (*root) > 1;
    const auto picture =
        readsStoreFacts ? readCabinetDescriptionPicture (cabinetDescriptionPictureOf (dataFile)) : juce::Image();
    if (readsStoreFacts && root->hasAttribute ("Instrument"))
    {
        const int instrument = intAttributeOf (*root, "Instrument");
        if (instrument != kCabTypeGuitar && instrument != kCabTypeBass)
            writeLogAlways (gsLogText, "Cabinet description names instrument %d, kept the cabinet's own: %s",
                            instrument, name.toRawUTF8());
    }

    // The lookup, the merge and the replacement or append in one call, so
    // that no other catalogue change falls between them.
    EventLoopCaller::callOnMessageThread (
        [&]
        {
            int index = -1;
            for (int i = 0; i < gOfficialCabinets.size() && index < 0; ++i)
                if (gOfficialCabinets.getReference (i).CabName == name)
                    index = i;

            CabinetDescription record;
            if (index >= 0)
                record = gOfficialCabinets.getReference (index);
            else
                record.CabName = name;

            mergeCabinetDescription (record, *root, picture);

            if (index >= 0)
                gOfficialCabinets.getReference (index) = std::move (record);
            else
                addOfficialCabinet (record);
        });
}
