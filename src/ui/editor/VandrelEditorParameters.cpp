// The channel editor's parameter changes: every control change goes to the
// host as begin gesture, value, end gesture on its host index, and the
// control handlers that keep covers and pictures in line with it.
#include "ui/editor/VandrelEditor.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "platform/HostProgram.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"

namespace
{
// Model and microphone values are multiples of 0.125 in comboBoxChanged(), one eighth per id, so
// these counts and that step have to change together.
constexpr int kNumModels = 8;
constexpr int kNumMicIds = 8;

// The next id of a box of ids 1..count, wrapping both ways.
int steppedId (int id, bool next, int count)
{
    // Going forward, id 8 of 8 wraps to 1, and id 0, an empty selection, also gives 1.
    if (next)
        return id + 1 > count ? 1 : id + 1;
    // Going back, both id 1 and an empty selection give the last id.
    return id - 1 < 1 ? count : id - 1;
}
} // namespace

bool VandrelEditor::hostWantsGestures()
{
    // A host whose name contains this text, in upper or lower case, gets the bare value without
    // gesture calls.
    return !platform::getHostProgramName().containsIgnoreCase ("reaper");
}

void VandrelEditor::setHostParameter (juce::AudioProcessor& processor, int hostIndex, float value)
{
    // An index outside the host's list is logged and dropped before any gesture opens.
    if (!juce::isPositiveAndBelow (hostIndex, kNumHostParams))
    {
        writeLog (gsLogText, 1, "VandrelEditor: parameter index %d out of range", hostIndex);
        return;
    }
    // Asked once and kept, so a begin call is matched by its end call.
    const bool gestures = hostWantsGestures();
    // The index-based parameter calls are marked deprecated in JUCE; the warning is silenced for
    // these lines alone.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (gestures)
        processor.beginParameterChangeGesture (hostIndex);
    processor.setParameterNotifyingHost (hostIndex, value);
    if (gestures)
        processor.endParameterChangeGesture (hostIndex);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void VandrelEditor::setParameter (int k, float v, int c)
{
    // -1 stands for the selected channel, looked up at the time of the call. Linked changes pass
    // an explicit channel instead.
    if (c == -1)
        c = mpProcessor->miSelectedChannel.load();
    // Runs after the -1 has been replaced, so an invalid selected channel is caught here too.
    if (!juce::isPositiveAndBelow (k, kNumDescriptors) || !juce::isPositiveAndBelow (c, kMaxChannels))
    {
        writeLog (gsLogText, 1, "VandrelEditor: no parameter %d for channel %d", k, c);
        return;
    }
    setHostParameter (*mpProcessor, hostIndexOf (c, k), v);
}

float VandrelEditor::getParameterValue (int k)
{
    // An unknown descriptor reads as 0 without a log entry.
    if (!juce::isPositiveAndBelow (k, kNumDescriptors))
        return 0.0f;
    // Here the selected channel is held to the valid range, whereas setParameter() rejects one
    // outside it.
    const int c = juce::jlimit (0, kMaxChannels - 1, mpProcessor->miSelectedChannel.load());
    return mpProcessor->getParameter (hostIndexOf (c, k));
}

bool VandrelEditor::isLinkModifierHeld()
{
    return juce::ModifierKeys::getCurrentModifiers().isShiftDown();
}

//==============================================================================
void VandrelEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    writeLog (gsLogText, 3, "sliderValueChanged %s", slider->getName().toRawUTF8());
    const int k = getNumParam (*slider);
    // Sliders that stand for no channel parameter end here.
    if (!juce::isPositiveAndBelow (k, kNumDescriptors))
        return;

    if (auto* knob = dynamic_cast<VandrelSlider*> (slider))
    {
        knob->setValueBoxPinned (true);
        knob->repaint();
    }

    const auto& d = gParameterDescriptors[k];
    // Brings the slider's own scale to 0..1. With a minimum of -20 and a range of 40, a position
    // of 10 gives 30 / 40 = 0.75. The descriptor's range must match the slider's span for the ends
    // to land on 0 and 1.
    const float v = (float)((slider->getValue() - slider->getMinimum()) / d.range);
    setParameter (k, v, -1);
    // While Shift is held the partner channel gets the same value. Flipping the lowest bit pairs 0
    // with 1 and 2 with 3. Global parameters are left out because they belong to no channel.
    if (isLinkModifierHeld() && k >= kNumGlobalParams)
        setParameter (k, v, miChannel ^ 1);
}

