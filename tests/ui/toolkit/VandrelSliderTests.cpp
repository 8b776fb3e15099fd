/*
 * Checks the slider's texts in both directions, its mouse and wheel handling, and the value box
 * with its modal editor. Mouse events are built by mouseAt and passed straight to the handlers, so
 * no real pointer is needed, and SliderRecorder keeps what the listener heard, in order. The value
 * box tests go through runValueEditor, which schedules the answer before it opens the editor,
 * because opening does not return until the editor is closed. Their sliders borrow a look from the
 * fixture.
 */
#include "ui/toolkit/VandrelSlider.h"

#include "core/ParameterTables.h"
#include "ui/support/GuiFixture.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
// What a slider told its listener, in order.
struct SliderRecorder : juce::Slider::Listener
{
    enum Kind
    {
        kValue,
        kDragStart,
        kDragEnd
    };
    struct Event
    {
        Kind kind;
        double value;
    };

    // The value is read during the callback, so an event holds what a listener would see at that
    // moment and not the final value.
    void sliderValueChanged (juce::Slider* slider) override { events.push_back ({kValue, slider->getValue()}); }
    void sliderDragStarted (juce::Slider* slider) override { events.push_back ({kDragStart, slider->getValue()}); }
    void sliderDragEnded (juce::Slider* slider) override { events.push_back ({kDragEnd, slider->getValue()}); }

    // Drops the values, for tests where only the order of the notifications matters.
    std::vector<Kind> kinds() const
    {
        std::vector<Kind> all;
        for (const auto& e : events)
            all.push_back (e.kind);
        return all;
    }

    std::vector<Event> events;
};

// A slider as an editor sets one up: range, interval, unit, default, value.
std::unique_ptr<VandrelSlider> makeSlider (int parameterNumber, double minimum, double maximum, double interval,
                                           const juce::String& suffix = {}, bool withTable = false)
{
    auto slider = std::make_unique<VandrelSlider> ("slider", parameterNumber);
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider->setRange (minimum, maximum, interval);
    slider->setTextValueSuffix (suffix);
    // With a table, values are steps and texts show the entries at those steps. Without one the
    // text is the number itself.
    if (withTable)
        slider->setDisplayTable (getParameterStepTable (parameterNumber));
    slider->setBounds (0, 0, 100, 120);
    return slider;
}

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                          juce::Point<float> downPosition, bool dragged = false)
{
    // One time serves for both press and event, so the event never looks like a long press. The
    // click count is 1, and the dragged flag alone decides whether the mouse counts as moved since
    // the press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, downPosition, now, 1, dragged);
}

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kAltLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

//==============================================================================
TEST (VandrelSliderText, ValuesShowTheirTableEntryDecimalsAndUnit)
{
    // How many decimals are shown depends on the parameter: 71 has one, 33 and 67 have none, and
    // 54 keeps two even when the last is a zero.
    struct Case
    {
        int parameter;
        const char* suffix;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {71, " dB", 90, "0 dB"},      {71, " dB", 127, "12 dB"},    // whole entries show no decimals
        {71, " dB", 62, "-12.6 dB"},  {71, " dB", 63, "-12.1 dB"},  // -12.64 and -12.11
        {71, " dB", 0, "-97.6 dB"},   {71, " dB", 89.4, "-0.4 dB"}, // step int (v + 0.5)
        {33, " ms", 64, "74 ms"},     {33, " ms", 100, "249 ms"},   // no decimals
        {31, ":1", 40, "5:1"},        {31, ":1", 41, "5.1:1"},      {54, "", 3, "0.10"}, // two decimals kept
        {67, " dB", 89, "0 dB"},      {67, " dB", 0, "-98 dB"},                          // -0.38 and -97.61 rounded
        {42, " Hz", 127, "20000 Hz"}, {32, " ms", 0, "0.1 ms"},     {71, " dB", -3, "-97.6 dB"},
        {71, " dB", 500, "12 dB"}, // beyond the table: its ends
    };
    for (const auto& c : cases)
    {
        auto slider = makeSlider (c.parameter, 0, 127, 1, c.suffix, true);
        // The value goes straight to the conversion and is never set on the slider. So -3 and 500
        // are not cut by the slider's range, and it is the table lookup that has to limit them.
        EXPECT_EQ (slider->getTextFromValue (c.value), juce::String (c.text))
            << "parameter " << c.parameter << " value " << c.value;
    }
}

