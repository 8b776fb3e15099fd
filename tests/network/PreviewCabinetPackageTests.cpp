// The store preview's cabinet package read into an in-memory cabinet record:
// its data and header, pictures, placement, date and description, and the
// packages that must leave the caller's record alone.
#include "support/TestHelpers.h"

#include "CabinetPackageWriter.h"
#include "network/PreviewCabinetPackage.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
namespace writer = CabinetPackageWriter;

// A data file: its length word, a valid bank header naming a bass cabinet
// of size 6 with an open back, and a short bank.
std::vector<uint8_t> dataFile()
{
    // The layout is a 4-byte length word, the header, then 32 bytes of bank.
    std::vector<uint8_t> data (4 + kCabHeaderSize + 32, 0);
    // Only the first byte of the length word is written and the other three stay zero, so this
    // holds while kCabHeaderSize is below 256.
    data[0] = (uint8_t)kCabHeaderSize;
    // The header offsets count from the end of the length word, not from the start of the file.
    auto* header = data.data() + 4;
    header[kCabHeaderFormatOffset] = 8;
    header[kCabHeaderLengthOffset] = (uint8_t)kCabHeaderSize;
    CabinetDescription::writeHeaderText (header, kCabHeaderNameOffset, kCabHeaderNameLength, "Preview Box");
    header[kCabHeaderSizeOffset] = 6;
    header[kCabHeaderOpenOffset] = 1;
    header[kCabHeaderInstrumentOffset] = 1;
    // One name length past the first microphone name is the second slot, which the tests read back
    // as getMicName (1).
    CabinetDescription::writeHeaderText (header, kCabHeaderMicNameOffset + kCabHeaderMicNameLength,
                                         kCabHeaderMicNameLength, "Ribbon");
    // The bytes differ from one another, so bank data that is shifted or partly copied fails the
    // comparison with the record.
    for (size_t i = 4 + kCabHeaderSize; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 29);
    return data;
}

