// picturegen: draws every picture of the editors and writes what the plug-in
// embeds with them.
//
//   picturegen OUTPUT_FOLDER --licence FILE... --font FILE... [--sheet-only WILDCARD]
//
// The twelve font files come in weight order: upright ids 0 to 6, then italic
// ids 0 to 4. It writes
//   pictures/NAME.png        every picture, frames stacked as its spec says
//   contact-sheet.png        all pictures on one sheet, for a person to look at
//   FONT-LICENCE.txt         the licence files, joined
//   InterfaceData.h / .cpp   the pictures, the font files, the licence and the
//                            tooltip and mixer typefaces as constant arrays
// The output depends only on this program and its input files. With
// --sheet-only, only a contact sheet of the pictures whose names match the
// wildcard is written, at twice the size, for a closer look.
#include "PictureSet.h"
#include "PictureStyle.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
constexpr int kNumUprightFaces = 7;
constexpr int kNumItalicFaces = 5;
// As the plug-in's picture reader's bounds (cabinets/CabinetDescriptionReader.h).
constexpr int kMaxPictureSide = 8192;
constexpr juce::int64 kMaxPicturePixels = 16 << 20;

std::vector<juce::Typeface::Ptr> gFaces; // upright 0..6, italic 0..4

struct Resource
{
    juce::String sSymbol;
    juce::String sName; // file name the product looks it up by
    juce::MemoryBlock bytes;
};

[[noreturn]] void fail (const juce::String& sWhat)
{
    throw std::runtime_error (sWhat.toStdString());
}

juce::MemoryBlock readWhole (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData (bytes) || bytes.isEmpty())
        fail ("cannot read " + file.getFullPathName());
    return bytes;
}

void writeWhole (const juce::File& file, const void* data, size_t size)
{
    // Written only when it changed, so that the build does not recompile an
    // unchanged source.
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing.getSize() == size &&
        (size == 0 || std::memcmp (existing.getData(), data, size) == 0))
        return;
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (data, size))
        fail ("cannot write " + file.getFullPathName());
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, out))
        fail ("cannot encode a picture");
    return out.getMemoryBlock();
}

