// A downloaded store cabinet taken over by the processor: into the preview's
// record and microphone slots, or into a channel and its linked partner, once
// per cabinet name, and not at all from a package that does not read.
#include "support/ProcessorFixture.h"

#include "CabinetPackageWriter.h"

#include <vector>

namespace
{
using processortest::ProcessorTest;

class StorePreview : public ProcessorTest
{
protected:
    // A package whose cabinet's microphone in slot 0 is named micName.
    static juce::MemoryBlock package (const juce::String& cabinetName, const juce::String& micName)
    {
        std::vector<uint8_t> data (4 + kCabHeaderSize + 16, 0);
        data[0] = (uint8_t)kCabHeaderSize;
        auto* header = data.data() + 4;
        header[kCabHeaderLengthOffset] = (uint8_t)kCabHeaderSize;
        CabinetDescription::writeHeaderText (header, kCabHeaderNameOffset, kCabHeaderNameLength, cabinetName);
        CabinetDescription::writeHeaderText (header, kCabHeaderMicNameOffset, kCabHeaderMicNameLength, micName);
        auto root = CabinetPackageWriter::makeRoot();
        CabinetPackageWriter::addDataFile (*root, data);
        return CabinetPackageWriter::compressDocument (*root);
    }

    juce::String micName (int c) { return processor().getMicSlot (c, 0).name; }
};

TEST_F (StorePreview, SameNameTwiceKeepsTheFirstCabinet)
{
    const struct
    {
        int c;
    } cases[] = {{kPreviewChannel}, {4}};
    for (const auto& k : cases)
    {
        auto& p = processor();
        p.loadVendariaCab ("Store Box", package ("Store Box", "First"), k.c);
        EXPECT_EQ (micName (k.c), "First") << "channel " << k.c;
        p.loadVendariaCab ("Store Box", package ("Store Box", "Second"), k.c);
        EXPECT_EQ (micName (k.c), "First") << "channel " << k.c;
        p.loadVendariaCab ("Other Box", package ("Other Box", "Second"), k.c);
        EXPECT_EQ (micName (k.c), "Second") << "channel " << k.c;
    }
    EXPECT_EQ (processor().mPreviewCabinet.CabName, "Other Box");
    EXPECT_TRUE (processor().mPreviewCabinet.CabInMemory);
    // The preview's row is not the clipboard's cabinet.
    EXPECT_TRUE (processor().getChannelCabinet (kClipboardSlot).CabName.isEmpty());
}

TEST_F (StorePreview, LinkedPartnerLoadsTheSameCabinet)
{
    auto& p = processor();
    p.setPairLinked (1, true);
    p.loadVendariaCab ("Store Box", package ("Store Box", "Linked"), 3);
    for (const int c : {2, 3})
    {
        EXPECT_EQ (p.getChannelCabinet (c).CabName, "Store Box") << "channel " << c;
        EXPECT_EQ (micName (c), "Linked") << "channel " << c;
    }
    p.setPairLinked (1, false);
    p.loadVendariaCab ("Alone Box", package ("Alone Box", "Alone"), 2);
    EXPECT_EQ (micName (2), "Alone");
    EXPECT_EQ (micName (3), "Linked");
}

TEST_F (StorePreview, PackagesThatDoNotReadChangeNothing)
{
    auto& p = processor();
    p.loadVendariaCab ("Store Box", package ("Store Box", "Kept"), kPreviewChannel);
    p.loadVendariaCab ("Store Box", package ("Store Box", "Kept"), 0);
    const struct
    {
        const char* what;
        juce::String name;
        juce::MemoryBlock data;
        int c;
    } cases[] = {
        {"not a package", "New Box", juce::MemoryBlock ("junk", 4), kPreviewChannel},
        {"not a package", "New Box", juce::MemoryBlock ("junk", 4), 0},
        {"no name", {}, package ("New Box", "New"), 0},
        {"no data", "New Box", {}, kPreviewChannel},
        {"no such channel", "New Box", package ("New Box", "New"), 21},
        {"no such channel", "New Box", package ("New Box", "New"), -1},
    };
    for (const auto& k : cases)
    {
        p.loadVendariaCab (k.name, k.data, k.c);
        EXPECT_EQ (p.mPreviewCabinet.CabName, "Store Box") << k.what;
        EXPECT_EQ (p.getChannelCabinet (0).CabName, "Store Box") << k.what;
        EXPECT_EQ (micName (kPreviewChannel), "Kept") << k.what;
        EXPECT_EQ (micName (0), "Kept") << k.what;
    }
}

} // namespace
