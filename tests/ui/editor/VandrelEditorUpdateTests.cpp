// The channel editor's periodic update: host automation reaches the controls
// within one tick and shows the knob's value for its ticks, covers follow the
// on/off switches, the meters fall back without processor values, a channel
// change and a cabinet change made elsewhere reload the cabinet display, and
// end to end, the other built-in cabinet chosen in the editor changes the
// sound and the "Miking Cabinet" value the host reads.
#include "ChannelBrowserFixture.h"

#include "network/InternetInfosThread.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <cmath>

namespace
{
// How many timer ticks a value stays on show after automation moves a knob. The tick that picks
// the value up counts as the first, so fourteen more keep it and the one after those takes it
// away.
constexpr int kValueTicks = 15;

// Starts each test from one known state, with Caldora selected through the browser fixture, so a
// test that wants another cabinet has to choose it itself.
class ChannelEditorUpdate : public browsertest::BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // A failed assertion inside the base SetUp only leaves that function, so it is asked about
        // here before the rest builds on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (useCabinets ({}));
        select ("Caldora");
    }

    // A value the host automates, as it arrives: through the processor.
    void automate (int channel, int d, float value) { processor().setParameter (hostIndexOf (channel, d), value); }
};

// Works in normalised host values: automate sends one through the processor, a single tick must
// carry it to the knob, and the value box is then counted out tick by tick.
TEST_F (ChannelEditorUpdate, AutomationReachesTheKnobInOneTickAndShowsItsValueForItsTicks)
{
    struct Case
    {
        int descriptor;
        float value;
    };
    const Case cases[] = {
        {kDescPowerAmpVolume, 0.8f}, {kDescInputLevel, 0.25f}, {kDescCompThreshold, 0.1f},
        {kDescMikingDistance, 0.6f}, {kDescEqFreq0 + 2, 0.9f},
    };
    auto& e = open();
    e.timerCallback();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.descriptor);
        auto* knob = dynamic_cast<VandrelSlider*> (e.mpParamComponents[c.descriptor]);
        ASSERT_NE (knob, nullptr);
        // Runs sixteen ticks, one more than a display can still need, so the pin seen below can
        // come only from this case's own automation.
        for (int i = 0; i <= kValueTicks; ++i)
            e.timerCallback(); // any earlier display has run out
        ASSERT_FALSE (knob->isValueBoxPinned());

        automate (0, c.descriptor, c.value);
        e.timerCallback();
        const auto& d = gParameterDescriptors[c.descriptor];
        // The descriptor turns the normalised value into knob units as value times range plus
        // minimum. A knob that snaps to its interval may land half a step away, hence the
        // tolerance; the tiny addend covers double rounding.
        EXPECT_NEAR (knob->getValue(), (double)c.value * d.range + d.minimum, knob->getInterval() / 2.0 + 1e-9);
        // The pin is looked at before each further tick: the first look follows the tick that took
        // the value, the fifteenth follows fourteen more, and the tick after that look must end
        // the display.
        for (int tick = 1; tick <= kValueTicks; ++tick)
        {
            EXPECT_TRUE (knob->isValueBoxPinned()) << "tick " << tick;
            e.timerCallback();
        }
        EXPECT_FALSE (knob->isValueBoxPinned()) << "shown for more ticks";
        // The distance has a second display, the microphone positioner, which holds the normalised
        // value itself and not the knob's units.
        if (c.descriptor == kDescMikingDistance)
        {
            EXPECT_FLOAT_EQ (e.mpMicPositioner->getDistance(), c.value);
        }
    }
    // Nothing the editor mirrors goes back to the host.
    EXPECT_TRUE (host().events().empty());
}

TEST_F (ChannelEditorUpdate, CoversFollowTheSwitchesWithinOneTick)
{
    auto& e = open();
    struct Case
    {
        int descriptor;
        juce::Component* cover;
    };
    const Case cases[] = {
        {kDescPowerAmpOnOff, e.mpPowerAmpCover},
        {kDescMikingOnOff, e.mpMikingCover},
        {kDescEqOnOff, e.mpEqCover},
        {kDescExciterOnOff, e.mpExciterCover},
        {kDescCompOnOff, e.mpCompCover},
        {kDescReverbOnOff, e.mpReverbCover},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.descriptor);
        // On, off and on again gives both transitions whatever state the switch started in, so a
        // cover that never moves cannot pass.
        for (float value : {1.0f, 0.0f, 1.0f})
        {
            automate (0, c.descriptor, value);
            e.timerCallback();
            EXPECT_EQ (c.cover->isVisible(), value < 0.5f) << value;
            // An exact comparison is fine here, since 0 and 1 convert from float to double without
            // rounding.
            EXPECT_EQ (e.mpParamEditorComponents[c.descriptor]->getValue(), (double)value);
        }
    }

    // The presence cover: kept for the single-ended models (index 3), gone for index 4.
    automate (0, kDescPowerAmpOnOff, 1.0f);
    // The normalised model value is the index over eight, so 3/8 is index 3 and 4/8 is index 4;
    // the two neighbours pin down where the cover goes.
    for (const auto& model : {std::pair<float, bool>{3.0f / 8.0f, true}, {4.0f / 8.0f, false}})
    {
        automate (0, kDescPowerAmpModel, model.first);
        e.timerCallback();
        EXPECT_EQ (e.mpPresenceCover->isVisible(), model.second) << model.first;
        EXPECT_EQ (e.mpPowerAmpModelBox->getSelectedId(), VandrelEditor::modelIdOf (model.first));
    }
}