// One picture: every frame drawn into its own transparent image, then copied
// into the strip.
juce::Image renderPicture (const PictureSpec& spec)
{
    if (spec.frameWidth <= 0 || spec.frameHeight <= 0 || spec.numFrames <= 0 || spec.draw == nullptr)
        fail ("picture " + spec.fileName + " has no size, frames or drawing");
    const int width = spec.framesVertical ? spec.frameWidth : spec.frameWidth * spec.numFrames;
    const int height = spec.framesVertical ? spec.frameHeight * spec.numFrames : spec.frameHeight;
    // The plug-in decodes its pictures with the reader of outside pictures,
    // which refuses larger ones.
    if (juce::jmax (width, height) > kMaxPictureSide || (juce::int64)width * height > kMaxPicturePixels)
        fail ("picture " + spec.fileName + " of " + juce::String (width) + " x " + juce::String (height) +
              " is larger than the plug-in reads");
    juce::Image strip (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (int frame = 0; frame < spec.numFrames; ++frame)
    {
        juce::Image one (juce::Image::ARGB, spec.frameWidth, spec.frameHeight, true, juce::SoftwareImageType());
        {
            juce::Graphics g (one);
            spec.draw (g, frame, spec.frameWidth, spec.frameHeight);
        }
        const int x = spec.framesVertical ? 0 : frame * spec.frameWidth;
        const int y = spec.framesVertical ? frame * spec.frameHeight : 0;
        juce::Graphics g (strip);
        g.drawImageAt (one, x, y);
    }
    return strip;
}

// A sheet of every picture: a single picture whole, a strip as five of its
// frames from first to last, each with its name and size.
juce::Image contactSheet (const std::vector<PictureSpec>& pictures, float enlarge = 1.0f, size_t kColumns = 3)
{
    const int kCellWidth = 1860 / (int)kColumns;
    constexpr int kLabel = 22;
    constexpr int kGap = 14;
    struct Cell
    {
        const PictureSpec* spec;
        juce::Image image;
        int width, height;
    };
    std::vector<Cell> cells;
    for (const auto& spec : pictures)
    {
        const int shown = juce::jmin (spec.numFrames, 5);
        const int width = spec.frameWidth * shown + (shown - 1) * 6;
        // Small pictures are shown enlarged, so that their detail can be judged.
        const float zoom = enlarge * (spec.frameHeight <= 40 ? 3.0f : spec.frameHeight <= 100 ? 2.0f : 1.0f);
        const float fit = juce::jmin (zoom, (float)(kCellWidth - 2 * kGap) / (float)width);
        cells.push_back ({&spec, renderPicture (spec), juce::roundToInt ((float)width * fit),
                          juce::roundToInt ((float)spec.frameHeight * fit)});
    }
    std::vector<int> rowHeights;
    for (size_t i = 0; i < cells.size(); i += kColumns)
    {
        int h = 0;
        for (size_t j = i; j < i + kColumns && j < cells.size(); ++j)
            h = juce::jmax (h, cells[j].height);
        rowHeights.push_back (h + kLabel + 2 * kGap);
    }
    int sheetHeight = kGap;
    for (int h : rowHeights)
        sheetHeight += h;
    juce::Image sheet (juce::Image::ARGB, (int)kColumns * kCellWidth, juce::jmax (1, sheetHeight), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3d42));
    int y = kGap;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& cell = cells[i];
        const auto& spec = *cell.spec;
        const int x = (int)(i % kColumns) * kCellWidth + kGap;
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.setFont (pictureFont (2, false, 15.0f));
        g.drawText (spec.fileName + "  " + juce::String (spec.frameWidth) + " x " + juce::String (spec.frameHeight) +
                        (spec.numFrames > 1 ? ", " + juce::String (spec.numFrames) + " frames" : juce::String()),
                    x, y, kCellWidth - 2 * kGap, kLabel, juce::Justification::centredLeft);
        const int shown = juce::jmin (spec.numFrames, 5);
        const float fit = (float)cell.height / (float)spec.frameHeight;
        g.setImageResamplingQuality (fit > 1.5f ? juce::Graphics::lowResamplingQuality
                                                : juce::Graphics::highResamplingQuality);
        for (int k = 0; k < shown; ++k)
        {
            const int frame = shown == 1 ? 0 : k * (spec.numFrames - 1) / (shown - 1);
            const int sx = spec.framesVertical ? 0 : frame * spec.frameWidth;
            const int sy = spec.framesVertical ? frame * spec.frameHeight : 0;
            const int dx = x + juce::roundToInt ((float)(k * (spec.frameWidth + 6)) * fit);
            // A checker behind each frame shows its transparency.
            const juce::Rectangle<int> area (dx, y + kLabel, juce::roundToInt ((float)spec.frameWidth * fit),
                                             cell.height);
            g.fillCheckerBoard (area.toFloat(), 8.0f, 8.0f, juce::Colour (0xff55585d), juce::Colour (0xff4a4d52));
            g.drawImage (cell.image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), sx, sy,
                         spec.frameWidth, spec.frameHeight);
        }
        if (i % kColumns == kColumns - 1 || i + 1 == cells.size())
            y += rowHeights[i / kColumns];
    }
    return sheet;
}

// A framework outline typeface of the chosen characters of a face,
// serialised and zlib-compressed, as the tooltips and the mixer read it.
juce::MemoryBlock serialisedTypeface (const juce::Typeface::Ptr& face, const std::vector<std::pair<int, int>>& ranges)
{
    juce::CustomTypeface custom;
    custom.setCharacteristics (face->getName(), face->getStyle(), face->getAscent(), L' ');
    for (const auto& [first, last] : ranges)
        custom.addGlyphsFromOtherTypeface (*face, (juce::juce_wchar)first, last - first + 1);
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        if (!custom.writeToStream (zipped))
            fail ("cannot serialise a typeface");
    }
    return out.getMemoryBlock();
}

juce::String symbolFor (const juce::String& sPrefix, const juce::String& sName)
{
    juce::String s = sPrefix;
    for (auto c : sName)
        s += juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_");
    return s;
}

// Each array is one string literal of octal escapes (quick to compile even at
// a megabyte); its terminating zero is not counted in the size.
void appendArray (juce::String& s, const Resource& r)
{
    std::string text = "alignas (16) const unsigned char " + r.sSymbol.toStdString() + "[" +
                       std::to_string (r.bytes.getSize() + 1) + "] =\n";
    const auto* bytes = static_cast<const unsigned char*> (r.bytes.getData());
    char escape[8];
    for (size_t i = 0; i < r.bytes.getSize(); i += 64)
    {
        text += "    \"";
        for (size_t j = i; j < i + 64 && j < r.bytes.getSize(); ++j)
        {
            std::snprintf (escape, sizeof (escape), "\\%03o", (unsigned)bytes[j]);
            text += escape;
        }
        text += "\"\n";
    }
    text += ";\n";
    s += juce::String (text);
}

