// The channel editor's parameter changes: one begin / value / end triple on
// the control's host index, none of the gestures in a host named like
// "reaper", shift mirroring to the pair's other channel, and the handlers'
// covers, pictures and arrows. Ends with the whole path: a knob turned in the
// page the host opens changes the parameter and the rendered sound.
#include "ChannelEditorFixture.h"

#include "ui/editor/MainInterface.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"

#include <gtest/gtest.h>

using channeleditortest::ChannelEditorTest;
using Event = guitest::RecordingHost::Event;

namespace
{
// Anything other than a value change counts, which covers both the begin and the end of a gesture.
bool isGesture (const Event& e)
{
    return e.kind != Event::kChange;
}

// Keeps the order of arrival, and counts two entries for a complete gesture.
std::vector<Event> gesturesOf (const std::vector<Event>& events)
{
    std::vector<Event> gestures;
    for (const auto& e : events)
        if (isGesture (e))
            gestures.push_back (e);
    return gestures;
}

// The indexes that received a value change.
std::vector<int> changedIndexes (const std::vector<Event>& events)
{
    // Each index enters once however often it changed. The sort makes the result independent of
    // the sending order, so it can be compared with a sorted expectation.
    std::vector<int> indexes;
    for (const auto& e : events)
        if (e.kind == Event::kChange && std::find (indexes.begin(), indexes.end(), e.index) == indexes.end())
            indexes.push_back (e.index);
    std::sort (indexes.begin(), indexes.end());
    return indexes;
}
} // namespace

