// The preview panel's controls: their places at the three GUI scales, where a
// change goes in each mode (the preview values or the selected channel's host
// parameters) with the gestures a host gets, the switches, menus, arrows and
// shades, the filter and search controls, and the 50 ms refresh.
#include "SubVendariaEditorTestFixture.h"

#include "cabinets/FilterThread.h"
#include "core/ParameterTables.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <gtest/gtest.h>

#include <functional>

using subvendariatest::SubVendariaEditorTest;
using Event = guitest::RecordingHost::Event;

namespace
{
// The panel's children by name; the unnamed or repeated ones by role.
juce::Component* componentOf (SubVendariaEditor& panel, const juce::String& name)
{
    // These roles are the test's own words and not component names, so they are answered from the
    // panel's members before the search by name begins.
    if (name == "model arrow left")
        return panel.mpArrows[SubVendariaEditor::kArrowModelPrevious];
    if (name == "model arrow right")
        return panel.mpArrows[SubVendariaEditor::kArrowModelNext];
    if (name == "mic arrow left")
        return panel.mpArrows[SubVendariaEditor::kArrowMicPrevious];
    if (name == "mic arrow right")
        return panel.mpArrows[SubVendariaEditor::kArrowMicNext];
    // The number at the end is the index, so "meter 2" is mpMeters[2]. It is not range-checked;
    // callers keep to 0 to 3.
    if (name.startsWith ("meter "))
        return panel.mpMeters[name.getTrailingIntValue()];
    if (name == "power-amp shade")
        return panel.mpPowerAmpShade;
    if (name == "presence shade")
        return panel.mpPresenceShade;
    if (name == "positioner")
        return panel.mpMicPositioner;
    // Depth first, as the fixture's search.
    std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
    {
        // A component is tested before its children, so an outer one wins over an inner one of the
        // same name, and the first match in child order is returned.
        if (c.getName() == name)
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    // The search starts with the panel itself and gives null for an unknown name. Callers that
    // cannot be sure of the name must check the result before using it.
    return find (panel);
}

// Counts the events of one kind for a single parameter index. Use the overload without an index to
// show that no other parameter was touched either.
int countOf (const std::vector<Event>& events, Event::Kind kind, int index)
{
    int n = 0;
    for (const auto& e : events)
        if (e.kind == kind && e.index == index)
            ++n;
    return n;
}

// Counts one kind over all parameters. A result of 0 for changes means that the host heard of no
// change whatsoever.
int countOf (const std::vector<Event>& events, Event::Kind kind)
{
    int n = 0;
    for (const auto& e : events)
        if (e.kind == kind)
            ++n;
    return n;
}
} // namespace

//==============================================================================
TEST_F (SubVendariaEditorTest, EveryControlSitsAtItsPlaceAtEachScale)
{
    // Sizes from a picture: the picture's size times the scale (a factor first).
    struct Case
    {
        // A row gives either a fixed w and h or a picture, in which case w and h stay 0 and are
        // worked out in the loop. The coordinates are those at scale 1.0.
        const char* name;
        int x, y, w, h;
        const char* picture = nullptr;
        float factor = 1.0f;
        // The number of animation frames stacked from top to bottom in the picture. Only the
        // height is divided by it; the width is that of one frame already.
        int frames = 1;
    };
    const Case cases[] = {
        {"meter 0", 133, 362, 28, 204},
        {"meter 1", 184, 362, 28, 204},
        {"meter 2", 1736, 362, 28, 204},
        {"meter 3", 1787, 362, 28, 204},
        {"input volume", 128, 580, 86, 116},
        {"output volume", 1734, 580, 86, 116},
        {"Power Amp volume", 310, 308, 68, 104},
        {"Power Amp Presence", 310, 406, 68, 104},
        {"Power Amp Depth", 310, 504, 68, 104},
        {"Power Amp OnOff", 315, 109, 0, 0, "switch_onoff.png", 1.0f, 4},
        {"Power Amp Pentode Switch", 298, 616, 0, 0, "toggle_switch.png", 1.0f, 2},
        {"power-amp shade", 271, 84, 146, 612},
        {"presence shade", 295, 392, 96, 96},
        {"pwAmpMenuComponent", 294, 144, 0, 0, "power_amp_model_0.png", 0.72f},
        {"model arrow left", 276, 184, 0, 0, "arrow_left.png"},
        {"model arrow right", 398, 184, 0, 0, "arrow_right.png"},
        {"Power Amp Models", 290, 244, 110, 22},
        {"Cab Preview Label", 449, 466, 162, 22},
        {"Mic Box", 449, 648, 162, 22},
        {"mic arrow left", 448, 574, 0, 0, "arrow_left.png"},
        {"mic arrow right", 598, 574, 0, 0, "arrow_right.png"},
        {"mpCabMenuComponent", 458, 340, 142, 124},
        {"micMenuComponent", 458, 522, 142, 124},
        {"positioner", 1124, 123, 0, 0, "room_0_studio_a.png"},
        {"Distance Slider", 1104, 600, 68, 104},
        {"Center Slider", 1202, 600, 68, 104},
        {"Phasmir Slider", 1404, 600, 68, 104},
        {"Overload Slider", 1502, 600, 68, 104},
        {"DryWet Slider", 1600, 600, 68, 104},
        {"Miking OnOff", 502, 109, 0, 0, "switch_onoff.png", 1.0f, 4},
        {"FrontBack Switch", 1325, 612, 0, 0, "toggle_switch.png", 1.0f, 2},
        {"Search Field", 450, 175, 162, 22},
        {"clear Button", 589, 177, 19, 19},
        {"Search Label", 476, 210, 162, 22},
        {"Wait Icon", 456, 210, 0, 0, "wait_spinner.png", 0.3f, 31},
        {"filter separation image", 444, 234, 0, 0, "filter_separation.png"},
        {"filter type Label", 468, 235, 168, 22},
        {"filter location Label", 548, 235, 168, 22},
    };
    for (const float s : {0.5f, 0.75f, 1.0f})
    {
        // Each call builds a new panel and destroys the last one, so no pointer into a panel may
        // be kept from one scale to the next.
        auto& panel = open (s);
        EXPECT_EQ (panel.getName(), "Sub Vendaria Editor");
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1900, scaleCoordinate (700, s)));
        for (const auto& c : cases)
        {
            auto* component = componentOf (panel, c.name);
            ASSERT_NE (component, nullptr) << c.name;
            int w = c.w, h = c.h;
            if (c.picture != nullptr)
            {
                const auto picture = getInterfacePicture (c.picture);
                ASSERT_TRUE (picture.isValid()) << c.picture;
                // A switch picture with four frames shows a quarter of its height at a time, so
                // that quarter is the control's height.
                const int frameHeight = picture.getHeight() / c.frames;
                // The wait icon's factor truncates; the model picture's rounds.
                w = c.factor == 0.3f ? (int)(0.3f * (float)picture.getWidth())
                                     : scaleCoordinate (picture.getWidth(), c.factor);
                // The factor is applied and made whole first, and the GUI scale comes afterwards
                // on the whole number. Multiplying both in one step could differ by a pixel.
                h = c.factor == 0.3f ? (int)(0.3f * (float)frameHeight) : scaleCoordinate (frameHeight, c.factor);
            }
            // Each of the four numbers is scaled by itself: "meter 1" at 0.5 goes from (184, 362,
            // 28, 204) to (92, 181, 14, 102). Scaling the right and bottom edges instead could
            // round differently.
            const juce::Rectangle<int> expected (scaleCoordinate (c.x, s), scaleCoordinate (c.y, s),
                                                 scaleCoordinate (w, s), scaleCoordinate (h, s));
            EXPECT_EQ (component->getBounds(), expected) << c.name << " at " << s;
        }

