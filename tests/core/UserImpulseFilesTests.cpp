// The channels' user impulse files as a state or preset restore uses them:
// adding files to a channel's list, resolving stored names, the path a channel
// plays, and giving a channel back its cabinet once the browser's lists and the
// store information are there.
#include "support/ProcessorFixture.h"

namespace
{
class UserImpulseFiles : public processortest::BuiltInCatalogueTest
{
protected:
    void TearDown() override
    {
        gInternetInfosThread.giStoreInfoState = 0;
        BuiltInCatalogueTest::TearDown();
    }

    // A .vur header whose byte 12 is the single-impulse flag.
    static juce::MemoryBlock vurHeader (juce::uint8 flag)
    {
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
    const auto single = makeFile ("ir/Single.VUR", vurHeader (2));
    const auto wav = makeFile ("ir/Room.wav");
    const auto aiff = makeFile ("ir/Hall.aiff");

    for (const auto& file : {spectral, single, wav, aiff, wav})
        p.addUserImpulseToChannel (0, file.getFullPathName());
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
    p.mbPairLinked[0] = true;
    const auto wav = makeFile ("ir/Room.wav");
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
    const auto wav = makeFile ("IR/Amps/Cab.wav");

    EXPECT_EQ (p.findUserImpulseFile (true, "Amps/Cab", folder), wav.getFullPathName());
    EXPECT_EQ (p.findUserImpulseFile (true, "Amps\\Cab", folder), wav.getFullPathName());
    EXPECT_EQ (p.findUserImpulseFile (true, "Amps/Missing", folder), "");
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
    p.mfVandrelParam[hostIndexOf (0, 10)] = 0.001f;

    const auto folder = gsCabinetFolder.get();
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
    EXPECT_EQ (p.getCabSelected (1).name, "Room.wav");
    EXPECT_EQ (p.getCabSelected (1).path, wav.getFullPathName());
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (1, 10)], 0.002f);
    EXPECT_EQ (p.mCabinetNotices.size(), 2);
}
} // namespace
