// Writes a cabinet package for the end-to-end tests: the data file made from a
// bank file (216-byte header, then the bank, as the built-in cabinet
// generator writes it) under a new name, the four pictures when given, and a
// short description.
//   vandrel_make_package BANK NAME OUT.pmcab [FRONT THUMB BACK PICTURE]
#include "CabinetPackageWriter.h"
#include "ImpulseBankWriter.h"

#include <cstdio>
#include <vector>

namespace
{
std::vector<uint8_t> readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData (block))
        return {};
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return {bytes, bytes + block.getSize()};
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 8)
    {
        std::fprintf (stderr, "usage: vandrel_make_package BANK NAME OUT.pmcab [FRONT THUMB BACK PICTURE]\n");
        return 2;
    }
    const juce::File cwd = juce::File::getCurrentWorkingDirectory();
    auto bank = readBytes (cwd.getChildFile (argv[1]));
    if (bank.size() <= 216)
    {
        std::fprintf (stderr, "vandrel_make_package: %s is not a bank file\n", argv[1]);
        return 1;
    }
    const juce::String name (argv[2]);
    std::fill (bank.begin() + 2, bank.begin() + 58, (uint8_t)0);
    const auto utf8 = name.toStdString();
    std::copy_n (utf8.begin(), std::min<size_t> (utf8.size(), 56), bank.begin() + 2);
    const std::vector<uint8_t> header (bank.begin(), bank.begin() + 216);
    const std::vector<uint8_t> impulses (bank.begin() + 216, bank.end());

    auto root = CabinetPackageWriter::makeRoot();
    root->setAttribute ("Date", "2026-12-01");
    root->setAttribute ("Version", 2);
    root->setAttribute ("Studio", "Test Studio");
    root->setAttribute ("Size", header[60]);
    root->setAttribute ("Instrument", header[62]);
    root->setAttribute ("Open", header[61]);
    root->createNewChildElement ("CabDsc")->addTextElement (name + " &amp; its test microphones");
    CabinetPackageWriter::addDataFile (*root, ImpulseBankWriter::makeDataFile (header, impulses));
    if (argc == 8)
    {
        const char* tags[] = {"Image", "Image_t", "Image_b", "Image_c"};
        for (int i = 0; i < 4; ++i)
            CabinetPackageWriter::addPicture (*root, tags[i], readBytes (cwd.getChildFile (argv[4 + i])));
    }
    if (!CabinetPackageWriter::writePackage (cwd.getChildFile (argv[3]), *root))
    {
        std::fprintf (stderr, "vandrel_make_package: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
