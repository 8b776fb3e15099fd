// Writes cabinet packages (.pmcab) from the format alone, for the tests and
// the tools: one zlib stream (RFC 1950, 15-bit window) of a UTF-8 XML
// document whose root attributes and children describe the cabinet, with the
// data file in "Obl" and the pictures in "Image", "Image_t", "Image_b" and
// "Image_c" as hexadecimal text.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace CabinetPackageWriter
{
// Bytes as upper-case hexadecimal pairs, as the packages carry them.
inline juce::String hexOf (const std::vector<uint8_t>& bytes)
{
    return juce::String::toHexString (bytes.data(), (int)bytes.size(), 0).toUpperCase();
}

// An empty package document; the root's tag plays no part in reading.
inline std::unique_ptr<juce::XmlElement> makeRoot()
{
    return std::make_unique<juce::XmlElement> ("Cabinet");
}

// The data file inside the package, or (ext) the mark that it is delivered
// separately.
inline juce::XmlElement& addDataFile (juce::XmlElement& root, const std::vector<uint8_t>& dataFile, bool ext = false)
{
    auto* obl = root.createNewChildElement ("Obl");
    if (ext)
        obl->setAttribute ("ext", "true");
    else
        obl->setAttribute ("Data", hexOf (dataFile));
    return *obl;
}

// tag: "Image", "Image_t", "Image_b" or "Image_c".
inline juce::XmlElement& addPicture (juce::XmlElement& root, const juce::String& tag, const std::vector<uint8_t>& png)
{
    auto* image = root.createNewChildElement (tag);
    image->setAttribute ("Data", hexOf (png));
    return *image;
}

inline juce::MemoryBlock compress (const void* bytes, size_t size)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zlib (out, -1);
        zlib.write (bytes, size);
    }
    return out.getMemoryBlock();
}

inline juce::MemoryBlock compressDocument (const juce::XmlElement& root)
{
    const auto text = root.toString();
    return compress (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

inline bool writePackage (const juce::File& file, const juce::XmlElement& root)
{
    const auto bytes = compressDocument (root);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

// The XML text a package holds, or an empty text when it is not zlib data.
inline juce::String readDocumentText (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    juce::GZIPDecompressorInputStream zlib (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return zlib.readEntireStreamAsString();
}

inline std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file)
{
    return juce::parseXML (readDocumentText (file));
}
} // namespace CabinetPackageWriter
