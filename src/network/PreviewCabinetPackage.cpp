/*
 * Turns a compressed preview package into a cabinet record held in memory.
 * parsePreviewCabinetPackage inflates and checks the document, fills a local record from its
 * elements and attributes, and moves that into the caller's record as its last step. A missing
 * picture or an unusable bank header is logged, but the rest of the package is still taken.
 */
#include "network/PreviewCabinetPackage.h"

#include "cabinets/CabinetDescriptionReader.h"
#include "cabinets/CabinetPackage.h"
#include "core/HtmlEntities.h"
#include "core/Logging.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstring>

namespace
{
// A null element gives an empty block, so callers need not test for the child first.
juce::MemoryBlock hexData (const juce::XmlElement* element)
{
    juce::MemoryBlock bytes;
    if (element != nullptr)
        bytes.loadFromHexString (element->getStringAttribute ("Data"));
    return bytes;
}

// Local midnight of a "year-month-day" date; 0 for a date that is missing or
// names no day.
juce::int64 localMidnight (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, "-", {});
    auto part = [&parts] (int i) { return i < parts.size() ? parts[i].getIntValue() : 0; };
    const int year = part (0), month = part (1), day = part (2);
    // Parts that are absent read as 0, so a text such as "2024" fails on its month and gives 0.
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    // juce::Time counts months from 0, so May is passed as 4; the last argument selects local
    // time.
    return juce::Time (year, month - 1, day, 0, 0, 0, 0, true).toMilliseconds();
}
} // namespace

bool readCabinetHeaderFromData (const juce::MemoryBlock& data, juce::uint8* header)
{
    // Must come first: it guarantees that the four length bytes and the whole header can be read.
    if (data.getSize() < 4 + (size_t)kCabHeaderSize)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    // Assembled byte by byte, so the result depends on neither the host's byte order nor
    // alignment: 10 01 00 00 in hexadecimal gives 16 + 256 = 272.
    const auto length = (juce::uint32)bytes[0] | ((juce::uint32)bytes[1] << 8) | ((juce::uint32)bytes[2] << 16) |
                        ((juce::uint32)bytes[3] << 24);
    if (length < (juce::uint32)kCabHeaderSize || !CabinetDescription::isValidBankHeader (bytes + 4))
        return false;
    // The caller's buffer must hold kCabHeaderSize bytes; it is written only when the header is
    // accepted.
    std::copy (bytes + 4, bytes + 4 + kCabHeaderSize, header);
    return true;
}

bool parsePreviewCabinetPackage (const juce::MemoryBlock& package, const juce::String& name, CabinetDescription& record)
{
    if (name.isEmpty())
    {
        record.clear();
        return false;
    }

    juce::String text;
    bool tooLarge = false;
    // The stream reads the package's memory in place without copying it, so package must outlive
    // it.
    juce::MemoryInputStream in (package, false);
    std::unique_ptr<juce::XmlElement> root;
    // Checked before the framework's parser, which recurses once per level.
    if (readPackageDocumentText (in, text, kMaxPreviewPackageBytes, &tooLarge) && isWellFormedPackageDocument (text))
        root = juce::parseXML (text);
    // Reached for data that cannot be read, is too large, is not well formed or fails to parse;
    // tooLarge only changes the log text.
    if (root == nullptr)
    {
        writeLogAlways (gsLogText, "Err 221");
        writeLogAlways (gsLogText, "Preview package refused: %s", tooLarge ? "too large" : "not a package");
        return false;
    }

    // Everything is collected here first, so record stays untouched until the document has been
    // accepted.
    CabinetDescription built;
    if (const auto* data = root->getChildByName ("Obl"))
    {
        // The data is kept even when its header is refused; only the fields taken from the header
        // are then left unset.
        built.CabData = hexData (data);
        if (readCabinetHeaderFromData (built.CabData, built.CabHeader))
        {
            built.CabName = built.getHeaderName();
            built.CabSize = built.getHeaderSizeIndex();
            built.CabOpen = built.getHeaderOpen();
            built.CabType = built.getHeaderInstrument();
        }
        else
        {
            writeLogAlways (gsLogText, "Preview package %s: cabinet data without a usable header", name.toRawUTF8());
        }
    }

    // Each row ties a child's tag to the number logged when it is missing and to the member that
    // receives the picture. Without "Image_t", for example, "Err 224" is logged and CabImageThumb
    // is not assigned.
    const struct
    {
        const char* tag;
        int error;
        juce::Image CabinetDescription::*picture;
    } pictures[] = {{"Image", 223, &CabinetDescription::CabImage},
                    {"Image_t", 224, &CabinetDescription::CabImageThumb},
                    {"Image_b", 225, &CabinetDescription::CabImageBack}};
    for (const auto& p : pictures)
    {
        if (const auto* element = root->getChildByName (p.tag))
            built.*p.picture = decodeCabinetPicture (hexData (element), name);
        else
            writeLogAlways (gsLogText, "Err %d", p.error);
    }

    built.CabDate = localMidnight (root->getStringAttribute ("Date"));
    // An absent or non-numeric attribute reads as 0.
    auto integer = [&root] (const char* attribute) { return root->getStringAttribute (attribute).getIntValue(); };
    built.Hauteur = integer ("Hauteur");
    built.HauteurCm = integer ("HauteurCm");
    built.OffsetY = integer ("OffsetY");
    built.CrdMicY = integer ("CrdMicY");
    built.CrdMicX = integer ("CrdMicX");
    built.CrdMicY_b = integer ("CrdMicY_b");
    built.CrdMicX_b = integer ("CrdMicX_b");
    // An unset back position is the front one.
    if (built.CrdMicY_b == 0)
        built.CrdMicY_b = built.CrdMicY;
    // Each axis falls back by itself: with front Y 30 and X 12, a back position of Y 0 and X 5
    // becomes Y 30 and X 5.
    if (built.CrdMicX_b == 0)
        built.CrdMicX_b = built.CrdMicX;

    if (const auto* description = root->getChildByName ("CabDsc"))
        built.CabDsc = decodeHtmlEntities (description->getAllSubText());

    built.CabInMemory = true;
    record = std::move (built);
    return true;
}
