// A downloaded store cabinet taken over by the processor: into the preview's
// record and microphone slots, or into a channel and its linked partner, once
// per cabinet name, and not at all from a package that does not read.
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"
#include "support/TestSignals.h"

#include "CabinetPackageWriter.h"
#include "ImpulseBankWriter.h"
#include "cabinets/PreviewImpulseThread.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/VandrelPreviewSimuHP.h"

#include <chrono>
#include <cmath>
#include <thread>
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

    // A package whose data file holds a whole bank: every impulse a decaying click.
    static juce::MemoryBlock playablePackage (const juce::String& cabinetName)
    {
        ImpulseBankWriter::HeaderFields fields;
        fields.name = cabinetName.toStdString();
        fields.micNames[0] = "Dyn";
        const auto bank = ImpulseBankWriter::encodeBank (
            [] (int, int i) { return i >= 100 ? 0.5 * std::exp (-(i - 100) / 40.0) : 0.0; },
            ImpulseBankWriter::CheckForm::running);
        auto root = CabinetPackageWriter::makeRoot();
        CabinetPackageWriter::addDataFile (
            *root, ImpulseBankWriter::makeDataFile (ImpulseBankWriter::makeHeader (fields), bank));
        return CabinetPackageWriter::compressDocument (*root);
    }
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

// The plug-in's output is always stereo (its layouts), so both preview power
// amplifiers and both outputs of the engine exist; a mono engine is the
// engine's own test.
TEST_F (StorePreview, PreviewObjectsAreBuiltOnceAndPreparedAgainByEveryPreparation)
{
    auto& p = processor();
    // The engine exists from the start, unprepared; the amplifiers come with
    // the first preparation.
    auto* engine = p.mpPreviewSimulation.get();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->getFftSize(), 0);
    EXPECT_EQ (p.mpPreviewPowerAmp[0], nullptr);
    p.mfPreviewParam[kDescMikingDistance] = 0.9f; // before the first build: the defaults replace it
    p.prepareToPlay (44100.0, 512);
    EXPECT_NE (p.mpPreviewPowerAmp[0], nullptr);
    EXPECT_NE (p.mpPreviewPowerAmp[1], nullptr);
    EXPECT_EQ (engine->getNumOutputs(), 2);
    EXPECT_EQ (engine->getFftSize(), 4096); // 512 at 44.1 kHz: 1024 at the channel rate
    for (int i = 0; i < kNumPreviewParams; ++i)
        EXPECT_EQ ((float)p.mfPreviewParam[i], gParameterDescriptors[i].normalisedDefault) << i;

    // Later preparations keep the objects and take the new rate and block.
    p.mfPreviewParam[kDescMikingDistance] = 0.9f;
    p.prepareToPlay (96000.0, 256);
    EXPECT_EQ (p.mpPreviewSimulation.get(), engine);
    EXPECT_EQ ((float)p.mfPreviewParam[kDescMikingDistance], 0.9f);
    EXPECT_EQ (engine->getSampleRate(), 96000);
    EXPECT_EQ (engine->getBlockSize(), 256);
    EXPECT_EQ (engine->getFftSize(), 2048);
    EXPECT_EQ (engine->getOutput (0)->mfDistance, 0.9f);
}

TEST_F (StorePreview, TheEngineTakesThePreviewedCabinetAndItIsHeardWithoutAllocating)
{
    // Handed over before the first preparation, which asks for its impulse.
    auto& p = processor();
    p.loadVendariaCab ("Store Box", playablePackage ("Store Box"), kPreviewChannel);
    p.prepareToPlay (44100.0, 512);
    ASSERT_EQ (p.mpPreviewSimulation->getCabinet().CabName, "Store Box");
    EXPECT_EQ (micName (kPreviewChannel), "Dyn");
    p.updateMicSlots (kPreviewChannel);
    EXPECT_EQ (p.mpPreviewSimulation->getCabinet().CabName, "Store Box");
    EXPECT_EQ (micName (kPreviewChannel), "Dyn");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (p.mpPreviewSimulation->getNumDeliveries() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_GT (p.mpPreviewSimulation->getNumDeliveries(), 0u);

    // The store page's chain: power amplifiers, then the preview's
    // convolution; a Miking change on the way asks for a new impulse.
    p.mbStorePageRequested = true;
    const auto noise = TestSignals::randomSignal (512, 21, 0.3f);
    juce::MidiBuffer midi;
    long allocations = 0;
    float loudest = 0.0f;
    unsigned deliveries = 0;
    for (int b = 0; b < 30; ++b)
    {
        if (b == 10)
        {
            deliveries = p.mpPreviewSimulation->getNumDeliveries();
            p.setPreviewParam (kDescMikingDistance, 0.9f);
        }
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.copyFrom (0, 0, noise.data(), 512);
        buffer.copyFrom (1, 0, noise.data(), 512);
        {
            AllocationGuard guard;
            p.processBlock (buffer, midi);
            allocations += guard.getNumAllocations() + guard.getNumDeallocations();
        }
        if (b > 20)
            loudest = std::max (loudest, buffer.getMagnitude (0, 512));
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (loudest, 0.001f) << "the previewed cabinet is heard";
    EXPECT_EQ (p.mpPreviewSimulation->getImpulseThread()->getDistance(), 0.9f) << "the Miking change was asked for";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (p.mpPreviewSimulation->getNumDeliveries() == deliveries && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    EXPECT_GT (p.mpPreviewSimulation->getNumDeliveries(), deliveries);
    p.mbStorePageRequested = false;
}

} // namespace
