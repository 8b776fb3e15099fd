/*
 * Converts a parameter's value to text and back, and edits that text in place inside a nested
 * message loop. A click on the value box or a double click on the slider leads to showValueEditor,
 * which hands the box the current text, waits in runValueEditor until a listener callback or a
 * mouse press ends the loop, and parses the text left behind into a new value. Either component
 * can be deleted during that wait, so the code after it checks a SafePointer first. Whether the
 * box shows is worked out afresh from flags and mouse state in updateValueBoxVisibility.
 */
#include "ui/toolkit/VandrelSlider.h"

#include "core/InterfaceResources.h"
#include "core/ParameterTables.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPinnedTicks = 15;
} // namespace

//==============================================================================
VandrelSlider::VandrelSlider (const juce::String& name, int parameterNumber)
    : juce::Slider (name), miParameterNumber (parameterNumber)
{
    setBufferedToImage (true);
    // The framework made the value box while this was still a plain slider,
    // so a box of ours would not know its owner: make it again, and the text
    // with this slider's own conversion.
    lookAndFeelChanged();
    updateText();
}

// Only records the wish: the box itself changes at the next updateValueBoxVisibility, unlike with
// a pin, which takes effect at once.
void VandrelSlider::setValueBoxHidden (bool hidden)
{
    mbValueBoxHidden = hidden;
}

void VandrelSlider::setValueBoxPinned (bool pinned)
{
    mbValueBoxPinned = pinned;
    // Pinning again restarts the full count, and releasing leaves -1, which no running countdown
    // starts from.
    miValueBoxCountdown = pinned ? kPinnedTicks : -1;
    updateValueBoxVisibility();
}

// The first form that applies wins: step table, then pan, then the framework's plain text. The
// table branch adds the unit itself.
juce::String VandrelSlider::getTextFromValue (double value)
{
    // A table given for a parameter without one falls back to the plain text.
    if (mpDisplayTable != nullptr && hasParameterStepTable (miParameterNumber))
        return formatStepTableValue (miParameterNumber, value) + getTextValueSuffix();

    juce::String panText;
    if (formatPanValue (miParameterNumber, value, panText))
        return panText;

    return juce::Slider::getTextFromValue (value);
}

// Undoes getTextFromValue for typed text. The unit is cut off first, then a step table gets the
// number, then the pan form is tried, and what is left counts as a plain number. Text without
// digits gives 0, not an error.
double VandrelSlider::getValueFromText (const juce::String& text)
{
    auto t = text.trimStart();
    const auto suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && t.endsWith (suffix))
        t = t.dropLastCharacters (suffix.length());

    // A plus is not among the characters collected below, so "+3" would otherwise read as an empty
    // number, 0.
    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    // A comma ends the number: "1,5" reads 1.
    const double number = t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue();

    if (mpDisplayTable != nullptr)
    {
        // A negative result means that no step matches; the number then goes on to the readings
        // below.
        const int step = findParameterStep (miParameterNumber, number);
        if (step >= 0)
            return (double)step;
    }

    // The pan shows "L30" and "R30": that form, typed or confirmed unchanged
    // in the value editor, reads back as the value it shows.
    if (miParameterNumber == kDescChannelPan)
    {
        // Empty text is no special case: its first character reads as the terminating zero, which
        // is neither side.
        const auto side = juce::CharacterFunctions::toUpperCase (t[0]);
        if (side == 'L' || side == 'R')
        {
            // The letter alone decides the sign: "L30", "l 30" and "L-30" all give -30.
            const double magnitude =
                std::abs (t.substring (1).trimStart().initialSectionContainingOnly ("0123456789.,-").getDoubleValue());
            return side == 'L' ? -magnitude : magnitude;
        }
    }

    double value = number;
    applyPanTextSign (miParameterNumber, t, value);
    return value;
}

VandrelSliderLabel* VandrelSlider::getValueBox() const
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<VandrelSliderLabel*> (child))
            return box;
    return nullptr;
}

void VandrelSlider::updateValueBoxVisibility()
{
    auto* box = getValueBox();
    if (box == nullptr)
        return;

    // The box counts as hovered together with its children, so it stays up while the pointer is
    // over the box and no longer over the slider.
    const bool visible = !mbValueBoxHidden && (isMouseOverOrDragging() || box->isMouseOver (true) ||
                                               box->isEditingValue() || mbValueBoxPinned);
    box->setVisible (visible);
}

void VandrelSlider::showValueEditor()
{
    auto* box = getValueBox();
    if (box == nullptr || box->isEditingValue())
        return;

    // The unit's characters go wherever they stand ("dB" takes every d and B).
    box->setValueText (getTextFromValue (getValue()).removeCharacters (getTextValueSuffix()));

    // The modal loop dispatches other events, and one of them may delete this slider together with
    // its box. After it, neither may be touched until both checks below have passed.
    juce::Component::SafePointer<VandrelSlider> alive (this);
    if (!box->runValueEditor() || alive == nullptr)
        return;
    juce::Slider::setValue (getValueFromText (box->getValueText()), juce::sendNotificationSync);
}

void VandrelSlider::mouseDown (const juce::MouseEvent& e)
{
    // The press can run callbacks that delete the slider. The default is set after the framework
    // has handled the press, so it is the value that remains.
    juce::Component::SafePointer<VandrelSlider> alive (this);
    juce::Slider::mouseDown (e);
    if (alive != nullptr && e.mods.isAltDown())
        juce::Slider::setValue (mdDefaultValue, juce::sendNotificationSync);
}

