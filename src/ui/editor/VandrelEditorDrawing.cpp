// The channel editor's layout in design coordinates times the GUI scale, the
// covers of switched-off sections, the equaliser's modes, the knob style and
// the painting of the user impulse view.
#include "ui/editor/VandrelEditor.h"

#include "core/InterfaceResources.h"
#include "core/VandrelProcess.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelTextLabel.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <cmath>

namespace
{
// Sizes here are design units, turned into pixels when resized() hands them to the scaled helpers.
// The value box starts at 82 of a knob's 104 units of height, and its 62 units fit inside the 68
// of the whole control.
constexpr int kKnobWidth = 68, kKnobHeight = 104, kKnobTextBoxWidth = 62, kKnobValueBoxY = 82;
constexpr int kLevelKnobWidth = 86, kLevelKnobHeight = 116, kLevelTextBoxWidth = 72, kLevelValueBoxY = 94;
// The tops are listed one by one because their steps vary between 98 and 100 units, unlike the
// knob rows, which resized() spaces evenly by 98.
constexpr int kBandCoverY[kNumEqBands] = {161, 259, 357, 456, 556, 654};
constexpr juce::uint32 kImpulseCurveColour = 0xff8766b8;
constexpr juce::uint32 kImpulseFileColour = 0xffd3d3d3;
// paint() joins this many points, so the display buffer it reads must hold at least 200 values.
constexpr int kImpulsePoints = 200;
const char* const kMissingFileWarning = "Warning! This file is not present in the user impulses directory";

// A value held to 0..1 (a NaN counts as 0) before it becomes an index: a
// float beyond what an int holds has no defined conversion.
float heldValue (float value)
{
    // The NaN test has to come first, since the comparisons inside jlimit are false for a NaN and
    // would hand it back unchanged.
    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

// This compares paths and does not look at the disk, so a deleted file whose path lies under the
// folder still counts as inside. The folder itself is not its own child.
bool isInsideFolder (const juce::String& path, const juce::String& folder)
{
    // An empty path or an unset folder counts as not inside, so no File is built from an empty
    // string.
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return juce::File::createFileWithoutCheckingPath (path).isAChildOf (
        juce::File::createFileWithoutCheckingPath (folder));
}
} // namespace

//==============================================================================
void VandrelEditor::HeaderComponent::paint (juce::Graphics& g)
{
    // The picture is stretched to the component's bounds. Its proportions hold because resized()
    // takes those bounds from the picture's own width and height.
    if (mPicture.isValid())
        g.drawImage (mPicture, getLocalBounds().toFloat());
}

//==============================================================================
int VandrelEditor::eqModeOf (float modeValue)
{
    // Truncation makes the top mode a single point: 0.5 gives 1, 0.99 still gives 1 and 1.0 alone
    // gives 2. The mode switch writes 0, 0.5 and 1, which come back as 0, 1 and 2.
    return juce::jlimit (0, 2, (int)(heldValue (modeValue) * 2.0f));
}

int VandrelEditor::roomIndexOf (float roomValue)
{
    // Rounding keeps a value such as 4/9 from falling to the index below through float error. The
    // result runs from 0 to 9: the ninth entry of the room box is stored as 8/9 and gives 8, while
    // 1.0 gives 9.
    const int r = roundHalfEven ((double)(heldValue (roomValue) * 9.0f));
    return r > 8 ? 9 : juce::jmax (0, r);
}

// A value outside 0..1 (a hostile host) still names a model or room.
int VandrelEditor::modelIdOf (float value)
{
    // Ids start at 1 and are an eighth apart: 0.125 gives 2 and 0.875 gives 8. The upper limit
    // matters at 1.0, which would otherwise give 9.
    return juce::jlimit (1, 8, (int)(heldValue (value) * 8.0f + 1.0f));
}

int VandrelEditor::roomIdOf (float value)
{
    // The same scheme with ninths, so 0 gives 1, and 1.0 is held to 9 instead of reaching 10.
    return juce::jlimit (1, 9, (int)(heldValue (value) * 9.0f + 1.0f));
}

// Accepts the extension in either case. The last dot must come after the last separator of either
// kind, so a folder named "a.vur" does not make the files in it match.
bool VandrelEditor::isVurPath (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    const int separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    // With neither a dot nor a separator both positions are -1, the comparison fails and
    // substring() is not reached with a negative start.
    return dot > separator && path.substring (dot).equalsIgnoreCase (".vur");
}

void VandrelEditor::styleKnob (juce::Slider* knob)
{
    if (knob == nullptr)
        return;
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setColour (juce::Slider::thumbColourId, juce::Colours::white);
    // The alpha byte 0x7f makes this white about half transparent; 0x66 in the text box background
    // below makes the black about 40 percent opaque.
    knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fffffff));
    knob->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x66000000));
    knob->setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::black);
    knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black);
}