TEST_F (ChannelEditorUpdate, MetersTakeTheProcessorsValuesOrFallBack)
{
    auto& e = open();
    auto& p = processor();
    struct Case
    {
        bool fresh;
        float peak;
        float gain;
        int shownLevel;
        int shownReduction;
    };
    // Both cases store the same 0.5 values and differ only in the fresh flag. Without it the
    // meters must show silence (level 0) and no reduction (gain 1), not the stale numbers.
    const Case cases[] = {
        {false, 0.5f, 0.5f, VandrelVUMeter::levelToDb (0.0f), VandrelVUMeter::gainToDb (1.0f)},
        {true, 0.5f, 0.5f, VandrelVUMeter::levelToDb (0.5f), VandrelVUMeter::gainToDb (0.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fresh);
        // Slots 0 to 3 hold the peaks for the level meters and slot 4 the gain for the reduction
        // meter.
        for (int i = 0; i < 4; ++i)
            p.mfMeterPeak[i] = c.peak;
        p.mfMeterPeak[4] = c.gain;
        p.mbMetersFresh = c.fresh;
        e.timerCallback();
        for (auto* meter : e.mpMeters)
            EXPECT_EQ (meter->getShownLevel(), c.shownLevel);
        EXPECT_EQ (e.mpGainReductionMeter->getShownGainReduction(), c.shownReduction);
        // The flag is down after either case, so a later tick without new audio values takes the
        // fallback.
        EXPECT_FALSE (p.mbMetersFresh);
        if (c.fresh)
        {
            // Taking the values puts back the neutral ones: 0 for a peak and 1, meaning no
            // reduction, for the gain.
            EXPECT_EQ (p.mfMeterPeak[0].load(), 0.0f) << "taken and reset";
            EXPECT_EQ (p.mfMeterPeak[4].load(), 1.0f);
        }
    }
}

TEST_F (ChannelEditorUpdate, AChannelOrCabinetChangeMadeElsewhereReloadsTheCabinetDisplay)
{
    // Channel 1 gets a different cabinet from channel 0 before the editor opens, so the name on
    // display tells which channel was loaded.
    processor().setCabSelected (itemNamed ("Morvenna"), 1);
    auto& e = open();
    e.refreshCabinetMenus();
    e.timerCallback();
    ASSERT_EQ (e.mpCabNameLabel->getText(), "Caldora");

    // The mixer selects channel 1.
    processor().miSelectedChannel = 1;
    // Nothing notifies the editor of the new selection; it has to notice the changed channel
    // number on its tick.
    e.timerCallback();
    EXPECT_EQ (e.miChannel, 1);
    EXPECT_EQ (e.mpCabNameLabel->getText(), "Morvenna");
    EXPECT_EQ (e.mpCabComboBox->getText(), "Morvenna");

    // The host switches channel 1 back to Caldora.
    automate (1, kDescMikingCabinet, 0.0f);
    // Lets messages posted by the parameter change run before the tick that must show the result.
    pumpMessages (20);
    e.timerCallback();
    EXPECT_EQ (e.mpCabNameLabel->getText(), "Caldora");
    EXPECT_EQ (e.mpCabComboBox->getText(), "Caldora");
}

TEST_F (ChannelEditorUpdate, TheWaitAnimationAndTheStoreBadgeFollowTheBrowserAndTheStore)
{
    auto& e = open();
    auto* waitIcon = e.mpBrowserComponents[VandrelEditor::kBrowserWaitIcon];
    // The store thread's state is global and outlives this test, so it is saved here and put back
    // once the cases are done.
    const int savedState = gInternetInfosThread.giStoreInfoState.load();
    const bool savedOnline = processor().mFilterThread.mbOnlineItemsSet.load();

    // The store still loading its cabinets keeps the animation going.
    struct Case
    {
        int storeState;
        bool onlineListed;
        bool waiting;
    };
    // The icon shows in just one of the four combinations: store state 1 with the online items not
    // yet listed.
    for (const auto& c : {Case{0, false, false}, Case{1, false, true}, Case{1, true, false}, Case{2, false, false}})
    {
        gInternetInfosThread.giStoreInfoState = c.storeState;
        processor().mFilterThread.mbOnlineItemsSet = c.onlineListed;
        e.timerCallback();
        EXPECT_EQ (waitIcon->isVisible(), c.waiting) << c.storeState << " " << c.onlineListed;
    }
    gInternetInfosThread.giStoreInfoState = savedState;
    processor().mFilterThread.mbOnlineItemsSet = savedOnline;

    // The badge: shown while a channel plays a store cabinet, in the store's
    // picture while the shown one is that cabinet.
    e.timerCallback();
    EXPECT_FALSE (e.mpStoreBadge->isVisible());
    CabinetListItem store = itemNamed ("Morvenna");
    // A location of 1 makes the item a store cabinet for the badge.
    store.location = 1;
    processor().setCabSelected (store, 1);
    e.timerCallback();
    // The badge shares the positioner's place, so it is compared with the positioner's visibility
    // and not with a fixed true.
    EXPECT_EQ (e.mpStoreBadge->isVisible(), e.mpMicPositioner->isVisible());
    EXPECT_EQ (e.mpStoreHelpButton->isVisible(), e.mpStoreBadge->isVisible());
    // Channel 1 plays the store cabinet while the editor still shows channel 0, so the badge has
    // picture 0; once channel 0 plays it too, picture 1 takes over.
    EXPECT_TRUE (e.mpStoreBadge->getImage() == e.mBadgePictures[0]);
    processor().setCabSelected (store, 0);
    e.timerCallback();
    EXPECT_TRUE (e.mpStoreBadge->getImage() == e.mBadgePictures[1]);
}

// Renders the same noise through both cabinets. The choice itself goes through the combo box, so
// the control, the host value and the audio path are covered in one run.
TEST_F (ChannelEditorUpdate, ChoosingTheOtherBuiltInCabinetChangesTheSoundAndTheHostsValue)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    auto& p = processor();
    // With these stages off and the miking on, a difference between the two renders comes from the
    // cabinet.
    for (int d : {kDescPowerAmpOnOff, kDescEqOnOff, kDescExciterOnOff, kDescCompOnOff, kDescReverbOnOff})
        p.setParameter (hostIndexOf (0, d), 0.0f);
    p.setParameter (hostIndexOf (0, kDescMikingOnOff), 1.0f);
    p.setParameter (hostIndexOf (0, kDescMikingCabinet), 0.0f);
    p.setRateAndBufferSizeDetails (kRate, kBlock);
    p.prepareToPlay (kRate, kBlock);

    // The fixed seed repeats the same noise on every run; it is then spread from 0..1 to -1..1.
    juce::Random random (7);
    std::vector<float> noise (kBlock * 4);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;
    auto renderNoise = [&]
    {
        // Clears what earlier audio left in the filters, so both renders start from the same state
        // and can be compared sample by sample.
        p.resetDspState();
        return render ({noise, noise}, kBlock)[0];
    };
    const auto caldora = renderNoise();

    select ("Caldora");
    auto& e = open();
    e.refreshCabinetMenus();
    auto& box = *e.mpCabComboBox;
    int morvennaId = 0;
    // Looks the id up by text, as the menu decides the numbers; 0 stays when the name is not
    // found, which is never the id of a combo box item.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "Morvenna")
            morvennaId = box.getItemId (i);
    ASSERT_GT (morvennaId, 0);

    struct Updated : ImpulseUpdatedListener
    {
        void impulseUpdated (int channel) override { mbChannel0 = mbChannel0 || channel == 0; }
        bool mbChannel0 = false;
    } updated;
    // Registered before the choice is made, so the notification cannot pass unheard while the
    // impulse loads.
    p.addImpulseUpdatedListener (&updated);
    host().clear();
    // The synchronous notification runs the whole reaction before returning, so the checks below
    // need no message loop. The impulse itself comes later and is waited for.
    box.selectItemId (morvennaId, juce::sendNotificationSync);

    const int index = hostIndexOf (0, kDescMikingCabinet);
    EXPECT_FLOAT_EQ (p.getParameter (index), 0.001f);
    EXPECT_TRUE (host().changesInsideGestures (index));
    EXPECT_EQ (p.getParameterText (index), "Morvenna");
    EXPECT_EQ (p.getCabSelected (0).name, "Morvenna");
    EXPECT_EQ (e.mpCabNameLabel->getText(), "Morvenna");

    ASSERT_TRUE (pumpUntil ([&] { return updated.mbChannel0; }, 10000)) << "no new impulse";
    p.removeImpulseUpdatedListener (&updated);
    render ({noise, noise}, kBlock); // past the crossfade
    const auto morvenna = renderNoise();
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < morvenna.size(); ++i)
    {
        difference += std::abs (morvenna[i] - caldora[i]);
        level += std::abs (caldora[i]);
    }
    // Guards the comparison below: two silent renders would have a level of zero and prove
    // nothing. The difference is then measured against this level, so overall loudness does not
    // decide it.
    EXPECT_GT (level, 1.0) << "Caldora passes sound";
    EXPECT_GT (difference, 0.05 * level) << "Morvenna sounds like Caldora";
}
} // namespace
