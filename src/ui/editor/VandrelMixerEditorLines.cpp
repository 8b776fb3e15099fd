// The mixer's lines: building and deleting them, their labels, the layout
// and the drawing.
#include "ui/editor/VandrelMixerEditor.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelSlider.h"

namespace
{
// The select area and the two labels of a line carry their line index under the first key. The
// insert, delete and link buttons carry their pair index, i / 2, under the other three.
constexpr const char* kSelectInstanceProperty = "SelectInstance";
constexpr const char* kAddInstanceProperty = "mAddInstanceButton";
constexpr const char* kDelInstanceProperty = "mDelInstanceButton";
constexpr const char* kLinkInstanceProperty = "mLinkInstanceButton";

// The stage switches' descriptors, kinds 0..5.
constexpr int kStageDescriptors[VandrelMixerEditor::kNumStages] = {
    kDescPowerAmpOnOff, kDescMikingOnOff, kDescReverbOnOff, kDescEqOnOff, kDescExciterOnOff, kDescCompOnOff};

// Nominal x of the stage switches on an A line, and their rows (0 upper, 1 lower).
constexpr int kStageX[VandrelMixerEditor::kNumStages] = {393, 498, 393, 445, 498, 550};
constexpr int kStageY[VandrelMixerEditor::kNumStages] = {38, 38, 70, 70, 70, 70};

// B lines sit 825 nominal pixels to the right of their A line.
constexpr int kLineBOffset = 825;

// Frame k of a strip of n frames stacked top to bottom; a null image for a
// missing picture.
juce::Image frameOf (const juce::Image& strip, int numFrames, int k)
{
    // The count is tested before the division below, which a zero would break.
    if (!strip.isValid() || numFrames <= 0)
        return {};
    // Integer division: a strip 103 pixels high with 4 frames gives 25 per frame, and the 3 rows
    // left at the bottom belong to no frame.
    const int h = strip.getHeight() / numFrames;
    // The clipped image refers to the strip's pixels and copies none, so the frames of one strip
    // share its memory.
    return strip.getClippedImage ({0, k * h, strip.getWidth(), h});
}

// The array behind frames must hold at least numFrames images. When the picture is missing each
// entry becomes a null image, which leaves the slots defined.
void cutFrames (const juce::String& fileName, juce::Image* frames, int numFrames)
{
    const auto strip = getInterfacePicture (fileName);
    for (int k = 0; k < numFrames; ++k)
        frames[k] = frameOf (strip, numFrames, k);
}

// Even lines are A lines and keep xA, odd lines are B lines and get the offset: lineX (2, 119) is
// 119 and lineX (3, 119) is 944.
int lineX (int line, int xA)
{
    return (line & 1) != 0 ? xA + kLineBOffset : xA;
}

// Takes the pointer by reference so that the slot itself ends up null. A second call then deletes
// nothing, and addLine() sees the slot as free again. A deleted component leaves its parent by
// itself.
template <typename T>
void deleteAndNull (T*& component)
{
    delete component;
    component = nullptr;
}
} // namespace

//==============================================================================
VandrelMixerEditor::VandrelMixerEditor (VandrelProcess& processorToUse, SimulationInterface* simulationInterface)
    : processor (&processorToUse), mpInterface (simulationInterface)
{
    writeLog (gsLogText, 1, "VandrelMixerEditor :: VandrelMixerEditor");
    setName ("Mixer Editor");

    // Needed before the first addLine(), because setUpLabel() sizes its font with this scale.
    mfGuiScale = processor->mfGuiSizeRatio;
    // Lines come in pairs: an odd or out-of-range count takes whole pairs.
    const int count = juce::jlimit (2, kMaxLines, processor->miNumChannels + (processor->miNumChannels & 1));
    // The count was rounded up to even and then limited, so 5 channels give 6 lines in 3 pairs,
    // and 0 channels still give 2 lines in 1 pair.
    miLineCount = count;
    miPairCount = count / 2;
    miSelectedLine = juce::jlimit (0, miLineCount - 1, processor->miSelectedChannel.load());
    // A selection past the channels (dropped while no editor was open) comes
    // back into the processor too, so the channel editor shows a channel that exists.
    if (processor->miSelectedChannel.load() != miSelectedLine)
        processor->miSelectedChannel = miSelectedLine;

    mTypeface = getMixerTypeface();
    miMarqueeStep = 0;
    miMarqueePosition = 0;
    msMarqueeText.clear();
    mbMarqueeActive.fill (false);

    addKeyListener (this);
    setWantsKeyboardFocus (true);
    // The editor is painted into a cached image, so a change in what paint() draws shows up only
    // after a repaint() call.
    setBufferedToImage (true);
    // Has to come before the lines are built, since addLine() hands these pictures to its buttons.
    // A button built earlier would keep null images.
    loadPictures();

    for (int i = 0; i < miLineCount; ++i)
        addLine (i);
    // Comes last because the new size triggers resized(), which places the components built in the
    // loop above.
    updateViewportBounds();
}