// Maps an on/off descriptor to the cover of its section. Other descriptors give nullptr, so the
// result needs a test before use. For the equaliser this is the compact cover; the expanded one is
// handled by updateSectionCovers().
juce::Component* VandrelEditor::getSectionCover (int descriptorNumber)
{
    switch (descriptorNumber)
    {
        case kDescPowerAmpOnOff:
            return mpPowerAmpCover;
        case kDescMikingOnOff:
            return mpMikingCover;
        case kDescEqOnOff:
            return mpEqCover;
        case kDescExciterOnOff:
            return mpExciterCover;
        case kDescCompOnOff:
            return mpCompCover;
        case kDescReverbOnOff:
            return mpReverbCover;
        default:
            return nullptr;
    }
}

//==============================================================================
void VandrelEditor::updateEqMode()
{
    // eqModeOf() stays within 0..2, which makes it usable as an index into the three backgrounds
    // without a further check.
    const int m = eqModeOf (getParameterValue (kDescEqMode));
    // Expanding is offered in mode 2 alone; buttonClicked() closes the expanded view when the mode
    // changes to another one.
    mpEqExpand->setEnabled (m == 2);
    mpEqBackground->setImage (mEqBackgrounds[m]);
}

// Switches between the compact strip and the expanded equaliser according to the expand button's
// value. It sends no parameter, so whoever sets that button without a notification has to call
// this afterwards.
void VandrelEditor::updateEqExpanded()
{
    const bool e = mpEqExpand->getValue() != 0.0;
    mpEqExpandedImage->setVisible (e);
    mpEqLowTypeSwitch->setVisible (e);
    mpEqHighTypeSwitch->setVisible (e);
    for (auto* q : mpEqQ)
        q->setVisible (e);
    // Band 0 is left out because its frequency knob also shows in the compact view outside mode 2;
    // updateSectionCovers() decides that.
    for (int i = 1; i < kNumEqBands; ++i)
        mpEqFreq[i]->setVisible (e);
    for (auto* band : mpBandOnOff)
        band->setVisible (e);

    // The expanded equaliser spans x 1227 to 1718, right across the exciter, compressor and reverb
    // columns, so their controls give way to it.
    juce::Component* const compactOnly[] = {mpExciterOnOff,  mpExciterLow,     mpExciterHigh,   mpCompOnOff,
                                            mpCompThreshold, mpCompRatio,      mpCompAttack,    mpCompRelease,
                                            mpCompMakeUp,    mpReverbOnOff,    mpReverbRoomBox, mpReverbDryWet,
                                            mpReverbDelay,   mpReverbFeedback, mpReverbLowPass};
    for (auto* component : compactOnly)
        component->setVisible (!e);
    // The meter also follows the page's meter switch; expanding only ever hides it.
    if (e)
        mpGainReductionMeter->setVisible (false);
    else if (mpMeters[kMeterInputLeft] != nullptr)
        mpGainReductionMeter->setVisible (mpMeters[kMeterInputLeft]->isVisible());
    // Comes last because the covers and band 0 depend on the same expand state and have a compact
    // and an expanded form.
    updateSectionCovers();
}