TEST (VandrelSliderText, PanShowsItsSideAndNoUnit)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The number comes first, so that the text shown reads back as the same pan.
    const Case cases[] = {{-0.4, "0L"}, {0, "0"}, {30, "30R"}, {-30, "30L"}, {-12.4, "12L"}, {63, "63R"}};
    // Side and number come from different steps: the side from the sign of the raw value, the
    // number after rounding. That is why -0.4 reads "0L" while an exact 0 has no side.
    for (const auto& c : cases)
    {
        // A unit is set, yet none of the expected texts contains it.
        auto slider = makeSlider (kDescChannelPan, -63, 63, 1, " %");
        EXPECT_EQ (slider->getTextFromValue (c.value), juce::String (c.text)) << c.value;
    }
}

TEST (VandrelSliderText, WithoutATableTheFrameworksDecimalsApply)
{
    auto twoDecimals = makeSlider (5, 0, 10, 0.01, " %");
    twoDecimals->setNumDecimalPlacesToDisplay (2);
    EXPECT_EQ (twoDecimals->getTextFromValue (1.234), "1.23 %");

    auto whole = makeSlider (5, 0, 10, 1, " %");
    whole->setNumDecimalPlacesToDisplay (0);
    EXPECT_EQ (whole->getTextFromValue (7.2), "7 %");

    // A table given for a parameter that has none changes nothing.
    auto noTable = makeSlider (5, 0, 10, 1, " %");
    noTable->setDisplayTable (gStepTableLevelDb);
    noTable->setNumDecimalPlacesToDisplay (0);
    EXPECT_EQ (noTable->getTextFromValue (7.0), "7 %");
    // Parsing leaves the table aside as well: 7 stays 7 and is not taken for a level whose nearest
    // step is wanted.
    EXPECT_EQ (noTable->getValueFromText ("7 %"), 7.0);
}

TEST (VandrelSliderText, TypedTextsParseAsTheEditorExpects)
{
    // With a table the number read is matched to the nearest entry and the result is that entry's
    // step, so the ends of the table also limit it. Without one the number is the result, after
    // leading plus signs and spaces have been skipped. For the pan an L before or after the number
    // makes it negative.
    struct Case
    {
        int parameter;
        const char* suffix;
        bool table;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {71, " dB", true, "-12", 63}, // nearest entry -12.11
        {71, " dB", true, "-12 dB", 63},  {71, " dB", true, "  0 dB", 90}, {71, " dB", true, "-500", 0},
        {71, " dB", true, "999", 127},    {71, " dB", true, "abc", 90}, // no digits: 0, the 0 dB step
        {33, " ms", true, "75", 64},                                    // halfway between 74 and 76: the lower step
        {5, " %", false, "++ 12", 12},    {5, " %", false, "+ +12 %", 12}, {5, " %", false, "abc", 0},
        {5, " %", false, "1,5", 1}, // a comma ends the number
        {5, " %", false, "-3.5 %", -3.5}, {5, " %", false, "2.5%", 2.5},   {5, " %", false, "", 0},
        {72, "", false, "30L", -30},      {72, "", false, "30R", 30},      {72, "", false, "-30", -30},
        {72, "", false, "R30", 30},       {72, "", false, "L30", -30},     {72, "", false, "  12 L", -12},
        {5, "", false, "30L", 30}, // the sign rule is the pan's alone
    };
    for (const auto& c : cases)
    {
        // The range is wide and has no interval, so neither limits nor snapping can be the reason
        // for a result such as -3.5.
        auto slider = makeSlider (c.parameter, -1000, 1000, 0, c.suffix, c.table);
        EXPECT_EQ (slider->getValueFromText (c.text), c.value) << "parameter " << c.parameter << " '" << c.text << "'";
    }
}

