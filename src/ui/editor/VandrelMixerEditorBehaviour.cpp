// The mixer's behaviour: the periodic refresh against the processor, the
// selection of the channel the channel editor shows, the keys, the
// parameter changes through the host, and the insertion, deletion and
// linking of pairs.
#include "ui/editor/VandrelMixerEditor.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "platform/HostProgram.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelViewport.h"

namespace
{
// Keeps the mixer's lines and the processor's channels equal in both directions. refresh first
// matches the line count, then copies names and values into the controls without notification;
// user actions arrive in the slider, button, key and mouse callbacks and reach the host through
// setParameter. A new selection goes through selectLine, which writes the processor's selected
// channel and scrolls the pair into view. Pairs are inserted and deleted by copying channel
// settings between neighbours, while lines are added or removed only at the end. The line count,
// the pair count and the selection therefore have to change together, in the order the methods
// use.
constexpr const char* kSelectInstanceProperty = "SelectInstance";
constexpr const char* kAddInstanceProperty = "mAddInstanceButton";
constexpr const char* kDelInstanceProperty = "mDelInstanceButton";
constexpr const char* kLinkInstanceProperty = "mLinkInstanceButton";

bool linkModifierHeld()
{
    return juce::ModifierKeys::currentModifiers.isShiftDown();
}

// The integer property of a component, or -1.
int intProperty (const juce::Component& component, const char* name)
{
    // A missing property and a void one both give -1, which callers can tell from a real index
    // because those start at 0.
    const auto* value = component.getProperties().getVarPointer (name);
    return value != nullptr && !value->isVoid() ? (int)*value : -1;
}
} // namespace

bool VandrelMixerEditor::hostSkipsGestures()
{
    return platform::getHostProgramName().containsIgnoreCase ("reaper");
}

