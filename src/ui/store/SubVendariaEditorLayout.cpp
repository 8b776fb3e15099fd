// The preview panel's layout in page coordinates times the GUI scale, its
// painting (which only places the miking shade), the periodic refresh from
// the stored values and the meters.
#include "ui/store/SubVendariaEditor.h"

#include "cabinets/FilterThread.h"
#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "network/InternetInfosThread.h"
#include "ui/store/VendariaEditor.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <cmath>

namespace
{
// Sizes are in page units and are scaled only where they are used. The value box offsets and
// widths belong to the slider they are handed over with, not to the page.
constexpr int kKnobWidth = 68, kKnobHeight = 104, kKnobValueBoxWidth = 56, kKnobValueBoxY = 70;
constexpr int kLevelWidth = 86, kLevelHeight = 116, kLevelValueBoxWidth = 72, kLevelValueBoxY = 84;
constexpr int kMeterY = 362, kMeterWidth = 28, kMeterHeight = 204;
constexpr float kModelPictureFactor = 0.72f;
constexpr float kWaitIconFactor = 0.3f;

// The distance and centre sliders are not in this list, because they also drive the positioner.
// syncWithParameters() names them next to its call of this function, so a new plain knob must be
// added here or it falls through to the switch and never follows its stored value.
bool isKnob (int k)
{
    return k == kDescInputLevel || k == kDescOutputLevel || k == kDescPowerAmpVolume || k == kDescPowerAmpPresence ||
           k == kDescPowerAmpDepth || k == kDescMikingPhasmir || k == kDescMikingOverload || k == kDescMikingDryWet;
}
} // namespace