TEST (VandrelSliderText, EveryShownStepReadsBackAsItself)
{
    // Arcade Level shows whole decibels, so -0.38 and 0 both read "0": it is
    // the one table whose texts do not all come back.
    for (int parameter : {31, 32, 33, 41, 42, 46, 54, 71})
    {
        // A round trip needs a different text for each step: if two neighbouring steps showed the
        // same one, the search for the nearest entry could give back only one of them.
        auto slider = makeSlider (parameter, 0, 127, 1, " unit", true);
        for (int step = 0; step < kNumSteps; ++step)
        {
            // removeCharacters takes out each of the given characters wherever it stands, not the
            // word as a whole. The numbers contain none of them, so only the unit goes.
            const auto shown = slider->getTextFromValue (step).removeCharacters (" unit");
            EXPECT_EQ (slider->getValueFromText (shown), (double)step)
                << "parameter " << parameter << " step " << step << " '" << shown << "'";
        }
    }
}

//==============================================================================
TEST (VandrelSlider, EditorComponentInterfaceReadsAndWritesTheSliderValue)
{
    auto slider = makeSlider (5, 0, 10, 0.5);
    SliderRecorder recorder;
    slider->addListener (&recorder);
    // The calls below go through the base interface, which is how code that knows only editor
    // components reaches the slider.
    VandrelEditorComponent& widget = *slider;

    widget.setValue (3.5, juce::dontSendNotification);
    EXPECT_EQ (widget.getValue(), 3.5);
    EXPECT_TRUE (recorder.events.empty()) << "mirroring a value tells nobody";

    widget.setValue (4.0, juce::sendNotificationSync);
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (recorder.events[0].value, 4.0);
    // The recorder was created after the slider and is destroyed before it, so it has to be
    // removed or the slider would keep a dangling listener.
    slider->removeListener (&recorder);
}

TEST (VandrelSlider, AltClickRestoresTheDefaultInsideOneGesture)
{
    // The start value of 10 differs from the default of 90, so the restore is a real change that a
    // listener must hear about.
    auto slider = makeSlider (5, 0, 127, 1);
    slider->setDefaultValue (90);
    slider->setValue (10, juce::dontSendNotification);
    SliderRecorder recorder;
    slider->addListener (&recorder);

    // Press and release are at the same point, so nothing here can count as a drag.
    const juce::Point<float> at (50, 50);
    slider->mouseDown (mouseAt (*slider, at, kAltLeft, at));
    EXPECT_EQ (slider->getValue(), 90.0) << "set synchronously, at the press";
    slider->mouseUp (mouseAt (*slider, at, kAltLeft, at));

    // The whole list is compared: the change must lie between start and end, and nothing may be
    // sent twice. Listeners that group changes by gesture then see the restore as one.
    EXPECT_EQ (recorder.kinds(), (std::vector<SliderRecorder::Kind>{SliderRecorder::kDragStart, SliderRecorder::kValue,
                                                                    SliderRecorder::kDragEnd}));
    EXPECT_EQ (recorder.events[1].value, 90.0);

    // A click without ALT leaves the value alone.
    recorder.events.clear();
    slider->mouseDown (mouseAt (*slider, at, kLeft, at));
    slider->mouseUp (mouseAt (*slider, at, kLeft, at));
    EXPECT_EQ (slider->getValue(), 90.0);
    slider->removeListener (&recorder);
}