// Works out cover visibility from the mb...On flags, but reads the equaliser mode and the room
// from the parameters. A caller must therefore refresh the flags and write the parameters before
// calling, or the covers show the earlier state.
void VandrelEditor::updateSectionCovers()
{
    const bool e = mpEqExpand->getValue() != 0.0;
    const bool p = eqModeOf (getParameterValue (kDescEqMode)) == 2;
    const int r = roomIndexOf (getParameterValue (kDescReverbRoom));

    mpEqGain[0]->setVisible (p);
    // Outside mode 2 band 0 has no gain knob, so its frequency knob takes that place in the gain
    // column; in mode 2 it moves to the frequency column. These positions are already scaled and
    // are filled in by resized().
    mpEqFreq[0]->setTopLeftPosition (p ? miFreq0XParametric : miFreq0XShelf, miFreq0Y);
    // In mode 2 the knob stands at 1539, beyond the compact strip, so it shows there only while
    // expanded.
    mpEqFreq[0]->setVisible (e || !p);

    // With the equaliser off, exactly one of its two covers shows, matching the current view.
    mpEqExpandedCover->setVisible (e && !mbEqOn);
    mpEqCover->setVisible (!e && !mbEqOn);
    mpExciterCover->setVisible (!e && !mbExciterOn);
    mpCompCover->setVisible (!e && !mbCompOn);
    mpReverbCover->setVisible (!e && !mbReverbOn);
    // Lies over the delay, feedback and low-pass knobs unless room index 8 is chosen. With the
    // reverb off the full cover already hides them, so this one stays away.
    mpReverbCustomCover->setVisible (!e && mbReverbOn && r != 8);

    for (int i = 0; i < kNumEqBands; ++i)
    {
        // A band cover needs the equaliser on and in mode 2. When the whole section is off its
        // large cover does the job, and the other modes ignore the band switches here.
        const bool bandOff = mbEqOn && p && !mbBandOn[i];
        mpBandCovers[i]->setVisible (bandOff && !e);
        mpBandExpandedCovers[i]->setVisible (bandOff && e);
    }
}

