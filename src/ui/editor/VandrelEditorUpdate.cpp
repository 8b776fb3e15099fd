// The channel editor's periodic update. The editor does not listen to
// parameter changes: on every tick of the page's timer it follows the
// processor's selected channel, copies into its controls what the host, a
// preset or another editor changed, re-shows the cabinet after a change made
// elsewhere, runs the knobs' value countdowns, the wait animation and the
// store badge, and feeds the meters. A control is touched only when it
// differs from the processor (the reverb room alone is set every tick).
#include "ui/editor/VandrelEditor.h"

#include "cabinets/FilterThread.h"
#include "core/VandrelProcess.h"
#include "network/InternetInfosThread.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
// Pulls the editor into line with the processor in one direction: values are read from the
// processor and put into the buttons, boxes and sliders with dontSendNotification, so their
// listeners do not send them back. timerCallback settles miChannel first, because the cabinet
// lookups use it, then passes the parameters one at a time to synchroniseControl and the cabinet
// to synchroniseCabinet. A cabinet change needs no event: the text of the cabinet box is compared
// with the selected item's name, and a case that cannot finish yet returns early so that the next
// tick tries again. Two flags steer that step: mbNewCabInfoToLoad asks for a reload,
// mbLoadingCabinet holds the step back.
constexpr const char* kImpulseNotFoundText = "Impulse not found!";

// Groups the on/off parameters that synchroniseControl handles in one branch. The equaliser bands
// are a contiguous run of indices starting at kDescEqBandOn0, with the upper bound excluded.
bool isSectionSwitch (int k)
{
    return k == kDescMikingOnOff || k == kDescEqOnOff || k == kDescExciterOnOff || k == kDescCompOnOff ||
           k == kDescReverbOnOff || (k >= kDescEqBandOn0 && k < kDescEqBandOn0 + kNumEqBands);
}

// One tick of a knob's value display: a pinned value box counts down and
// is released when the count is out.
void advanceValueCountdown (VandrelSlider& knob)
{
    if (!knob.isValueBoxPinned())
        return;
    // A countdown of 1 becomes 0 here and releases the box in the same tick, so 0 is never stored
    // as a pinned count.
    const int left = knob.getValueBoxCountdown() - 1;
    if (left <= 0)
        knob.setValueBoxPinned (false);
    else
        knob.setValueBoxCountdown (left);
}
} // namespace

//==============================================================================
void VandrelEditor::timerCallback()
{
    if (mpProcessor == nullptr || mpFilterThread == nullptr)
        return;
    auto& processor = *mpProcessor;

    // 1. The selected channel.
    const int selected = juce::jlimit (0, kMaxChannels - 1, processor.miSelectedChannel.load());
    if (selected != miChannel)
    {
        // Must be set before the calls below: reloadChannel reads miChannel to find the cabinet
        // item.
        miChannel = selected;
        reloadChannel();
        updateCabInfo();
        initVsrCabListAndDisplayCab();
        repaint();
    }

    // 2. The wait animation while the browser lists are being rebuilt or the
    // store cabinets are still to come.
    if (auto* waitIcon = mpBrowserComponents[kBrowserWaitIcon])
    {
        // Either sign counts as loading, the store state being 1 or the thread still running. It
        // shows the icon only until the filter thread reports that its online items are set.
        const bool storeLoading =
            gInternetInfosThread.giStoreInfoState.load() == 1 || gInternetInfosThread.isThreadRunning();
        waitIcon->setVisible (mpFilterThread->isFiltering() ||
                              (storeLoading && !mpFilterThread->mbOnlineItemsSet.load()));
    }

    // 3. The store badge.
    const auto item = processor.getCabSelected (miChannel);
    if (anyChannelHoldsOnlineCabinet())
    {
        // Hidden in one case only: a valid cabinet is selected and the microphone positioner is
        // not on screen. An invalid item or a user impulse keeps the badge visible.
        const bool visible = !(item.valid && item.isCabinet && !mpMicPositioner->isVisible());
        mpStoreBadge->setImage (mBadgePictures[item.location == 1 ? 1 : 0]);
        mpStoreBadge->setVisible (visible);
        mpStoreHelpButton->setVisible (visible);
    }
    else
    {
        mpStoreBadge->setVisible (false);
        mpStoreHelpButton->setVisible (false);
    }

    // 4. The controls.
    const bool linked = processor.isPowerAmpLinked();
    if (mpPowerAmpLink->getToggleState() != linked)
        mpPowerAmpLink->setToggleState (linked, juce::dontSendNotification);
    // The upper bound is inclusive, so mpParamComponents needs an entry, possibly null, for each
    // index up to kLastEditorParam.
    for (int k = 0; k <= kLastEditorParam; ++k)
        synchroniseControl (k);

    // 5. The cabinet, unless a choice is being applied or its menu is open.
    if (!mbLoadingCabinet && !mpCabComboBox->isPopupShowing() && !mpCabComboBox->isPopupActive())
        synchroniseCabinet();

    // 6. The meters.
    if (processor.mbMetersFresh.exchange (false))
    {
        // The exchange above has already cleared the flag, so one set of peaks is shown once. A
        // tick without fresh peaks drops the meters to rest, which is 0 for the level meters but 1
        // for gain reduction.
        mpMeters[kMeterInputLeft]->setLevel (processor.takeMeterPeak (0));
        mpMeters[kMeterInputRight]->setLevel (processor.takeMeterPeak (1));
        mpMeters[kMeterOutputLeft]->setLevel (processor.takeMeterPeak (2));
        mpMeters[kMeterOutputRight]->setLevel (processor.takeMeterPeak (3));
        mpGainReductionMeter->setLevel (processor.takeMeterPeak (4));
    }
    else
    {
        for (auto* meter : mpMeters)
            meter->setLevel (0.0f);
        mpGainReductionMeter->setLevel (1.0f);
    }
}