TEST (VandrelSlider, DragsMoveTheValueUnlessAltIsHeldOrTheSliderIsDisabled)
{
    struct Case
    {
        const char* what;
        bool alt;
        bool parentDisabled;
        bool moves;
    };
    const Case cases[] = {
        {"plain drag", false, false, true}, {"ALT drag", true, false, false}, {"disabled parent", false, true, false}};
    for (const auto& c : cases)
    {
        // Declared before the slider, so the slider is destroyed first and takes itself out of a
        // parent that still exists.
        juce::Component parent;
        auto slider = makeSlider (5, 0, 127, 1);
        parent.addAndMakeVisible (*slider);
        // The slider itself stays enabled. A component counts as disabled when its parent is, and
        // the handlers have to respect that too.
        parent.setEnabled (!c.parentDisabled);
        slider->setValue (40, juce::dontSendNotification);
        SliderRecorder recorder;
        slider->addListener (&recorder);

        const juce::Point<float> start (50, 60), end (50, 10);
        const auto mods = c.alt ? kAltLeft : kLeft;
        // The press is made without ALT even in the ALT case. With it the press would restore the
        // default value, and the test could not tell whether the drag had been ignored.
        slider->mouseDown (mouseAt (*slider, start, kLeft, start));
        slider->mouseDrag (mouseAt (*slider, end, mods, start, true));
        slider->mouseUp (mouseAt (*slider, end, mods, start, true));

        // Only whether the value moved is checked, not how far, since the distance depends on the
        // framework's drag sensitivity.
        EXPECT_EQ (slider->getValue() != 40.0, c.moves) << c.what << ": " << slider->getValue();
        if (c.parentDisabled)
        {
            EXPECT_TRUE (recorder.events.empty()) << "a disabled slider starts no gesture";
        }
        else
        {
            // This also covers the ALT drag: the value stays, but the gesture begun by the press
            // is still opened and closed properly.
            ASSERT_FALSE (recorder.events.empty()) << c.what;
            EXPECT_EQ (recorder.kinds().front(), SliderRecorder::kDragStart) << c.what;
            EXPECT_EQ (recorder.kinds().back(), SliderRecorder::kDragEnd) << c.what;
        }
        slider->removeListener (&recorder);
    }
}

TEST (VandrelSlider, WheelStepsOneIntervalWithinTheRange)
{
    struct Case
    {
        double start;
        float deltaY;
        double expected;
    };
    // Only the direction counts, not the amount: 0.1 goes up by a full 0.5 and -0.3 goes down by
    // the same. A deltaY of 0 is not an upward movement, so it falls into the downward case.
    const Case cases[] = {
        {5.0, 0.1f, 5.5},  {5.0, -0.3f, 4.5}, {10.0, 1.0f, 10.0}, // the maximum holds
        {0.0, -1.0f, 0.0},                                        // and the minimum
        {5.0, 0.0f, 4.5},                                         // a horizontal movement steps down
    };
    for (const auto& c : cases)
    {
        auto slider = makeSlider (5, 0, 10, 0.5);
        slider->setValue (c.start, juce::dontSendNotification);
        SliderRecorder recorder;
        slider->addListener (&recorder);

        // The empty braces set the fields that are not assigned below to zero or false; otherwise
        // they would be undefined.
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = c.deltaY == 0.0f ? 0.4f : 0.0f;
        wheel.deltaY = c.deltaY;
        slider->mouseWheelMove (mouseAt (*slider, {50, 50}, {}, {50, 50}), wheel);

        EXPECT_EQ (slider->getValue(), c.expected) << c.start << " by " << c.deltaY;
        // At a limit the step leads back to the same value, and then the listener must hear
        // nothing.
        EXPECT_EQ (recorder.events.size(), c.expected != c.start ? 1u : 0u) << "told synchronously, only of a change";
        slider->removeListener (&recorder);
    }

    auto disabled = makeSlider (5, 0, 10, 0.5);
    disabled->setValue (5.0, juce::dontSendNotification);
    disabled->setEnabled (false);
    juce::MouseWheelDetails up{};
    up.deltaY = 1.0f;
    disabled->mouseWheelMove (mouseAt (*disabled, {50, 50}, {}, {50, 50}), up);
    EXPECT_EQ (disabled->getValue(), 5.0);
}

//==============================================================================
// Sliders with the plug-in's look, whose value box is the slider's own label.
class VandrelSliderValueBox : public guitest::GuiTest
{
protected:
    // The interval is fixed at 1. The look creates the box as a VandrelSliderLabel, and this is
    // the label that getValueBox returns.
    std::unique_ptr<VandrelSlider> makeBoxedSlider (int parameterNumber, double minimum, double maximum,
                                                    const juce::String& suffix = {}, bool withTable = false)
    {
        auto slider = makeSlider (parameterNumber, minimum, maximum, 1, suffix, withTable);
        slider->setLookAndFeel (&mLook);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
        return slider;
    }