// Turns one knob per row and reads back everything the host received, so an extra event on another
// index fails as well as a missing one.
TEST_F (ChannelEditorTest, AKnobChangeIsOneGesturedChangeOnItsHostIndex)
{
    struct Case
    {
        int channel;
        const char* knob;
        double value;
        // The host's parameter index: the descriptor plus 70 for each channel before the selected
        // one. Globals have no such offset.
        int index;
        float normalised;
    };
    // The normalised value is the position within the knob's range. Comp Threshold runs from -63
    // to 0, so -32 gives 31 / 63; input volume runs from -12 to 12, so 6 gives 18 / 24 = 0.75.
    // Reverb Dry Wet in channel 19 lands on 40 + 1330 = 1370.
    const Case cases[] = {
        {3, "Power Amp volume", 15.0, 215, 0.5f}, // 5 + 70 x 3
        {0, "Comp Threshold", -32.0, 30, 31.0f / 63.0f},
        {5, "EQ Freq 2", 64.0, 43 + 350, 64.0f / 127.0f},
        {19, "Reverb Dry Wet", 25.0, 40 + 70 * 19, 0.25f},
        {3, "input volume", 6.0, 0, 0.75f}, // a global keeps its index in every channel
        {19, "output volume", -12.0, 1, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        // Selected before opening, so that the knobs are built for this channel.
        processor().miSelectedChannel = c.channel;
        auto& editor = open();
        auto* knob = findChild<VandrelSlider> (editor, c.knob);
        ASSERT_NE (knob, nullptr);
        // Drops whatever the opening sent; the count below must contain the knob's events alone.
        host().clear();
        knob->setValue (c.value, juce::sendNotificationSync);

        const auto events = host().events();
        // ASSERT because the three events are then read by position.
        ASSERT_EQ (events.size(), 3u);
        EXPECT_EQ (events[0].kind, Event::kGestureBegin);
        EXPECT_EQ (events[1].kind, Event::kChange);
        EXPECT_EQ (events[2].kind, Event::kGestureEnd);
        for (const auto& e : events)
            EXPECT_EQ (e.index, c.index);
        // The value sent to the host and the one stored in the processor are checked separately;
        // either could be wrong alone.
        EXPECT_FLOAT_EQ (events[1].value, c.normalised);
        EXPECT_FLOAT_EQ (processor().getParameter (c.index), c.normalised);
        // The knob shows its value for a while.
        EXPECT_TRUE (knob->isValueBoxPinned());
    }
}

// One editor serves all rows while the program name changes, so the name has to be consulted at
// each change and not remembered from the opening.
TEST_F (ChannelEditorTest, HostsNamedLikeReaperGetNoGestures)
{
    struct Case
    {
        const char* program;
        bool gestures;
    };
    // The name matches anywhere in the file name and in any case. "reape" is one letter short and
    // still gets its gestures.
    const Case cases[] = {{"reaper", false}, {"REAPER64", false},     {"my-ReaPer.bin", false},
                          {"ardour8", true}, {"bitwig-studio", true}, {"reape", true}};
    auto& editor = open();
    float volume = 0.0f;
    for (const auto& c : cases)
    {
        platform::setHostProgramNameForTests (c.program);
        host().clear();
        // A slider sends nothing when set to the value it already has, so each row moves one step
        // further.
        volume += 1.0f;
        editor.mpPowerAmpDepth->setValue (volume, juce::sendNotificationSync);
        // Index 7 is the depth knob in channel 0.
        const auto events = host().eventsOf (7);
        // Two means one begin and one end. The next line checks that the value change itself
        // arrives in either kind of host.
        EXPECT_EQ (gesturesOf (events).size(), c.gestures ? 2u : 0u) << c.program;
        EXPECT_EQ (events.size() - gesturesOf (events).size(), 1u) << c.program;
        // The depth knob runs to 100, so a value of 3 is stored as 0.03.
        EXPECT_FLOAT_EQ (processor().getParameter (7), volume / 100.0f) << c.program;
    }
}

// Reads the real name first, overrides it, then removes the override and expects the real name
// back.
TEST (HostProgramName, IsTheExecutablesFileNameUnlessATestSetsOne)
{
    const auto real = platform::getHostProgramName();
    EXPECT_TRUE (real.isNotEmpty());
    EXPECT_FALSE (real.containsChar ('/'));
    EXPECT_EQ (real, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName());
    platform::setHostProgramNameForTests ("reaper");
    EXPECT_EQ (platform::getHostProgramName(), "reaper");
    // Clears the override. Left in place, it would decide about gestures in tests that run later
    // in this process.
    platform::setHostProgramNameForTests ({});
    EXPECT_EQ (platform::getHostProgramName(), real);
}

// Holds shift, operates one control and compares the full set of changed host indexes, so a
// missing mirror and an unwanted one both fail.
TEST_F (ChannelEditorTest, ShiftMirrorsChannelChangesToThePairsOtherChannel)
{
    // The kind of operation a control needs; it selects the branch in the switch below.
    enum How
    {
        kTurnKnob,
        kToggleButton,
        kChooseItem,
        kMoveMicrophone
    };
    struct Case
    {
        const char* control;
        How how;
        std::vector<int> descriptors; // the descriptors the change sends
        // Whether the same descriptors must also change in the partner channel.
        bool mirrored;
    };
    // One action can send several descriptors: the microphone sends distance and centre together,
    // a band switch sends all six bands, and the equaliser switch sends its state and the mode.
    const Case cases[] = {
        {"Power Amp Depth", kTurnKnob, {7}, true},
        {"EQ Gain 3", kTurnKnob, {23}, true},
        {"Comp OnOff", kToggleButton, {29}, true},
        {"Power Amp Pentode Switch", kToggleButton, {8}, true},
        {"Power Amp Models", kChooseItem, {4}, true},
        {"Mic Box", kChooseItem, {11}, true},
        {"positioner", kMoveMicrophone, {12, 13}, true},
        {"input volume", kTurnKnob, {0}, false}, // globals are never mirrored
        {"output volume", kTurnKnob, {1}, false},
        {"Reverb type ComboBox", kChooseItem, {36}, false},             // the room, the bands and the shelf
        {"EQ OnOff 2", kToggleButton, {47, 48, 49, 50, 51, 52}, false}, // types have no link
        {"EQ OnOff", kToggleButton, {18, 19}, false},
    };
    // The partner is channel ^ 1, which pairs 2 with 3 and 5 with 4. An even and an odd channel
    // test both directions.
    for (const int channel : {2, 5})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.control) + " on channel " + juce::String (channel));
            processor().miSelectedChannel = channel;
            auto& editor = open();
            // Refilled so that ids 2 and 3 exist whatever the catalogue holds, and cleared without
            // a notification so that this is not taken for a user's choice.
            editor.mpMicComboBox->clear (juce::dontSendNotification);
            for (int slot = 1; slot <= 8; ++slot)
                editor.mpMicComboBox->addItem ("Mic " + juce::String (slot), slot);
            host().clear();
            // Shift must be down while the handler runs. The notifications below are synchronous,
            // so it can be released directly after the switch.
            holdShift (true);
            auto* component = findChild (editor, c.control);
            switch (c.how)
            {
                case kTurnKnob:
                {
                    auto* knob = dynamic_cast<juce::Slider*> (component);
                    ASSERT_NE (knob, nullptr);
                    // Three steps above the minimum, or four if the knob is already there, because
                    // an unchanged value would send nothing.
                    const double target = knob->getMinimum() + knob->getInterval() * 3;
                    knob->setValue (knob->getValue() == target ? target + knob->getInterval() : target,
                                    juce::sendNotificationSync);
                    break;
                }
                case kToggleButton:
                {
                    auto* button = dynamic_cast<juce::Button*> (component);
                    ASSERT_NE (button, nullptr);
                    // Flips the current state, whichever it is, so that a change is certain.
                    button->setToggleState (!button->getToggleState(), juce::sendNotificationSync);
                    break;
                }
                case kChooseItem:
                {
                    auto* box = dynamic_cast<juce::ComboBox*> (component);
                    ASSERT_NE (box, nullptr);
                    // Takes id 2 unless it is already selected, then id 3, for the same reason as
                    // with the knobs.
                    box->setSelectedId (box->getSelectedId() == 2 ? 3 : 2, juce::sendNotificationSync);
                    break;
                }
                case kMoveMicrophone:
                    // Both coordinates are set first because the handler, called directly here,
                    // sends the positioner's current distance and centre.
                    editor.mpMicPositioner->setDistance (0.25f);
                    editor.mpMicPositioner->setCentre (0.75f);
                    editor.micPositionChanged (editor.mpMicPositioner);
                    break;
            }
            holdShift (false);

            std::vector<int> expected;
            for (int d : c.descriptors)
            {
                // Power Amp Depth on channel 2 gives 7 + 140 = 147, and its mirror on channel 3
                // gives 7 + 210 = 217.
                expected.push_back (hostIndexOf (channel, d));
                if (c.mirrored)
                    expected.push_back (hostIndexOf (channel ^ 1, d));
            }
            std::sort (expected.begin(), expected.end());
            const auto events = host().events();
            // An exact comparison: for rows without mirroring, a single change in the partner
            // channel is enough to fail.
            EXPECT_EQ (changedIndexes (events), expected);
            // Mirrored indexes are included, so the partner's parameters need gestures of their
            // own.
            for (int index : expected)
                EXPECT_TRUE (host().changesInsideGestures (index)) << index;
            // The partner has to end with the same value, not merely receive some change.
            if (c.mirrored)
            {
                for (int d : c.descriptors)
                    EXPECT_FLOAT_EQ (valueOf (d, channel ^ 1), valueOf (d, channel)) << d;
            }
        }
}

