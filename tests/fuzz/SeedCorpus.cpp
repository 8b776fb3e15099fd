// Writes the starting corpus of every fuzz target into <folder>/<target>/:
// cabinet packages as delivered, unpacked, with an external data file and as
// cabinet-information files, and descriptions of both versions with
// character references, all made from the formats.
#include "CabinetPackageWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <vector>

namespace
{
std::vector<uint8_t> smallPng (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    return {bytes, bytes + out.getDataSize()};
}

// A stand-in data file: a length, a few header bytes and a short bank.
std::vector<uint8_t> smallDataFile()
{
    std::vector<uint8_t> data (4 + 216 + 64, 0);
    data[0] = 216;
    data[4 + 1] = 216;
    for (size_t i = 4 + 216; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 37);
    return data;
}

void describe (juce::XmlElement& root, int version)
{
    root.setAttribute ("Date", "2014-05-24");
    root.setAttribute ("Hauteur", 420);
    root.setAttribute ("HauteurCm", 71);
    root.setAttribute ("OffsetY", -12);
    root.setAttribute ("CrdMicX", 120);
    root.setAttribute ("CrdMicY", 88);
    root.setAttribute ("CrdMicX_b", 0);
    root.setAttribute ("Version", version);
    root.setAttribute ("InfDate", "2019-1-7");
    root.setAttribute ("OnSale", 0);
    root.setAttribute ("Studio", "Seed Studio");
    root.setAttribute ("Size", 6);
    root.setAttribute ("Instrument", 1);
    root.setAttribute ("Open", 1);
    root.createNewChildElement ("CabDsc")->addTextElement ("A caf&eacute; &amp; &#233;&#x1F600; &lt;b&gt; &apos;");
    auto* mics = root.createNewChildElement ("Mics");
    mics->createNewChildElement ("mic")->setAttribute ("name", "Dyn 57");
    mics->createNewChildElement ("mic");
    auto* catgs = root.createNewChildElement ("CATGS");
    catgs->createNewChildElement ("c")->setAttribute ("name", "Vintage");
}

void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

void writePackage (const juce::File& folder, const juce::String& name, const juce::XmlElement& root)
{
    write (folder, name, CabinetPackageWriter::compressDocument (root));
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 || !juce::File::isAbsolutePath (argv[1]))
    {
        std::fprintf (stderr, "usage: vandrel_fuzz_seeds ABSOLUTE_FOLDER\n");
        return 2;
    }
    const juce::File out (argv[1]);
    const auto packages = out.getChildFile ("fuzz_cabinet_package");
    const auto descriptions = out.getChildFile ("fuzz_cabinet_description");

    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 2);
        CabinetPackageWriter::addDataFile (*root, smallDataFile());
        const char* tags[] = {"Image", "Image_t", "Image_b", "Image_c"};
        const juce::Colour colours[] = {juce::Colours::brown, juce::Colours::black, juce::Colours::grey,
                                        juce::Colours::white};
        for (int i = 0; i < 4; ++i)
            CabinetPackageWriter::addPicture (*root, tags[i], smallPng (colours[i]));
        writePackage (packages, "delivered", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 2);
        root->createNewChildElement ("Oblmd5")->setAttribute ("time", "24 May 2014");
        writePackage (packages, "unpacked", *root);
        writePackage (descriptions, "version2", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        CabinetPackageWriter::addDataFile (*root, {}, true);
        CabinetPackageWriter::addPicture (*root, "Image_t", smallPng (juce::Colours::red));
        writePackage (packages, "external", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 1);
        writePackage (descriptions, "version1", *root);
        const auto text = root->toString();
        write (descriptions, "plain", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
    return 0;
}