VandrelMixerEditor::~VandrelMixerEditor()
{
    writeLog (gsLogText, 1, "VandrelMixerEditor :: ~VandrelMixerEditor");
    removeKeyListener (this);
    // Runs over kMaxLines and not miLineCount, so it holds whatever the count is by now. For a
    // line that was not built the slots are null and removeLine() has nothing to delete.
    for (int i = kMaxLines - 1; i >= 0; --i)
        removeLine (i);
}

void VandrelMixerEditor::loadPictures()
{
    const char* const backgrounds[] = {"mixer_pair_background_50.png", "mixer_pair_background_75.png",
                                       "mixer_pair_background_100.png"};
    // The order must match scaleIndex in paint(): 0 for the smallest scale, 2 for the largest.
    for (int k = 0; k < 3; ++k)
        mPictures.pairBackground[k] = getInterfacePicture (backgrounds[k]);
    mPictures.selection = getInterfacePicture ("mixer_selection.png");
    mPictures.lineNumber = getInterfacePicture ("mixer_line_number.png");
    // Strips of four frames go to setToggleImages() in strip order, strips of two to
    // setOffOnImages() with the off picture first.
    cutFrames ("mixer_onoff.png", mPictures.onOff, 4);
    cutFrames ("mixer_mute.png", mPictures.mute, 4);
    cutFrames ("mixer_solo.png", mPictures.solo, 4);
    // The number in the file name is the stage kind, the same k that indexes kStageDescriptors and
    // kStageX, so picture 2 belongs to the reverb switch.
    for (int k = 0; k < kNumStages; ++k)
        cutFrames ("mixer_stage_" + juce::String (k) + ".png", mPictures.stage[k], 4);
    cutFrames ("mixer_insert.png", mPictures.insert, 2);
    cutFrames ("mixer_delete.png", mPictures.remove, 2);
    cutFrames ("mixer_link.png", mPictures.link, 2);
}

void VandrelMixerEditor::setScale (float scale)
{
    mfGuiScale = scale;
    // Called directly because the bounds may come from mpInterface and stay the same while the
    // scale changes. setBounds() alone would then start no new layout.
    resized();
    repaint();
}

int VandrelMixerEditor::lineParameterIndex (int kind, int line)
{
    const int base = kParamsPerChannel * line;
    if (juce::isPositiveAndBelow (kind, kNumStages))
        return base + kStageDescriptors[kind];
    return base;
}

int VandrelMixerEditor::partnerIndex (int globalIndex)
{
    return ((globalIndex - kNumGlobalParams) / kParamsPerChannel) % 2 != 0 ? globalIndex - kParamsPerChannel
                                                                           : globalIndex + kParamsPerChannel;
}

//==============================================================================
void VandrelMixerEditor::setUpLabel (juce::Label& label)
{
    // paint() picks its font by the same rule, which keeps the labels and the drawn line digits in
    // one typeface.
    juce::Font font = mTypeface != nullptr ? juce::Font (mTypeface) : getEmbeddedFont (2, false);
    font.setHeight (scaleFontHeight (20.0f, mfGuiScale));
    label.setFont (font);
    // Alpha 0 makes the background and the outline invisible, so the row picture painted by the
    // editor shows through the label.
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00ffffff));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label.setJustificationType (juce::Justification::centredLeft);
    // Long names are squeezed to 85 % of their width before they are cut short.
    label.setMinimumHorizontalScale (0.85f);
}

