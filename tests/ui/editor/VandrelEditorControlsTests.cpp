// The channel editor's controls: each one bound to its descriptor number with
// the descriptor's range, none for the descriptors the editor does not show,
// and the first state of every section taken from the selected channel.
#include "ChannelEditorFixture.h"

#include "core/Logging.h"

#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"

#include <gtest/gtest.h>

using channeleditortest::ChannelEditorTest;

namespace
{
// The kind decides which widget class is expected and which checks follow. kOnOff and kSwitch are
// checked alike.
enum Kind
{
    kKnob,
    kOnOff,
    kSwitch,
    kStates,
    kBox
};

struct Control
{
    const char* name;
    // The index into gParameterDescriptors and also the slot in the editor's two component arrays.
    int k;
    Kind kind;
};

// The names are the component names that findChild looks for, so they must match the editor's to
// the letter. Number 2 is left out and the list ends at 58; the first test expects the slots not
// listed here to be empty.
const Control kControls[] = {
    {"input volume", 0, kKnob},
    {"output volume", 1, kKnob},
    {"Power Amp OnOff", 3, kOnOff},
    {"Power Amp Models", 4, kBox},
    {"Power Amp volume", 5, kKnob},
    {"Power Amp Presence", 6, kKnob},
    {"Power Amp Depth", 7, kKnob},
    {"Power Amp Pentode Switch", 8, kSwitch},
    {"Miking OnOff", 9, kOnOff},
    {"Cab Box", 10, kBox},
    {"Mic Box", 11, kBox},
    {"Distance Slider", 12, kKnob},
    {"Center Slider", 13, kKnob},
    {"FrontBack Switch", 14, kSwitch},
    {"Phasmir Slider", 15, kKnob},
    {"Overload Slider", 16, kKnob},
    {"DryWet Slider", 17, kKnob},
    {"EQ OnOff", 18, kSwitch},
    {"Guitar Bass EQ Switch", 19, kStates},
    {"EQ Gain 0", 20, kKnob},
    {"EQ Gain 1", 21, kKnob},
    {"EQ Gain 2", 22, kKnob},
    {"EQ Gain 3", 23, kKnob},
    {"EQ Gain 4", 24, kKnob},
    {"EQ Gain 5", 25, kKnob},
    {"Exciter OnOff", 26, kSwitch},
    {"Exciter High", 27, kKnob},
    {"Exciter Low", 28, kKnob},
    {"Comp OnOff", 29, kSwitch},
    {"Comp Threshold", 30, kKnob},
    {"Comp Ratio", 31, kKnob},
    {"Comp Attack", 32, kKnob},
    {"Comp Release", 33, kKnob},
    {"Comp MakeUp", 34, kKnob},
    {"Rev OnOff", 35, kSwitch},
    {"Reverb type ComboBox", 36, kBox},
    {"Reverb Delay", 37, kKnob},
    {"Reverb Feedback", 38, kKnob},
    {"Reverb Low Pass", 39, kKnob},
    {"Reverb Dry Wet", 40, kKnob},
    {"EQ Freq 0", 41, kKnob},
    {"EQ Freq 1", 42, kKnob},
    {"EQ Freq 2", 43, kKnob},
    {"EQ Freq 3", 44, kKnob},
    {"EQ Freq 4", 45, kKnob},
    {"EQ Freq 5", 46, kKnob},
    {"EQ OnOff 0", 47, kOnOff},
    {"EQ OnOff 1", 48, kOnOff},
    {"EQ OnOff 2", 49, kOnOff},
    {"EQ OnOff 3", 50, kOnOff},
    {"EQ OnOff 4", 51, kOnOff},
    {"EQ OnOff 5", 52, kOnOff},
    {"Type EQ Switch LOW", 53, kStates},
    {"EQ Q 1", 54, kKnob},
    {"EQ Q 2", 55, kKnob},
    {"EQ Q 3", 56, kKnob},
    {"EQ Q 4", 57, kKnob},
    {"Type EQ Switch HIGH", 58, kStates},
};
} // namespace