// Brings one control up to date. Parameters with side effects (covers, pictures, the positioner)
// have their own branch and return; what is left falls through to the generic knob code at the
// end.
void VandrelEditor::synchroniseControl (int k)
{
    auto* component = mpParamComponents[k];
    // The cabinet parameter is left out because synchroniseCabinet follows the cabinet by its name
    // instead.
    if (component == nullptr || k == kDescMikingCabinet)
        return;
    const float value = getParameterValue (k);

    if (k == kDescPowerAmpOnOff)
    {
        const bool on = value > 0.5f;
        if ((mpPowerAmpOnOff->getValue() != 0.0) != on)
        {
            showPowerAmpControls (on);
            // Ids start at 1 and the cover takes an index from 0, hence the subtraction.
            updatePresenceCover (modelIdOf (getParameterValue (kDescPowerAmpModel)) - 1);
            mpPowerAmpOnOff->setValue (on ? 1.0 : 0.0, juce::dontSendNotification);
        }
        return;
    }
    if (k == kDescPowerAmpModel)
    {
        const int id = modelIdOf (value);
        if (mpPowerAmpModelBox->getSelectedId() != id)
        {
            mpPowerAmpModelBox->setSelectedId (id, juce::dontSendNotification);
            mpPowerAmpModelImage->setImage (mModelPictures[id - 1]);
            updatePresenceCover (id - 1);
            mpPowerAmpModelImage->repaint();
        }
        return;
    }
    if (k == kDescPowerAmpCharacter)
    {
        const double s = value > 0.5f ? 1.0 : 0.0;
        if (mpPentodeSwitch->getValue() != s)
            mpPentodeSwitch->setValue (s, juce::dontSendNotification);
        return;
    }
    if (isSectionSwitch (k))
    {
        auto* button = dynamic_cast<VandrelDrawableButton*> (component);
        const double s = value > 0.5f ? 1.0 : 0.0;
        if (button == nullptr || button->getValue() == s)
            return;
        button->setValue (s, juce::dontSendNotification);
        // A cover lies over its section while the switch is off, so its visibility is the inverse
        // of the switch.
        if (auto* cover = getSectionCover (k))
            cover->setVisible (s == 0.0);
        // Refreshes the whole set of cached flags, not just the one that changed, before the
        // covers are updated.
        mbEqOn = getParameterValue (kDescEqOnOff) != 0.0f;
        mbExciterOn = getParameterValue (kDescExciterOnOff) != 0.0f;
        mbCompOn = getParameterValue (kDescCompOnOff) != 0.0f;
        mbReverbOn = getParameterValue (kDescReverbOnOff) != 0.0f;
        for (int i = 0; i < kNumEqBands; ++i)
            mbBandOn[i] = getParameterValue (kDescEqBandOn0 + i) != 0.0f;
        updateSectionCovers();
        return;
    }
    if (k == kDescMikingMicrophone)
    {
        const int id = modelIdOf (value);
        // An id the box does not list is ignored. The selection then still differs, so the change
        // is picked up on a later tick once the microphone is in the list.
        if (mpMicComboBox->getSelectedId() != id && mpMicComboBox->indexOfItemId (id) >= 0)
        {
            mpMicComboBox->setSelectedId (id, juce::dontSendNotification);
            selectMicrophonePicture (id - 1);
            mpMicImage->repaint();
        }
        return;
    }
    if (k == kDescMikingFrontBack)
    {
        const bool back = value > 0.5f;
        if ((mpFrontBackSwitch->getValue() != 0.0) != back)
        {
            mpFrontBackSwitch->setValue (back ? 1.0 : 0.0, juce::dontSendNotification);
            // The positioner may already face the right way when the change came from there, so
            // its geometry is rebuilt only on a real difference.
            if (mpMicPositioner->getFrontBack() != (back ? 1 : 0))
            {
                mpMicPositioner->setFrontBack (back ? 1 : 0);
                mpMicPositioner->updateGeometry();
            }
        }
        return;
    }
    if (k == kDescEqMode)
    {
        // Three positions are spread over 0..1: 0 gives 0, 0.5 gives 1 and 1 gives 2. Only
        // position 2 enables the expand button.
        const int state = (int)(value * 2.0f);
        if (mpEqModeSwitch->getValue() != (double)state)
        {
            mpEqModeSwitch->setValue (value * 2.0, juce::dontSendNotification);
            mpEqExpand->setEnabled (state == 2);
        }
        return;
    }
    if (k == kDescReverbRoom)
    {
        const int id = roomIdOf (value);
        mpReverbRoomBox->setSelectedId (id, juce::dontSendNotification);
        mpMicPositioner->setBackgroundImage (mRoomPictures[id - 1]);
        updateSectionCovers();
        return;
    }
    if (k == kDescEqLowType || k == kDescEqHighType)
    {
        auto* button = k == kDescEqLowType ? mpEqLowTypeSwitch : mpEqHighTypeSwitch;
        // Five steps are spread over 0..1, so 0.25 is step 1 and 0.5 is step 2.
        if (button->getValue() != (double)(int)(value * 4.0f))
            button->setValue (value * 4.0, juce::dontSendNotification);
        return;
    }

    auto* knob = dynamic_cast<VandrelSlider*> (component);
    if (knob == nullptr)
        return;
    // Runs before the comparison, so a pin set by a change in this tick does not lose a count
    // straight away.
    advanceValueCountdown (*knob);
    const auto& d = gParameterDescriptors[k];
    const double minimum = knob->getMinimum();
    // Compares offsets from the minimum and tolerates less than half a step, because a slider
    // snaps to its interval. With range 10 and interval 0.5, a value of 0.52 asks for 5.2; a knob
    // resting at 5 is 0.2 away, under 0.25, and is left alone. An exact comparison would set it
    // again and pin its box on each tick.
    if (std::abs ((knob->getValue() - minimum) - (double)value * d.range) >= knob->getInterval() / 2.0)
    {
        knob->setValue ((double)value * d.range + minimum, juce::dontSendNotification);
        knob->setValueBoxPinned (true);
    }

    if (k == kDescMikingDistance || k == kDescMikingCenter)
    {
        // While the microphone is dragged in the picture, the boxes of both position knobs stay up
        // even if the value rests.
        if (mpMicPositioner->isDragging())
            knob->setValueBoxPinned (true);
        // Clamped before the exact comparison: a value outside 0..1 could otherwise never match
        // what the positioner was given, and the position would be updated on each tick.
        const float clamped = juce::jlimit (0.0f, 1.0f, value);
        const bool distance = k == kDescMikingDistance;
        if ((distance ? mpMicPositioner->getDistance() : mpMicPositioner->getCentre()) != clamped)
        {
            if (distance)
                mpMicPositioner->setDistance (clamped);
            else
                mpMicPositioner->setCentre (clamped);
            mpMicPositioner->updateMicPosition();
            knob->setValueBoxPinned (true);
        }
    }
}