    // Opens the value editor through open, answers it with answer (the editor
    // is open and modal then) and checks that it ran.
    void runValueEditor (const std::function<void()>& open,
                         const std::function<void (VandrelSliderTextEditor&)>& answer)
    {
        // Has to come before open(), which blocks in the editor's modal state: an answer scheduled
        // afterwards would never run, because nothing would close the editor.
        scheduleModalAnswer (
            [answer] (juce::Component& modal)
            {
                auto* editor = dynamic_cast<VandrelSliderTextEditor*> (&modal);
                // A failure here leaves only this callback and not the whole test. It keeps answer
                // from being called with a null editor.
                ASSERT_NE (editor, nullptr) << "the modal component is the value editor";
                answer (*editor);
            });
        open();
        // Without this check a test whose editor never opened would skip the expectations inside
        // answer and still pass.
        EXPECT_TRUE (modalWasAnswered());
    }

    // Hands the key straight to the editor, so the test needs neither a window nor the keyboard
    // focus.
    static void press (juce::TextEditor& editor, int keyCode) { editor.keyPressed (juce::KeyPress (keyCode)); }

    // A member of the fixture, so it outlives the sliders, which are local to the test bodies.
    VandrelLookAndFeel mLook;
};

TEST_F (VandrelSliderValueBox, LookAndFeelGivesEverySliderItsOwnValueBox)
{
    auto slider = makeBoxedSlider (5, 0, 127);
    auto* box = slider->getValueBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    auto plain = makeSlider (5, 0, 127, 1);
    plain->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    plain->setLookAndFeel (&mLook);
    EXPECT_EQ (plain->getValueBox(), nullptr);
    plain->showValueEditor(); // nothing to edit in: returns at once
    plain->setLookAndFeel (nullptr);
    slider->setLookAndFeel (nullptr);
}

TEST_F (VandrelSliderValueBox, EveryWayOutOfTheValueEditorAppliesItsText)
{
    // There is no way to cancel: escape, loss of focus and a click elsewhere apply the text just
    // as return does. All four must therefore lead to the same value and the same single event.
    struct Case
    {
        const char* way;
        std::function<void (VandrelSliderTextEditor&)> leave;
    };
    const Case cases[] = {
        {"return", [] (VandrelSliderTextEditor& e) { press (e, juce::KeyPress::returnKey); }},
        {"escape", [] (VandrelSliderTextEditor& e) { press (e, juce::KeyPress::escapeKey); }},
        {"focus loss", [] (VandrelSliderTextEditor& e) { e.focusLost (juce::Component::focusChangedDirectly); }},
        {"click elsewhere",
         [] (VandrelSliderTextEditor& e)
         {
             // A click is recognised by the mouse button in this global state. The old state is
             // put back afterwards, since it is shared with everything else in the process.
             const auto before = juce::ModifierKeys::currentModifiers;
             juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
             juce::Component elsewhere;
             EXPECT_FALSE (e.canModalEventBeSentToComponent (&elsewhere)) << "the click goes nowhere else";
             juce::ModifierKeys::currentModifiers = before;
         }},
    };
    for (const auto& c : cases)
    {
        // Value 90 of this table is 0 dB, so the editor opens with the single character "0". The
        // typed -12 lies closest to the entry -12.11 at step 63.
        auto slider = makeBoxedSlider (kDescChannelVolume, 0, 127, " dB", true);
        slider->setValue (90, juce::dontSendNotification);
        SliderRecorder recorder;
        slider->addListener (&recorder);

        runValueEditor ([&] { slider->showValueEditor(); },
                        [&] (VandrelSliderTextEditor& editor)
                        {
                            EXPECT_EQ (editor.getText(), "0") << "the unit is not part of the edit";
                            EXPECT_EQ (editor.getHighlightedRegion().getLength(), 1) << "all of it selected";
                            editor.setText ("-12");
                            c.leave (editor);
                        });

        EXPECT_EQ (slider->getValue(), 63.0) << c.way << ": the step nearest -12 dB";
        // Leaving the editor applies the text once; a second event would mean that the closing had
        // applied it again.
        ASSERT_EQ (recorder.events.size(), 1u) << c.way;
        EXPECT_EQ (recorder.events[0].value, 63.0);
        EXPECT_FALSE (slider->getValueBox()->isEditingValue());
        EXPECT_EQ (slider->getValueBox()->getValueEditor(), nullptr) << "the editor is gone with its edit";
        slider->removeListener (&recorder);
        slider->setLookAndFeel (nullptr);
    }
}