// The drag that follows an ALT-click is dropped, or the smallest movement would take the value
// away from the default just set.
void VandrelSlider::mouseDrag (const juce::MouseEvent& e)
{
    // isEnabled covers the whole parent chain.
    if (e.mods.isAltDown() || !isEnabled())
        return;
    juce::Slider::mouseDrag (e);
}

void VandrelSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    showValueEditor();
}

void VandrelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A disabled slider keeps its value; the wheel scrolls whatever holds it.
    if (!isEnabled())
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const double interval = getInterval();
    // Only the direction of the wheel counts, not its size: with an interval of 0.5, an upward
    // delta of 0.1 or of 3 takes 2.0 to 2.5.
    const double next = getValue() + (wheel.deltaY > 0.0f ? interval : -interval);
    juce::Slider::setValue (juce::jlimit (getMinimum(), getMaximum(), next), juce::sendNotificationSync);
}

void VandrelSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    updateValueBoxVisibility();
}

//==============================================================================
VandrelSliderTextEditor::VandrelSliderTextEditor() : juce::TextEditor (juce::String(), 0) {}

bool VandrelSliderTextEditor::canModalEventBeSentToComponent (const juce::Component*)
{
    // The framework asks this for mouse moves as well, so only a pressed button may end the edit.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        exitModalState (0);
    return false;
}

void VandrelSliderTextEditor::inputAttemptWhenModal()
{
    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront (true);
}

//==============================================================================
VandrelSliderLabel::VandrelSliderLabel (VandrelSlider* owner)
    : juce::Label (juce::String(), juce::String()), mpOwner (owner)
{
    setRepaintsOnMouseActivity (true);
    setJustificationType (juce::Justification::centred);
}

// The editor is a member and outlives this body, so the label stops listening first: a late focus
// loss must not call into a label that is being destroyed.
VandrelSliderLabel::~VandrelSliderLabel()
{
    // Deleting the editor ends a modal loop that still runs it.
    if (mpValueEditor != nullptr)
        mpValueEditor->removeListener (this);
}

void VandrelSliderLabel::mouseUp (const juce::MouseEvent& e)
{
    // The box of a framework slider edits as the framework's own does.
    if (mpOwner == nullptr)
    {
        juce::Label::mouseUp (e);
        return;
    }
    // A drag, a release outside the box and a right click do not open the editor.
    if (e.mouseWasDraggedSinceMouseDown() || !getLocalBounds().contains (e.getPosition()) || e.mods.isRightButtonDown())
        return;
    mpOwner->showValueEditor();
}

// Keeps the text apart from the label's own: it fills the editor before the loop and carries the
// result out after it.
void VandrelSliderLabel::setValueText (const juce::String& text)
{
    msEditText = text;
    repaint();
}

bool VandrelSliderLabel::runValueEditor()
{
    // The loop below still dispatches events, so a second request can arrive during an edit; it is
    // refused and the running editor stays.
    if (mbEditing)
        return false;
    mbEditing = true;

    mpValueEditor = std::make_unique<VandrelSliderTextEditor>();
    auto& valueEditor = *mpValueEditor;
    valueEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    valueEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    valueEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff000000));
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    valueEditor.setBounds (0, 0, getWidth(), getHeight());
    // The text height follows the box, 22 for a box 20 pixels high, and the lower bound keeps it
    // above zero when the box has no height.
    valueEditor.setFont (
        getEmbeddedFont (2, false).withHeight (std::clamp ((float)getHeight() * 1.1f, 0.1f, 10000.0f)));
    valueEditor.setText (msEditText, false);
    valueEditor.selectAll();
    addAndMakeVisible (valueEditor);
    valueEditor.addListener (this);

    juce::Component::SafePointer<VandrelSliderLabel> alive (this);
    valueEditor.runModalLoop();
    if (alive == nullptr)
        return false;

    // The order matters: listening stops before the editor goes, so that its focus loss cannot
    // come back here, and the text is taken while the editor still exists.
    valueEditor.removeListener (this);
    setValueText (valueEditor.getText());
    mpValueEditor.reset();
    mbEditing = false;
    return true;
}

// Only ends the loop. Reading the text and deleting the editor are left to runValueEditor, because
// the editor is still inside its own callback here. Any other editor is the label's own and goes
// to the framework's handler.
bool VandrelSliderLabel::endValueEditor (juce::TextEditor& textEditor)
{
    if (mpValueEditor == nullptr || &textEditor != mpValueEditor.get())
        return false;
    mpValueEditor->exitModalState (0);
    return true;
}

void VandrelSliderLabel::textEditorReturnKeyPressed (juce::TextEditor& textEditor)
{
    if (!endValueEditor (textEditor))
        juce::Label::textEditorReturnKeyPressed (textEditor);
}

void VandrelSliderLabel::textEditorEscapeKeyPressed (juce::TextEditor& textEditor)
{
    if (!endValueEditor (textEditor))
        juce::Label::textEditorEscapeKeyPressed (textEditor);
}

void VandrelSliderLabel::textEditorFocusLost (juce::TextEditor& textEditor)
{
    if (!endValueEditor (textEditor))
        juce::Label::textEditorFocusLost (textEditor);
}