void VandrelMixerEditor::setUpSlider (VandrelSlider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
    // Colours are ARGB, so 0x7f here is about half opacity, and the 0x66 of the text box
    // background is 40 % black.
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fffffff));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x66000000));
    slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xff000000));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff000000));
}

// Builds what line i lacks: each slot is tested first, so a second call for the same line creates
// nothing twice but still refreshes the label texts and the pan cover. The components are held by
// raw pointers and live until removeLine() deletes them.
void VandrelMixerEditor::addLine (int i)
{
    if (!juce::isPositiveAndBelow (i, kMaxLines))
        return;

    // Returns true only when it made a new button, so the callers below set properties and
    // pictures once per button. The slot is a reference into the member array.
    auto makeButton = [this] (VandrelDrawableButton*& slot, const juce::String& name, bool toggles) -> bool
    {
        if (slot != nullptr)
            return false;
        slot = new VandrelDrawableButton (name);
        slot->setClickingTogglesState (toggles);
        addAndMakeVisible (slot);
        slot->addListener (this);
        return true;
    };

    if ((i & 1) == 0)
    {
        const int p = i / 2;
        if (makeButton (mpInsertButtons[(size_t)p], "Add line: " + juce::String (p), false))
        {
            mpInsertButtons[(size_t)p]->getProperties().set (kAddInstanceProperty, p);
            mpInsertButtons[(size_t)p]->setOffOnImages (mPictures.insert[0], mPictures.insert[1]);
        }
        if (makeButton (mpDeleteButtons[(size_t)p], "Remove line: " + juce::String (p), false))
        {
            mpDeleteButtons[(size_t)p]->getProperties().set (kDelInstanceProperty, p);
            mpDeleteButtons[(size_t)p]->setOffOnImages (mPictures.remove[0], mPictures.remove[1]);
        }
        if (makeButton (mpLinkButtons[(size_t)p], "Link line: " + juce::String (p), true))
        {
            mpLinkButtons[(size_t)p]->getProperties().set (kLinkInstanceProperty, p);
            mpLinkButtons[(size_t)p]->setOffOnImages (mPictures.link[0], mPictures.link[1]);
            // The editor is already listening to the button at this point, so the state is set
            // without a notification. Otherwise building the line would look like a click on the
            // link.
            mpLinkButtons[(size_t)p]->setToggleState (processor->isPairLinked (p), juce::dontSendNotification);
        }
    }

    if (mpSelectAreas[(size_t)i] == nullptr)
    {
        auto* area = new juce::Component ("Select instance: " + juce::String (i));
        area->getProperties().set (kSelectInstanceProperty, i);
        // Added before the line's other controls, so these lie above it and get their own clicks.
        // The link button, made earlier, is not covered: the area of an A line ends at 119 + 732 =
        // 851 and the button starts at 869.
        addAndMakeVisible (area);
        // With false the editor hears the events of the area itself and not those of nested
        // children.
        area->addMouseListener (this, false);
        mpSelectAreas[(size_t)i] = area;
    }

    // The labels cover part of the select area and would swallow its clicks. They therefore carry
    // the same property and report to the same listener, so a click on the text can be traced to
    // its line.
    auto makeLabel = [this, i] (juce::Label*& slot, const juce::String& name)
    {
        if (slot != nullptr)
            return;
        slot = new juce::Label (name, {});
        setUpLabel (*slot);
        slot->getProperties().set (kSelectInstanceProperty, i);
        addAndMakeVisible (slot);
        slot->addMouseListener (this, false);
    };
    makeLabel (mpCabinetLabels[(size_t)i], "Cab Label instance: " + juce::String (i));
    makeLabel (mpMicrophoneLabels[(size_t)i], "Mic Label instance: " + juce::String (i));
    // Needs both labels, as it returns without doing anything while either is null.
    updateLineLabels (i);

    // One row per strip button. slot points into the member array that gets the button, and
    // pictures to the first of its four frames.
    struct StripButton
    {
        VandrelDrawableButton** slot;
        int kind;
        const char* name;
        int descriptor;
        const juce::Image* pictures;
    };
    const StripButton stripButtons[] = {
        {&mpOnOffButtons[(size_t)i], kKindOnOff, "OnOff instance: ", kDescChannelOnOff, mPictures.onOff},
        {&mpMuteButtons[(size_t)i], kKindMute, "Mute instance: ", kDescChannelMute, mPictures.mute},
        {&mpSoloButtons[(size_t)i], kKindSolo, "Solo instance: ", kDescChannelSolo, mPictures.solo},
    };
    for (const auto& b : stripButtons)
    {
        if (*b.slot != nullptr)
            continue;
        auto* button = new VandrelDrawableButton (b.name + juce::String (i));
        const int index = hostIndexOf (i, b.descriptor);
        setNumParam (*button, index);
        // The stored value is set before the listener is added and without a notification, so
        // opening the editor writes nothing back to the processor.
        button->setValue (processor->getParameter (index), juce::dontSendNotification);
        button->setToggleImages (b.pictures[0], b.pictures[1], b.pictures[2], b.pictures[3]);
        addAndMakeVisible (button);
        button->addListener (this);
        *b.slot = button;
        // The same button is now held in two arrays. removeLine() relies on this and clears one of
        // the two references before it deletes.
        mpLineControls[(size_t)b.kind][(size_t)i] = button;
    }

    // Enters one slider under two kinds, so both lookups lead to the same object. Only the first
    // kind is tested, which suffices because both are set and cleared together.
    auto makeSlider = [this, i] (int kind, int kindAgain, const char* name, int descriptor)
    {
        if (mpLineControls[(size_t)kind][(size_t)i] != nullptr)
            return;
        const auto& desc = gParameterDescriptors[descriptor];
        auto* slider = new VandrelSlider (name + juce::String (i), descriptor);
        const int index = hostIndexOf (i, descriptor);
        setNumParam (*slider, index);
        if (descriptor == kDescChannelVolume)
            slider->setDisplayTable (getParameterStepTable (descriptor));
        setUpSlider (*slider);
        // The range comes before the value, since a slider limits its value to the range it has at
        // that moment.
        slider->setRange (desc.minimum, desc.maximum, desc.step);
        // The default pan is the minimum on even lines and the maximum on odd ones, so resetting
        // both knobs of a pair spreads it to the two ends. Pan also gets no unit suffix.
        if (descriptor == kDescChannelPan)
            slider->setDefaultValue ((i & 1) == 0 ? desc.minimum : desc.maximum);
        else
        {
            slider->setDefaultValue (desc.defaultValue);
            slider->setTextValueSuffix (desc.unit != nullptr ? juce::String (desc.unit) : juce::String());
        }
        // Turns the normalised 0..1 parameter into the slider's units. With a minimum of -60 and a
        // range of 72, for example, 0.5 becomes 0.5 * 72 - 60 = -24.
        slider->setValue (processor->getParameter (index) * desc.range + desc.minimum, juce::dontSendNotification);
        addAndMakeVisible (slider);
        slider->addListener (this);
        mpLineControls[(size_t)kind][(size_t)i] = slider;
        mpLineControls[(size_t)kindAgain][(size_t)i] = slider;
    };
    makeSlider (kKindVolume, kKindVolumeAgain, "Volume instance: ", kDescChannelVolume);
    makeSlider (kKindPan, kKindPanAgain, "Pan instance: ", kDescChannelPan);

    if (mpLineControls[kKindPanCover][(size_t)i] == nullptr)
    {
        auto* cover = new VandrelHideComponent (juce::Colour (0xff808080), 0.5f);
        addChildComponent (cover);
        mpLineControls[kKindPanCover][(size_t)i] = cover;
    }
    // One output: no pan to turn, so every pan knob is greyed out.
    const bool mono = processor->getTotalNumOutputChannels() == 1;
    // Cover and knob are opposites, one of them visible at a time. Both lines run for an existing
    // line too, so another addLine() picks up a changed number of outputs.
    mpLineControls[kKindPanCover][(size_t)i]->setVisible (mono);
    mpLineControls[kKindPan][(size_t)i]->setVisible (!mono);

    // The stage number is also the kind, so k serves as the row in mpLineControls without a
    // translation.
    for (int k = 0; k < kNumStages; ++k)
    {
        if (mpLineControls[(size_t)k][(size_t)i] != nullptr)
            continue;
        auto* button =
            new VandrelDrawableButton ("OnOff Stage button: " + juce::String (k) + " instance: " + juce::String (i));
        const int index = lineParameterIndex (k, i);
        setNumParam (*button, index);
        button->setValue (processor->getParameter (index), juce::dontSendNotification);
        addAndMakeVisible (button);
        button->addListener (this);
        button->setToggleImages (mPictures.stage[k][0], mPictures.stage[k][1], mPictures.stage[k][2],
                                 mPictures.stage[k][3]);
        mpLineControls[(size_t)k][(size_t)i] = button;
    }
}