// Sends one value as a complete host edit: gesture begin, value, gesture end. An index outside the
// host parameters, such as the -1 of a component without the property, is logged and dropped.
void VandrelMixerEditor::setParameter (int g, float value)
{
    if (!juce::isPositiveAndBelow (g, kNumHostParams))
    {
        writeLog (gsLogText, 1, "VandrelMixerEditor: parameter index %d out of range", g);
        return;
    }
    // Asked once, so that a begin is always matched by its end.
    const bool gestures = !hostSkipsGestures();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (gestures)
        processor->beginParameterChangeGesture (g);
    processor->setParameterNotifyingHost (g, value);
    if (gestures)
        processor->endParameterChangeGesture (g);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

//==============================================================================
void VandrelMixerEditor::setLineCount (int count)
{
    // An odd count is raised to whole pairs before the limits apply: 3 becomes 4, while 0 becomes
    // 2. Of the two loops below at most one has work to do.
    count = juce::jlimit (2, kMaxLines, count + (count & 1));
    for (int i = miLineCount; i < count; ++i)
        addLine (i);
    for (int i = miLineCount - 1; i >= count; --i)
        removeLine (i);
    miLineCount = count;
    // The new line count is already in place here, because selectLine clamps the selection against
    // it.
    miSelectedLine = 0;
    miPairCount = count / 2;
    selectLine();
    resized();
    repaint();
}

void VandrelMixerEditor::followSelectionAfterShrink()
{
    // A selection in a removed pair moves up pair by pair until it is a line again.
    if (miSelectedLine < miLineCount)
        return;
    while (miSelectedLine >= miLineCount)
        miSelectedLine -= 2;
    miSelectedLine = juce::jmax (0, miSelectedLine);
    selectLine();
}

void VandrelMixerEditor::followChannelCount()
{
    // Catches a channel count changed from outside the mixer. With equal counts the method ends at
    // once, so it is cheap to call before any work that relies on line indices.
    const int processorCount = juce::jlimit (2, kMaxLines, processor->miNumChannels);
    if (processorCount == miLineCount)
        return;
    for (int i = miLineCount; i < processorCount; ++i)
        addLine (i);
    for (int i = miLineCount - 1; i >= processorCount; --i)
        removeLine (i);
    miLineCount = processorCount;
    miPairCount = processorCount / 2;
    // Needs the new miLineCount, which tells whether the selected line still exists.
    followSelectionAfterShrink();
    resized();
    repaint();
}

void VandrelMixerEditor::refresh()
{
    // Comes first so that the loop below covers only lines that exist on both sides.
    followChannelCount();

    bool changed = false;
    for (int i = 0; i < miLineCount; ++i)
    {
        refreshLabels (i);

        for (int k = 0; k < kNumStages; ++k)
            if (auto* button = dynamic_cast<VandrelDrawableButton*> (mpLineControls[(size_t)k][(size_t)i]))
            {
                const float value = processor->getParameter (lineParameterIndex (k, i));
                if (button->getValue() != (value != 0.0f ? 1.0 : 0.0))
                    button->setValue (value, juce::dontSendNotification);
            }

        VandrelDrawableButton* const strip[] = {mpOnOffButtons[(size_t)i], mpMuteButtons[(size_t)i],
                                                mpSoloButtons[(size_t)i]};
        const int stripDescriptors[] = {kDescChannelOnOff, kDescChannelMute, kDescChannelSolo};
        for (int b = 0; b < 3; ++b)
        {
            if (strip[b] == nullptr)
                continue;
            const double target = processor->getParameter (hostIndexOf (i, stripDescriptors[b])) > 0.5f ? 1.0 : 0.0;
            if (strip[b]->getValue() != target)
            {
                strip[b]->setValue (target, juce::dontSendNotification);
                // Only a change of on/off, mute or solo asks for a repaint of the whole mixer; the
                // other controls are just given their new values.
                changed = true;
            }
        }

        if ((i & 1) == 0)
            if (auto* link = mpLinkButtons[(size_t)(i / 2)])
            {
                const bool linked = processor->isPairLinked (i / 2);
                if (link->getToggleState() != linked)
                    link->setToggleState (linked, juce::dontSendNotification);
            }

        refreshSlider (dynamic_cast<VandrelSlider*> (mpLineControls[kKindVolume][(size_t)i]), kDescChannelVolume, i);
        refreshSlider (dynamic_cast<VandrelSlider*> (mpLineControls[kKindPan][(size_t)i]), kDescChannelPan, i);
    }
    if (changed)
        repaint();
}

void VandrelMixerEditor::refreshSlider (VandrelSlider* slider, int descriptor, int line)
{
    if (slider == nullptr)
        return;
    const auto& desc = gParameterDescriptors[descriptor];
    const double normalised = processor->getParameter (hostIndexOf (line, descriptor));
    // Less than half a slider step counts as equal, since the slider rounds to its interval and an
    // exact test would pin the value box again on each refresh.
    if (std::abs ((slider->getValue() - slider->getMinimum()) - normalised * desc.range) >= slider->getInterval() / 2.0)
    {
        // The test above measures from the slider's own minimum and this line from the
        // descriptor's, so the two must agree or the difference never settles.
        slider->setValue (normalised * desc.range + desc.minimum, juce::dontSendNotification);
        slider->setValueBoxPinned (true);
    }

    if (slider->getValueBox() == nullptr)
        return;
    // The pin holds for its ticks, then lets the mouse decide again.
    if (slider->getValueBoxCountdown() > 0)
        slider->setValueBoxCountdown (slider->getValueBoxCountdown() - 1);
    // A count that has just reached 0 releases the pin in the same refresh. A negative count means
    // no countdown is running.
    if (slider->getValueBoxCountdown() == 0)
        slider->setValueBoxPinned (false);
    else if (slider->getValueBoxCountdown() < 0)
        slider->updateValueBoxVisibility();
}

// Picks the texts of one line in order of precedence: an unavailable impulse blanks both labels,
// an item not yet valid shows the waiting text, and only then do the cabinet and microphone names
// count.
void VandrelMixerEditor::refreshLabels (int i)
{
    auto* cabLabel = mpCabinetLabels[(size_t)i];
    auto* micLabel = mpMicrophoneLabels[(size_t)i];
    if (cabLabel == nullptr || micLabel == nullptr)
        return;

    auto setIfDifferent = [] (juce::Label* label, const juce::String& text)
    {
        if (label->getText() != text)
            label->setText (text, juce::dontSendNotification);
    };

    if (processor->mbImpulseUnavailable[i].load())
    {
        setIfDifferent (cabLabel, {});
        setIfDifferent (micLabel, {});
        return;
    }

    const CabinetListItem item = processor->getCabSelected (i);
    if (!item.valid)
    {
        setIfDifferent (cabLabel, "WAITING...");
        setIfDifferent (micLabel, {});
        return;
    }

    const juce::String& name = item.name;
    // A long name never equals the shortened text in its label, so this branch is entered on each
    // refresh, and that is what drives the scrolling.
    if (cabLabel->getText() != name)
    {
        if (name.length() <= kLabelChars)
        {
            setIfDifferent (cabLabel, name);
            if (cabLabel->getTooltip().isNotEmpty())
                cabLabel->setTooltip ({});
            mbMarqueeActive[(size_t)i] = false;
        }
        else
        {
            if (cabLabel->getTooltip() != name)
                cabLabel->setTooltip (name);
            if (i == miSelectedLine)
            {
                const juce::String window = marqueeWindow (name);
                // An empty window means the scroll is pausing, so the current text has to stay.
                if (window.isNotEmpty())
                    setIfDifferent (cabLabel, window);
            }
            else
            {
                setIfDifferent (cabLabel, name.substring (0, kLabelChars));
                // Clearing the mark makes the name scroll from its beginning the next time this
                // line is selected.
                mbMarqueeActive[(size_t)i] = false;
            }
        }
    }

    juce::String micText;
    if (item.isCabinet)
    {
        // Eight slots are spread over 0..1: 0.5 gives slot 4, and 1.0 would give 8, so it is held
        // at 7.
        const int m = juce::jmin (7, (int)(processor->getParameter (hostIndexOf (i, kDescMikingMicrophone)) * 8.0f));
        // An online item the channel has not loaded yet names no microphone.
        if (item.location != 1 || processor->getChannelCabinet (i).CabName == name)
            micText = processor->getMicSlot (i, juce::jmax (0, m)).shortName;
    }
    setIfDifferent (micLabel, micText);
}

// Cuts the next window of ten characters out of the name, as if it were written in a circle with
// five spaces between end and start. Position and text are stored once for the mixer, since only
// the selected line scrolls.
juce::String VandrelMixerEditor::marqueeWindow (const juce::String& n)
{
    // Returns the label's next text, or an empty string while the window waits.
    const int L = n.length();
    const juce::String spaces ("     ");
    if (msMarqueeText != n)
    {
        miMarqueePosition = 0;
        msMarqueeText = n;
        // Starting above the waiting limit shows the first window of a new name without a pause.
        miMarqueeStep = 8;
    }
    // After a window the step is 0, so eight calls return empty and the ninth moves on by one
    // character.
    if (miMarqueeStep <= 7)
    {
        ++miMarqueeStep;
        return {};
    }

    // Covers a newly selected line whose name equals the last scrolled one: the text test above
    // sees no change, yet the scroll must restart.
    if (!mbMarqueeActive[(size_t)miSelectedLine])
    {
        miMarqueePosition = 0;
        mbMarqueeActive[(size_t)miSelectedLine] = true;
    }
    int& p = miMarqueePosition;
    juce::String window;
    // With a 12-character name, positions 0 to 6 cut from the name alone. Positions 7 to 11 show
    // its tail, the five spaces and its head: position 11 gives 1 + 5 + 4 characters. Positions 12
    // to 16 show the remaining spaces and the head, and 17 wraps to 0, whose window continues the
    // sequence without a jump.
    if (p < L - 5)
        window = n.substring (p, p + kLabelChars);
    else if (p < L)
        window = n.substring (p, L) + spaces + n.substring (0, p - L + 5);
    else if (p < L + 5)
        window = spaces.substring (0, L - p + 5) + n.substring (0, p - L + 5);
    else
    {
        p = 0;
        window = n.substring (0, kLabelChars);
    }
    ++p;
    miMarqueeStep = 0;
    return window;
}

//==============================================================================
void VandrelMixerEditor::selectInstance (juce::Component* component)
{
    if (component == nullptr)
        return;
    int line = -1;
    const int g = getNumParam (*component);
    if (g >= kNumGlobalParams)
        line = (g - kNumGlobalParams) / kParamsPerChannel;
    else if (g < 0)
        line = intProperty (*component, kSelectInstanceProperty);
    if (!juce::isPositiveAndBelow (line, miLineCount))
        return;
    if (line != miSelectedLine)
    {
        miSelectedLine = line;
        selectLine();
    }
}

// Prefers the page's mixer viewport and falls back to an enclosing one. The result may be null, in
// which case nothing is scrolled.
juce::Viewport* VandrelMixerEditor::findViewport() const
{
    if (mpInterface != nullptr)
        if (auto* viewport = mpInterface->getMixerViewport())
            return viewport;
    return findParentComponentOfClass<juce::Viewport>();
}

void VandrelMixerEditor::selectLine()
{
    miSelectedLine = juce::jlimit (0, juce::jmax (0, miLineCount - 1), miSelectedLine);
    // The channel editor's timer reads this value and switches to the channel on its next tick.
    processor->miSelectedChannel = miSelectedLine;

    if (auto* viewport = findViewport())
    {
        const float scale = mpInterface != nullptr ? mpInterface->mfGuiScale : mfGuiScale;
        // At least 1, because the row height is a divisor below.
        const int b = juce::jmax (1, scaleCoordinate (kPairRowHeight, scale));
        const int v = viewport->getViewPositionY();
        const int c = miSelectedLine / 2 - v / b;
        if (c < 0)
            viewport->setViewPosition (viewport->getViewPositionX(), v + b * c);
        else if (c > 1)
            viewport->setViewPosition (viewport->getViewPositionX(), v + b * (c - 1));
    }
    repaint();
}

void VandrelMixerEditor::mouseDown (const juce::MouseEvent& event)
{
    selectInstance (event.eventComponent);
}

//==============================================================================
void VandrelMixerEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    writeLog (gsLogText, 3, "sliderValueChanged %s", slider->getName().toRawUTF8());
    // Selecting first makes the edited line the current one before its value goes out.
    selectInstance (slider);
    const int g = getNumParam (*slider);
    const double span = slider->getMaximum() - slider->getMinimum();
    // The host works with 0..1, so the slider's span is normalised; an empty span gives 0 instead
    // of a division by zero.
    const float v = span > 0.0 ? (float)((slider->getValue() - slider->getMinimum()) / span) : 0.0f;
    setParameter (g, v);
    if (auto* vandrelSlider = dynamic_cast<VandrelSlider*> (slider))
        vandrelSlider->setValueBoxPinned (true);
    // With Shift held, the other channel of the pair gets the same value. Global parameters have
    // no partner and are left out.
    if (linkModifierHeld() && g >= kNumGlobalParams)
        setParameter (partnerIndex (g), v);
}

void VandrelMixerEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());
    selectInstance (button);

    const int g = getNumParam (*button);
    // A button with a channel parameter is handled completely here; the pair buttons are
    // recognised afterwards by their own properties, each holding a pair index.
    if (g >= kNumGlobalParams)
    {
        const float v = button->getToggleState() ? 1.0f : 0.0f;
        setParameter (g, v);
        if (linkModifierHeld())
            setParameter (partnerIndex (g), v);
        return;
    }

    if (const int p = intProperty (*button, kAddInstanceProperty); p >= 0)
    {
        insertPairAfter (p);
        return; // the button may have moved on; nothing of it is touched again
    }
    if (const int p = intProperty (*button, kDelInstanceProperty); p >= 0)
    {
        deletePair (p);
        return; // the button may be gone
    }
    if (const int p = intProperty (*button, kLinkInstanceProperty); p >= 0)
    {
        processor->setPairLinked (p, button->getToggleState());
        processor->syncLinkedPair (p, miSelectedLine);
    }
}

bool VandrelMixerEditor::addLinePair()
{
    followChannelCount();
    if (miPairCount >= kMaxPairs)
        return false;
    ++miPairCount;
    addLine (miLineCount);
    addLine (miLineCount + 1);
    miLineCount = 2 * miPairCount;
    processor->setNumChannels (miLineCount, false);
    resized();
    repaint();
    return true;
}