        // The filter toggles keep their place and height; their width fits the text.
        const struct
        {
            const char* name;
            int x, y;
        } toggles[] = {
            {"Guitar", 450, 265}, {"Bass", 450, 285}, {"User", 450, 305}, {"Computer", 530, 265}, {"Online", 530, 285}};
        for (const auto& t : toggles)
        {
            auto* toggle = child<juce::ToggleButton> (t.name);
            ASSERT_NE (toggle, nullptr) << t.name;
            EXPECT_EQ (toggle->getPosition(), juce::Point<int> (scaleCoordinate (t.x, s), scaleCoordinate (t.y, s)))
                << t.name;
            EXPECT_EQ (toggle->getHeight(), scaleCoordinate (22, s)) << t.name;
            EXPECT_GT (toggle->getWidth(), 0) << t.name;
            // The upper limit of 168 is the width of the labels above the toggles. The width
            // itself depends on the font, so only a range can be checked.
            EXPECT_LT (toggle->getWidth(), scaleCoordinate (168, s)) << t.name;
        }

        // Knob value boxes below the knob, and the scaled fonts.
        const struct
        {
            const char* name;
            int boxWidth;
        } knobs[] = {{"input volume", 72}, {"Power Amp volume", 56}, {"DryWet Slider", 56}};
        // The value box has a width of its own, apart from the knob's. It must shrink with the
        // scale as well, or it would be wider than the knob at 0.5.
        for (const auto& k : knobs)
            EXPECT_EQ (child<VandrelSlider> (k.name)->getTextBoxWidth(), scaleCoordinate (k.boxWidth, s)) << k.name;
        // Font heights go through their own scaling function and not the one for coordinates, and
        // they are compared as floats.
        EXPECT_FLOAT_EQ (child<juce::Label> ("Cab Preview Label")->getFont().getHeight(), scaleFontHeight (22.0f, s));
        EXPECT_FLOAT_EQ (child<juce::Label> ("Search Label")->getFont().getHeight(), scaleFontHeight (18.0f, s));
        // The positioner and the meters keep a scale of their own, which the panel has to hand on
        // to them. Right bounds alone would not show that.
        EXPECT_FLOAT_EQ (panel.mpMicPositioner->getScale(), s);
        EXPECT_FLOAT_EQ (panel.mpMeters[0]->getScale(), s);
    }
}

TEST_F (SubVendariaEditorTest, ThePentodeSwitchMovesOverInPreviewMode)
{
    const auto lever = getInterfacePicture ("toggle_switch.png");
    for (const bool preview : {false, true})
    {
        // The switch gets its place when the panel is laid out, so the mode is set before the
        // panel is opened. The same place does for no other mode: x is 298 for the selected
        // channel and 330 in preview mode, while y and the width stay.
        processor().mbStorePageRequested = preview;
        auto& panel = open (0.75f);
        EXPECT_EQ (panel.mpPentodeSwitch->getPosition(),
                   juce::Point<int> (scaleCoordinate (preview ? 330 : 298, 0.75f), scaleCoordinate (616, 0.75f)));
        EXPECT_EQ (panel.mpPentodeSwitch->getWidth(), scaleCoordinate (lever.getWidth(), 0.75f));
    }
}