TEST_F (VandrelSliderValueBox, ValueEditorCoversTheBoxInWhiteWithTheUnitsCharactersRemoved)
{
    auto slider = makeBoxedSlider (kDescChannelVolume, 0, 127, " dB", true);
    slider->setValue (62, juce::dontSendNotification);
    auto* box = slider->getValueBox();

    runValueEditor ([&] { slider->showValueEditor(); },
                    [&] (VandrelSliderTextEditor& editor)
                    {
                        EXPECT_EQ (editor.getText(), "-12.6");
                        EXPECT_EQ (editor.getParentComponent(), box);
                        EXPECT_EQ (editor.getBounds(), box->getLocalBounds());
                        EXPECT_FLOAT_EQ (editor.getFont().getHeight(), (float)box->getHeight() * 1.1f);
                        EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::white);
                        EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colours::black);
                        EXPECT_TRUE (box->isEditingValue());
                        // There is no mouse over the slider and no pin, so the open editor is the
                        // only reason left for the box to stay visible.
                        slider->updateValueBoxVisibility();
                        EXPECT_TRUE (box->isVisible()) << "the box shows while it is edited";
                        press (editor, juce::KeyPress::escapeKey);
                    });
    // The text was rounded from -12.64 to -12.6. Read back, it is 0.04 away from its own entry and
    // about 0.5 from the next one, so step 62 is found again.
    EXPECT_EQ (slider->getValue(), 62.0) << "an unchanged text keeps its step";
    slider->setLookAndFeel (nullptr);
}

TEST_F (VandrelSliderValueBox, PanConfirmedUnchangedKeepsItsSide)
{
    // The side is part of the text to be edited, because the number alone would read back as +30
    // and move the pan to the other side.
    auto slider = makeBoxedSlider (kDescChannelPan, -63, 63);
    slider->setValue (-30, juce::dontSendNotification);
    runValueEditor ([&] { slider->showValueEditor(); },
                    [] (VandrelSliderTextEditor& editor)
                    {
                        EXPECT_EQ (editor.getText(), "30L");
                        press (editor, juce::KeyPress::returnKey);
                    });
    EXPECT_EQ (slider->getValue(), -30.0);
    slider->setLookAndFeel (nullptr);
}

TEST_F (VandrelSliderValueBox, ClickOnTheBoxOrDoubleClickOnTheSliderOpensTheEditor)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool dragged;
        bool inside;
        bool opens;
    };
    // The box reacts to the release, and only if it is a left click that was not dragged and ends
    // inside the box. Each of the last three cases breaks one of these conditions.
    const Case cases[] = {
        {"left click", kLeft, false, true, true},
        {"right click", juce::ModifierKeys::rightButtonModifier, false, true, false},
        {"drag", kLeft, true, true, false},
        {"release outside", kLeft, false, false, false},
    };
    for (const auto& c : cases)
    {
        auto slider = makeBoxedSlider (5, 0, 127);
        auto* box = slider->getValueBox();
        const juce::Point<float> down (5, 5);
        const auto up = c.inside ? down : juce::Point<float> (-20, 5);

        // Scheduled even where no editor is expected: should one open by mistake, it is closed
        // again and the test fails instead of hanging. Any modal component is accepted here,
        // whatever its type.
        scheduleModalAnswer ([] (juce::Component& modal) { modal.exitModalState (0); }, 200);
        box->mouseUp (mouseAt (*box, up, c.mods, down, c.dragged));
        EXPECT_EQ (modalWasAnswered(), c.opens) << c.what;
        slider->setLookAndFeel (nullptr);
    }

    auto slider = makeBoxedSlider (5, 0, 127);
    // The double click goes to the slider's own area, not to the box, and must open the same
    // editor.
    runValueEditor (
        [&] {
            slider->mouseDoubleClick (mouseAt (*slider, {50, 50}, kLeft, {50, 50}));
        },
        [] (VandrelSliderTextEditor& editor) { press (editor, juce::KeyPress::escapeKey); });
    slider->setLookAndFeel (nullptr);
}