// Goes from the arrow button through the model box to the parameter and the picture, including
// both ends of the list.
TEST_F (ChannelEditorTest, ModelArrowsStepAndWrapThroughTheModels)
{
    struct Case
    {
        int from;
        int arrow;
        int to;
    };
    // Stepping back from 1 gives 8 and stepping on from 8 gives 1; the two middle rows are plain
    // steps.
    const Case cases[] = {{1, VandrelEditor::kArrowModelPrevious, 8},
                          {8, VandrelEditor::kArrowModelNext, 1},
                          {3, VandrelEditor::kArrowModelNext, 4},
                          {3, VandrelEditor::kArrowModelPrevious, 2}};
    setValue (kDescPowerAmpOnOff, 1.0f);
    for (const auto& c : cases)
    {
        // Turns an id into its parameter value, an eighth per model: id 3 is 0.25. Eighths are
        // exact in a float, so the wait below can use ==.
        setValue (kDescPowerAmpModel, (float)(c.from - 1) * 0.125f);
        auto& editor = open();
        // JUCE counts a component as showing only if its top-level parent is visible on the
        // desktop, so the window is put there before the arrow is pressed.
        holder().addToDesktop (juce::ComponentPeer::windowIsTemporary);
        holder().setVisible (true);
        ASSERT_EQ (editor.mpPowerAmpModelBox->getSelectedId(), c.from);
        editor.buttonClicked (editor.mArrowButtons[c.arrow]);
        // The change need not have arrived when buttonClicked returns, so messages are pumped
        // until it does.
        EXPECT_TRUE (pumpUntil ([&] { return valueOf (kDescPowerAmpModel) == (float)(c.to - 1) * 0.125f; }))
            << c.from << " -> " << c.to;
        EXPECT_EQ (editor.mpPowerAmpModelBox->getSelectedId(), c.to);
        // Compares the middle pixel of the 140 x 140 picture with the one in the model's own
        // picture; ids count from 1 and the array from 0.
        EXPECT_EQ (editor.mpPowerAmpModelImage->getImage().getPixelAt (70, 70),
                   editor.mModelPictures[c.to - 1].getPixelAt (70, 70));
    }

    // With the amplifier off its box is hidden and the arrows change nothing.
    setValue (kDescPowerAmpOnOff, 0.0f);
    // Model 3, from which the next arrow would have a model to go to. The absence of events is
    // therefore not due to the end of the list.
    setValue (kDescPowerAmpModel, 0.25f);
    auto& editor = open();
    holder().addToDesktop (juce::ComponentPeer::windowIsTemporary);
    holder().setVisible (true);
    host().clear();
    editor.buttonClicked (editor.mArrowButtons[VandrelEditor::kArrowModelNext]);
    // Gives a delayed change time to arrive; checking at once could pass too early.
    pumpMessages (50);
    EXPECT_TRUE (host().events().empty());
}