void VandrelMixerEditor::removeLine (int i)
{
    if (!juce::isPositiveAndBelow (i, kMaxLines))
        return;

    // Kinds 12 and 13 repeat the sliders of kinds 6 and 7, and the strip
    // arrays the buttons of kinds 9..11: null the repeats, delete each once.
    mpLineControls[kKindVolumeAgain][(size_t)i] = mpLineControls[kKindPanAgain][(size_t)i] = nullptr;
    mpOnOffButtons[(size_t)i] = mpMuteButtons[(size_t)i] = mpSoloButtons[(size_t)i] = nullptr;
    // Deletes through the juce::Component pointer, whose virtual destructor takes care of the real
    // type. Each slot is null afterwards, so the line can be built again.
    for (int kind = 0; kind <= kKindSolo; ++kind)
        deleteAndNull (mpLineControls[(size_t)kind][(size_t)i]);

    deleteAndNull (mpSelectAreas[(size_t)i]);
    deleteAndNull (mpCabinetLabels[(size_t)i]);
    deleteAndNull (mpMicrophoneLabels[(size_t)i]);
    mbMarqueeActive[(size_t)i] = false;

    if ((i & 1) == 0)
    {
        const int p = i / 2;
        deleteAndNull (mpInsertButtons[(size_t)p]);
        deleteAndNull (mpDeleteButtons[(size_t)p]);
        deleteAndNull (mpLinkButtons[(size_t)p]);
    }
}