// Looks each control up by its name, its slot and its descriptor number, and expects the same
// component from all three. A control wired to a neighbour's number fails at once.
TEST_F (ChannelEditorTest, EveryControlCarriesItsDescriptorAndRange)
{
    auto& editor = open();
    // Marks the slots the table covers. Whatever stays false is checked to be empty at the end.
    bool bound[VandrelEditor::kNumParamSlots] = {};
    for (const auto& c : kControls)
    {
        SCOPED_TRACE (c.name);
        auto* component = findChild (editor, c.name);
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (getNumParam (*component), c.k);
        EXPECT_EQ (editor.mpParamComponents[c.k], component);
        EXPECT_EQ (findByNumParam (editor, c.k), component);
        bound[c.k] = true;
        // Boxes are read through their ids, every other control through the widget interface.
        EXPECT_EQ (editor.mpParamEditorComponents[c.k] != nullptr, c.kind != kBox);

        // The expected limits come from the descriptor itself, so a change to the descriptor table
        // needs no change here, while a knob with limits of its own fails.
        const auto& d = gParameterDescriptors[c.k];
        switch (c.kind)
        {
            case kKnob:
            {
                auto* knob = dynamic_cast<VandrelSlider*> (component);
                ASSERT_NE (knob, nullptr);
                EXPECT_EQ (knob->getMinimum(), d.minimum);
                EXPECT_EQ (knob->getMaximum(), d.maximum);
                EXPECT_EQ (knob->getInterval(), d.step);
                EXPECT_EQ (knob->getDefaultValue(), d.defaultValue);
                EXPECT_EQ (knob->getTextValueSuffix(), juce::String (d.unit));
                EXPECT_EQ (knob->getDisplayTable() != nullptr, hasParameterStepTable (c.k));
                EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
                // The stored value is a fraction of the range: 0.0 on "Comp Threshold" stands at
                // the minimum, -63. The knob moves in whole steps, so it may lie up to half a step
                // away from the exact result.
                EXPECT_NEAR (knob->getValue(), valueOf (c.k) * d.range + d.minimum, d.step / 2);
                break;
            }
            case kOnOff:
            case kSwitch:
                ASSERT_NE (dynamic_cast<VandrelDrawableButton*> (component), nullptr);
                // A switch is on only above 0.5; exactly 0.5 still counts as off.
                EXPECT_EQ (editor.mpParamEditorComponents[c.k]->getValue(), valueOf (c.k) > 0.5f ? 1.0 : 0.0);
                break;
            case kStates:
                ASSERT_NE (dynamic_cast<VandrelImagesButton*> (component), nullptr);
                // Only the class is checked here. The states these switches start in are covered
                // by the next test.
                break;
            case kBox:
            {
                auto* box = dynamic_cast<juce::ComboBox*> (component);
                ASSERT_NE (box, nullptr);
                EXPECT_FALSE (box->isTextEditable());
                EXPECT_EQ (box->getTextWhenNoChoicesAvailable(), "(no choices)");
                break;
            }
        }
    }
    // The Arcade mode, the Arcade controls and the mixer strip have no control here.
    for (int k = 0; k < VandrelEditor::kNumParamSlots; ++k)
        if (!bound[k])
        {
            EXPECT_EQ (editor.mpParamComponents[k], nullptr) << k;
            EXPECT_EQ (editor.mpParamEditorComponents[k], nullptr) << k;
        }
    // This searches the components themselves, so it also finds a control that carries one of
    // these numbers without being entered in the arrays.
    for (int k : {2, 59, 63, 67, 68, 71, 72})
        EXPECT_EQ (findByNumParam (editor, k), nullptr) << k;
}

