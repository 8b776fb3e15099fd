// cabinetgen: computes the two built-in cabinets, Caldora and Morvenna, and
// writes what the plug-in embeds.
//
//   cabinetgen OUTPUT_FOLDER
//
// writes, for each cabinet NAME (caldora, morvenna):
//   NAME.bank          the 216-byte bank header and the 1,148,160-byte bank
//                      (running check sums in every block)
//   NAME_front.png     front picture, 341 x 360
//   NAME_thumb.png     thumbnail, 136 x 144
//   NAME_back.png      back picture, 341 x 360
//   NAME_picture.png   front on a dark background, 341 x 360
// and BuiltInCabinetData.h / BuiltInCabinetData.cpp, which carry the same
// bytes as constant arrays for the product to link. The output depends on
// nothing but this program, so every run writes the same bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImpulseBankWriter.h"
#include "cabinetgen/CabinetModel.h"
#include "cabinetgen/CabinetPictures.h"
#include "cabinetgen/PngWriter.h"

namespace
{
using namespace cabinetgen;

struct Resource
{
    std::string sSymbol; // array name in the generated source
    std::string sFile;
    std::string sComment;
    std::vector<uint8_t> bytes;
};

struct BuiltInCabinet
{
    std::string sKey; // lower-case file and symbol prefix
    const CabinetModel& model;
    const CabinetLook& look;
    int iSizeIndex;
    uint8_t uReserved73; // carried as in the cabinet record's header
};

const char* const kMicNames[kNumMicrophones] = {"Vozerurere", "Cnd 87", "Rbn 121",    "Rbn 160",
                                                "Dyn 421",    "Dyn 57", "Dyn Bass20", "Dyn Bass52"};
const uint8_t kMicIds[kNumMicrophones] = {1, 3, 4, 5, 0, 7, 2, 6};
const uint8_t kMicPictures[kNumMicrophones] = {0, 0, 2, 2, 1, 1, 1, 1};

// The header that precedes an embedded bank: as the cabinet record's, but
// with the bank files' header length 216, byte 63 zero and the maker's name
// as studio text.
std::vector<uint8_t> makeEmbeddedHeader (const BuiltInCabinet& cabinet)
{
    ImpulseBankWriter::HeaderFields fields;
    fields.format = 8;
    fields.headerLength = ImpulseBankWriter::kHeaderBytes;
    fields.name = cabinet.model.sName;
    fields.sizeIndex = cabinet.iSizeIndex;
    fields.open = 0;
    fields.instrument = 0;
    for (int slot = 0; slot < kNumMicrophones; ++slot)
    {
        if (microphoneModel (slot).sName != kMicNames[slot])
            throw std::logic_error ("microphone models out of slot order");
        fields.micIds[slot] = kMicIds[slot];
        fields.micPictures[slot] = kMicPictures[slot];
        fields.micNames[slot] = kMicNames[slot];
    }
    fields.studio = "Pellamar";
    std::vector<uint8_t> header = ImpulseBankWriter::makeHeader (fields);
    header[73] = cabinet.uReserved73;
    return header;
}

std::vector<uint8_t> makeEmbeddedBank (const BuiltInCabinet& cabinet)
{
    const std::vector<std::vector<double>> blocks = computeBank (cabinet.model);
    std::vector<uint8_t> data = makeEmbeddedHeader (cabinet);
    const std::vector<uint8_t> bank = ImpulseBankWriter::encodeBank ([&blocks] (int block, int sample)
                                                                     { return blocks[(size_t)block][(size_t)sample]; },
                                                                     ImpulseBankWriter::CheckForm::running);
    data.insert (data.end(), bank.begin(), bank.end());
    if (data.size() != (size_t)(ImpulseBankWriter::kHeaderBytes + ImpulseBankWriter::kBankBytes))
        throw std::logic_error ("bank of the wrong size");
    return data;
}

void writeFile (const std::string& sPath, const std::string& sText)
{
    std::ofstream out (sPath, std::ios::binary | std::ios::trunc);
    out.write (sText.data(), (std::streamsize)sText.size());
    if (!out)
        throw std::runtime_error ("cannot write " + sPath);
}

void writeFile (const std::string& sPath, const std::vector<uint8_t>& bytes)
{
    writeFile (sPath, std::string (bytes.begin(), bytes.end()));
}

std::string generatedHeader (const std::vector<Resource>& resources)
{
    std::string s = "// Written by cabinetgen: the built-in cabinets' impulse banks and pictures.\n"
                    "#pragma once\n\nnamespace BuiltInCabinetData\n{\n";
    for (const auto& r : resources)
    {
        s += "// " + r.sComment + "\n";
        s += "extern const unsigned char " + r.sSymbol + "[];\n";
        s += "constexpr int " + r.sSymbol + "Size = " + std::to_string (r.bytes.size()) + ";\n";
    }
    s += "} // namespace BuiltInCabinetData\n";
    return s;
}

// Each array is one string literal of octal escapes (quick to compile even
// at a megabyte); its terminating zero is not counted in the size.
std::string generatedSource (const std::vector<Resource>& resources)
{
    std::string s = "// Written by cabinetgen.\n#include \"BuiltInCabinetData.h\"\n\nnamespace BuiltInCabinetData\n{\n";
    for (const auto& r : resources)
    {
        s += "alignas (16) const unsigned char " + r.sSymbol + "[" + std::to_string (r.bytes.size() + 1) + "] =\n";
        char escape[8];
        for (size_t i = 0; i < r.bytes.size(); i += 64)
        {
            s += "    \"";
            for (size_t j = i; j < i + 64 && j < r.bytes.size(); ++j)
            {
                std::snprintf (escape, sizeof (escape), "\\%03o", (unsigned)r.bytes[j]);
                s += escape;
            }
            s += "\"\n";
        }
        s += ";\n";
    }
    s += "} // namespace BuiltInCabinetData\n";
    return s;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: cabinetgen OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string sFolder = std::string (argv[1]) + "/";
    try
    {
        const BuiltInCabinet cabinets[] = {
            {"caldora", caldoraModel(), caldoraLook(), 6, 13},
            {"morvenna", morvennaModel(), morvennaLook(), 5, 53},
        };
        std::vector<Resource> resources;
        for (const auto& cabinet : cabinets)
        {
            const std::string& k = cabinet.sKey;
            const std::string& n = cabinet.model.sName;
            resources.push_back (
                {k + "Bank", k + ".bank", n + ": bank header and impulse bank", makeEmbeddedBank (cabinet)});
            resources.push_back (
                {k + "Front", k + "_front.png", n + ": front picture", encodePng (drawFront (cabinet.look))});
            resources.push_back (
                {k + "Thumb", k + "_thumb.png", n + ": thumbnail", encodePng (drawThumbnail (cabinet.look))});
            resources.push_back (
                {k + "Back", k + "_back.png", n + ": back picture", encodePng (drawBack (cabinet.look))});
            resources.push_back ({k + "Picture", k + "_picture.png", n + ": description picture",
                                  encodePng (drawOnDarkBackground (cabinet.look))});
        }
        for (const auto& r : resources)
            writeFile (sFolder + r.sFile, r.bytes);
        writeFile (sFolder + "BuiltInCabinetData.h", generatedHeader (resources));
        writeFile (sFolder + "BuiltInCabinetData.cpp", generatedSource (resources));
    }
    catch (const std::exception& e)
    {
        std::cerr << "cabinetgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