void VandrelMixerEditor::updateLineLabels (int i)
{
    if (!juce::isPositiveAndBelow (i, kMaxLines) || mpCabinetLabels[(size_t)i] == nullptr ||
        mpMicrophoneLabels[(size_t)i] == nullptr)
        return;
    auto* cabLabel = mpCabinetLabels[(size_t)i];
    auto* micLabel = mpMicrophoneLabels[(size_t)i];

    if (processor->mbImpulseUnavailable[i].load())
    {
        // Both texts are cleared, so no name of an earlier cabinet stays on a line whose impulse
        // is unavailable.
        cabLabel->setText ({}, juce::dontSendNotification);
        micLabel->setText ({}, juce::dontSendNotification);
        return;
    }

    const CabinetListItem item = processor->getCabSelected (i);
    cabLabel->setText (item.name.substring (0, kLabelChars), juce::dontSendNotification);

    juce::String micText;
    // For an entry that is no cabinet micText stays empty, and that clears the microphone label
    // below.
    if (item.isCabinet)
    {
        // Maps 0..1 onto the slots 0..7: 0.5 gives 4, and 1.0 would give 8 and is held at 7. The
        // jmax() below catches negative values.
        const int m = juce::jmin (7, (int)(processor->getParameter (hostIndexOf (i, kDescMikingMicrophone)) * 8.0f));
        micText = processor->getMicSlot (i, juce::jmax (0, m)).shortName;
    }
    if (micLabel->getText() != micText)
        micLabel->setText (micText, juce::dontSendNotification);
}

//==============================================================================
void VandrelMixerEditor::updateViewportBounds()
{
    const float s = mfGuiScale;
    int editorWidth = scaleCoordinate (SimulationInterface::kBackgroundWidth, s);
    int mixerAreaHeight = scaleCoordinate (250, s);
    // The interface's sizes win once they are above 0. Without an interface, or before it has a
    // size, the scaled nominal values stand in.
    if (mpInterface != nullptr)
    {
        if (mpInterface->getEditorWidth() > 0)
            editorWidth = mpInterface->getEditorWidth();
        if (mpInterface->getMixerAreaHeight() > 0)
            mixerAreaHeight = mpInterface->getMixerAreaHeight();
    }

    // Up to two pairs fit the mixer area less 6 nominal pixels. More pairs make the editor taller
    // than the area: with the nominal area of 250, three pairs need 250 + 3 * kPairRowHeight -
    // 246, which is 3 * kPairRowHeight + 4.
    int height = mixerAreaHeight;
    if (miPairCount <= 2)
        height -= scaleCoordinate (6, s);
    else
        height += scaleCoordinate (kPairRowHeight * miPairCount - 246, s);

    // Position is kept and only the size changes. The 35 is subtracted after scaling, so it is the
    // same number of pixels at each scale, and jmax() keeps a tiny window from giving a negative
    // size.
    setBounds (getX(), getY(), juce::jmax (0, editorWidth - 35), juce::jmax (0, height));
}