//==============================================================================
void SubVendariaEditor::resized()
{
    // One size for the small knobs, so that the calls below differ only in position. The two level
    // knobs are larger and go through setScaledSliderBounds() directly.
    auto knob = [this] (juce::Slider* slider, int x, int y)
    { setScaledSliderBounds (slider, x, y, kKnobWidth, kKnobHeight, kKnobValueBoxWidth, kKnobValueBoxY); };

    // Levels.
    setScaledSliderBounds (mpInputVolume, 128, 580, kLevelWidth, kLevelHeight, kLevelValueBoxWidth, kLevelValueBoxY);
    setScaledSliderBounds (mpOutputVolume, 1734, 580, kLevelWidth, kLevelHeight, kLevelValueBoxWidth, kLevelValueBoxY);

    // Power amplifier.
    knob (mpPowerAmpVolume, 310, 308);
    knob (mpPowerAmpPresence, 310, 406);
    knob (mpPowerAmpDepth, 310, 504);
    setScaledBoundsFromImage (mpPowerAmpOnOff, 315, 109, 1.0f);
    // The switch sits at a different x in preview mode, so a change of mode has to run resized()
    // again to move it.
    setScaledBoundsFromImage (mpPentodeSwitch, isPreviewMode() ? 330 : 298, 616, 1.0f);
    setScaledBounds (mpPowerAmpShade, 271, 84, 146, 612);
    setScaledBounds (mpPresenceShade, 295, 392, 96, 96);
    // The size comes from the first model picture only. syncWithParameters() later swaps the
    // picture without touching these bounds, so the other models are shown in the same box.
    setScaledBounds (mpPowerAmpModelImage, 294, 144,
                     scaleCoordinate (mModelPictures[0].getWidth(), kModelPictureFactor),
                     scaleCoordinate (mModelPictures[0].getHeight(), kModelPictureFactor));
    setScaledBoundsFromImage (mpArrows[kArrowModelPrevious], 276, 184, 1.0f);
    setScaledBoundsFromImage (mpArrows[kArrowModelNext], 398, 184, 1.0f);
    setScaledBounds (mpPowerAmpModelBox, 290, 244, 110, 22);

    // The previewed cabinet and its microphone.
    setScaledLabelBounds (mpCabPreviewLabel, 449, 466, 162, 22, 22.0f);
    setScaledBounds (mpMicBox, 449, 648, 162, 22);
    setScaledBoundsFromImage (mpArrows[kArrowMicPrevious], 448, 574, 1.0f);
    setScaledBoundsFromImage (mpArrows[kArrowMicNext], 598, 574, 1.0f);
    setScaledBounds (mpCabImage, 458, 340, 142, 124);
    setScaledBounds (mpMicImage, 458, 522, 142, 124);

    // The scale goes in before the bounds, so that geometry worked out from the bounds already
    // uses the new scale.
    mpMicPositioner->setScale (mfGuiScale);
    const auto& room = mpMicPositioner->getBackgroundImage();
    const juce::Rectangle<int> positionerBounds (scaled (1124), scaled (123), scaled (room.getWidth()),
                                                 scaled (room.getHeight()));
    // JUCE sends no resized() or moved() when the bounds stay equal. Another scale can round to
    // the same rectangle, so in that case the positioner is told to rebuild its geometry by hand.
    if (mpMicPositioner->getBounds() == positionerBounds)
        mpMicPositioner->updateGeometry();
    else
        mpMicPositioner->setBounds (positionerBounds);

    // Miking.
    knob (mpDistanceSlider, 1104, 600);
    knob (mpCenterSlider, 1202, 600);
    knob (mpPhasmirSlider, 1404, 600);
    knob (mpOverloadSlider, 1502, 600);
    knob (mpDryWetSlider, 1600, 600);
    setScaledBoundsFromImage (mpMikingOnOff, 502, 109, 1.0f);
    setScaledBoundsFromImage (mpFrontBackSwitch, 1325, 612, 1.0f);

    // The cabinet browser's filters and search.
    setScaledTextEditorBounds (mpSearchField, 450, 175, 162, 22, 18.0f, 0);
    // setIndents() takes both indents. Only the left one is to become 0, so the top one is read
    // back and passed in unchanged.
    mpSearchField->setIndents (0, mpSearchField->getTopIndent());
    layoutClearButton();
    setScaledLabelBounds (mpSearchLabel, 476, 210, 162, 22, 18.0f);
    // The product is cut to a whole page unit before the GUI scale is applied: a frame 64 pixels
    // wide gives 19.2, hence 19 units.
    setScaledBounds (mpWaitIcon, 456, 210, (int)(kWaitIconFactor * (float)mpWaitIcon->getFrameWidth()),
                     (int)(kWaitIconFactor * (float)mpWaitIcon->getFrameHeight()));
    setScaledBoundsFromImageSize (mpFilterSeparation, 444, 234, mpFilterSeparation->getImage(), 1.0f);
    setScaledLabelBounds (mpFilterTypeLabel, 468, 235, 168, 22, 18.0f);
    setScaledLabelBounds (mpFilterLocationLabel, 548, 235, 168, 22, 18.0f);
    // Two columns, in the order of mpFilterToggles: three rows at x 450, then two at x 530. The
    // columns are only 80 units apart while each toggle starts 168 wide, so the width is fitted to
    // the text afterwards to keep them from overlapping.
    const juce::Point<int> toggleAt[kNumFilterToggles] = {{450, 265}, {450, 285}, {450, 305}, {530, 265}, {530, 285}};
    for (int i = 0; i < kNumFilterToggles; ++i)
    {
        setScaledBounds (mpFilterToggles[i], toggleAt[i].x, toggleAt[i].y, 168, 22);
        mpFilterToggles[i]->changeWidthToFitText();
    }

    layoutMeters();

    // Runs last, when the sliders have their final bounds. Null entries and controls of other
    // types drop out at the cast.
    for (auto* component : maParamComponents)
        if (auto* slider = dynamic_cast<VandrelSlider*> (component))
            slider->updateValueBoxVisibility();
}