TEST_F (ChannelEditorTest, ControlsStartFromTheSelectedChannel)
{
    struct Case
    {
        int d;
        float value;
        const char* name;
        double shown; // knob value, button value, switch state or box id
    };
    // Box ids start at 1, and the box cases fit the value times 8, cut to a whole number, plus 1:
    // 0.875 gives 7 and so id 8, and 0.99 gives 7.92 and the same id. Switch states start at 0, so
    // 0.5 on the LOW switch is state 2.
    const Case cases[] = {
        {5, 0.5f, "Power Amp volume", 15},
        {30, 0.0f, "Comp Threshold", -63},
        {20, 1.0f, "EQ Gain 0", 20},
        {4, 0.875f, "Power Amp Models", 8},
        {4, 0.99f, "Power Amp Models", 8},
        {36, 1.0f, "Reverb type ComboBox", 9},
        {36, 0.5f, "Reverb type ComboBox", 5},
        {19, 0.5f, "Guitar Bass EQ Switch", 1},
        {53, 0.5f, "Type EQ Switch LOW", 2},
        {58, 1.0f, "Type EQ Switch HIGH", 4}, // a fifth state on a four-state switch
        {3, 1.0f, "Power Amp OnOff", 1},
        {9, 0.0f, "Miking OnOff", 0},
        {14, 1.0f, "FrontBack Switch", 1},
    };
    const int channel = 3;
    // The editor takes its channel when it is built, so the selection has to be made before
    // open().
    processor().miSelectedChannel = channel;
    setValue (5, 0.9f, 0); // another channel's value does not show
    for (const auto& c : cases)
    {
        setValue (c.d, c.value, channel);
        // A new editor is opened for every case, because the test is about the state it starts in
        // and not about later updates.
        auto& editor = open();
        EXPECT_EQ (editor.miChannel, channel);
        auto* component = findChild (editor, c.name);
        ASSERT_NE (component, nullptr) << c.name;
        // No case expects -1, so a component that is neither a box nor an editor widget fails the
        // comparison.
        double shown = -1;
        if (auto* box = dynamic_cast<juce::ComboBox*> (component))
            shown = box->getSelectedId();
        else if (auto* widget = dynamic_cast<VandrelEditorComponent*> (component))
            shown = widget->getValue();
        EXPECT_EQ (shown, c.shown) << c.name << " from " << c.value;
        // The microphone drawing keeps a front or back setting of its own, which must agree with
        // the switch from the start.
        if (c.d == kDescMikingFrontBack)
        {
            EXPECT_EQ (editor.mpMicPositioner->getFrontBack(), 1);
        }
    }
}

// The presence control has a cover of its own, for amplifier models without that setting. With the
// whole amplifier off, the large cover is shown and the small one is not.
TEST_F (ChannelEditorTest, SectionCoversFollowTheSwitchesAtTheStart)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> values;
        bool powerAmpCover, presenceCover, eqCover, exciterCover, compCover, reverbCover;
    };
    // The model value decides the presence cover: 0.5 leaves the control free and 0.375 covers it.
    // By the box rule of the test above these are ids 5 and 4, so the two cases stand on either
    // side of the change.
    const Case cases[] = {
        {"everything off",
         {{3, 0.0f}, {18, 0.0f}, {26, 0.0f}, {29, 0.0f}, {35, 0.0f}},
         true,
         false,
         true,
         true,
         true,
         true},
        {"everything on, push-pull model",
         {{3, 1.0f}, {4, 0.5f}, {18, 1.0f}, {26, 1.0f}, {29, 1.0f}, {35, 1.0f}},
         false,
         false,
         false,
         false,
         false,
         false},
        {"amplifier on, single-ended model",
         {{3, 1.0f}, {4, 0.375f}, {18, 0.0f}, {26, 0.0f}, {29, 0.0f}, {35, 0.0f}},
         false,
         true,
         true,
         true,
         true,
         true},
    };
    // Values stay set from one case to the next. Each case therefore gives all five section
    // switches, 3, 18, 26, 29 and 35, so that none is inherited.
    for (const auto& c : cases)
    {
        for (const auto& [d, v] : c.values)
            setValue (d, v);
        auto& editor = open();
        EXPECT_EQ (editor.mpPowerAmpCover->isVisible(), c.powerAmpCover) << c.what;
        EXPECT_EQ (editor.mpPresenceCover->isVisible(), c.presenceCover) << c.what;
        // The knob is disabled along with its cover. With the amplifier off it stays enabled, as
        // the presence cover is not shown then.
        EXPECT_EQ (editor.mpPowerAmpPresence->isEnabled(), !c.presenceCover) << c.what;
        // The model box and its arrow are hidden while the amplifier is off; it is not left to the
        // cover to lie over them.
        EXPECT_EQ (editor.mpPowerAmpModelBox->isVisible(), !c.powerAmpCover) << c.what;
        EXPECT_EQ (editor.mArrowButtons[VandrelEditor::kArrowModelNext]->isVisible(), !c.powerAmpCover) << c.what;
        EXPECT_EQ (editor.mpEqCover->isVisible(), c.eqCover) << c.what;
        EXPECT_EQ (editor.mpExciterCover->isVisible(), c.exciterCover) << c.what;
        EXPECT_EQ (editor.mpCompCover->isVisible(), c.compCover) << c.what;
        EXPECT_EQ (editor.mpReverbCover->isVisible(), c.reverbCover) << c.what;
        // The expanded equaliser has a separate cover, which stays hidden at the start even when
        // the equaliser is off.
        EXPECT_FALSE (editor.mpEqExpandedCover->isVisible()) << c.what;
        EXPECT_EQ (editor.mbEqOn, valueOf (18) != 0.0f) << c.what;
    }
}

