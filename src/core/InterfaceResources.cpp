/*
 * Turns the pictures, fonts and licence text built into the program as byte tables into framework
 * objects. Pictures are found by name and kept in the framework's image cache; fonts are found by
 * id and kept in static maps that one lock guards. The two serialised typefaces are read once, on
 * first request. Data that does not read is logged and yields a null image, the default font or a
 * null typeface, so callers of the picture and typeface functions must expect null.
 */
#include "core/InterfaceResources.h"

#include "InterfaceData.h"
#include "cabinets/CabinetDescriptionReader.h"
#include "core/Logging.h"

#include <map>

namespace
{
constexpr int kNumUprightIds = 7;
constexpr int kNumItalicIds = 5;

// Returns a pointer into the static table, to be used without freeing, or null when the name is
// absent.
const InterfaceData::File* findPicture (const juce::String& fileName)
{
    // The table is sorted by name.
    const auto* begin = InterfaceData::kPictures;
    const auto* end = InterfaceData::kPictures + InterfaceData::kNumPictures;
    // The comparison must order names exactly as the table is sorted; otherwise the binary search
    // misses entries that exist.
    const auto* found = std::lower_bound (begin, end, fileName,
                                          [] (const InterfaceData::File& file, const juce::String& name)
                                          { return juce::String (file.name).compare (name) < 0; });
    // The search stops at the first name not below the one sought, which may be a different name
    // or the end, so both are checked, the end first.
    return found != end && fileName == found->name ? found : nullptr;
}

// The face file of a font id: upright ids 0..6 are the first seven files,
// italic ids 0..4 the five after them.
int faceIndexOf (int id, bool italic)
{
    if (!italic)
        return id >= 0 && id < kNumUprightIds ? id : 0;
    // There are five italic files for seven ids, so 5 and 6 share the last one, index 7 + 4 = 11.
    if (id == 5 || id == 6)
        return kNumUprightIds + 4;
    // Italic id 2 gives 7 + 2 = 9; an id out of range falls back to the first italic file, index
    // 7.
    return kNumUprightIds + (id >= 0 && id < kNumItalicIds ? id : 0);
}

juce::CriticalSection& fontLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// The map has no lock of its own: the caller must hold fontLock.
juce::Typeface::Ptr faceFromFile (const InterfaceData::File& file)
{
    // One typeface per embedded file, even where several ids share it.
    static std::map<const unsigned char*, juce::Typeface::Ptr> faces;
    auto& face = faces[file.data];
    if (face == nullptr)
    {
        face = juce::Typeface::createSystemTypefaceFor (file.data, (size_t)file.size);
        if (face == nullptr)
            writeLogAlways (gsLogText, "Embedded font %s does not read", file.name);
    }
    return face;
}

juce::Typeface::Ptr readSerialisedTypeface (const InterfaceData::File& file)
{
    // Both streams work on the embedded bytes without copying or owning, so this one has to be
    // declared before, and outlive, the decompressor.
    juce::MemoryInputStream compressed (file.data, (size_t)file.size, false);
    juce::GZIPDecompressorInputStream plain (&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::Typeface::Ptr face = new juce::CustomTypeface (plain);
    // The constructor reports no failure, so a face without a name or without a width for "A"
    // counts as unreadable.
    if (face->getName().isEmpty() || face->getStringWidth ("A") <= 0.0f)
    {
        writeLogAlways (gsLogText, "Embedded typeface %s does not read", file.name);
        return nullptr;
    }
    return face;
}
} // namespace

juce::Image getEmbeddedPicture (const juce::String& fileName)
{
    const auto* file = findPicture (fileName);
    if (file == nullptr)
        return {};
    // The address of the embedded bytes serves as the cache key: it differs between pictures with
    // different data and stays the same for the whole run.
    const auto key = (juce::int64) (juce::pointer_sized_int)file->data;
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isNull())
    {
        // A failed decode is not cached, so each later request tries and logs again.
        image = decodeCabinetPicture (juce::MemoryBlock (file->data, (size_t)file->size), fileName);
        if (image.isNull())
            writeLogAlways (gsLogText, "Embedded picture %s does not decode", file->name);
        else
            juce::ImageCache::addImageToCache (image, key);
    }
    return image;
}

bool isEmbeddedPicture (const juce::String& fileName)
{
    return findPicture (fileName) != nullptr;
}

juce::StringArray getEmbeddedPictureNames()
{
    juce::StringArray names;
    for (int i = 0; i < InterfaceData::kNumPictures; ++i)
        names.add (InterfaceData::kPictures[i].name);
    return names;
}

juce::Image getArcadeVuLedImage (int index)
{
    // Index 0 and below is red, 1 and 2 are yellow, and 3 and above are green.
    if (index <= 0)
        return getEmbeddedPicture ("led_arcade_red.png");
    return getEmbeddedPicture (index <= 2 ? "led_arcade_yellow.png" : "led_arcade_green.png");
}

juce::Image getEditorVuLedImage()
{
    return getEmbeddedPicture ("led_editor_green.png");
}

juce::Image getVuLedImage (int index)
{
    // Here the middle colour reaches further than in the arcade set: 1 to 4 are orange, and green
    // starts at 5.
    if (index <= 0)
        return getEmbeddedPicture ("led_channel_red.png");
    return getEmbeddedPicture (index <= 4 ? "led_channel_orange.png" : "led_channel_green.png");
}

juce::Font getEmbeddedFont (int id, bool italic)
{
    static std::map<int, juce::Font> uprightFonts, italicFonts;
    // Covers both font maps and the typeface map inside faceFromFile.
    const juce::ScopedLock hold (fontLock());
    auto& fonts = italic ? italicFonts : uprightFonts;
    // Keyed by the id as given, not by the file index, so ids that share a file have separate
    // entries around one typeface.
    auto found = fonts.find (id);
    if (found == fonts.end())
    {
        const int index = faceIndexOf (id, italic);
        const auto face = index < InterfaceData::kNumFonts ? faceFromFile (InterfaceData::kFonts[index]) : nullptr;
        // A face that does not read leaves the framework's default font.
        found = fonts.emplace (id, face != nullptr ? juce::Font (face) : juce::Font()).first;
    }
    // The copy is made while the lock is still held.
    return found->second;
}

juce::Typeface::Ptr getTooltipTypeface()
{
    // Initialised once, thread-safely and without fontLock; a null from a failed read is kept for
    // the run too.
    static const juce::Typeface::Ptr face = readSerialisedTypeface (InterfaceData::kTooltipTypeface);
    return face;
}

juce::Typeface::Ptr getMixerTypeface()
{
    static const juce::Typeface::Ptr face = readSerialisedTypeface (InterfaceData::kMixerTypeface);
    return face;
}

juce::String getEmbeddedFontLicence()
{
    // The size is passed along, so the embedded text needs no terminating zero.
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (InterfaceData::kFontLicence.data),
                                   InterfaceData::kFontLicence.size);
}

juce::String getEmbeddedFontLicenceFileName()
{
    return InterfaceData::kFontLicence.name;
}
