// The mixer editor's operations on channels: new pairs, a pair reset, the
// clipboard, copies between channels, pair links, the queue of cabinet
// notices and the drawing of a user impulse.
#include "support/ProcessorFixture.h"

#include "core/ParameterTables.h"
#include "dsp/VandrelSimulationHP.h"

#include <vector>

namespace
{
using processortest::BuiltInCatalogueTest;

// In the full simulation, so that the Arcade controls among the values set
// drive nothing.
class ChannelManagement : public BuiltInCatalogueTest
{
protected:
    void SetUp() override
    {
        BuiltInCatalogueTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the line below would go on to use a processor that may not have been set up.
        if (!HasFatalFailure())
            p().setParameter (kDescArcadeMode, 0.0f);
    }

    VandrelProcess& p() { return processor(); }
    float value (int c, int d) { return p().getParameter (hostIndexOf (c, d)); }

    // A value of its own for every descriptor of channel c that the
    // equaliser, exciter, compressor, reverb, amplifier and mixer read,
    // different per channel; the cabinet is Morvenna (index 1).
    void setDistinctValues (int c)
    {
        // The global parameters come first in the table, so starting at kNumGlobalParams leaves
        // them as SetUp left them.
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
            p().applyParameterValue (hostIndexOf (c, d), distinctValue (c, d));
    }
    // A pure function of channel and descriptor, so a test can work out again what a channel held
    // before an operation instead of saving it.
    static float distinctValue (int c, int d)
    {
        // The same in all channels, so a cabinet value alone cannot tell which channel it was
        // copied from.
        if (d == kDescMikingCabinet)
            return 0.001f;
        // The remainder runs from 0 to 89, which keeps the value between 0.05 and 0.94, clear of
        // both ends of the range. For channel 1 and descriptor 71, 497 + 3 = 500 leaves 50, giving
        // 0.55. Channels 0 to 3 are shifted by 0, 3, 6 and 9, so the same descriptor differs
        // between them.
        return 0.05f + 0.01f * (float)((d * 7 + c * 3) % 90);
    }