// The width serves as a mark: each picture gets its own, so a test can tell which one ended up in
// which field.
std::vector<uint8_t> png (int width)
{
    juce::Image image (juce::Image::ARGB, width, 2, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    // The braces pick the iterator-range constructor, which copies the bytes before the stream
    // that owns them goes away.
    return {bytes, bytes + out.getDataSize()};
}

// Sets the optional values as well as the data file. The numbers are repeated in the expectations
// of FullPackageFillsTheRecord, so change both together.
std::unique_ptr<juce::XmlElement> fullDocument()
{
    auto root = writer::makeRoot();
    root->setAttribute ("Date", "2021-1-15");
    root->setAttribute ("Hauteur", 420);
    root->setAttribute ("HauteurCm", "71cm");
    root->setAttribute ("OffsetY", -12);
    root->setAttribute ("CrdMicX", 120);
    root->setAttribute ("CrdMicY", 88);
    // Zero for X beside a real value for Y shows that the fallback to the front position is
    // decided for each coordinate on its own.
    root->setAttribute ("CrdMicX_b", 0);
    root->setAttribute ("CrdMicY_b", 40);
    writer::addDataFile (*root, dataFile());
    writer::addPicture (*root, "Image", png (5));
    writer::addPicture (*root, "Image_t", png (3));
    auto cut = png (4);
    cut.resize (cut.size() / 2);
    writer::addPicture (*root, "Image_b", cut); // a PNG cut short
    // The text already holds entities, and writing the XML escapes their ampersands once more.
    // Reading the XML therefore gives back "&amp;" and "&#233;", which the parser has to decode in
    // a second step.
    root->createNewChildElement ("CabDsc")->addTextElement ("Oak &amp; pine &#233;");
    return root;
}

// A record the failing calls must leave as it was.
CabinetDescription earlierRecord()
{
    CabinetDescription record;
    record.CabName = "Earlier";
    record.Hauteur = 7;
    return record;
}

TEST (PreviewCabinetPackage, FullPackageFillsTheRecord)
{
    const auto package = writer::compressDocument (*fullDocument());
    testhelpers::LogMark mark;
    // Starts from a filled record, so the checks below also show that old values are replaced.
    CabinetDescription record = earlierRecord();
    ASSERT_TRUE (parsePreviewCabinetPackage (package, "Preview Box", record));

    const auto data = dataFile();
    ASSERT_EQ (record.CabData.getSize(), data.size());
    EXPECT_EQ (std::memcmp (record.CabData.getData(), data.data(), data.size()), 0);
    EXPECT_TRUE (record.CabInMemory);
    EXPECT_EQ (record.CabName, "Preview Box");
    EXPECT_EQ (record.CabType, kCabTypeBass);
    EXPECT_EQ (record.CabSize, 6);
    EXPECT_TRUE (record.CabOpen);
    EXPECT_EQ (record.getMicName (1), "Ribbon");
    EXPECT_TRUE (record.CabPath.isEmpty());

    EXPECT_EQ (record.CabImage.getWidth(), 5);
    EXPECT_EQ (record.CabImageThumb.getWidth(), 3);
    EXPECT_FALSE (record.CabImageBack.isValid()); // undecodable, silently empty
    // A picture that is present but cannot be decoded logs no error, unlike a missing one, which
    // has its own number in the next test.
    EXPECT_FALSE (mark.since().contains ("Err"));

    // juce::Time counts months from 0, so 0 is January, and the final true makes it local
    // midnight.
    EXPECT_EQ (record.CabDate, juce::Time (2021, 0, 15, 0, 0, 0, 0, true).toMilliseconds());
    EXPECT_EQ (record.Hauteur, 420);
    EXPECT_EQ (record.HauteurCm, 71); // the leading integer
    EXPECT_EQ (record.OffsetY, -12);
    EXPECT_EQ (record.CrdMicX_b, 120); // 0: the front value
    EXPECT_EQ (record.CrdMicY_b, 40);
    // The expected text is not plain ASCII, so it needs the explicit UTF-8 pointer.
    EXPECT_EQ (record.CabDsc, juce::CharPointer_UTF8 ("Oak & pine \xc3\xa9"));

    // A blank record must end up with the same data, date and description, so nothing of these
    // depends on what the record held before.
    CabinetDescription again;
    ASSERT_TRUE (parsePreviewCabinetPackage (package, "Preview Box", again));
    EXPECT_EQ (again.CabData, record.CabData);
    EXPECT_EQ (again.CabDate, record.CabDate);
    EXPECT_EQ (again.CabDsc, record.CabDsc);
}

// Only the data file is required. Whatever else is missing takes its default and the call still
// succeeds.
TEST (PreviewCabinetPackage, PackageWithDataAloneLogsEachMissingPicture)
{
    auto root = writer::makeRoot();
    writer::addDataFile (*root, dataFile());
    testhelpers::LogMark mark;
    CabinetDescription record = earlierRecord();
    ASSERT_TRUE (parsePreviewCabinetPackage (writer::compressDocument (*root), "x", record));
    EXPECT_TRUE (testhelpers::containsInOrder (mark.lines(), {"Err 223", "Err 224", "Err 225"}));
    EXPECT_FALSE (record.CabImage.isValid());
    // The earlier record had 7 here: a missing attribute resets the field and does not keep the
    // old value.
    EXPECT_EQ (record.Hauteur, 0);
    EXPECT_EQ (record.CrdMicX_b, 0);
    EXPECT_EQ (record.CabDate, 0);
    EXPECT_TRUE (record.CabDsc.isEmpty());
    // The name comes from the header in the data file and not from the argument, which is "x"
    // here. The full package cannot show this because both names are the same there.
    EXPECT_EQ (record.CabName, "Preview Box");
}

TEST (PreviewCabinetPackage, BadPackagesChangeNothingAndSayWhy)
{
    const auto good = writer::compressDocument (*fullDocument());
    // Well-formed XML, 200 elements deep, so that only the depth can be the reason for refusing
    // it.
    const auto deep = juce::String::repeatedString ("<a>", 200) + juce::String::repeatedString ("</a>", 200);
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* log;
    } cases[] = {
        {"not zlib", juce::MemoryBlock ("plain text", 10), "Err 221"},
        {"cut short", juce::MemoryBlock (good.getData(), good.getSize() / 2), "Err 221"},
        {"not XML", writer::compress ("not xml", 7), "Err 221"},
        {"nested too deep", writer::compress (deep.toRawUTF8(), deep.getNumBytesAsUTF8()), "Err 221"},
        {"empty", juce::MemoryBlock(), "Err 221"},
    };
    for (const auto& k : cases)
    {
        testhelpers::LogMark mark;
        // A fresh record for each case, so that damage done by one package cannot hide or cause a
        // failure in the next.
        CabinetDescription record = earlierRecord();
        EXPECT_FALSE (parsePreviewCabinetPackage (k.bytes, "Preview Box", record)) << k.what;
        EXPECT_EQ (record.CabName, "Earlier") << k.what;
        EXPECT_EQ (record.Hauteur, 7) << k.what;
        EXPECT_TRUE (mark.lines().contains (k.log)) << k.what << ": " << mark.since();
    }
}

TEST (PreviewCabinetPackage, InflatingPastTheCapIsRefused)
{
    // A few hundred kilobytes of zlib that grow past the cap.
    juce::MemoryOutputStream out;
    {
        // The inner scope matters: the compressor writes the end of its stream when it is
        // destroyed, and the package is read from out only after that.
        juce::GZIPCompressorOutputStream zlib (out, 9);
        zlib.writeString ("<a x=\"");
        const std::vector<char> block (1 << 20, 'A');
        // The <= makes the total end up above the cap: for a cap of N MiB it writes N + 1 blocks
        // of 1 MiB.
        for (juce::int64 written = 0; written <= kMaxPreviewPackageBytes; written += (juce::int64)block.size())
            zlib.write (block.data(), block.size());
        // Closing the element keeps the document well formed, so its size is the only thing wrong
        // with it.
        zlib.writeString ("\"/>");
    }
    testhelpers::LogMark mark;
    CabinetDescription record = earlierRecord();
    EXPECT_FALSE (parsePreviewCabinetPackage (out.getMemoryBlock(), "big", record));
    EXPECT_EQ (record.CabName, "Earlier");
    EXPECT_TRUE (mark.since().contains ("too large"));
}

// An empty name is treated differently from a bad package: the call fails too, but the record is
// cleared. The package is a good one, so the name alone causes this.
TEST (PreviewCabinetPackage, EmptyNameClearsTheRecord)
{
    CabinetDescription record = earlierRecord();
    EXPECT_FALSE (parsePreviewCabinetPackage (writer::compressDocument (*fullDocument()), {}, record));
    EXPECT_TRUE (record.CabName.isEmpty());
    EXPECT_EQ (record.Hauteur, 0);
    EXPECT_EQ (record.CabType, kCabTypeNone);
}

} // namespace