// Places the meters and gives each one a copy of the page area it covers. It uses the panel's own
// position, so it has to run again when the panel moves, not only when it is resized.
void SubVendariaEditor::layoutMeters()
{
    // Two meters stand above the input level knob and two above the output level knob. The index
    // is the one passed to takeMeterPeak(), so the order here must match the processor's.
    const int meterX[kNumMeters] = {133, 184, 1736, 1787};
    const juce::Image* page = mpParentEditor != nullptr ? &mpParentEditor->mPageImage : nullptr;
    for (int i = 0; i < kNumMeters; ++i)
    {
        setScaledMeterBounds (mpMeters[i], meterX[i], kMeterY, kMeterWidth, kMeterHeight);
        // The meter draws the page behind it; the panel lies at the page's origin.
        const auto onPage = mpMeters[i]->getBounds() + getPosition();
        // The bounds are already scaled and serve directly as pixel positions, so the page image
        // must be at the same scale. A meter that is not wholly inside the image keeps the
        // background it had. getClippedImage() shares pixels with its source; createCopy() gives
        // the meter pixels of its own.
        if (page != nullptr && page->isValid() && page->getBounds().contains (onPage))
            mpMeters[i]->setBackgroundImage (page->getClippedImage (onPage).createCopy());
    }
}

void SubVendariaEditor::setMetersVisible (bool visible)
{
    for (auto* meter : mpMeters)
        meter->setVisible (visible);
}

//==============================================================================
void SubVendariaEditor::paint (juce::Graphics&)
{
    // Nothing is drawn: the page shows through. Only the miking shade follows
    // the selected channel's item and the mode.
    const auto item = mpProcessor->getCabSelected (-1);
    if (!item.valid)
    {
        mpMikingShade->setVisible (false);
        return;
    }
    mpMikingShade->setVisible (mpProcessor->mfPreviewParam[kDescMikingOnOff] < 0.5f);
    // The bounds are set here and not in resized() because x depends on the mode: 1064 in preview
    // mode, 628 otherwise.
    setScaledBounds (mpMikingShade, isPreviewMode() ? 1064 : 628, 584, 588, 110);
}

//==============================================================================
// The periodic refresh.
void SubVendariaEditor::stepValueBox (VandrelSlider* slider)
{
    if (slider == nullptr || !slider->isValueBoxPinned())
        return;
    // One tick of the countdown. With 2 left, the first call stores 1, the second stores 0 and the
    // third unpins the box.
    const int left = slider->getValueBoxCountdown();
    if (left > 0)
        slider->setValueBoxCountdown (left - 1);
    else
        slider->setValueBoxPinned (false);
}

// Brings one slider to the stored value x, which is a fraction of the descriptor's range counted
// from the slider's minimum. With a minimum of -12 and a range of 24, x = 0.75 gives -12 + 18 = 6.
void SubVendariaEditor::syncSlider (int k, float x)
{
    auto* slider = dynamic_cast<VandrelSlider*> (maParamComponents[k]);
    // A NaN must stop here: it differs from everything, itself included, so further down it would
    // be handed to the positioner on every tick.
    if (slider == nullptr || std::isnan (x))
        return;
    const auto& d = gParameterDescriptors[k];
    const double minimum = slider->getMinimum();
    // The slider snaps to its interval, so a stored value between two steps never matches exactly.
    // Anything closer than half a step counts as equal: with an interval of 0.1, a difference of
    // 0.04 changes nothing. The interval must be above 0, or the test would hold on every tick.
    if (std::abs ((slider->getValue() - minimum) - (double)x * d.range) >= slider->getInterval() / 2.0)
    {
        // No notification, so that a value coming from the store is not reported back as if the
        // user had moved the slider.
        slider->setValue (minimum + (double)x * d.range, juce::dontSendNotification);
        forceValueBox (slider);
    }
    if (k == kDescMikingDistance || k == kDescMikingCenter)
    {
        if (mpMicPositioner->isDragging())
            forceValueBox (slider);
        // Compared as the positioner holds it: a stored value outside 0..1
        // would otherwise differ on every tick.
        const bool distance = k == kDescMikingDistance;
        const float clamped = juce::jlimit (0.0f, 1.0f, x);
        if ((distance ? mpMicPositioner->getDistance() : mpMicPositioner->getCentre()) != clamped)
        {
            if (distance)
                mpMicPositioner->setDistance (clamped);
            else
                mpMicPositioner->setCentre (clamped);
            forceValueBox (slider);
        }
    }
    stepValueBox (slider);
}