//==============================================================================
void VandrelEditor::resized()
{
    // Gives the ordinary knobs one shared size, so the calls below pass nothing but the design
    // position.
    auto knob = [this] (juce::Slider* slider, int x, int y)
    { setScaledSliderBounds (slider, x, y, kKnobWidth, kKnobHeight, kKnobTextBoxWidth, kKnobValueBoxY); };

    // Levels.
    setScaledSliderBounds (mpInputVolume, 129, 649, kLevelKnobWidth, kLevelKnobHeight, kLevelTextBoxWidth,
                           kLevelValueBoxY);
    setScaledSliderBounds (mpOutputVolume, 1771, 649, kLevelKnobWidth, kLevelKnobHeight, kLevelTextBoxWidth,
                           kLevelValueBoxY);
    // Meter indices alternate between the sides: the first and third stand at the input knob, the
    // second and fourth at the output knob.
    const int meterX[kNumMeters] = {132, 1774, 183, 1825};
    for (int i = 0; i < kNumMeters; ++i)
        setScaledMeterBounds (mpMeters[i], meterX[i], 432, 28, 204);

    // Power amplifier.
    setScaledBounds (mpPowerAmpCover, 267, 84, 151, 682);
    setScaledBoundsFromImage (mpPowerAmpOnOff, 315, 109, 1.0f);
    setScaledBoundsFromImage (mpPentodeSwitch, 301, 641, 1.0f);
    setScaledBoundsFromImage (mpPowerAmpLink, 375, 641, 1.0f);
    setScaledBoundsFromImageComponent (mpPowerAmpModelImage, 295, 144);
    setScaledBounds (mpPowerAmpModelBox, 291, 244, 110, 22);
    setScaledBoundsFromImage (mArrowButtons[kArrowModelPrevious], 274, 184, 1.0f);
    setScaledBoundsFromImage (mArrowButtons[kArrowModelNext], 400, 184, 1.0f);
    knob (mpPowerAmpVolume, 310, 308);
    knob (mpPowerAmpPresence, 310, 406);
    knob (mpPowerAmpDepth, 310, 504);
    setScaledBounds (mpPresenceCover, 295, 391, 96, 96);

    // Miking and the cabinet browser.
    setScaledBoundsFromImage (mpMikingOnOff, 502, 109, 1.0f);
    // The browser's controls are kept as plain components, so each is cast back to its kind; the
    // cast gives null for an empty slot or another type.
    setScaledTextEditorBounds (dynamic_cast<juce::TextEditor*> (mpBrowserComponents[kBrowserSearchField]), 450, 175,
                               162, 22, 18.0f, 0);
    if (auto* search = dynamic_cast<juce::TextEditor*> (mpBrowserComponents[kBrowserSearchField]))
    {
        // Both sizes share the centre 598.5, 186.5 (591 + 7.5 and 589 + 9.5 across), so the button
        // does not shift when its size changes with the text.
        if (search->getText().isNotEmpty())
            setScaledBounds (mpBrowserComponents[kBrowserClearButton], 591, 179, 15, 15);
        else
            setScaledBounds (mpBrowserComponents[kBrowserClearButton], 589, 177, 19, 19);
    }
    setScaledLabelBounds (dynamic_cast<juce::Label*> (mpBrowserComponents[kBrowserSearchLabel]), 476, 210, 162, 22,
                          18.0f);
    setScaledBoundsFromImageComponent (dynamic_cast<juce::ImageComponent*> (mpBrowserComponents[kBrowserSeparation]),
                                       456, 210);
    // The icon takes the size of one animation frame, hence the cast to ask for it.
    if (auto* waitIcon = dynamic_cast<VandrelAnimImage*> (mpBrowserComponents[kBrowserWaitIcon]))
        setScaledBounds (waitIcon, 444, 234, waitIcon->getFrameWidth(), waitIcon->getFrameHeight());
    setScaledLabelBounds (dynamic_cast<juce::Label*> (mpBrowserComponents[kBrowserTypeLabel]), 468, 235, 168, 22,
                          18.0f);
    setScaledLabelBounds (dynamic_cast<juce::Label*> (mpBrowserComponents[kBrowserLocationLabel]), 548, 235, 168, 22,
                          18.0f);
    // Two columns of filter toggles, three on the left and two on the right. Their order must
    // match slots 0 to 4 of the browser components.
    const juce::Point<int> filterAt[5] = {{450, 265}, {450, 285}, {450, 305}, {530, 265}, {530, 285}};
    for (int i = 0; i < 5; ++i)
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (mpBrowserComponents[i]))
        {
            setScaledBounds (toggle, filterAt[i].x, filterAt[i].y, 168, 22);
            // The 168 units are just a starting width. Fitting keeps the height and replaces the
            // width, so it must follow the bounds.
            toggle->changeWidthToFitText();
        }

    setScaledBounds (mpCabThumbnail, 462, 380, 142, 124);
    setScaledBounds (mpCabComboBox, 450, 506, 162, 22);
    setScaledBoundsFromImage (mArrowButtons[kArrowCabinetPrevious], 448, 438, 1.0f);
    setScaledBoundsFromImage (mArrowButtons[kArrowCabinetNext], 602, 438, 1.0f);
    setScaledBounds (mpMicImage, 462, 572, 142, 124);
    setScaledBounds (mpMicComboBox, 450, 698, 162, 22);
    setScaledBoundsFromImage (mArrowButtons[kArrowMicPrevious], 448, 624, 1.0f);
    setScaledBoundsFromImage (mArrowButtons[kArrowMicNext], 602, 624, 1.0f);

    // The scale goes in before the bounds, so that geometry worked out on a resize uses the new
    // one.
    mpMicPositioner->setScale (mfGuiScale);
    const auto positionerBounds = juce::Rectangle<int> (scaled (660), scaled (174), scaled (524), scaled (408));
    // JUCE sends no resized() when the bounds stay the same, so the geometry is refreshed directly
    // in that case.
    if (mpMicPositioner->getBounds() == positionerBounds)
        mpMicPositioner->updateGeometry();
    else
        mpMicPositioner->setBounds (positionerBounds);

    // Cabinet panel.
    if (mpHeader->getPicture().isValid())
        setScaledBounds (mpHeader, 659, 174, mpHeader->getPicture().getWidth(), mpHeader->getPicture().getHeight());
    // The label positions depend on what is selected, so the selection is fetched here as well as
    // in paint().
    const auto item = mpProcessor->getCabSelected (miChannel);
    layoutCabinetLabels (item.valid && !item.isCabinet);
    setScaledBoundsFromImage (mpInfoButton, 1079, 180, 1.0f);
    setScaledBoundsFromImage (mpFavouriteButton, 1126, 185, 1.0f);
    setScaledBounds (mpCheckOutButton, 1036, 221, 40, 40);
    setScaledBounds (mpViewCartButton, 1082, 221, 40, 40);
    setScaledBounds (mpCartButton, 1127, 221, 40, 40);
    setScaledBoundsFromImageComponent (mpStoreBadge, 675, 219);
    setScaledBoundsFromImage (mpStoreHelpButton, 847, 229, 1.0f);
    setScaledBoundsFromImageComponent (mpDetailsBackground, 658, 176);
    setScaledBounds (mpInfoBackButton, 658, 176, 30, 30);
    setScaledLabelBounds (mpPreviewTitle, 886, 172, 330, 53, 45.0f);
    setScaledLabelBounds (mpStudioName, 886, 210, 330, 53, 25.0f);
    setScaledTextEditorBounds (mpCabDescription, 666, 252, 192, 320, 20.0f, 0);
    setScaledBounds (mpDetailsPicture, 890, 236, 326, 346);
    // Both placements end at x 1184. With the info view open the label starts at 860, just right
    // of the description, which ends at 858.
    if (mpInfoButton->getToggleState())
        setScaledLabelBounds (mpWaitLabel, 860, 450, 324, 50, 23.0f);
    else
        setScaledLabelBounds (mpWaitLabel, 660, 450, 524, 50, 23.0f);

    // Miking knobs.
    knob (mpDistanceSlider, 639, 670);
    knob (mpCenterSlider, 737, 670);
    knob (mpPhasmirSlider, 939, 670);
    knob (mpOverloadSlider, 1036, 670);
    knob (mpDryWetSlider, 1135, 670);
    setScaledBoundsFromImage (mpFrontBackSwitch, 863, 680, 1.0f);
    // This is the full width, reaching from 628 to 1216 over the whole knob row; paint() may
    // narrow it for a user impulse.
    setScaledBounds (mpMikingCover, 628, 644, 588, 110);

    // Equaliser.
    setScaledBoundsFromImageComponent (mpEqBackground, 1227, 84);
    setScaledBoundsFromImageComponent (mpEqExpandedImage, 1227, 84);
    setScaledBounds (mpEqCover, 1227, 84, 94, 680);
    setScaledBounds (mpEqExpandedCover, 1227, 84, 491, 681);
    setScaledBoundsFromImage (mpEqOnOff, 1231, 86, 1.0f);
    setScaledBoundsFromImage (mpEqExpand, 1279, 84, 1.0f);
    setScaledBoundsFromButtonImage (mpEqModeSwitch, 1247, 129);
    for (int i = 0; i < kNumEqBands; ++i)
    {
        // Rows are 98 units apart, so band 0 sits at 178 and band 5 at 668.
        knob (mpEqGain[i], 1240, 178 + 98 * i);
        knob (mpEqFreq[i], 1539, 178 + 98 * i);
        setScaledBoundsFromImage (mpBandOnOff[i], 1636, 206 + 98 * i, 1.0f);
        setScaledBounds (mpBandCovers[i], 1227, kBandCoverY[i], 94, 94);
        setScaledBounds (mpBandExpandedCovers[i], 1227, kBandCoverY[i], 491, 94);
    }
    // The four Q knobs belong to bands 1 to 4, hence the start at 276, one row below band 0. The
    // outer bands have type switches in that column instead.
    for (int i = 0; i < 4; ++i)
        knob (mpEqQ[i], 1390, 276 + 98 * i);
    setScaledBoundsFromButtonImage (mpEqLowTypeSwitch, 1396, 207);
    setScaledBoundsFromButtonImage (mpEqHighTypeSwitch, 1396, 697);
    // These must be stored before updateSectionCovers() runs at the end, since it moves the band 0
    // frequency knob from the column given in the loop to the place its mode calls for.
    miFreq0Y = scaled (178);
    miFreq0XShelf = scaled (1240);
    miFreq0XParametric = scaled (1539);

    // Exciter, compressor, reverb.
    setScaledBounds (mpExciterCover, 1332, 84, 95, 680);
    setScaledBoundsFromImage (mpExciterOnOff, 1333, 85, 1.0f);
    knob (mpExciterLow, 1344, 178);
    knob (mpExciterHigh, 1344, 276);
    setScaledBounds (mpCompCover, 1438, 84, 125, 680);
    setScaledBoundsFromImage (mpCompOnOff, 1453, 85, 1.0f);
    setScaledMeterBounds (mpGainReductionMeter, 1521, 181, 28, 210);
    knob (mpCompThreshold, 1449, 178);
    knob (mpCompRatio, 1449, 276);
    knob (mpCompAttack, 1449, 374);
    knob (mpCompRelease, 1449, 472);
    knob (mpCompMakeUp, 1449, 570);
    setScaledBounds (mpReverbCover, 1573, 84, 145, 680);
    setScaledBoundsFromImage (mpReverbOnOff, 1600, 85, 1.0f);
    setScaledBounds (mpReverbRoomBox, 1580, 180, 133, 22);
    knob (mpReverbDryWet, 1613, 276);
    knob (mpReverbDelay, 1613, 374);
    knob (mpReverbFeedback, 1613, 472);
    knob (mpReverbLowPass, 1613, 570);
    setScaledBounds (mpReverbCustomCover, 1599, 363, 96, 294);

    // A new value box shows only while it matters.
    for (auto* component : mpParamComponents)
        if (auto* slider = dynamic_cast<VandrelSlider*> (component))
            slider->updateValueBoxVisibility();
    // Restores the mode-dependent position and visibility that the plain layout above does not
    // take into account.
    updateSectionCovers();
}