// Covers a changed model, an unchanged one and a switched-off amplifier, and checks the cover, the
// stored flag and the knob together.
TEST_F (ChannelEditorTest, TheModelDecidesThePresenceCover)
{
    struct Case
    {
        bool amplifierOn;
        float startModel;
        int chosenId;
        // Whether choosing this id must send a parameter change.
        bool sent;
        bool presenceCovered;
    };
    // Start values map to ids as value x 8 + 1, so 0.5 is model 5 and 0.375 is model 4. That makes
    // id 4 in the third row the model already set.
    const Case cases[] = {
        {true, 0.5f, 4, true, true},    // single-ended: no presence
        {true, 0.375f, 5, true, false}, // push-pull
        {true, 0.375f, 4, false, true}, // the current model: nothing sent, the cover still follows
        {false, 0.5f, 2, true, false},  // under the amplifier cover the presence cover stays hidden
    };
    for (const auto& c : cases)
    {
        setValue (kDescPowerAmpOnOff, c.amplifierOn ? 1.0f : 0.0f);
        setValue (kDescPowerAmpModel, c.startModel);
        auto& editor = open();
        // Starts from the opposite state, so the expected one can only come from the handler.
        editor.setPresenceCovered (!c.presenceCovered);
        host().clear();
        // Selected silently and then handed to the handler directly, so that it also runs when the
        // id equals the current one.
        editor.mpPowerAmpModelBox->setSelectedId (c.chosenId, juce::dontSendNotification);
        editor.comboBoxChanged (editor.mpPowerAmpModelBox);
        EXPECT_EQ (host().eventsOf (kDescPowerAmpModel).empty(), !c.sent) << c.chosenId;
        // Holds in the unsent row as well, since there the start value already belongs to the
        // chosen id.
        EXPECT_FLOAT_EQ (valueOf (kDescPowerAmpModel), (float)(c.chosenId - 1) * 0.125f);
        EXPECT_EQ (editor.mpPresenceCover->isVisible(), c.presenceCovered) << c.chosenId;
        EXPECT_EQ (editor.mbPresenceCovered, c.presenceCovered) << c.chosenId;
        // The knob is disabled exactly when it is covered.
        EXPECT_EQ (editor.mpPowerAmpPresence->isEnabled(), !c.presenceCovered) << c.chosenId;
    }
}

// Calls the handler without touching the box, which is where it differs from the model box: an
// unchanged model sends nothing.
TEST_F (ChannelEditorTest, TheRoomIsSentEvenWhenItDidNotChange)
{
    setValue (kDescReverbOnOff, 1.0f);
    // Ninths per room: 2 / 9 is id 3, and 8 / 9 is id 9.
    setValue (kDescReverbRoom, 2.0f / 9.0f);
    auto& editor = open();
    ASSERT_EQ (editor.mpReverbRoomBox->getSelectedId(), 3);
    host().clear();
    editor.comboBoxChanged (editor.mpReverbRoomBox);
    // The three events are begin, value and end.
    EXPECT_EQ (host().eventsOf (kDescReverbRoom).size(), 3u);
    // The room also sets the picture behind the microphone, at id - 1 in mRoomPictures.
    EXPECT_EQ (editor.mpMicPositioner->getBackgroundImage(), editor.mRoomPictures[2]);

    // Only the custom room leaves delay, feedback and low pass uncovered.
    EXPECT_TRUE (editor.mpReverbCustomCover->isVisible());
    // Id 9 is the custom room. Here the box sends the notification itself, so the normal path to
    // the handler is covered too.
    editor.mpReverbRoomBox->setSelectedId (9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf (kDescReverbRoom), 8.0f / 9.0f);
    EXPECT_FALSE (editor.mpReverbCustomCover->isVisible());
    EXPECT_EQ (editor.mpMicPositioner->getBackgroundImage(), editor.mRoomPictures[8]);
}