TEST_F (ChannelEditorTest, ConstructionAndDestructionAreLogged)
{
    const int saved = giLogLevel.load();
    giLogLevel = 1;
    // Only text written after this point is searched, so lines left by editors of earlier tests
    // cannot satisfy the checks.
    const int before = getLogTextCopy().length();
    open();
    // Destroys the editor, which has to happen before the log is read because the destructor's
    // line is one of the two expected.
    mpHolder.reset();
    giLogLevel = saved;
    const auto written = getLogTextCopy().substring (before);
    EXPECT_TRUE (written.contains ("VandrelEditor ::VandrelEditor"));
    EXPECT_TRUE (written.contains ("~VandrelEditor()"));
}

// The pan knob shows "L30", "0" and "R30"; the value editor starts from that
// text, so every shown value must read back as itself when confirmed unchanged.
TEST (PanValueText, EveryShownPanReadsBackAsItself)
{
    // No editor is needed: the text conversion belongs to the slider, which is told here only its
    // name and the pan's descriptor number.
    VandrelSlider pan ("pan", kDescChannelPan);
    pan.setRange (-63.0, 63.0, 1.0);
    // The range is small enough to try in full: 63 values to each side and the centre, 127 in all.
    for (int v = -63; v <= 63; ++v)
    {
        const auto shown = pan.getTextFromValue (v);
        EXPECT_EQ (pan.getValueFromText (shown), (double)v) << "'" << shown << "'";
    }
    // Typed text may be looser than shown text: a small letter, a blank after the letter, blanks
    // in front or a plus sign. L makes the number negative, so "l12" is -12, and a letter without
    // a number means 0.
    const std::pair<const char*, double> typed[] = {{"l12", -12}, {"R 7", 7}, {"  L30", -30}, {"+R5", 5}, {"L", 0}};
    for (const auto& [text, value] : typed)
        EXPECT_EQ (pan.getValueFromText (text), value) << text;
}

// A channel on one of its user impulses opens on it: the box and the panel
// are filled while the editor is still being built, before its meters and
// the warning's tooltip exist.
TEST_F (ChannelEditorTest, AChannelOnAUserImpulseOpensOnIt)
{
    // JUCE only picks an unused name here and creates nothing, so the folder is made in the next
    // step.
    const auto folder = juce::File::createTempFile ("impulses");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("hall.wav");
    // The file has to exist under its name; the test does not need it to hold playable sound.
    ASSERT_TRUE (file.replaceWithText ("RIFF"));
    processor().setUserImpulseFolder (folder.getFullPathName());
    processor().addUserImpulseToChannel (0, file.getFullPathName());
    ASSERT_EQ (processor().getNumUserImpulses (0), 1);

    // The browser item must describe the same file that was added to the channel, by name and by
    // path, or the selection and the channel's impulse would not agree.
    CabinetListItem item;
    item.valid = true;
    item.isCabinet = false;
    item.instrumentType = 2;
    item.location = 0;
    item.name = file.getFileName();
    item.path = file.getFullPathName();
    processor().setCabSelected (item, 0);
    // The cabinet value counts in thousandths, with the user impulses after the official cabinets.
    // With 20 official ones, the channel's first impulse would be 21, stored as 0.021.
    setValue (kDescMikingCabinet, (float)(processor().getNumOfficialCabinets() + 1) * 0.001f);

    for (const float s : {0.5f, 0.75f, 1.0f})
    {
        auto& editor = open (s);
        EXPECT_FALSE (editor.mpMicPositioner->isVisible()) << s;
        // Painting lays out the impulse view.
        (void)holder().createComponentSnapshot (holder().getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (editor.mpMikingCover->isVisible()) << s;
        // The expected place goes through the same scaling helper, number by number. At 0.75 a
        // left edge of 670 does not come out whole, and the test then rounds as the helper does.
        EXPECT_EQ (editor.mpCabNameLabel->getBounds(),
                   juce::Rectangle<int> (scaleCoordinate (670, s), scaleCoordinate (542, s), scaleCoordinate (504, s),
                                         scaleCoordinate (40, s)))
            << s;
    }
    // The editor goes before the folder, so that nothing still shows or reads the impulse file
    // when it is deleted.
    mpHolder.reset();
    folder.deleteRecursively();
}
