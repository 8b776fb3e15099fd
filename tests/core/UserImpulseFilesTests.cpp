// The channels' user impulse files as a state or preset restore uses them:
// adding files to a channel's list, resolving stored names, the path a channel
// plays, and giving a channel back its cabinet once the browser's lists and the
// store information are there.
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <string>

namespace
{
// Sets up a processor with two built-in cabinets, Caldora and Morvenna, so that a channel's
// cabinet value can be followed as an index in steps of 0.001. Values 0.0 and 0.001 pick the
// built-in ones, and 0.002 picks the first entry of the channel's user impulse list. Tests create
// files under the fixture's root folder, pass paths or stored names to the processor, and then
// read its lists, notices and selections.
class UserImpulseFiles : public processortest::BuiltInCatalogueTest
{
protected:
    void TearDown() override
    {
        // The store state is a global that outlives the test, so the 2 set by the notice test
        // would carry over into whichever test runs next.
        gInternetInfosThread.giStoreInfoState = 0;
        BuiltInCatalogueTest::TearDown();
    }

    // A .vur header whose byte 12 is the single-impulse flag.
    static juce::MemoryBlock vurHeader (juce::uint8 flag)
    {
        // The second argument zeroes the block, so the flag is the only byte that can differ
        // between two headers.
        juce::MemoryBlock header (14, true);
        static_cast<juce::uint8*> (header.getData())[12] = flag;
        return header;
    }

    // The browser's master list built from the catalogue, as after a rescan.
    void waitForBrowserLists() { ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (*mpProcessor)); }
};

TEST_F (UserImpulseFiles, AddingAFileTakesItsTypeOnceAndIgnoresWhatIsNotThere)
{
    auto& p = *mpProcessor;
    const auto spectral = makeFile ("ir/Spectral.vur", vurHeader (0));
    // The capital extension is accepted here, and flag 2 counts as a single impulse. The folder
    // scan is stricter and drops both.
    const auto single = makeFile ("ir/Single.VUR", vurHeader (2));
    const auto wav = makeFile ("ir/Room.wav");
    const auto aiff = makeFile ("ir/Hall.aiff");

    // The WAV comes up twice, so five calls must leave four entries, in the order of their first
    // adding.
    for (const auto& file : {spectral, single, wav, aiff, wav})
        p.addUserImpulseToChannel (0, file.getFullPathName());
    // A missing file, a directory and an empty path must each leave the list as it is.
    p.addUserImpulseToChannel (0, mRoot.getChildFile ("ir/missing.wav").getFullPathName());
    p.addUserImpulseToChannel (0, mRoot.getChildFile ("ir").getFullPathName());
    p.addUserImpulseToChannel (0, "");

    ASSERT_EQ (p.mUserImpulses[0].size(), 4);
    const int types[] = {kCabTypeVurSpectral, kCabTypeVurSingle, kCabTypeWav, kCabTypeAiff};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (p.mUserImpulses[0][i].CabType, types[i]) << i;
    EXPECT_EQ (p.mUserImpulses[0][0].CabName, "Spectral");
    EXPECT_EQ (p.mUserImpulses[0][2].CabPath, wav.getFullPathName());
}

TEST_F (UserImpulseFiles, ALinkedPairSharesTheListAndTheIndexCountsAfterTheCatalogue)
{
    auto& p = *mpProcessor;
    // Pair 0 is channels 0 and 1. The file is loaded through channel 1 and looked up in channel
    // 0's list.
    p.mbPairLinked[0] = true;
    const auto wav = makeFile ("ir/Room.wav");
    // The result is the cabinet index: two built-in cabinets plus position 0 in the list gives 2.
    // A file that is not there gives -1.
    EXPECT_EQ (p.loadUserImpulse (wav.getFullPathName(), 1), 2); // after Caldora and Morvenna
    ASSERT_EQ (p.mUserImpulses[0].size(), 1);
    EXPECT_EQ (p.mUserImpulses[0][0].CabPath, wav.getFullPathName());
    EXPECT_EQ (p.loadUserImpulse (mRoot.getChildFile ("ir/missing.wav").getFullPathName(), 1), -1);
}