bool VandrelMixerEditor::removeLinePair()
{
    followChannelCount();
    if (miPairCount < 2)
        return false;
    --miPairCount;
    if (miSelectedLine / 2 >= miPairCount)
    {
        miSelectedLine -= 2;
        selectLine();
    }
    removeLine (miLineCount - 1);
    removeLine (miLineCount - 2);
    miLineCount = 2 * miPairCount;
    processor->setNumChannels (miLineCount, false);
    resized();
    repaint();
    return true;
}

void VandrelMixerEditor::insertPairAfter (int p)
{
    // The host may have changed the channels since the last refresh: the
    // pairs move within the processor's channels, none of them dropped.
    followChannelCount();
    // The pair is first added at the end, so miPairCount below already includes it. A full mixer
    // stops here with no settings moved.
    if (!juce::isPositiveAndBelow (p, miPairCount) || !addLinePair())
        return;

    // Pairs after p move one place down the mixer, the last one first.
    for (int q = miPairCount - 2; q >= p + 1; --q)
    {
        processor->copyChannelSettings (2 * q, 2 * q + 2, false);
        processor->copyChannelSettings (2 * q + 1, 2 * q + 3, false);
    }
    // The new pair starts from the defaults (pan hard left and right, the
    // shared amplifier under the link) and reloads its cabinets.
    processor->resetChannelPair (p + 1);
}