void VandrelEditor::synchroniseCabinet()
{
    // A pending reload takes the whole tick, and the name comparison below waits for the next one.
    // The flag is cleared here as well because reloadChannel returns early for an online item,
    // before its own reset.
    if (mbNewCabInfoToLoad)
    {
        if (reloadChannel())
            mbNewCabInfoToLoad = false;
        return;
    }

    auto& processor = *mpProcessor;
    const auto item = processor.getCabSelected (miChannel);
    const auto recordName = channelCabinetName();
    auto* download = processor.mpPreviewDownloadThread.get();
    // True only while the download belongs to this channel and the channel's record still carries
    // another name than the selected online cabinet.
    const bool connecting = item.valid && item.isCabinet && item.location == 1 && download != nullptr &&
                            download->isThreadRunning() && download->miChannel == miChannel &&
                            recordName != item.name && mpMicPositioner->isVisible();
    if (connecting)
    {
        mpWaitLabel->setText ("Connecting to server...", juce::dontSendNotification);
        mpWaitLabel->setVisible (true);
    }
    else
    {
        mpWaitLabel->setVisible (false);
    }

    // The box reads "Impulse not found!" for an item without a name.
    const auto shown = item.name.isEmpty() ? juce::String (kImpulseNotFoundText) : item.name;
    // This is the change detector: nothing below runs once the box shows the selected item's name.
    if (!item.valid || mpCabComboBox->getText() == shown)
        return;

    if (item.isCabinet && item.location == 0)
    {
        // The microphone controls are hidden when the cabinet parameter rounds to 1000
        // thousandths: 0.9996 gives 999.6, rounds to 1000 and hides them, while 0.999 keeps them.
        showMicrophoneControls (roundHalfEven (getParameterValue (kDescMikingCabinet) * 1000.0) != 1000);
        updateCabInfo();
        initVsrCabListAndDisplayCab();
        mpWaitLabel->setVisible (false);
        repaint();
    }
    else if (item.isCabinet && item.location == 1)
    {
        // No record has arrived for the channel yet. Returning with the box text unchanged makes
        // the next tick try again.
        if (recordName.isEmpty())
            return;
        showMicrophoneControls (true);
        updateCabInfo();
        initVsrCabListAndDisplayCab();
        auto positionerRecord = processor.getChannelCabinet (miChannel);
        // The positioner gets a copy of the record without its CabData.
        positionerRecord.CabData.reset();
        mpMicPositioner->setCabinet (std::move (positionerRecord));
        repaint();
    }
    else
    {
        // The item is a user impulse the channel does not hold yet, so the update is left to a
        // later tick.
        if (processor.getNumUserImpulses (miChannel) <= 0)
            return;
        updateCabInfo();
        initVsrCabListAndDisplayCab();
        showMicrophoneControls (false);
        mpWaitLabel->setVisible (false);
        repaint();
    }
    setCabinetTooltips (item.name);
}