void VandrelMixerEditor::resized()
{
    // This can call resized() once more through setBounds(). The nested call computes the same
    // size, and setBounds() with an unchanged size triggers nothing, so the recursion ends there.
    updateViewportBounds();
    const float s = mfGuiScale;
    const float labelFont = 20.0f;

    for (int i = 0; i < miLineCount; ++i)
    {
        const int d = (i / 2) * kPairRowHeight;
        const bool lineB = (i & 1) != 0;

        setScaledBounds (mpSelectAreas[(size_t)i], lineX (i, 119), d + 34, 732, 68);
        setScaledBoundsFromImage (mpOnOffButtons[(size_t)i], lineX (i, 132), d + 47, 1.0f);
        setScaledBoundsFromImage (mpSoloButtons[(size_t)i], lineX (i, 608), d + 38, 1.0f);
        setScaledBoundsFromImage (mpMuteButtons[(size_t)i], lineX (i, 608), d + 70, 1.0f);

        // At 0.5 the B pan knob sits one nominal pixel further right, so that it
        // does not round onto the even neighbour of 1501 x 0.5.
        const int panX = lineB ? (s == 0.5f ? 1502 : 1501) : 676;
        // The array holds plain components, hence the cast, which gives null for an empty slot.
        // The usual 1501 of a B line is 676 + 825, the A position plus kLineBOffset.
        setScaledSliderBounds (dynamic_cast<juce::Slider*> (mpLineControls[kKindPan][(size_t)i]), panX, d + 25, 68, 104,
                               56, 70);
        setScaledSliderBounds (dynamic_cast<juce::Slider*> (mpLineControls[kKindVolume][(size_t)i]), lineX (i, 774),
                               d + 25, 68, 104, 56, 70);

        // The texts run from 214 to 384 and so end before the first stage switches at 393. Wider
        // labels would overlap them.
        setScaledLabelBounds (mpCabinetLabels[(size_t)i], lineX (i, 214), d + 46, 170, 20, labelFont);
        setScaledLabelBounds (mpMicrophoneLabels[(size_t)i], lineX (i, 214), d + 71, 170, 20, labelFont);

        for (int k = 0; k < kNumStages; ++k)
            setScaledBoundsFromImage (dynamic_cast<juce::DrawableButton*> (mpLineControls[(size_t)k][(size_t)i]),
                                      lineX (i, kStageX[k]), d + kStageY[k], 1.0f);

        // Reaches from 670 to 750, 6 nominal pixels past the pan knob's 676 to 744 on either side.
        setScaledBounds (mpLineControls[kKindPanCover][(size_t)i], lineX (i, 670), d + 36, 80, 65);

        // The pair's buttons are placed once, with the A line, at fixed positions that do not go
        // through lineX(). The link at 869 lies in the gap between the select areas, which end at
        // 851 and start again at 944.
        if (!lineB)
        {
            const int p = i / 2;
            setScaledBoundsFromImage (mpDeleteButtons[(size_t)p], 1701, d + 41, 1.0f);
            setScaledBoundsFromImage (mpInsertButtons[(size_t)p], 1701, d + 68, 1.0f);
            setScaledBoundsFromImage (mpLinkButtons[(size_t)p], 869, d + 53, 1.0f);
        }
    }
}