juce::String generatedHeader()
{
    return "// Written by picturegen: the editors' pictures, the embedded font family\n"
           "// and its licence.\n"
           "#pragma once\n\n"
           "namespace InterfaceData\n{\n"
           "struct File\n{\n    const char* name;\n    const unsigned char* data;\n    int size;\n};\n\n"
           "// Every picture, sorted by name.\n"
           "extern const File kPictures[];\nextern const int kNumPictures;\n"
           "// Upright faces by weight id 0..6, then italic faces by id 0..4.\n"
           "extern const File kFonts[];\nextern const int kNumFonts;\n"
           "// The font family's licence, as its text file.\n"
           "extern const File kFontLicence;\n"
           "// Serialised, zlib-compressed outline typefaces of the Medium weight.\n"
           "extern const File kTooltipTypeface;\nextern const File kMixerTypeface;\n"
           "} // namespace InterfaceData\n";
}

juce::String fileEntry (const Resource& r)
{
    return "{\"" + r.sName + "\", " + r.sSymbol + ", " + juce::String ((juce::int64)r.bytes.getSize()) + "}";
}

juce::String generatedSource (const std::vector<Resource>& pictures, const std::vector<Resource>& fonts,
                              const std::vector<juce::String>& fontSymbols, const Resource& licence,
                              const Resource& tooltip, const Resource& mixer)
{
    juce::String s = "// Written by picturegen.\n#include \"InterfaceData.h\"\n\nnamespace InterfaceData\n{\n"
                     "namespace\n{\n";
    for (const auto* list : {&pictures, &fonts})
        for (const auto& r : *list)
            appendArray (s, r);
    appendArray (s, licence);
    appendArray (s, tooltip);
    appendArray (s, mixer);
    s += "} // namespace\n\nconst File kPictures[] = {\n";
    for (const auto& r : pictures)
        s += "    " + fileEntry (r) + ",\n";
    s += "};\nconst int kNumPictures = " + juce::String ((int)pictures.size()) + ";\n";
    s += "const File kFonts[] = {\n";
    for (const auto& symbol : fontSymbols)
        for (const auto& r : fonts)
            if (r.sSymbol == symbol)
                s += "    " + fileEntry (r) + ",\n";
    s += "};\nconst int kNumFonts = " + juce::String ((int)fontSymbols.size()) + ";\n";
    s += "const File kFontLicence = " + fileEntry (licence) + ";\n";
    s += "const File kTooltipTypeface = " + fileEntry (tooltip) + ";\n";
    s += "const File kMixerTypeface = " + fileEntry (mixer) + ";\n";
    s += "} // namespace InterfaceData\n";
    return s;
}