void VandrelMixerEditor::deletePair (int p)
{
    followChannelCount();
    if (!juce::isPositiveAndBelow (p, miPairCount) || miPairCount < 2)
        return;
    // Pairs after p move one place up, the first one first.
    for (int q = p; q <= miPairCount - 2; ++q)
    {
        processor->copyChannelSettings (2 * q + 2, 2 * q, false);
        processor->copyChannelSettings (2 * q + 3, 2 * q + 1, false);
    }
    // Comes after the copies, because it cuts the last pair, whose settings have by then moved up.
    removeLinePair();
}

//==============================================================================
bool VandrelMixerEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const bool shift = mods.isShiftDown();
    const auto character = key.getTextCharacter();
    const auto description = key.getTextDescription();

    // The description is checked as well, for key presses whose text character does not carry the
    // letter.
    if (((character == 'c' || character == 'C') && shift) || description == "shift + C")
    {
        processor->copyChannelToClipboard (miSelectedLine);
        return true;
    }
    if (((character == 'v' || character == 'V') && shift) || description == "shift + V")
    {
        processor->pasteChannel (miSelectedLine);
        return true;
    }

    const int code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey ||
                       code == juce::KeyPress::downKey || code == juce::KeyPress::upKey;
    if (!arrow)
        return false;
    // Arrows with a modifier are reported as not handled, so they can be used elsewhere.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    // The lines form a grid two columns wide: left and right stay within a pair, up and down
    // change the pair by two lines. At an edge the line stays as it is, but the key still counts
    // as handled.
    int line = miSelectedLine;
    if (code == juce::KeyPress::rightKey && (line & 1) == 0)
        line += 1;
    else if (code == juce::KeyPress::leftKey && (line & 1) != 0)
        line -= 1;
    else if (code == juce::KeyPress::downKey && line / 2 + 1 < miPairCount)
        line += 2;
    else if (code == juce::KeyPress::upKey && line / 2 > 0)
        line -= 2;

    if (line != miSelectedLine && juce::isPositiveAndBelow (line, miLineCount))
    {
        miSelectedLine = line;
        selectLine();
        repaint();
    }
    return true;
}

bool VandrelMixerEditor::keyStateChanged (bool, juce::Component*)
{
    return false;
}