TEST_F (UserImpulseFiles, StoredNamesResolveInTheUserImpulseFolderInExtensionOrder)
{
    auto& p = *mpProcessor;
    const auto folder = mRoot.getChildFile ("IR").getFullPathName() + "/";
    makeFile ("IR/Amps/Cab.aif");
    // Both Cab.aif and Cab.wav match the stored name "Amps/Cab", and the WAV must win although it
    // was created second.
    const auto wav = makeFile ("IR/Amps/Cab.wav");

    EXPECT_EQ (p.findUserImpulseFile (true, "Amps/Cab", folder), wav.getFullPathName());
    EXPECT_EQ (p.findUserImpulseFile (true, "Amps\\Cab", folder), wav.getFullPathName());
    EXPECT_EQ (p.findUserImpulseFile (true, "Amps/Missing", folder), "");

    // A stored name never leads out of the folder, and a reverse solidus that
    // is part of a file name of this system is tried as such first.
    const auto outside = makeFile ("Outside.wav");
    // Created only now, because the earlier lookup of "Amps\Cab" had to fall back to the Amps
    // folder. With this file present the same name resolves to it instead.
    const auto literal = makeFile ("IR/Amps\\Cab.wav");
    EXPECT_EQ (p.findUserImpulseFile (true, "../Outside", folder), "");
    EXPECT_EQ (p.findUserImpulseFile (true, "Amps/../../Outside", folder), "");
    // Dropping ".wav" turns the absolute path into a stored name without extension. The file
    // exists, yet the name must not resolve.
    EXPECT_EQ (p.findUserImpulseFile (true, outside.getFullPathName().dropLastCharacters (4), folder), "");
    EXPECT_EQ (p.findUserImpulseFile (true, "Amps\\Cab", folder), literal.getFullPathName());
    EXPECT_EQ (p.findUserImpulseFile (false, "../../Escaped", folder), "");
    // locateUserImpulseFile takes no folder argument, so the folder has to be set on the processor
    // first.
    p.setUserImpulseFolder (mRoot.getChildFile ("IR").getFullPathName());
    // A path containing ".." comes back unchanged, even though Outside.wav exists next to the
    // folder.
    EXPECT_EQ (p.locateUserImpulseFile ("D:\\Takes\\..\\Outside.wav"), "D:\\Takes\\..\\Outside.wav");
    // The stored folder D:\Old is not here, but the tail Amps\Cab.wav is found below the user
    // impulse folder.
    EXPECT_EQ (p.locateUserImpulseFile ("D:\\Old\\Amps\\Cab.wav"), wav.getFullPathName());
    // With false the name is a cabinet's: it resolves to an .obl in the cabinet folder, not in the
    // folder passed in.
    EXPECT_EQ (p.findUserImpulseFile (false, "Vintage 4x12", folder),
               juce::File (gsCabinetFolder.get()).getChildFile ("Vintage 4x12.obl").getFullPathName());
}

TEST_F (UserImpulseFiles, TheChannelCabinetPathFollowsTheCabinetValue)
{
    auto& p = *mpProcessor;
    const auto wav = makeFile ("ir/Room.wav");
    p.addUserImpulseToChannel (1, wav.getFullPathName());

    struct Case
    {
        float value;
        juce::String path;
    };
    // Index 2 is the one user impulse, and index 3 lies past the end of the list and gives an
    // empty path.
    const Case cases[] = {{0.0f, "Caldora"}, {0.001f, "Morvenna"}, {0.002f, wav.getFullPathName()}, {0.003f, ""}};
    for (const auto& tc : cases)
    {
        p.mfVandrelParam[hostIndexOf (1, 10)] = tc.value;
        EXPECT_EQ (p.getChannelCabinetPath (1), tc.path) << tc.value;
    }
    EXPECT_EQ (p.getChannelCabinetPath (20), "");
}