int run (const juce::StringArray& args)
{
    if (args.size() < 1 || args[0].startsWith ("--"))
        fail ("usage: picturegen OUTPUT_FOLDER --licence FILE... --font FILE...");
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    juce::Array<juce::File> licenceFiles, fontFiles;
    juce::Array<juce::File>* list = nullptr;
    juce::String sSheetOnly;
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--sheet-only" && i + 1 < args.size())
            sSheetOnly = args[++i];
        else if (args[i] == "--licence")
            list = &licenceFiles;
        else if (args[i] == "--font")
            list = &fontFiles;
        else if (list == nullptr)
            fail ("unexpected argument " + args[i]);
        else
            list->add (juce::File::getCurrentWorkingDirectory().getChildFile (args[i]));
    }
    if (fontFiles.size() != kNumUprightFaces + kNumItalicFaces || licenceFiles.isEmpty())
        fail ("needs " + juce::String (kNumUprightFaces + kNumItalicFaces) + " font files and a licence");

    // A file that serves several ids is embedded once.
    std::vector<Resource> fonts;
    std::vector<juce::String> fontSymbols;
    std::map<juce::String, juce::Typeface::Ptr> facesByFile;
    for (const auto& file : fontFiles)
    {
        const auto symbol = symbolFor ("kFont_", file.getFileName());
        if (facesByFile.count (file.getFullPathName()) == 0)
        {
            Resource r{symbol, file.getFileName(), readWhole (file)};
            auto face = juce::Typeface::createSystemTypefaceFor (r.bytes.getData(), r.bytes.getSize());
            if (face == nullptr)
                fail ("not a font: " + file.getFullPathName());
            facesByFile[file.getFullPathName()] = face;
            fonts.push_back (std::move (r));
        }
        gFaces.push_back (facesByFile[file.getFullPathName()]);
        fontSymbols.push_back (symbol);
    }

    juce::MemoryOutputStream licenceText;
    for (const auto& file : licenceFiles)
    {
        if (licenceText.getDataSize() > 0)
            licenceText << "\n\n";
        licenceText << "==> " << file.getFileName() << " <==\n\n" << readWhole (file).toString();
    }
    const Resource licence{"kFontLicenceText", "FONT-LICENCE.txt", licenceText.getMemoryBlock()};
    writeWhole (out.getChildFile (licence.sName), licence.bytes.getData(), licence.bytes.getSize());

    // The tooltip face: printable ASCII and Latin-1 (191 glyphs); the mixer
    // face: printable ASCII.
    const Resource tooltip{"kTooltipTypefaceData", "tooltip-typeface.bin",
                           serialisedTypeface (gFaces[2], {{32, 126}, {160, 255}})};
    const Resource mixer{"kMixerTypefaceData", "mixer-typeface.bin", serialisedTypeface (gFaces[2], {{32, 126}})};

    std::vector<PictureSpec> specs;
    addToolkitPictures (specs);
    addEditorPictures (specs);
    addArcadeSliderPictures (specs);
    std::sort (specs.begin(), specs.end(), [] (const auto& a, const auto& b) { return a.fileName < b.fileName; });
    if (sSheetOnly.isNotEmpty())
    {
        std::vector<PictureSpec> chosen;
        for (const auto& spec : specs)
            if (spec.fileName.matchesWildcard (sSheetOnly, true))
                chosen.push_back (spec);
        const auto closer = encodePng (contactSheet (chosen, 2.0f, 1));
        writeWhole (out.getChildFile ("contact-sheet.png"), closer.getData(), closer.getSize());
        return 0;
    }
    std::set<juce::String> names;
    std::vector<Resource> pictures;
    const juce::File pictureFolder = out.getChildFile ("pictures");
    for (const auto& spec : specs)
    {
        if (!spec.fileName.endsWith (".png") || spec.fileName.containsAnyOf ("/\\\""))
            fail ("picture name must be a plain .png file name: " + spec.fileName);
        if (!names.insert (spec.fileName).second)
            fail ("two pictures are called " + spec.fileName);
        Resource r{symbolFor ("kPicture_", spec.fileName), spec.fileName, encodePng (renderPicture (spec))};
        writeWhole (pictureFolder.getChildFile (spec.fileName), r.bytes.getData(), r.bytes.getSize());
        pictures.push_back (std::move (r));
    }
    // Pictures no longer drawn leave the folder.
    for (const auto& file : pictureFolder.findChildFiles (juce::File::findFiles, false, "*.png"))
        if (names.count (file.getFileName()) == 0)
            file.deleteFile();

    const auto sheet = encodePng (contactSheet (specs));
    writeWhole (out.getChildFile ("contact-sheet.png"), sheet.getData(), sheet.getSize());

    const auto header = generatedHeader();
    const auto source = generatedSource (pictures, fonts, fontSymbols, licence, tooltip, mixer);
    writeWhole (out.getChildFile ("InterfaceData.h"), header.toRawUTF8(), header.getNumBytesAsUTF8());
    writeWhole (out.getChildFile ("InterfaceData.cpp"), source.toRawUTF8(), source.getNumBytesAsUTF8());
    return 0;
}
} // namespace

juce::Font pictureFont (int weightId, bool italic, float height)
{
    int index = 0;
    if (italic)
        index =
            kNumUprightFaces + (weightId >= 0 && weightId <= 4 ? weightId : (weightId == 5 || weightId == 6 ? 4 : 0));
    else
        index = weightId >= 0 && weightId < kNumUprightFaces ? weightId : 0;
    if ((size_t)index >= gFaces.size())
        return juce::Font (height); // before the faces are read: only the sheet's own labels
    return juce::Font (gFaces[(size_t)index]).withHeight (height);
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    try
    {
        // The framework's singletons (typeface lists, caches) are released at
        // the end, so that a leak-checking build sees nothing left over.
        const juce::ScopedJuceInitialiser_GUI framework;
        const int result = run (args);
        gFaces.clear();
        return result;
    }
    catch (const std::exception& e)
    {
        std::cerr << "picturegen: " << e.what() << "\n";
        return 1;
    }
}