TEST_F (VandrelSliderValueBox, ParameterNumberIsThePropertyEditorsFindWidgetsBy)
{
    juce::Component editor;
    auto slider = makeSlider (kDescChannelPan, -63, 63, 1);
    editor.addAndMakeVisible (*slider);
    // The number set here differs from the one given to the constructor, and the lookups below
    // have to find the slider by this one.
    setNumParam (*slider, 142);
    EXPECT_EQ (getNumParam (*slider), 142);
    EXPECT_EQ (findByNumParam (editor, 142), slider.get());
    EXPECT_EQ (getNumParam (editor), -1) << "a component without one";
}

TEST_F (VandrelSliderValueBox, SliderBuiltUnderTheDefaultLookOwnsItsValueBox)
{
    // Editors install their look as the default before they build their controls.
    VandrelLookAndFeel::installAsDefault (std::make_shared<VandrelLookAndFeel>());
    // No look is set on this slider and no box style is chosen, so its value box has to come from
    // the default look alone.
    VandrelSlider slider ("slider", kDescChannelVolume);
    slider.setRange (0, 127, 1);
    slider.setDisplayTable (getParameterStepTable (kDescChannelVolume));
    slider.setValue (90, juce::dontSendNotification);
    slider.setBounds (0, 0, 200, 40);

    auto* box = slider.getValueBox();
    ASSERT_NE (box, nullptr);
    runValueEditor (
        [&] {
            box->mouseUp (mouseAt (*box, {5, 5}, kLeft, {5, 5}));
        },
        [] (VandrelSliderTextEditor& editor)
        {
            EXPECT_EQ (editor.getText(), "0");
            press (editor, juce::KeyPress::escapeKey);
        });
    // Takes back the default installed above, so that it does not stay in place for later tests.
    VandrelLookAndFeel::releaseDefault();
}

TEST_F (VandrelSliderValueBox, SliderDeletedWhileItsValueIsEditedIsLeftAlone)
{
    auto slider = makeBoxedSlider (5, 0, 127);
    // Turns null by itself when the slider is deleted, which makes the deletion visible after the
    // owning pointer has been reset.
    juce::Component::SafePointer<VandrelSlider> watch (slider.get());
    // The owning pointer is reset while showValueEditor is still running, so the call is made
    // through a plain pointer. Once the modal state has ended, that function must not touch the
    // slider's members again.
    auto* raw = slider.get();
    runValueEditor ([&] { raw->showValueEditor(); },
                    [&] (VandrelSliderTextEditor&)
                    {
                        slider->setLookAndFeel (nullptr);
                        slider.reset(); // the editor goes with its box
                    });
    EXPECT_EQ (watch, nullptr);
}

TEST_F (VandrelSliderValueBox, BoxShowsWhilePinnedAndNeverWhileHidden)
{
    // A pin or its removal acts on the box at once, while the tests for hiding ask for the update
    // themselves. The countdown tells the states apart: 0 at the start, 15 once the box is pinned
    // and -1 after the pin is taken away.
    auto slider = makeBoxedSlider (5, 0, 127);
    auto* box = slider->getValueBox();
    EXPECT_EQ (slider->getValueBoxCountdown(), 0);

    slider->updateValueBoxVisibility();
    EXPECT_FALSE (box->isVisible()) << "no mouse, no pin, no edit";

    slider->setValueBoxPinned (true);
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (slider->getValueBoxCountdown(), 15);

    slider->setValueBoxHidden (true);
    slider->updateValueBoxVisibility();
    EXPECT_FALSE (box->isVisible()) << "hidden wins over the pin";

    slider->setValueBoxHidden (false);
    // The pin was still set when the hiding ended. Removing it must hide the box immediately and
    // not wait for the countdown to run out.
    slider->setValueBoxPinned (false);
    EXPECT_FALSE (box->isVisible());
    EXPECT_EQ (slider->getValueBoxCountdown(), -1);
    slider->setLookAndFeel (nullptr);
}
} // namespace