TEST_F (UserImpulseFiles, WithTheBrowserReadyAMissingCabinetQueuesOneNoticeAndFallsBack)
{
    auto& p = *mpProcessor;
    waitForBrowserLists();
    gInternetInfosThread.giStoreInfoState = 2;
    // Starts on Morvenna, so that the fall back to Caldora at 0.0 shows as a change.
    p.mfVandrelParam[hostIndexOf (0, 10)] = 0.001f;

    const auto folder = gsCabinetFolder.get();
    // The second attempt fails in the same way and must not queue a second notice.
    for (int attempt = 0; attempt < 2; ++attempt)
        p.restoreChannelCabinets (0, folder + "/Gone 2x12.obl", true);
    ASSERT_EQ (p.mCabinetNotices.size(), 1);
    EXPECT_EQ (p.mCabinetNotices[0].cabinetName, "Gone 2x12");
    EXPECT_EQ (p.mCabinetNotices[0].code, CabinetNotice::kCabinetMissing);
    EXPECT_EQ (p.getCabSelected (0).name, "Caldora");
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 10)], 0.0f);

    // A missing user impulse is noticed by its path.
    const auto missing = mRoot.getChildFile ("ir/missing.wav").getFullPathName();
    p.restoreChannelCabinets (1, missing, false);
    ASSERT_EQ (p.mCabinetNotices.size(), 2);
    EXPECT_EQ (p.mCabinetNotices[1].cabinetName, missing);
    EXPECT_EQ (p.mCabinetNotices[1].code, CabinetNotice::kUserImpulseMissing);

    // An installed cabinet and a present user impulse are chosen.
    p.restoreChannelCabinets (0, folder + "/Morvenna.obl", true);
    EXPECT_EQ (p.getCabSelected (0).name, "Morvenna");
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 10)], 0.001f);
    const auto wav = makeFile ("ir/Room.wav");
    p.restoreChannelCabinets (1, wav.getFullPathName(), false);
    // The selection's name keeps the extension, unlike CabName in the channel's list.
    EXPECT_EQ (p.getCabSelected (1).name, "Room.wav");
    EXPECT_EQ (p.getCabSelected (1).path, wav.getFullPathName());
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (1, 10)], 0.002f);
    // Still the two earlier notices, as restores that succeed add none.
    EXPECT_EQ (p.mCabinetNotices.size(), 2);
}
} // namespace

namespace
{
class UserImpulseFolderScan : public processortest::BuiltInCatalogueTest
{
protected:
    static juce::MemoryBlock vurHeader (juce::uint8 flag)
    {
        juce::MemoryBlock header (14, true);
        static_cast<juce::uint8*> (header.getData())[12] = flag;
        return header;
    }

    // Gives each record as name:type, for example "Room 9:5" for an AIFF and "Room 10:4" for a
    // WAV, so one comparison covers names, types and order.
    juce::StringArray namesOf (int c)
    {
        juce::StringArray names;
        for (const auto& record : mpProcessor->getUserImpulses (c))
            names.add (record.CabName + ":" + juce::String (record.CabType));
        return names;
    }

    // Writes the parameter array directly, without going through setParameter.
    void play (int c, float value) { mpProcessor->mfVandrelParam[hostIndexOf (c, kDescMikingCabinet)] = value; }
};

TEST_F (UserImpulseFolderScan, EveryChannelTakesTheFirstFolderInNaturalOrderThatHasUsableFiles)
{
    auto& p = *mpProcessor;
    // Nothing usable in the folder itself or in "Cabs 1": a capital extension,
    // a .vur of an unknown layout, a file of another kind.
    makeFile ("IR/Readme.txt");
    makeFile ("IR/Cabs 1/Loud.WAV");
    makeFile ("IR/Cabs 1/Odd.vur", vurHeader (2));
    // One level below the folder that gets chosen, so it must not appear in the lists.
    makeFile ("IR/Cabs 2/Deep/Hidden.wav");
    makeFile ("IR/Cabs 2/Room 10.wav");
    makeFile ("IR/Cabs 2/Room 9.aiff");
    makeFile ("IR/Cabs 2/Kernels.vur", vurHeader (0));
    makeFile ("IR/Cabs 2/Single.vur", vurHeader (1));
    // Usable too, but natural order puts "Cabs 2" before "Cabs 10", where plain text order would
    // reverse them.
    makeFile ("IR/Cabs 10/Later.wav");

    p.setUserImpulseFolder (mRoot.getChildFile ("IR").getFullPathName());
    play (0, 0.0f);
    p.scanUserImpulseFolder();
    const juce::StringArray expected ({"Kernels:2", "Room 9:5", "Room 10:4", "Single:3"});
    for (int c = 0; c < p.miNumChannels; ++c)
        EXPECT_EQ (namesOf (c), expected) << c;
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, kDescMikingCabinet)], 0.0f);

    // A folder that is gone empties the lists.
    p.setUserImpulseFolder (mRoot.getChildFile ("Gone").getFullPathName());
    p.scanUserImpulseFolder();
    EXPECT_TRUE (namesOf (1).isEmpty());
}