// Switches each button on and then off, and checks the parameter and, where the descriptor has
// one, the cover. Front/back and the amplifier's own controls follow separately.
TEST_F (ChannelEditorTest, SectionSwitchesSendTheirStateAndMoveTheirCovers)
{
    struct Case
    {
        const char* button;
        int d;
    };
    const Case cases[] = {{"Power Amp OnOff", 3}, {"Miking OnOff", 9}, {"Exciter OnOff", 26},
                          {"Comp OnOff", 29},     {"Rev OnOff", 35},   {"FrontBack Switch", 14}};
    auto& editor = open();
    for (const auto& c : cases)
        for (const bool on : {true, false})
        {
            auto* button = findChild<juce::Button> (editor, c.button);
            ASSERT_NE (button, nullptr) << c.button;
            // First put silently into the opposite state: a button that already has the requested
            // state would send nothing.
            button->setToggleState (!on, juce::dontSendNotification);
            button->setToggleState (on, juce::sendNotificationSync);
            EXPECT_EQ (valueOf (c.d), on ? 1.0f : 0.0f) << c.button;
            // A cover is the reverse of its switch, shown while the section is off.
            if (auto* cover = editor.getSectionCover (c.d))
            {
                EXPECT_EQ (cover->isVisible(), !on) << c.button;
            }
        }
    // The loop above ended with the front/back switch off, so the positioner has to be at 0 before
    // the switch is turned on.
    EXPECT_EQ (editor.mpMicPositioner->getFrontBack(), 0);
    editor.mpFrontBackSwitch->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (editor.mpMicPositioner->getFrontBack(), 1);
    // The amplifier's controls follow its switch.
    editor.mpPowerAmpOnOff->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (editor.mpPowerAmpModelBox->isVisible());
    EXPECT_FALSE (editor.mpPowerAmpCover->isVisible());
    editor.mpPowerAmpOnOff->setToggleState (false, juce::sendNotificationSync);
    // Switching off hides the amplifier's picture, and the presence cover with it, because the
    // amplifier cover takes its place.
    EXPECT_FALSE (editor.mpPowerAmpModelImage->isVisible());
    EXPECT_FALSE (editor.mpPresenceCover->isVisible());
}