TEST_F (SubVendariaEditorTest, ChildrenStartAsBuilt)
{
    // No cabinet has arrived and no refresh has been called, so this is the state left by the
    // constructor and the layout. The microphone controls and the positioner stay hidden until
    // there is a cabinet to show.
    auto& panel = open();
    const struct
    {
        const char* name;
        bool visible;
    } cases[] = {
        {"input volume", true},     {"Power Amp volume", true},  {"Cab Preview Label", false},
        {"Mic Box", false},         {"micMenuComponent", false}, {"mic arrow left", false},
        {"mic arrow right", false}, {"positioner", false},       {"mpCabMenuComponent", true},
        {"Search Field", true},     {"clear Button", true},      {"filter separation image", true},
        {"meter 0", true},          {"DryWet Slider", true},     {"FrontBack Switch", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (componentOf (panel, c.name)->isVisible(), c.visible) << c.name;
    EXPECT_EQ (child<juce::Label> ("Cab Preview Label")->getText(), "No cab");
    EXPECT_EQ (child<juce::Label> ("filter type Label")->getText(), "Type");
    EXPECT_EQ (child<juce::Label> ("filter location Label")->getText(), "Location");
    EXPECT_EQ (panel.mpSearchField->getTextToShowWhenEmpty(), "Search (Ctrl + F)");
    EXPECT_TRUE (panel.mpMicPositioner->isDisabled());
    EXPECT_EQ (panel.mpMicBox->getTextWhenNoChoicesAvailable(), "(no choices)");

    // Every control carries its descriptor; 2 and 10 have none.
    for (int k = 0; k <= SubVendariaEditor::kLastPanelParam; ++k)
    {
        // Looks the control up by the descriptor number it carries itself, independently of the
        // panel's table.
        auto* control = findByNumParam (panel, k);
        EXPECT_EQ (control != nullptr, k != kDescArcadeMode && k != kDescMikingCabinet) << k;
        if (control != nullptr)
        {
            // The panel's table must name the very same component, since a control found under
            // another index would be given another parameter's value.
            EXPECT_EQ (control, panel.maParamComponents[k]) << k;
        }
    }
    EXPECT_EQ (panel.mpPowerAmpModelBox->getNumItems(), 8);
    // Item indices count from 0 and ids from 1, so item 3 is the model that other tests select as
    // id 4.
    EXPECT_EQ (panel.mpPowerAmpModelBox->getItemText (3), "SE KT88");
}

//==============================================================================
// Where a change goes.
TEST_F (SubVendariaEditorTest, AKnobWritesThePreviewOrTheSelectedChannelAsTheModeSays)
{
    // One knob turned in one mode under one host name. A value of 0.0 asks for a point at 37 % of
    // the knob's range instead, and gestures tells whether the host should get a begin and an end.
    struct Case
    {
        bool preview;
        const char* host;
        const char* knob;
        double value;
        int descriptor;
        bool gestures;
    };
    // The three rows without gestures have host names that contain the same word. Neither its
    // letter case nor the text around it matters, and the rule holds in both modes. The preview
    // rows with gestures expect them although no host parameter changes.
    const Case cases[] = {
        {true, "testhost", "Power Amp volume", 15.0, kDescPowerAmpVolume, true},
        {false, "testhost", "Power Amp volume", 15.0, kDescPowerAmpVolume, true},
        {true, "REAPER.exe", "DryWet Slider", 0.0, kDescMikingDryWet, false},
        {false, "reaper64", "DryWet Slider", 0.0, kDescMikingDryWet, false},
        {true, "Ardour", "Distance Slider", 0.0, kDescMikingDistance, true},
        {false, "MyReApErHost", "Phasmir Slider", 0.0, kDescMikingPhasmir, false},
    };
    // Not 0, so that a write without the channel's offset would land on another index and be
    // noticed.
    const int channel = 3;
    for (const auto& c : cases)
    {
        recreateProcessor();
        processor().miSelectedChannel = channel;
        processor().mbStorePageRequested = c.preview;
        platform::setHostProgramNameForTests (c.host);
        open();
        // The recorder joins after the panel is built and is emptied as well, so the counts below
        // cover the one knob movement alone.
        processor().addListener (&host());
        host().clear();

        const auto& d = gParameterDescriptors[c.descriptor];
        // Each channel has a block of 70 host parameters, so for channel 3 the index is the
        // descriptor plus 210.
        const int h = c.descriptor + 70 * channel;
        const float hostBefore = processor().getParameter (h);
        const float previewBefore = processor().mfPreviewParam[c.descriptor];
        auto* knob = child<VandrelSlider> (c.knob);
        ASSERT_NE (knob, nullptr) << c.knob;
        // A value away from both stored ones.
        const double target = c.value != 0.0 ? c.value : d.minimum + 0.37 * d.range;
        knob->setValue (target, juce::sendNotificationSync);
        // Worked out from the value the knob really took and not from the target, because a slider
        // snaps to its interval. The stored value is this position between 0 and 1.
        const float v = (float)((knob->getValue() - d.minimum) / d.range);

        const auto events = host().events();
        if (c.preview)
        {
            EXPECT_FLOAT_EQ (processor().mfPreviewParam[c.descriptor], v) << c.knob;
            // Exact equality is right for the side that must stay untouched: in preview mode the
            // host parameter, and otherwise the preview value.
            EXPECT_EQ (processor().getParameter (h), hostBefore) << c.knob;
            // Counted over all parameters, so a change sent under a wrong index fails as well.
            EXPECT_EQ (countOf (events, Event::kChange), 0) << c.knob;
        }
        else
        {
            EXPECT_FLOAT_EQ (processor().getParameter (h), v) << c.knob;
            EXPECT_EQ ((float)processor().mfPreviewParam[c.descriptor], previewBefore) << c.knob;
            EXPECT_EQ (countOf (events, Event::kChange, h), 1) << c.knob;
            if (c.gestures)
            {
                // The single change has to lie between the begin and the end of its gesture. The
                // right number of events in the wrong order would not do.
                EXPECT_TRUE (host().changesInsideGestures (h)) << c.knob;
            }
        }
        EXPECT_EQ (countOf (events, Event::kGestureBegin, h), c.gestures ? 1 : 0) << c.knob << " in " << c.host;
        EXPECT_EQ (countOf (events, Event::kGestureEnd, h), c.gestures ? 1 : 0) << c.knob << " in " << c.host;
        // Counted without an index: there is no second gesture for another parameter.
        EXPECT_EQ (countOf (events, Event::kGestureBegin), c.gestures ? 1 : 0) << c.knob;
        processor().removeListener (&host());
        // The panel holds a reference to the processor, which the next case replaces, so the panel
        // goes first.
        mpHolder.reset();
    }
}

// The input and output levels exist once for the whole plugin and have no preview copy. The knob
// therefore moves the real level in both modes, and preview mode only leaves out the change
// message to the host.
TEST_F (SubVendariaEditorTest, TheLevelKnobsMoveThePluginsRealLevels)
{
    struct Case
    {
        bool preview;
        const char* knob;
        int index;
        float fraction;
    };
    // The processor is kept between the cases. The last one moves the input level to 0.75, away
    // from the 0.25 left by the first, so that there is a change to report.
    const Case cases[] = {
        {true, "input volume", kDescInputLevel, 0.25f},
        {true, "output volume", kDescOutputLevel, 0.25f},
        {false, "input volume", kDescInputLevel, 0.75f},
    };
    for (const auto& c : cases)
    {
        processor().mbStorePageRequested = c.preview;
        // A write that wrongly used the channel would go to the index plus 350 and leave the
        // shared level as it was.
        processor().miSelectedChannel = 5;
        auto& panel = open();
        processor().addListener (&host());
        host().clear();
        auto* knob = child<VandrelSlider> (c.knob);
        const auto& d = gParameterDescriptors[c.index];
        knob->setValue (d.minimum + (double)c.fraction * d.range, juce::sendNotificationSync);
        // The shared value, not one of a channel, and in preview mode without telling the host.
        EXPECT_NEAR (processor().getParameter (c.index), c.fraction, 1e-4f) << c.knob;
        EXPECT_FLOAT_EQ (panel.getParameterValue (c.index), processor().getParameter (c.index)) << c.knob;
        // No change is reported in preview mode, yet the gesture checked next is sent in both
        // modes.
        EXPECT_EQ (countOf (host().events(), Event::kChange, c.index), c.preview ? 0 : 1) << c.knob;
        EXPECT_EQ (countOf (host().events(), Event::kGestureBegin, c.index), 1) << c.knob;
        processor().removeListener (&host());
        mpHolder.reset();
    }
}

TEST_F (SubVendariaEditorTest, SwitchesWriteZeroOrOneAndUpdateTheirCompanions)
{
    // Each start value is the opposite of what the click should store, so a switch that does
    // nothing cannot pass.
    processor().mbStorePageRequested = true;
    processor().mfPreviewParam[kDescPowerAmpOnOff] = 0.0f;
    processor().mfPreviewParam[kDescMikingOnOff] = 1.0f;
    processor().mfPreviewParam[kDescMikingFrontBack] = 0.0f;
    auto& panel = open();
    EXPECT_TRUE (panel.mpPowerAmpShade->isVisible());
    EXPECT_FALSE (panel.mpPowerAmpModelBox->isVisible());

    // triggerClick only posts a message, so the click happens while the queue is pumped. If it
    // never does, the wait runs out and the check after it reports the failure.
    panel.mpPowerAmpOnOff->triggerClick();
    pumpUntil ([&] { return processor().mfPreviewParam[kDescPowerAmpOnOff] == 1.0f; }, 2000);
    EXPECT_EQ ((float)processor().mfPreviewParam[kDescPowerAmpOnOff], 1.0f);
    // No refresh has been called. The click itself must remove the shade and bring out the model's
    // menu, picture and arrows.
    EXPECT_FALSE (panel.mpPowerAmpShade->isVisible());
    EXPECT_TRUE (panel.mpPowerAmpModelBox->isVisible());
    EXPECT_TRUE (panel.mpPowerAmpModelImage->isVisible());
    EXPECT_TRUE (panel.mpArrows[SubVendariaEditor::kArrowModelNext]->isVisible());

    panel.mpMikingOnOff->triggerClick();
    pumpUntil ([&] { return processor().mfPreviewParam[kDescMikingOnOff] == 0.0f; }, 2000);
    EXPECT_EQ ((float)processor().mfPreviewParam[kDescMikingOnOff], 0.0f);
    EXPECT_TRUE (panel.mpMikingShade->isVisible());

    panel.mpFrontBackSwitch->triggerClick();
    pumpUntil ([&] { return processor().mfPreviewParam[kDescMikingFrontBack] == 1.0f; }, 2000);
    EXPECT_EQ ((float)processor().mfPreviewParam[kDescMikingFrontBack], 1.0f);
    // The positioner draws the side of the cabinet by its own copy of the value, which the switch
    // has to update along with the stored one.
    EXPECT_EQ (panel.mpMicPositioner->getFrontBack(), 1);

    panel.mpPentodeSwitch->triggerClick();
    pumpUntil ([&] { return processor().mfPreviewParam[kDescPowerAmpCharacter] != 0.0f; }, 2000);
    // This value is not set at the start of the test, so it is compared with the switch's own
    // state and not with a fixed number.
    EXPECT_EQ ((float)processor().mfPreviewParam[kDescPowerAmpCharacter],
               panel.mpPentodeSwitch->getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
// Menus, arrows, shades.
TEST_F (SubVendariaEditorTest, ModelArrowsStepAndWrapThroughTheModels)
{
    struct Case
    {
        int startId;
        bool next;
        int expectedId;
    };
    // Ids 1 to 8 form a ring: next from 8 gives 1, and previous from 1 gives 8. Id 0, nothing
    // selected, counts as standing before the first going forward and as wrapping to the last
    // going back.
    const Case cases[] = {
        {8, true, 1}, {1, false, 8}, {0, false, 8}, {0, true, 1}, {4, true, 5}, {5, false, 4},
    };
    processor().mbStorePageRequested = true;
    // The arrows do nothing while the power amp is off, as the end of this test shows.
    processor().mfPreviewParam[kDescPowerAmpOnOff] = 1.0f;
    auto& panel = open();
    for (const auto& c : cases)
    {
        // Set silently, so the starting id is not written and a value found later can only come
        // from the arrow.
        panel.mpPowerAmpModelBox->setSelectedId (c.startId, juce::dontSendNotification);
        panel.buttonClicked (
            panel.mpArrows[c.next ? SubVendariaEditor::kArrowModelNext : SubVendariaEditor::kArrowModelPrevious]);
        // Id 8 gives 7 x 0.125 = 0.875. Multiples of an eighth are exact in a float, which is why
        // == can be used in the wait.
        const float v = (float)(c.expectedId - 1) * 0.125f;
        EXPECT_TRUE (pumpUntil ([&] { return processor().mfPreviewParam[kDescPowerAmpModel] == v; }, 2000))
            << c.startId << (c.next ? " next" : " previous");
        EXPECT_EQ (panel.mpPowerAmpModelBox->getSelectedId(), c.expectedId);
        // Picture names count from 0 while ids count from 1.
        EXPECT_EQ (panel.mpPowerAmpModelImage->getImage(),
                   getInterfacePicture ("power_amp_model_" + juce::String (c.expectedId - 1) + ".png"));
    }

    // With the power amp off the arrows are hidden and do nothing.
    panel.mpPowerAmpOnOff->setToggleState (false, juce::sendNotificationSync);
    panel.mpPowerAmpModelBox->setSelectedId (2, juce::dontSendNotification);
    panel.buttonClicked (panel.mpArrows[SubVendariaEditor::kArrowModelNext]);
    // An arrow's effect can arrive through the queue, so it is given time before the selection is
    // found unchanged.
    pumpMessages (50);
    EXPECT_EQ (panel.mpPowerAmpModelBox->getSelectedId(), 2);
}

TEST_F (SubVendariaEditorTest, TheModelDecidesThePresenceShade)
{
    struct Case
    {
        bool powerAmpOn;
        int id;
        bool shaded;
    };
    // Ids 4 and 5 stand on the two sides of the border, and 1 and 8 are the ends of the menu. With
    // the power amp off, the larger shade covers the whole area and the presence shade must stay
    // hidden.
    const Case cases[] = {
        {true, 4, true},                                        // SE KT88: single-ended
        {true, 5, false},                                       // PP 6L6
        {true, 1, true},   {true, 8, false}, {false, 4, false}, // under the power-amp shade
        {false, 5, false},
    };
    for (const auto& c : cases)
    {
        processor().mbStorePageRequested = true;
        processor().mfPreviewParam[kDescPowerAmpOnOff] = c.powerAmpOn ? 1.0f : 0.0f;
        // The stored start must differ from the id chosen below, because a combo box sends nothing
        // when the same id is set again. Id 1 therefore starts from 0.5, which is id 5, and the
        // others start from 0.0, which is id 1.
        processor().mfPreviewParam[kDescPowerAmpModel] = c.id == 1 ? 0.5f : 0.0f;
        auto& panel = open();
        panel.mpPowerAmpModelBox->setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (panel.mpPresenceShade->isVisible(), c.shaded) << c.id << (c.powerAmpOn ? " on" : " off");
        EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescPowerAmpModel], (float)(c.id - 1) * 0.125f) << c.id;
        EXPECT_EQ (panel.mpPowerAmpShade->isVisible(), !c.powerAmpOn);
    }
}

TEST_F (SubVendariaEditorTest, AStoredModelShowsAtOnceWhenThePanelIsBuilt)
{
    const struct
    {
        float stored;
        int id;
        const char* name;
    } cases[] = {{5.0f * 0.125f, 6, "PP EL34"}, {0.0f, 1, nullptr}, {1.0f, 8, nullptr}, {-3.0f, 1, nullptr}};
    // 5 x 0.125 is the sixth model. The value 1.0 would give id 9 and is held to 8, and -3.0 is
    // held to 1. A null name means that the text is not checked.
    for (const auto& c : cases)
    {
        processor().mfPreviewParam[kDescPowerAmpModel] = c.stored;
        processor().mfPreviewParam[kDescPowerAmpOnOff] = 1.0f;
        auto& panel = open();
        // There is no refresh and no pumping between opening and checking, so the panel must have
        // read the stored model while it was built.
        EXPECT_EQ (panel.mpPowerAmpModelBox->getSelectedId(), c.id) << c.stored;
        if (c.name != nullptr)
        {
            EXPECT_EQ (panel.mpPowerAmpModelBox->getText(), c.name);
        }
        EXPECT_EQ (panel.mpPowerAmpModelImage->getImage(),
                   getInterfacePicture ("power_amp_model_" + juce::String (c.id - 1) + ".png"));
    }
}

//==============================================================================
// Filters and search.
TEST_F (SubVendariaEditorTest, FilterTogglesSetTheirFlagAndRefilter)
{
    auto& panel = open();
    auto& filter = *panel.mpFilterThread;
    processor().addListener (&host());
    // The location field chooses which of the filter's two sets of flags the index refers to.
    // "Online" is not in the list because it also depends on the sign-in and has its own test.
    const struct
    {
        const char* name;
        bool location;
        int index;
    } cases[] = {{"Guitar", false, 0}, {"Bass", false, 1}, {"User", false, 2}, {"Computer", true, 0}};
    for (const auto& c : cases)
    {
        // Asks the filter again on each call, since the flag may change only after a pass on the
        // filter's side.
        auto flag = [&] { return c.location ? filter.getLocationFilter (c.index) : filter.getTypeFilter (c.index); };
        auto* toggle = child<juce::ToggleButton> (c.name);
        ASSERT_NE (toggle, nullptr);
        const bool before = flag();
        EXPECT_EQ (toggle->getToggleState(), before) << c.name;
        const int asked = filter.getPassesAsked();
        host().clear();
        // The handler reads the toggle's state and does not flip it. This first call repeats the
        // current state and still asks for a pass, and the second one passes on the new state.
        panel.buttonClicked (toggle); // as after the click toggled it
        toggle->setToggleState (!before, juce::dontSendNotification);
        panel.buttonClicked (toggle);
        EXPECT_TRUE (pumpUntil ([&] { return flag() == !before; }, 3000)) << c.name;
        // Two clicks make two passes, even though the first brought no new state.
        EXPECT_EQ (filter.getPassesAsked(), asked + 2) << c.name;
        // The host hears of it as an edit of parameter 0, in every host.
        EXPECT_EQ (countOf (host().events(), Event::kGestureBegin, 0), 2) << c.name;
        // The gestures carry no change with them: the host is told that something was edited, but
        // no parameter has a new value.
        EXPECT_EQ (countOf (host().events(), Event::kChange), 0) << c.name;
    }
    processor().removeListener (&host());
}

TEST_F (SubVendariaEditorTest, TypingSwapsTheSearchPictureAndClearRestoresIt)
{
    // Knobs send no gestures under such a host name. The search must do so all the same, as the
    // count below shows.
    platform::setHostProgramNameForTests ("reaper");
    auto& panel = open (0.75f);
    auto& filter = *panel.mpFilterThread;
    processor().addListener (&host());
    auto* clear = panel.mpClearButton;
    // Both pictures are square, so one width serves for the height as well.
    const auto searchBounds = [] (int x, int y, int w)
    {
        return juce::Rectangle<int> (scaleCoordinate (x, 0.75f), scaleCoordinate (y, 0.75f), scaleCoordinate (w, 0.75f),
                                     scaleCoordinate (w, 0.75f));
    };
    EXPECT_EQ (clear->getBounds(), searchBounds (589, 177, 19));

    // The second argument makes the field send its change message, as typing would.
    panel.mpSearchField->setText ("k", true);
    EXPECT_TRUE (pumpUntil ([&] { return filter.getSearchText() == "k"; }, 3000));
    // The cross shown for a search text is 15 wide instead of 19 and sits 2 further in on both
    // axes, so its centre stays where it was: 589 + 9.5 and 591 + 7.5 are both 598.5.
    EXPECT_EQ (clear->getBounds(), searchBounds (591, 179, 15));
    EXPECT_EQ (countOf (host().events(), Event::kGestureBegin, 0), 1) << "also in a host named like reaper";

    // Read only after the pass for "k" has taken its text, so that the count below covers the
    // clearing alone.
    const int asked = filter.getPassesAsked();
    panel.buttonClicked (clear);
    EXPECT_TRUE (panel.mpSearchField->getText().isEmpty());
    EXPECT_EQ (clear->getBounds(), searchBounds (589, 177, 19));
    EXPECT_TRUE (pumpUntil ([&] { return filter.getSearchText().isEmpty(); }, 3000));
    // Clearing empties the field and asks for a new list, but that must remain one pass and not
    // one for each.
    EXPECT_EQ (filter.getPassesAsked(), asked + 1);
    processor().removeListener (&host());

    // A panel built over a search text shows it, with the smaller clear cross.
    filter.setSearchText ("vint");
    ASSERT_TRUE (pumpUntil ([&] { return filter.getSearchText() == "vint"; }, 3000));
    auto& again = open (1.0f);
    // The text outlives the old panel because the filter keeps it. The new panel must take it over
    // and show the matching cross without any typing.
    EXPECT_EQ (again.mpSearchField->getText(), "vint");
    EXPECT_EQ (again.mpClearButton->getBounds(), juce::Rectangle<int> (591, 179, 15, 15));
}

TEST_F (SubVendariaEditorTest, OnlineFollowsTheSignInAndTheStoreInformation)
{
    // The sign-in flag and the store state are global to the process. Both are saved here and put
    // back at the end, or later tests would run with the last case's values.
    const bool signedIn = gbSignedIn.load();
    struct Case
    {
        bool signedIn;
        int storeState;
        bool enabled;
        const char* tooltip;
    };
    // The sign-in is decisive: without it the toggle stays disabled even when the store's
    // information is complete. Once signed in, the state of that information decides, and the
    // tooltip tells the two reasons apart.
    const Case cases[] = {
        {false, InternetInfosThread::kStateFinished, false, "Online cabinets unavailable"},
        {true, InternetInfosThread::kStateRunning, false, "Online cabinets not yet available. Please wait"},
        {true, InternetInfosThread::kStateFinished, true, ""},
    };
    const int storeState = gInternetInfosThread.giStoreInfoState.load();
    auto& panel = open();
    auto* online = child<juce::ToggleButton> ("Online");
    for (const auto& c : cases)
    {
        gbSignedIn = c.signedIn;
        gInternetInfosThread.giStoreInfoState = c.storeState;
        // Switched on by force before each update, so a disabled toggle that ends up off was
        // turned off by the update.
        online->setToggleState (true, juce::dontSendNotification);
        panel.updateOnlineCabinetText();
        EXPECT_EQ (online->isEnabled(), c.enabled) << c.tooltip;
        EXPECT_EQ (online->getTooltip(), c.tooltip);
        // When enabled, the toggle shows the filter's own flag for online cabinets, location 1,
        // and not the state forced above. When disabled, it is off whatever that flag says.
        EXPECT_EQ (online->getToggleState(), c.enabled && panel.mpFilterThread->getLocationFilter (1)) << c.tooltip;
    }
    gbSignedIn = signedIn;
    gInternetInfosThread.giStoreInfoState = storeState;
}

//==============================================================================
// The 50 ms refresh.
TEST_F (SubVendariaEditorTest, TheRefreshFollowsTheStoredValues)
{
    processor().mfPreviewParam[kDescPowerAmpOnOff] = 1.0f;
    auto& panel = open();
    struct Case
    {
        int descriptor;
        float stored;
        double shown; // the control's value after the refresh
    };
    // The way back from a stored value between 0 and 1 to the knob's own units.
    const auto knobValue = [] (int k, float x)
    { return gParameterDescriptors[k].minimum + (double)x * gParameterDescriptors[k].range; };
    // The order matters for the checks after the loop, which see the last row of each descriptor:
    // miking stays at 1.0, so its shade is gone, and front/back stays at 0.5, which reads as 0.
    const Case cases[] = {
        {kDescPowerAmpVolume, 0.8f, knobValue (kDescPowerAmpVolume, 0.8f)},
        {kDescMikingDryWet, 0.25f, knobValue (kDescMikingDryWet, 0.25f)},
        {kDescMikingDistance, 0.6f, knobValue (kDescMikingDistance, 0.6f)},
        {kDescPowerAmpCharacter, 0.5f, 0.0}, // exactly 0.5 is off
        {kDescPowerAmpCharacter, 0.51f, 1.0},
        {kDescMikingOnOff, 0.5f, 0.0},
        {kDescMikingOnOff, 1.0f, 1.0},
        {kDescMikingFrontBack, 1.0f, 1.0},
        {kDescMikingFrontBack, 0.5f, 0.0},
    };
    for (const auto& c : cases)
    {
        processor().mfPreviewParam[c.descriptor] = c.stored;
        panel.syncWithParameters();
        // Knobs and switches share this base, so one getValue serves for both. For a switch it is
        // 0 or 1.
        auto* control = dynamic_cast<VandrelEditorComponent*> (panel.maParamComponents[c.descriptor]);
        ASSERT_NE (control, nullptr) << c.descriptor;
        EXPECT_NEAR (control->getValue(), c.shown, 1e-3) << c.descriptor << " = " << c.stored;
    }
    // The positioner keeps copies of the distance and the side, and the refresh must update these
    // along with the controls.
    EXPECT_FLOAT_EQ (panel.mpMicPositioner->getDistance(), 0.6f);
    EXPECT_EQ (panel.mpMicPositioner->getFrontBack(), 0);
    EXPECT_FALSE (panel.mpMikingShade->isVisible());

    // The power amp switched off elsewhere: the shade and the hidden model controls follow.
    processor().mfPreviewParam[kDescPowerAmpOnOff] = 0.2f;
    panel.syncWithParameters();
    EXPECT_TRUE (panel.mpPowerAmpShade->isVisible());
    EXPECT_FALSE (panel.mpPowerAmpModelBox->isVisible());

    // The model, and the host value of a level.
    processor().mfPreviewParam[kDescPowerAmpModel] = 3.0f * 0.125f;
    // A level has no preview copy, so it is set through the host parameter and the refresh has to
    // read it from there.
    processor().setParameter (kDescOutputLevel, 0.3f);
    panel.syncWithParameters();
    // 3 x 0.125 is the fourth model: id 4, with picture 3.
    EXPECT_EQ (panel.mpPowerAmpModelBox->getSelectedId(), 4);
    EXPECT_EQ (panel.mpPowerAmpModelImage->getImage(), getInterfacePicture ("power_amp_model_3.png"));
    EXPECT_NEAR (panel.mpOutputVolume->getValue(), knobValue (kDescOutputLevel, 0.3f), 1e-3);
}

TEST_F (SubVendariaEditorTest, AChangedKnobShowsItsValueForAboutThreeQuartersOfASecond)
{
    auto& panel = open();
    auto* knob = panel.mpPowerAmpDepth;
    // Brings the knob into line with the stored values first. Otherwise the next refresh might pin
    // the box for a difference left over from the start.
    panel.syncWithParameters();
    EXPECT_FALSE (knob->isValueBoxPinned());

    processor().mfPreviewParam[kDescPowerAmpDepth] = 0.9f;
    panel.syncWithParameters();
    EXPECT_TRUE (knob->isValueBoxPinned());
    // Starts at 1 because the refresh that pinned the box counts as the first tick. The limit of
    // 100 ends the loop if the box is never released.
    int ticks = 1;
    while (knob->isValueBoxPinned() && ticks < 100)
    {
        panel.syncWithParameters();
        ++ticks;
    }
    // 15 ticks of 50 ms and the one that ends it.
    EXPECT_GE (ticks, 15);
    // 15 ticks of 50 ms are 750 ms. One tick of play on either side of 16 keeps the test from
    // depending on which tick starts and which ends the count.
    EXPECT_LE (ticks, 17);

    // A value unchanged within half an interval leaves the box alone.
    processor().mfPreviewParam[kDescPowerAmpDepth] =
        0.9f + (float)(0.2 * knob->getInterval() / gParameterDescriptors[kDescPowerAmpDepth].range);
    // The stored value moved by a fifth of the knob's interval, less than half a step, so it must
    // not count as a change. Without that margin, rounding alone could keep the box open.
    panel.syncWithParameters();
    EXPECT_FALSE (knob->isValueBoxPinned());
}

TEST_F (SubVendariaEditorTest, MetersTakeThePeaksOrDropToTheFloor)
{
    auto& panel = open();
    // A block since the last tick: each meter takes its own kind's peak.
    const float peaks[4] = {0.5f, 0.25f, 1.0f, 0.125f};
    for (int i = 0; i < 4; ++i)
        processor().mfMeterPeak[i] = peaks[i];
    // The flag tells the refresh that a block has been played since the last tick. It is set after
    // the peaks, so they are complete when it is seen.
    processor().mbMetersFresh = true;
    panel.syncWithParameters();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel.mpMeters[i]->getShownLevel(), VandrelVUMeter::levelToDb (peaks[i])) << i;
        // Taking a peak also sets it back to 0, so the next block starts afresh and an old peak is
        // not shown twice.
        EXPECT_EQ ((float)processor().mfMeterPeak[i], 0.0f) << "taken: " << i;
    }
    EXPECT_FALSE (processor().mbMetersFresh.load());

    // No block since: every meter gets level 0 and falls to its floor, a
    // peak taken meanwhile by no one.
    processor().mfMeterPeak[0] = 0.9f;
    panel.syncWithParameters();
    // Meter 2 took the full-level peak of 1.0, so it stands highest and shows the fall most
    // clearly.
    EXPECT_LT (panel.mpMeters[2]->getShownLevel(), 0) << "falling";
    // Twenty more ticks must be enough for every meter to reach -40 from wherever it stood, and it
    // has to stop there.
    for (int tick = 0; tick < 20; ++tick)
        panel.syncWithParameters();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.mpMeters[i]->getShownLevel(), -40) << i;
    // Without the fresh flag the peak is not taken, so it is still there for the tick that follows
    // the next block.
    EXPECT_EQ ((float)processor().mfMeterPeak[0], 0.9f);

    panel.setMetersVisible (false);
    for (auto* meter : panel.mpMeters)
        EXPECT_FALSE (meter->isVisible());
}