TEST_F (UserImpulseFolderScan, APlayedFileOutsideTheFolderStaysFirstAndSelectedAndOneInsideChoosesItsFolder)
{
    auto& p = *mpProcessor;
    const auto outside = makeFile ("Other/x.wav");
    const auto inside = makeFile ("IR/Sub/y.aif");
    makeFile ("IR/Sub/z.wav");
    makeFile ("IR/top.wav");
    p.setUserImpulseFolder (mRoot.getChildFile ("IR").getFullPathName());

    // The files must be in the lists before the scan, since value 0.002 refers to the first entry
    // there.
    p.addUserImpulseToChannel (0, outside.getFullPathName());
    p.addUserImpulseToChannel (1, inside.getFullPathName());
    play (0, 0.002f); // the first user impulse, after the two built-in cabinets
    play (1, 0.002f);
    p.scanUserImpulseFolder();

    // The outside file is kept in front, followed by the files of the top folder, which has a
    // usable one of its own.
    EXPECT_EQ (namesOf (0), juce::StringArray ({"x:4", "top:4"}));
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, kDescMikingCabinet)], 0.002f);
    EXPECT_EQ (p.getChannelCabinetPath (0), outside.getFullPathName());
    // The played y.aif lies in Sub, so this channel lists Sub and not the top folder, although
    // top.wav is usable.
    EXPECT_EQ (namesOf (1), juce::StringArray ({"y:5", "z:4"}));
}

TEST_F (UserImpulseFolderScan, AChosenFolderIsKeptAndScanned)
{
    auto& p = *mpProcessor;
    makeFile ("Chosen/a.wav");
    // This single call both stores the folder and fills the lists, with no separate scan.
    p.useUserImpulseFolder (mRoot.getChildFile ("Chosen").getFullPathName());
    EXPECT_EQ (p.getUserImpulseFolder(), mRoot.getChildFile ("Chosen").getFullPathName());
    EXPECT_EQ (namesOf (0), juce::StringArray ({"a:4"}));
}
} // namespace

namespace
{
class UserImpulseChoice : public processortest::BuiltInCatalogueTest
{
};

TEST_F (UserImpulseChoice, AUserImpulseChosenByItsValueIsTheSelectionTheChunkStores)
{
    auto& p = *mpProcessor;
    const auto wav = makeFile ("ir/Room.wav");
    p.addUserImpulseToChannel (0, wav.getFullPathName());
    // Goes through setParameter, so the selection must follow from the value alone.
    p.setParameter (hostIndexOf (0, kDescMikingCabinet), 0.002f);
    EXPECT_EQ (p.getCabSelected (0).path, wav.getFullPathName());
    EXPECT_EQ (p.getCabSelected (0).name, "Room.wav");
    EXPECT_FALSE (p.getCabSelected (0).isCabinet);

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    const std::string path = wav.getFullPathName().toStdString();
    const auto* bytes = static_cast<const char*> (chunk.getData());
    // The chunk is searched as raw bytes because it need not be text. std::search returns the end
    // when nothing matches, so any other result means the path is stored verbatim.
    EXPECT_NE (std::search (bytes, bytes + chunk.getSize(), path.begin(), path.end()), bytes + chunk.getSize());
}
} // namespace