// Takes the mode switch, a band switch and the shelf types in turn on one editor, so each part
// begins with the state the previous one left.
TEST_F (ChannelEditorTest, EqualiserSwitchesSendTheirStates)
{
    auto& editor = open();
    // The mode switch steps 0, 1, 2; each click sends the on state and the mode.
    struct Step
    {
        float mode;
        bool expandEnabled;
    };
    // The values after each click, starting from mode 0.
    const Step steps[] = {{0.5f, false}, {1.0f, true}, {0.0f, false}};
    // Set without a notification, so the on state sent later comes from the mode clicks and not
    // from this line.
    editor.mpEqOnOff->setToggleState (true, juce::dontSendNotification);
    for (const auto& step : steps)
    {
        host().clear();
        // triggerClick posts the click to the message queue, so the result has to be awaited.
        editor.mpEqModeSwitch->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return !host().eventsOf (kDescEqMode).empty(); }));
        EXPECT_FLOAT_EQ (valueOf (kDescEqMode), step.mode);
        EXPECT_FLOAT_EQ (valueOf (kDescEqOnOff), 1.0f);
        EXPECT_EQ (editor.mpEqExpand->isEnabled(), step.expandEnabled);
        EXPECT_EQ (editor.mpEqBackground->getImage(), editor.mEqBackgrounds[VandrelEditor::eqModeOf (step.mode)]);
        if (step.mode == 1.0f)
        {
            // Expanded here so that the last step, from parametric back to mode 0, has something
            // to fold.
            editor.mpEqExpand->setToggleState (true, juce::sendNotificationSync);
            EXPECT_TRUE (editor.mpEqExpandedImage->isVisible());
        }
    }
    // Leaving the parametric mode folds the expanded equaliser.
    EXPECT_EQ (editor.mpEqExpand->getValue(), 0.0);
    EXPECT_FALSE (editor.mpEqExpandedImage->isVisible());

    // A band switch sends all six bands.
    setValue (kDescEqBandOn0 + 4, 1.0f);
    // Parameter and button of band 4 are both set by hand because the editor is already open. It
    // must still be on after another band is switched.
    editor.mpBandOnOff[4]->setToggleState (true, juce::dontSendNotification);
    host().clear();
    editor.mpBandOnOff[1]->setToggleState (true, juce::sendNotificationSync);
    for (int band = 0; band < kNumEqBands; ++band)
    {
        // Three events even for the four bands whose state did not change.
        EXPECT_EQ (host().eventsOf (kDescEqBandOn0 + band).size(), 3u) << band;
        // Band 1 was just switched and band 4 was on before; the others are sent as off.
        EXPECT_FLOAT_EQ (valueOf (kDescEqBandOn0 + band), band == 1 || band == 4 ? 1.0f : 0.0f) << band;
        EXPECT_EQ (editor.mbBandOn[band], band == 1 || band == 4) << band;
    }

    // The shelf types send a quarter per state: LOW steps 3, 2, 0; HIGH 1, 2, 4
    // (both start from the processor's 0, which HIGH does not allow: its first, 1).
    struct TypeStep
    {
        // The order of the rows matters: each click continues from the state the previous one left
        // in the same switch.
        VandrelImagesButton* button;
        int d;
        float value;
    };
    // The value is the state times 0.25: 3 gives 0.75 and 4 gives 1.0. The last row of each switch
    // shows it returning, LOW to 0 and HIGH from 4 to 1.
    const TypeStep types[] = {
        {editor.mpEqLowTypeSwitch, kDescEqLowType, 0.75f},  {editor.mpEqLowTypeSwitch, kDescEqLowType, 0.5f},
        {editor.mpEqLowTypeSwitch, kDescEqLowType, 0.0f},   {editor.mpEqHighTypeSwitch, kDescEqHighType, 0.5f},
        {editor.mpEqHighTypeSwitch, kDescEqHighType, 1.0f}, {editor.mpEqHighTypeSwitch, kDescEqHighType, 0.25f}};
    for (const auto& t : types)
    {
        // Without this the wait below would be satisfied by the previous click's events.
        host().clear();
        t.button->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return !host().eventsOf (t.d).empty(); }));
        EXPECT_FLOAT_EQ (valueOf (t.d), t.value) << t.d;
    }
}

// Sets the place and calls the handler as a drag would, then checks that distance and centre do
// not end up exchanged and that each has its own gesture.
TEST_F (ChannelEditorTest, TheMicrophoneDragSendsDistanceAndCentre)
{
    auto& editor = open();
    editor.mpMicPositioner->setDistance (0.4f);
    editor.mpMicPositioner->setCentre (0.6f);
    host().clear();
    editor.micPositionChanged (editor.mpMicPositioner);
    EXPECT_FLOAT_EQ (valueOf (kDescMikingDistance), 0.4f);
    EXPECT_FLOAT_EQ (valueOf (kDescMikingCenter), 0.6f);
    EXPECT_TRUE (host().changesInsideGestures (kDescMikingDistance));
    EXPECT_TRUE (host().changesInsideGestures (kDescMikingCenter));
}