// For a user impulse the name moves to the bottom of the panel, clear of the curve, and the type
// takes the top line. For a cabinet, or with nothing selected, the name is on top with the type
// below it.
void VandrelEditor::layoutCabinetLabels (bool userImpulse)
{
    if (userImpulse)
    {
        setScaledLabelBounds (mpCabNameLabel, 670, 542, 504, 40, 24.0f);
        setScaledLabelBounds (mpCabTypeLabel, 680, 181, 130, 40, 18.0f);
    }
    else
    {
        setScaledLabelBounds (mpCabNameLabel, 680, 181, 400, 40, 24.0f);
        setScaledLabelBounds (mpCabTypeLabel, 680, 204, 130, 40, 18.0f);
    }
}

//==============================================================================
void VandrelEditor::paint (juce::Graphics& g)
{
    // Besides drawing, this places the labels, the warning tip and the miking cover from the
    // current selection, so a change of selection takes full effect with the next repaint.
    const float s = mfGuiScale;
    const auto item = mpProcessor->getCabSelected (miChannel);
    auto* warningTip = mpBrowserComponents[kBrowserWarningTip];
    const bool validCabinet = item.valid && item.isCabinet;
    const bool validUserImpulse = item.valid && !item.isCabinet;

    if (!validCabinet)
    {
        if (mImpulseRoomPicture.isValid())
            g.drawImage (mImpulseRoomPicture, juce::Rectangle<float> ((float)scaled (660), (float)scaled (174),
                                                                      (float)scaled (mImpulseRoomPicture.getWidth()),
                                                                      (float)scaled (mImpulseRoomPicture.getHeight())));
        // With nothing selected the room picture is the whole view: the labels go to their default
        // places, and the miking cover and warning are hidden before leaving.
        if (!item.valid)
        {
            layoutCabinetLabels (false);
            mpMikingCover->setVisible (false);
            if (warningTip != nullptr)
                warningTip->setVisible (false);
            return;
        }
    }
    layoutCabinetLabels (validUserImpulse);

    bool warningShown = false;
    // The channel is tested before it indexes the unavailable flags; the order of these conditions
    // is what keeps that read in range.
    if (validUserImpulse && mpImpulseDisplay != nullptr && juce::isPositiveAndBelow (miChannel, kMaxChannels) &&
        !mpProcessor->mbImpulseUnavailable[miChannel].load())
    {
        const juce::Colour colour (isVurPath (item.path) ? kImpulseCurveColour : kImpulseFileColour);
        g.setColour (colour);
        // Vertical offset of the curve before doubling. A picture 400 high gives 180, so a display
        // value of 0 is drawn at y 360 and a value of 10 at 380, further down.
        const float t = (float)mImpulseRoomPicture.getHeight() / 2.0f - 20.0f;
        const auto* d = mpImpulseDisplay;
        // A short thin lead-in from the zero line to the first point.
        g.drawLine (698.0f * s, 2.0f * t * s, 700.0f * s, 2.0f * ((float)d[0] + t) * s, 1.0f);
        // Points are two units apart, so 199 segments run from x 700 to 1098. The last one reads
        // d[199], which is why the loop stops one short.
        for (int i = 0; i < kImpulsePoints - 1; ++i)
            g.drawLine ((700.0f + 2.0f * (float)i) * s, 2.0f * ((float)d[i] + t) * s, (702.0f + 2.0f * (float)i) * s,
                        2.0f * ((float)d[i + 1] + t) * s, 2.0f * s);

        if (!isInsideFolder (item.path, mpProcessor->getUserImpulseFolder()))
        {
            warningShown = true;
            if (auto* tip = dynamic_cast<ToolTipComponent*> (warningTip))
            {
                // The tip covers the same rectangle as the warning text, so pointing at the
                // warning brings up the full path.
                setScaledBounds (tip, 668, 460, 500, 72);
                tip->setTooltip (item.path);
                tip->setVisible (true);
            }
            // The colour is still the one set for the curve, so the warning is drawn in it too.
            g.setFont (getEmbeddedFont (3, false).withHeight (scaleFontHeight (26.0f, s)));
            g.drawText (kMissingFileWarning,
                        juce::Rectangle<int> (scaled (668), scaled (460), scaled (500), scaled (72)),
                        juce::Justification::centred, false);
        }
    }
    // Clears a tip left over from an earlier selection, for a cabinet as well as for an impulse
    // that needs no warning.
    if (!warningShown && warningTip != nullptr)
        warningTip->setVisible (false);

    // For a cabinet the cover follows the miking switch and also shows when there are no official
    // cabinets. A user impulse keeps the cover whatever the switch says, and its width is settled
    // below.
    if (validCabinet)
        mpMikingCover->setVisible (getParameterValue (kDescMikingOnOff) < 0.5f ||
                                   mpProcessor->getNumOfficialCabinets() == 0);
    else
        mpMikingCover->setVisible (true);

    const bool narrow = validUserImpulse && getParameterValue (kDescMikingOnOff) >= 0.5f &&
                        mpProcessor->getNumUserImpulses (miChannel) > 0;
    // At 292 units the cover ends at x 920. It hides the distance and centre knobs and the
    // front/back switch, and leaves the knobs from 939 onwards usable.
    setScaledBounds (mpMikingCover, 628, 644, narrow ? 292 : 588, 110);
}