    // Every descriptor of channel c as expected, apart from those in skip.
    void expectChannel (int c, const std::function<float (int)>& expected, std::vector<int> skip = {})
    {
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
        {
            if (std::find (skip.begin(), skip.end(), d) != skip.end())
                continue;
            // EXPECT rather than ASSERT, so one run names all the descriptors that differ.
            EXPECT_FLOAT_EQ (value (c, d), expected (d)) << "channel " << c << ", " << gParameterDescriptors[d].name;
        }
    }
};

TEST_F (ChannelManagement, ANewPairStartsAtItsDefaultsSwitchedOffAndPannedApart)
{
    // The rows of channels 2 and 3 are filled before the channels exist, so that values left over
    // from earlier use would show up if adding the pair did not reset them.
    setDistinctValues (2);
    setDistinctValues (3);
    p().setNumChannels (4, false);
    ASSERT_EQ (p().miNumChannels, 4);
    for (int c : {2, 3})
    {
        // On/off is left out because a new channel has to start at 0 whatever the default in the
        // table is; it is checked on its own below.
        expectChannel (c, [c] (int d) { return VandrelProcess::defaultHostValue (hostIndexOf (c, d)); },
                       {kDescChannelOnOff});
        EXPECT_EQ (value (c, kDescChannelOnOff), 0.0f) << c;
        EXPECT_NE (p().mpSimulation[(size_t)c], nullptr) << c;
        EXPECT_NE (p().mpReverb[(size_t)c], nullptr) << c;
    }
    // The loop has already compared the pans with defaultHostValue, so that default must itself
    // depend on the channel; these two lines pin it to 0 for the even and 1 for the odd channel.
    EXPECT_EQ (value (2, kDescChannelPan), 0.0f);
    EXPECT_EQ (value (3, kDescChannelPan), 1.0f);

    // The last channel goes, channels 0 and 1 stay.
    p().removeLastChannel();
    EXPECT_EQ (p().miNumChannels, 3);
    // The first of these calls goes from 3 channels to 2; the other two meet the minimum of one
    // pair and must change nothing.
    for (int i = 0; i < 3; ++i)
        p().removeLastChannel();
    EXPECT_EQ (p().miNumChannels, 2);
}

TEST_F (ChannelManagement, APairResetGivesDefaultsOrTheLinkedAmplifierSettingsOfThePreviousPair)
{
    struct Case
    {
        const char* what;
        bool linked;
        int pair;
        bool amplifierFromPreviousPair;
    };
    // The first pair has no pair before it to take amplifier settings from, so even when linked it
    // falls back to the defaults.
    const Case cases[] = {
        {"unlinked", false, 1, false}, {"linked", true, 1, true}, {"linked, first pair", true, 0, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        p().setNumChannels (4, false);
        for (int c = 0; c < 4; ++c)
            setDistinctValues (c);
        // Set directly so that only the flag differs between the cases; setPowerAmpLink also moves
        // the spectra source.
        p().mbPowerAmpLinked = k.linked;

        p().resetChannelPair (k.pair);
        for (int c : {2 * k.pair, 2 * k.pair + 1})
        {
            expectChannel (c,
                           [&] (int d)
                           {
                               // Channel 2 takes its amplifier settings from channel 0 and channel
                               // 3 from channel 1, so the sides stay apart. All other descriptors
                               // go to their defaults, linked or not.
                               if (k.amplifierFromPreviousPair && kPowerAmpDescriptors.contains (d))
                                   return distinctValue (c - 2, d);
                               return VandrelProcess::defaultHostValue (hostIndexOf (c, d));
                           });
        }
        EXPECT_EQ (value (2 * k.pair, kDescChannelPan), 0.0f);
        EXPECT_EQ (value (2 * k.pair + 1, kDescChannelPan), 1.0f);
        // The other pair is untouched.
        const int other = 2 * (1 - k.pair);
        // Compares the even channel of the other pair: channel 0 when pair 1 is reset, channel 2
        // when pair 0 is.
        expectChannel (other, [&] (int d) { return distinctValue (other, d); });
        // setDistinctValues had chosen Morvenna, so this shows that the reset reaches the
        // simulation engine and not just the parameter row.
        EXPECT_EQ (p().mpSimulation[(size_t)(2 * k.pair)]->getCabinet().CabName, "Caldora");
    }
    p().mbPowerAmpLinked = false;
}

TEST_F (ChannelManagement, CopiesAndPastesCarryTheSettingsTheUserImpulsesAndOptionallyTheMixer)
{
    p().setNumChannels (4, false);
    setDistinctValues (0);
    CabinetDescription impulse;
    impulse.CabName = "Room.wav";
    impulse.CabType = kCabTypeWav;
    p().mUserImpulses[0].add (impulse);
    const auto source = [this] (int d) { return distinctValue (0, d); };
    // Only level and pan count as the mixer here. On/off is not in the list, so it is expected to
    // be copied even when the mixer is kept.
    const std::vector<int> mixer = {kDescChannelVolume, kDescChannelPan};

    struct Case
    {
        bool keepMixer;
        int destination;
    };
    for (const Case k : {Case{true, 1}, Case{false, 2}})
    {
        SCOPED_TRACE (k.keepMixer ? "keeping the mixer" : "with the mixer");
        // Read before the copy, as the copy may overwrite them.
        const float volume = value (k.destination, kDescChannelVolume);
        const float pan = value (k.destination, kDescChannelPan);
        p().copyChannelSettings (0, k.destination, k.keepMixer);
        expectChannel (k.destination, source, mixer);
        EXPECT_EQ (value (k.destination, kDescChannelVolume), k.keepMixer ? volume : source (kDescChannelVolume));
        EXPECT_EQ (value (k.destination, kDescChannelPan), k.keepMixer ? pan : source (kDescChannelPan));
        // ASSERT, because the next line indexes the list.
        ASSERT_EQ (p().getUserImpulses (k.destination).size(), 1);
        EXPECT_EQ (p().getUserImpulses (k.destination)[0].CabName, "Room.wav");
        EXPECT_EQ (p().getCabSelected (k.destination).name, p().getCabSelected (0).name);
    }

    // The clipboard holds the channel as it was copied, mixer included.
    p().copyChannelToClipboard (0);
    setDistinctValues (1);
    p().mUserImpulses[0].clear();
    // 0.99 lies above anything distinctValue can give. With the impulses cleared as well, a paste
    // that read channel 0 as it is now, and not the clipboard, would fail both checks below.
    p().applyParameterValue (hostIndexOf (0, kDescExciterHighGain), 0.99f);
    p().pasteChannel (3);
    expectChannel (3, source);
    EXPECT_EQ (p().getUserImpulses (3).size(), 1);
}

TEST_F (ChannelManagement, APastedStoreCabinetBringsItsRecordAndMicrophonesAndAnInstalledOneItsValue)
{
    p().setNumChannels (4, false);
    p().setRateAndBufferSizeDetails (48000.0, 128);
    p().prepareToPlay (48000.0, 128);
    // The reference is held across both pastes, so the test relies on pasteChannel keeping the
    // engine object of channel 3 and loading the cabinet into it.
    auto& engine = *p().mpSimulation[3];
    ASSERT_EQ (engine.getCabinet().CabName, "Caldora");
    const auto store = VandrelProcess::makeBuiltInCabinet ("Morvenna");
    struct Case
    {
        const char* what;
        int location;
        const char* cabinetAfterPaste;
    };
    // The store case has to come last, since the checks after the loop look at the record and
    // microphones it leaves in channel 3.
    for (const Case k : {Case{"installed", 0, "Caldora"}, Case{"store", 1, "Morvenna"}})
    {
        SCOPED_TRACE (k.what);
        // Channel 0 plays a cabinet that no cabinet value names: the store's.
        auto item = p().getCabSelected (0);
        item.location = k.location;
        item.name = "Morvenna";
        p().setCabSelected (item, 0);
        // The cabinet value of channel 0 is left alone and still stands for Caldora. A paste that
        // goes by the value therefore gives Caldora, and one that goes by the record gives
        // Morvenna.
        p().mChannelCabinet[0] = store;
        p().copyChannelToClipboard (0);
        p().pasteChannel (3);
        EXPECT_EQ (engine.getCabinet().CabName, k.cabinetAfterPaste);
        EXPECT_EQ (p().getCabSelected (3).location, k.location);
    }
    EXPECT_EQ (p().getChannelCabinet (3).CabName, "Morvenna");
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
    {
        EXPECT_EQ (p().getMicSlot (3, slot).name, store.getMicName (slot)) << slot;
        EXPECT_EQ (p().getMicSlot (3, slot).id, store.getMicId (slot)) << slot;
    }
}

TEST_F (ChannelManagement, ALinkedPairFollowsTheChangedChannelApartFromLevelAndPan)
{
    p().setNumChannels (4, false);
    setDistinctValues (0);
    setDistinctValues (1);
    const float volume0 = value (0, kDescChannelVolume), pan0 = value (0, kDescChannelPan);

    p().syncLinkedPair (0, 1); // not linked: nothing
    // A sync from channel 1 would have put distinctValue (1, d) here.
    EXPECT_EQ (value (0, kDescExciterLowGain), distinctValue (0, kDescExciterLowGain));

    p().setPairLinked (0, true);
    EXPECT_TRUE (p().isPairLinked (0));
    EXPECT_FALSE (p().isPairLinked (1));
    // The channel count stops at 20, so pairs run from 0 to 9; index 10 is the first one past the
    // end and must read as not linked.
    EXPECT_FALSE (p().isPairLinked (10));
    p().syncLinkedPair (0, 1);
    expectChannel (0, [this] (int d) { return distinctValue (1, d); }, {kDescChannelVolume, kDescChannelPan});
    EXPECT_EQ (value (0, kDescChannelVolume), volume0);
    EXPECT_EQ (value (0, kDescChannelPan), pan0);

    // A channel outside the pair: the odd channel takes the even one's.
    setDistinctValues (0);
    // Channel 0 has just been given its own values again: the sync above made the two channels
    // alike, which would have hidden the direction of this copy.
    p().syncLinkedPair (0, 3);
    expectChannel (1, [this] (int d) { return distinctValue (0, d); }, {kDescChannelVolume, kDescChannelPan});
    p().setPairLinked (0, false);
}

TEST_F (ChannelManagement, ThePowerAmplifierLinkMovesTheSpectraSource)
{
    p().setNumChannels (4, false);
    for (int c = 0; c < 4; ++c)
    {
        // Added channels start switched off, so channels 2 and 3 must be switched on to take part
        // in the choice of a source.
        p().applyParameterValue (hostIndexOf (c, kDescChannelOnOff), 1.0f);
        p().applyParameterValue (hostIndexOf (c, kDescPowerAmpOnOff), c == 0 ? 1.0f : 0.0f);
    }
    p().setPowerAmpLink (false, false);
    // Channel 0 has its amplifier on, so the source is expected to be channel 2, the next even
    // channel, whose amplifier is off. Linking brings it back to channel 0.
    EXPECT_EQ (p().miSpectraSourceChannel[0], 2);
    p().setPowerAmpLink (true, false);
    EXPECT_TRUE (p().isPowerAmpLinked());
    EXPECT_EQ (p().miSpectraSourceChannel[0], 0);
    p().setPowerAmpLink (false, false);
}

TEST_F (ChannelManagement, CabinetNoticesQueueOnceEachOldestFirst)
{
    // An empty queue answers with code 0 and an empty name, so code 0 serves as the sign that
    // nothing is waiting.
    EXPECT_EQ (p().getFirstCabinetNotice().code, 0);
    EXPECT_TRUE (p().getFirstCabinetNotice().cabinetName.isEmpty());
    p().popCabinetNotice(); // nothing to pop

    struct Case
    {
        const char* name;
        int code;
        bool queued;
    };
    // A notice is a repeat only if both name and code match one already queued. The second entry
    // is refused, the third differs in its code, and the fourth differs only in the case of its
    // name, which counts as another name.
    const Case cases[] = {{"Room.wav", CabinetNotice::kUserImpulseMissing, true},
                          {"Room.wav", CabinetNotice::kUserImpulseMissing, false},
                          {"Room.wav", CabinetNotice::kCabinetMissing, true},
                          {"room.wav", CabinetNotice::kUserImpulseMissing, true}};
    for (const auto& k : cases)
        EXPECT_EQ (VandrelProcess::addCabinetNotice (p().mCabinetNotices, {k.name, k.code}), k.queued) << k.name;

    // Indices into cases of the entries that were queued, in the order they were added; 1 is the
    // refused repeat.
    for (const int expected : {0, 2, 3})
    {
        const auto first = p().getFirstCabinetNotice();
        EXPECT_EQ (first.cabinetName, juce::String (cases[expected].name));
        EXPECT_EQ (first.code, cases[expected].code);
        p().popCabinetNotice();
    }
    EXPECT_EQ (p().getFirstCabinetNotice().code, 0);

    VandrelProcess::addCabinetNotice (p().mCabinetNotices, {"A", 1});
    p().clearCabinetNotices();
    EXPECT_EQ (p().getFirstCabinetNotice().code, 0);
}

// The drawing scales by the whole part of 1 / peak times 73, upwards for
// positive samples; each point is the extreme of four samples, of the sign of
// its first one.
TEST_F (ChannelManagement, AUserImpulseIsDrawnFromTheExtremesOfEveryFourSamples)
{
    auto& engine = *p().mpSimulation[0];
    auto item = p().getCabSelected (0);
    item.isCabinet = true;
    p().setCabSelected (item, 0);
    EXPECT_EQ (p().getImpulseDisplay(), nullptr) << "a cabinet is not drawn";
    item.isCabinet = false;
    p().setCabSelected (item, 0);

    auto draw = [&] (std::vector<float> impulse)
    {
        impulse.resize (VandrelSimulationHP::kImpulseLength, 0.0f);
        {
            // The inner block releases the lock before getImpulseDisplay is called. A std::mutex
            // is not recursive, so holding it there would hang if the call takes it too.
            const std::lock_guard<std::mutex> lock (engine.mImpulseLock);
            engine.mImpulse = impulse;
        }
        const int* points = p().getImpulseDisplay();
        // A null result becomes an empty vector, so the size checks fail cleanly instead of
        // reading through a null pointer.
        return points == nullptr ? std::vector<int>() : std::vector<int> (points, points + kImpulseDisplayPoints);
    };

    // Peak 0.4: k = 2, scale -146.
    const auto points = draw ({0.4f, 0.1f, -0.2f, 0.0f, -0.1f, -0.3f, 0.2f, -0.05f, 0.0f, 0.0f, 0.0f, 0.25f});
    ASSERT_EQ (points.size(), (size_t)kImpulseDisplayPoints);
    // 1 / 0.4 is 2.5, whose whole part 2 times 73 gives 146. The product -58.4 is cut towards
    // zero, not rounded down. The -0.2 in this group is ignored because the first sample is
    // positive.
    EXPECT_EQ (points[0], (int)(-146.0 * 0.4));   // -58
    // The group starts with -0.1, so its lowest sample, -0.3, counts and the 0.2 does not; 43.8 is
    // cut to 43.
    EXPECT_EQ (points[1], (int)(-146.0 * -0.3f)); // 43
    EXPECT_EQ (points[2], (int)(-146.0 * 0.25f)); // a zero first sample counts as positive
    EXPECT_EQ (points[3], 0);

    // For a peak of 1.5 the whole part of 1 / 1.5 is 0, so the scale is 0 and the line is flat. A
    // peak of 0 has no reciprocal and must give a flat line as well.
    for (const float peak : {1.5f, 0.0f})
    {
        const auto flat = draw ({peak, -0.5f * peak});
        ASSERT_EQ (flat.size(), (size_t)kImpulseDisplayPoints);
        EXPECT_EQ (std::count (flat.begin(), flat.end(), 0), kImpulseDisplayPoints) << "peak " << peak;
    }
    // draw pads the empty list with zeros to the full length, so this is a silent impulse and
    // still has points, unlike the engine with no samples at all below.
    EXPECT_TRUE (draw ({}).size() == (size_t)kImpulseDisplayPoints);
    {
        const std::lock_guard<std::mutex> lock (engine.mImpulseLock);
        engine.mImpulse.clear();
    }
    EXPECT_EQ (p().getImpulseDisplay(), nullptr) << "no impulse";
}
} // namespace