// Data flows one way here, from the processor to the controls. Each control is compared with its
// stored value first, so a tick without changes sets and repaints next to nothing.
void SubVendariaEditor::syncWithParameters()
{
    auto& processor = *mpProcessor;

    // 1. The wait icon while the browser filters or the store's cabinets are still to come.
    mpWaitIcon->setVisible (mpFilterThread->getPassState() == 1 ||
                            (gInternetInfosThread.isThreadRunning() && !mpFilterThread->mbOnlineItemsSet.load()));

    // 2. The controls follow the stored values.
    for (int k = 0; k <= kLastPanelParam; ++k)
    {
        if (maParamComponents[k] == nullptr)
            continue;
        // Indices below kNumGlobalParams are read from the processor's parameters, the rest from
        // the preview values under the same index. The order of the parameter numbers therefore
        // decides the source.
        const float x = k < kNumGlobalParams ? processor.getParameter (k) : (float)processor.mfPreviewParam[k];
        if (isKnob (k) || k == kDescMikingDistance || k == kDescMikingCenter)
        {
            syncSlider (k, x);
            continue;
        }
        switch (k)
        {
            case kDescPowerAmpOnOff:
            {
                const bool on = x > 0.5f;
                if ((mpPowerAmpOnOff->getValue() != 0.0) != on)
                {
                    applyPowerAmpVisibility (on);
                    mpPowerAmpOnOff->setValue (on ? 1.0 : 0.0, juce::dontSendNotification);
                }
                break;
            }
            case kDescPowerAmpModel:
            {
                const int id = menuIdOf (x);
                // JUCE returns id 0 while nothing is selected, and such a box is left alone. Menu
                // ids start at 1 and pictures at 0, hence id - 1 below.
                if (mpPowerAmpModelBox->getSelectedId() != 0 && mpPowerAmpModelBox->getSelectedId() != id)
                {
                    mpPowerAmpModelBox->setSelectedId (id, juce::dontSendNotification);
                    mpPowerAmpModelImage->setImage (mModelPictures[id - 1]);
                    applyPresenceShade (id - 1);
                    repaint (scaled (384), scaled (108), scaled (184), scaled (184));
                }
                break;
            }
            case kDescPowerAmpCharacter:
            case kDescMikingOnOff:
            {
                auto* button = k == kDescPowerAmpCharacter ? mpPentodeSwitch : mpMikingOnOff;
                const double b = x > 0.5f ? 1.0 : 0.0;
                if (button->getValue() != b)
                {
                    button->setValue (b, juce::dontSendNotification);
                    // paint() sets the shade too, but only when the panel is painted; here it
                    // follows the switch at once.
                    if (k == kDescMikingOnOff)
                        mpMikingShade->setVisible (b == 0.0);
                }
                break;
            }
            case kDescMikingMicrophone:
            {
                const int id = menuIdOf (x);
                const int shown = mpMicBox->getSelectedId();
                // The menu may not contain the stored microphone. The box and picture then stay as
                // they are, and the test is repeated on each tick until the item is there.
                if (shown != 0 && shown != id && mpMicBox->indexOfItemId (id) >= 0)
                {
                    mpMicBox->setSelectedId (id, juce::dontSendNotification);
                    updateMicrophonePicture (id - 1);
                    repaint (scaled (420), scaled (520), scaled (106), scaled (112));
                }
                break;
            }
            case kDescMikingFrontBack:
            {
                const bool back = x > 0.5f;
                if ((mpFrontBackSwitch->getValue() != 0.0) != back)
                {
                    mpFrontBackSwitch->setValue (back ? 1.0 : 0.0, juce::dontSendNotification);
                    if (mpMicPositioner->getFrontBack() != (back ? 1 : 0))
                        mpMicPositioner->setFrontBack (back ? 1 : 0);
                }
                break;
            }
            default:
                break;
        }
    }

    // 3. The meters: the peaks of the blocks since the last tick, or 0 when none came.
    if (processor.mbMetersFresh.exchange (false))
    {
        // The flag was cleared in one step before the peaks are taken, so a block that arrives
        // during this loop sets it again and is seen on the next tick.
        for (int i = 0; i < kNumMeters; ++i)
            mpMeters[i]->setLevel (processor.takeMeterPeak (i));
    }
    else
    {
        for (auto* meter : mpMeters)
            meter->setLevel (0.0f);
    }
}