TEST_F (SubVendariaEditorTest, PaintingPlacesTheMikingShadeByItemAndMode)
{
    // The shade depends on there being a selected cabinet, and this entry counts as one. The empty
    // entry in the last case does not.
    CabinetListItem valid;
    valid.valid = true;
    valid.isCabinet = true;
    valid.name = "Caldora";
    valid.location = 0;
    struct Case
    {
        bool validItem;
        bool preview;
        float miking;
        bool shown;
        int x;
    };
    // The shade shows for a stored value below 0.5, so 0.5 itself hides it. Without a valid entry
    // it stays hidden even with miking off. x is compared only where the shade is shown: 1064 in
    // preview mode, 628 for the selected channel.
    const Case cases[] = {
        {true, true, 0.0f, true, 1064},
        {true, false, 0.4f, true, 628},
        {true, true, 0.5f, false, 1064},
        {false, true, 0.0f, false, 0},
    };
    for (const auto& c : cases)
    {
        processor().setCabSelected (c.validItem ? valid : CabinetListItem(), -1);
        processor().mbStorePageRequested = c.preview;
        processor().mfPreviewParam[kDescMikingOnOff] = c.miking;
        auto& panel = open (0.75f);
        // paint is called for what it does to the shade and not for its drawing, so a tiny canvas
        // is enough and its content is never looked at.
        juce::Image canvas (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (canvas);
        panel.paint (g);
        EXPECT_EQ (panel.mpMikingShade->isVisible(), c.shown) << c.x << " " << c.miking;
        if (c.shown)
        {
            // Only x depends on the mode. At 0.75 the shade starts at 798 in preview mode and at
            // 471 otherwise, with y at 438 and a width of 441 in both.
            EXPECT_EQ (panel.mpMikingShade->getBounds(),
                       juce::Rectangle<int> (scaleCoordinate (c.x, 0.75f), scaleCoordinate (584, 0.75f),
                                             scaleCoordinate (588, 0.75f), scaleCoordinate (110, 0.75f)));
        }
    }
}