// Rebuilds the cabinet list and display for miChannel and ends any loading state. An online item
// is left to synchroniseCabinet and returns at once with both flags untouched. The result is true
// on either path.
bool VandrelEditor::reloadChannel()
{
    const auto item = mpProcessor->getCabSelected (miChannel);
    if (item.location == 1)
        return true;
    initVsrCabListAndDisplayCab();
    updateCabInfo();
    if (item.valid && !item.isCabinet)
    {
        // A loaded impulse supplies its display; an unavailable one blanks the box instead of
        // showing a name that has no data behind it.
        if (!mpProcessor->mbImpulseUnavailable[miChannel].load())
            mpImpulseDisplay = mpProcessor->getImpulseDisplay();
        else if (mpCabComboBox != nullptr)
            mpCabComboBox->setText ({}, juce::dontSendNotification);
    }
    mbNewCabInfoToLoad = false;
    repaint (scaled (624), scaled (122), scaled (524), scaled (408));
    repaint (scaled (384), scaled (292), scaled (190), scaled (380));
    // Lets the timer's cabinet step run again, which is skipped while this flag is set.
    mbLoadingCabinet = false;
    return true;
}

void VandrelEditor::showMeters (bool show)
{
    for (auto* meter : mpMeters)
        if (meter != nullptr)
            meter->setVisible (show);
    // The gain reduction meter also stays hidden while the equaliser is expanded. A missing expand
    // button counts as not expanded.
    if (mpGainReductionMeter != nullptr)
        mpGainReductionMeter->setVisible (show && (mpEqExpand == nullptr || !mpEqExpand->getToggleState()));
}