void VandrelEditor::micPositionChanged (MicPositioner* source)
{
    if (source == nullptr)
        return;
    // Both coordinates are read before the first write, so nothing that write sets off can alter
    // the second.
    const float distance = source->getDistance();
    const float centre = source->getCentre();
    setParameter (kDescMikingDistance, distance, -1);
    setParameter (kDescMikingCenter, centre, -1);
    if (isLinkModifierHeld())
    {
        setParameter (kDescMikingDistance, distance, miChannel ^ 1);
        setParameter (kDescMikingCenter, centre, miChannel ^ 1);
    }
}

void VandrelEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    writeLog (gsLogText, 3, "comboBoxChanged %s", box->getName().toRawUTF8());

    // The cabinet list is passed on before the id check, so the browser code also sees an empty
    // selection.
    if (box == mpCabComboBox)
    {
        browserComboBoxChanged (box);
        return;
    }

    const int id = box->getSelectedId();
    // JUCE reports 0 when nothing is selected; going on would turn it into index -1 and a negative
    // value.
    if (id == 0)
        return;

    if (box == mpPowerAmpModelBox)
    {
        const int a = juce::jlimit (0, kNumModels - 1, id - 1);
        // Id 3 becomes index 2 and value 0.25, which modelIdOf() turns back into 3.
        const float v = (float)a * 0.125f;
        // Eighths are exact in a float, so a plain comparison works, and choosing the current
        // model again sends nothing to the host.
        if (v != getParameterValue (kDescPowerAmpModel))
        {
            setParameter (kDescPowerAmpModel, v, -1);
            mpPowerAmpModelImage->setImage (mModelPictures[a]);
            if (isLinkModifierHeld())
                setParameter (kDescPowerAmpModel, v, miChannel ^ 1);
        }
        // Outside the test above, because the cover also depends on whether the power amplifier is
        // on.
        updatePresenceCover (a);
        mpPowerAmpModelImage->repaint();
        mpPowerAmpModelBox->repaint();
    }
    else if (box == mpMicComboBox)
    {
        const float v = (float)(id - 1) * 0.125f;
        if (v != getParameterValue (kDescMikingMicrophone))
        {
            setParameter (kDescMikingMicrophone, v, -1);
            selectMicrophonePicture (id - 1);
            mpMicImage->repaint();
            if (isLinkModifierHeld())
                setParameter (kDescMikingMicrophone, v, miChannel ^ 1);
        }
    }
    else if (box == mpReverbRoomBox)
    {
        const int room = juce::jlimit (0, kNumRoomPictures - 1, id - 1);
        // Id 9 is stored as 8/9, which roomIndexOf() reads as 8, the room that frees the custom
        // reverb knobs. The limited index above serves the picture alone.
        setParameter (kDescReverbRoom, (float)(id - 1) / 9.0f, -1);
        mpMicPositioner->setBackgroundImage (mRoomPictures[room]);
        // Must follow setParameter(), since the room is read back from the parameter.
        updateSectionCovers();
    }
}

void VandrelEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());

    // The browser gets the first look at a click and returns true when it has dealt with it.
    if (browserButtonClicked (button))
        return;

    // Model and microphone arrows step their box, which then applies the id.
    auto stepBox = [] (juce::ComboBox* box, bool next)
    {
        // A box that is hidden or on a page not showing is not stepped.
        if (box == nullptr || !box->isShowing() || !box->isVisible())
            return;
        // The asynchronous notification leads to comboBoxChanged(), which writes the parameter, so
        // nothing is sent here.
        box->setSelectedId (steppedId (box->getSelectedId(), next, kNumMicIds), juce::sendNotificationAsync);
    };
    if (button == mArrowButtons[kArrowModelPrevious] || button == mArrowButtons[kArrowModelNext])
    {
        stepBox (mpPowerAmpModelBox, button == mArrowButtons[kArrowModelNext]);
        return;
    }
    if (button == mArrowButtons[kArrowMicPrevious] || button == mArrowButtons[kArrowMicNext])
    {
        stepBox (mpMicComboBox, button == mArrowButtons[kArrowMicNext]);
        return;
    }
    if (button == mArrowButtons[kArrowCabinetPrevious])
    {
        setNewCabInfos (miCabIndex - 1);
        return;
    }
    if (button == mArrowButtons[kArrowCabinetNext])
    {
        setNewCabInfos (miCabIndex + 1);
        return;
    }
    if (button == mpPowerAmpLink)
    {
        mpProcessor->setPowerAmpLink (mpPowerAmpLink->getToggleState(), true);
        return;
    }
    if (button == mpEqExpand)
    {
        updateEqExpanded();
        return;
    }
    // Either button sends both values, so the switch and the mode reach the host together.
    if (button == mpEqOnOff || button == mpEqModeSwitch)
    {
        const double on = mpEqOnOff->getValue();
        const int s = (int)mpEqModeSwitch->getValue();
        setParameter (kDescEqOnOff, (float)on, -1);
        setParameter (kDescEqMode, (float)s * 0.5f, -1);
        if (s != 2)
        {
            // Set silently, so updateEqExpanded() has to be called by hand to bring the compact
            // controls back.
            mpEqExpand->setValue (0.0, juce::dontSendNotification);
            updateEqExpanded();
        }
        // The flag must be current before updateSectionCovers(), because that reads it and not the
        // parameter.
        mbEqOn = on != 0.0;
        updateSectionCovers();
        updateEqMode();
        return;
    }
    for (int i = 0; i < kNumEqBands; ++i)
    {
        if (button != mpBandOnOff[i])
            continue;
        // One click sends the state of all the bands. This relies on their descriptors following
        // each other from kDescEqBandOn0.
        for (int band = 0; band < kNumEqBands; ++band)
        {
            const bool on = mpBandOnOff[band]->getValue() != 0.0;
            setParameter (kDescEqBandOn0 + band, on ? 1.0f : 0.0f, -1);
            mbBandOn[band] = on;
        }
        updateSectionCovers();
        return;
    }
    if (button == mpEqLowTypeSwitch || button == mpEqHighTypeSwitch)
    {
        auto* typeSwitch = static_cast<VandrelImagesButton*> (button);
        // Switch positions are a quarter apart, so position 1 is sent as 0.25.
        setParameter (button == mpEqLowTypeSwitch ? kDescEqLowType : kDescEqHighType,
                      (float)typeSwitch->getValue() * 0.25f, -1);
        return;
    }

    const int k = getNumParam (*button);
    if (!juce::isPositiveAndBelow (k, kNumDescriptors))
        return;
    const bool on = button->getToggleState();
    const float v = on ? 1.0f : 0.0f;
    setParameter (k, v, -1);
    if (isLinkModifierHeld() && k >= kNumGlobalParams)
        setParameter (k, v, miChannel ^ 1);

    // The parameters are already written at this point, which the handlers below rely on when they
    // read them back.
    switch (k)
    {
        case kDescPowerAmpOnOff:
            showPowerAmpControls (on);
            // Must follow showPowerAmpControls(), because updatePresenceCover() looks at the cover
            // that call has just shown or hidden.
            updatePresenceCover (modelIdOf (getParameterValue (kDescPowerAmpModel)) - 1);
            break;
        case kDescMikingOnOff:
        case kDescExciterOnOff:
        case kDescCompOnOff:
        case kDescReverbOnOff:
            if (auto* cover = getSectionCover (k))
                cover->setVisible (!on);
            // The flags are reread so that updateSectionCovers() settles the final state from the
            // new values. It does not touch the miking cover, which is why the direct setVisible()
            // above is needed.
            mbEqOn = getParameterValue (kDescEqOnOff) != 0.0f;
            mbExciterOn = getParameterValue (kDescExciterOnOff) != 0.0f;
            mbCompOn = getParameterValue (kDescCompOnOff) != 0.0f;
            mbReverbOn = getParameterValue (kDescReverbOnOff) != 0.0f;
            updateSectionCovers();
            break;
        case kDescMikingFrontBack:
            mpMicPositioner->setFrontBack (on ? 1 : 0);
            break;
        default:
            break;
    }
}

//==============================================================================
void VandrelEditor::setPresenceCovered (bool covered)
{
    mbPresenceCovered = covered;
    mpPresenceCover->setVisible (covered);
    // A covered knob takes no drag, wheel or key; its cover shows why.
    mpPowerAmpPresence->setEnabled (!covered);
}

void VandrelEditor::updatePresenceCover (int modelIndex)
{
    // Model indices 0 to 3 have the presence knob covered; index 4 and up leave it free. With the
    // section off its large cover is enough, so the small one is hidden.
    setPresenceCovered (!mpPowerAmpCover->isVisible() && modelIndex < 4);
}

void VandrelEditor::showPowerAmpControls (bool on)
{
    mpPowerAmpModelImage->setVisible (on);
    mpPowerAmpModelBox->setVisible (on);
    mArrowButtons[kArrowModelPrevious]->setVisible (on);
    mArrowButtons[kArrowModelNext]->setVisible (on);
    // This visibility also serves as the on/off state that updatePresenceCover() tests.
    mpPowerAmpCover->setVisible (!on);
}