void VandrelMixerEditor::paint (juce::Graphics& g)
{
    const float s = mfGuiScale;
    juce::Font font = mTypeface != nullptr ? juce::Font (mTypeface) : getEmbeddedFont (2, false);
    font.setHeight (scaleFontHeight (20.0f, s));
    g.setFont (font);

    // The pair row: one picture per GUI scale, drawn at its own size.
    const int scaleIndex = s < 0.625f ? 0 : (s < 0.875f ? 1 : 2);
    // The limits are midway between the scales 0.5, 0.75 and 1, so 0.6 takes the first picture and
    // 0.7 the second. Only the position is scaled here, as the picture already has its final size.
    const auto& background = mPictures.pairBackground[scaleIndex];
    if (background.isValid())
        for (int p = 0; p < miPairCount; ++p)
            g.drawImageAt (background, scaleCoordinate (123, s),
                           juce::roundToInt ((float)(kPairRowHeight * p + 11) * s - 4.0f));

    // Unlike the row backgrounds, these pictures exist in one size and are stretched by the scale.
    // A missing one is skipped.
    auto drawScaled = [&g, s] (const juce::Image& image, int x, int y)
    {
        if (!image.isValid())
            return;
        g.drawImage (image, scaleCoordinate (x, s), scaleCoordinate (y, s), scaleCoordinate (image.getWidth(), s),
                     scaleCoordinate (image.getHeight(), s), 0, 0, image.getWidth(), image.getHeight());
    };

    for (int i = 0; i < miLineCount; ++i)
    {
        const int m = (i / 2) * kPairRowHeight;
        // Drawn first, so that the digits and the number picture lie on top of the selection.
        if (i == miSelectedLine)
            drawScaled (mPictures.selection, lineX (i, 107), m + 10);

        g.setColour (juce::Colour (0xffffffff));
        const int digitX = lineX (i, 192);
        g.drawText (juce::String (i / 10), scaleCoordinate (digitX, s), scaleCoordinate (m + 46, s),
                    scaleCoordinate (20, s), scaleCoordinate (20, s), juce::Justification::centredLeft, false);
        g.drawText (juce::String (i % 10), scaleCoordinate (digitX, s), scaleCoordinate (m + 71, s),
                    scaleCoordinate (20, s), scaleCoordinate (20, s), juce::Justification::centredLeft, false);

        drawScaled (mPictures.lineNumber, lineX (i, 187), m + 43);
    }
}

//==============================================================================
juce::Component* VandrelMixerEditor::getLineControl (int kind, int line) const
{
    // Null can mean an index out of range or a slot that is not built. A pointer returned from
    // here stays owned by the editor and is valid until removeLine() for that line.
    if (!juce::isPositiveAndBelow (kind, kNumControlKinds) || !juce::isPositiveAndBelow (line, kMaxLines))
        return nullptr;
    return mpLineControls[(size_t)kind][(size_t)line];
}

juce::Label* VandrelMixerEditor::getCabinetLabel (int line) const
{
    return juce::isPositiveAndBelow (line, kMaxLines) ? mpCabinetLabels[(size_t)line] : nullptr;
}

juce::Label* VandrelMixerEditor::getMicrophoneLabel (int line) const
{
    return juce::isPositiveAndBelow (line, kMaxLines) ? mpMicrophoneLabels[(size_t)line] : nullptr;
}

juce::Component* VandrelMixerEditor::getSelectArea (int line) const
{
    return juce::isPositiveAndBelow (line, kMaxLines) ? mpSelectAreas[(size_t)line] : nullptr;
}

VandrelDrawableButton* VandrelMixerEditor::getInsertButton (int pair) const
{
    return juce::isPositiveAndBelow (pair, kMaxPairs) ? mpInsertButtons[(size_t)pair] : nullptr;
}

VandrelDrawableButton* VandrelMixerEditor::getDeleteButton (int pair) const
{
    return juce::isPositiveAndBelow (pair, kMaxPairs) ? mpDeleteButtons[(size_t)pair] : nullptr;
}

VandrelDrawableButton* VandrelMixerEditor::getLinkButton (int pair) const
{
    return juce::isPositiveAndBelow (pair, kMaxPairs) ? mpLinkButtons[(size_t)pair] : nullptr;
}

bool VandrelMixerEditor::isMarqueeActive (int line) const
{
    // The range test comes first and stops the evaluation, so the array is not read with a bad
    // index.
    return juce::isPositiveAndBelow (line, kMaxLines) && mbMarqueeActive[(size_t)line];
}