//==============================================================================
// The whole path: the page the host opens, its channel editor's knobs turned,
// the host's values and the rendered sound.
TEST_F (ChannelEditorTest, KnobsTurnedInTheOpenedEditorChangeTheSound)
{
    // Catalogue, parameters and preparation come before the editor is created, so that the sound
    // can be measured as soon as it is open.
    useBuiltInCatalogue();
    processor().setParameter (kDescArcadeMode, 0.0f);
    switchStagesOff (2);
    setValue (kDescPowerAmpOnOff, 1.0f);
    // Rate and block size are stored in the processor first, then passed to prepareToPlay with the
    // same numbers.
    processor().setRateAndBufferSizeDetails (48000.0, 512);
    processor().prepareToPlay (48000.0, 512);

    // The test owns this editor, and everything found inside it goes when it is deleted.
    std::unique_ptr<juce::AudioProcessorEditor> frame (processor().createEditorIfNeeded());
    ASSERT_NE (frame, nullptr);
    VandrelEditor* editor = nullptr;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // The channel editor may appear inside the page some time after the frame exists, so
            // the search repeats while messages run.
            editor = findChild<VandrelEditor> (*frame, "Vandrel Editor");
            return editor != nullptr;
        }));

    // Eight blocks of 512 samples, used unchanged for each measurement so that the energies can be
    // compared.
    const auto signal = processortest::bandLimitedSignal (8 * 512);
    auto energyOf = [&]
    {
        const auto out = render ({signal, signal}, 512);
        double energy = 0.0;
        // Skips the first four blocks, where the output may still be settling, and adds up the
        // squares of the first output channel.
        for (size_t i = 4 * 512; i < out[0].size(); ++i)
            energy += (double)out[0][i] * out[0][i];
        return energy;
    };
    const double before = energyOf();
    // The later checks are ratios of energies and would mean nothing if the output were silent.
    ASSERT_GT (before, 0.0);

    struct Case
    {
        const char* knob;
        double value;
        int index;
        float normalised;
        // The direction in which the energy has to move.
        bool louder;
    };
    // The order matters: the output volume goes to its minimum first, and the amplifier volume is
    // then judged against that quieter level, not against the start.
    const Case cases[] = {
        {"output volume", -12.0, 1, 0.0f, false},
        {"Power Amp volume", 30.0, kDescPowerAmpVolume, 1.0f, true},
    };
    double previous = before;
    for (const auto& c : cases)
    {
        auto* knob = findChild<VandrelSlider> (*editor, c.knob);
        ASSERT_NE (knob, nullptr) << c.knob;
        knob->setValue (c.value, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor().getParameter (c.index), c.normalised) << c.knob;
        EXPECT_TRUE (host().changesInsideGestures (c.index)) << c.knob;
        // A first rendering is thrown away so that the new value has taken full effect before the
        // one that counts.
        energyOf();
        const double after = energyOf();
        // The factors are wide enough to tell a real change of level from small differences
        // between two renderings.
        if (c.louder)
            EXPECT_GT (after, previous * 1.5) << c.knob << " did not reach the sound";
        else
            EXPECT_LT (after, previous * 0.5) << c.knob << " did not reach the sound";
        previous = after;
    }
    // JUCE requires an editor to be deleted before its processor. The pumping afterwards lets
    // messages still queued at that moment run out.
    frame.reset();
    pumpMessages (20);
}

// A switched-off section lies under its cover, but its own switch must stay
// within reach: a click through the window turns every section back on.
TEST_F (ChannelEditorTest, ASectionSwitchTakesClicksWhileItsCoverIsShown)
{
    // The section switches with the descriptors that getSectionCover takes.
    const std::pair<const char*, int> switches[] = {
        {"Power Amp OnOff", kDescPowerAmpOnOff}, {"Miking OnOff", kDescMikingOnOff}, {"EQ OnOff", kDescEqOnOff},
        {"Exciter OnOff", kDescExciterOnOff},    {"Comp OnOff", kDescCompOnOff},     {"Rev OnOff", kDescReverbOnOff}};
    // The smallest and the full size, because the overlap of switch and cover depends on the
    // scaled bounds.
    for (const float s : {0.5f, 1.0f})
    {
        // Needed for each scale, since the clicks of the previous pass left the sections on.
        for (const auto& [name, d] : switches)
            setValue (d, 0.0f);
        auto& editor = open (s);
        holder().addToDesktop (juce::ComponentPeer::windowIsTemporary);
        holder().setVisible (true);
        for (const auto& [name, d] : switches)
        {
            auto* button = findChild<juce::Button> (editor, name);
            ASSERT_NE (button, nullptr) << name;
            // The click goes through the window, so a cover lying in front of the switch would
            // catch it. Toggling the button directly could not show that.
            click (*button);
            EXPECT_EQ (valueOf (d), 1.0f) << name << " at " << s;
            // Besides sending the parameter, the click has to remove the section's cover.
            if (auto* cover = editor.getSectionCover (d))
            {
                EXPECT_FALSE (cover->isVisible()) << name << " at " << s;
            }
        }
    }
}
