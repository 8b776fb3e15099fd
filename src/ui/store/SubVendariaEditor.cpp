// The preview panel's construction, its parameter writes and reads, and the
// handlers of its controls.
#include "ui/store/SubVendariaEditor.h"

#include "cabinets/FilterThread.h"
#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "platform/HostProgram.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <cmath>

namespace
{
constexpr int kNumLeds = 10;
constexpr int kLedSpacing = 20;
constexpr const char* kFilterNames[SubVendariaEditor::kNumFilterToggles] = {"Guitar", "Bass", "User", "Computer",
                                                                            "Online"};

using interfacepictures::frameOf;

// Picks the branch of the binding loop in buildComponents(), which casts these slots to
// VandrelDrawableButton without a check. An index listed here must therefore be filled by
// addSwitch().
bool isSwitch (int k)
{
    return k == kDescPowerAmpOnOff || k == kDescPowerAmpCharacter || k == kDescMikingOnOff || k == kDescMikingFrontBack;
}

// The same contract as isSwitch(), with the slot cast to juce::ComboBox.
bool isMenu (int k)
{
    return k == kDescPowerAmpModel || k == kDescMikingMicrophone;
}

// The next id of a menu of ids 1..8, wrapping both ways.
int steppedId (int id, bool next)
{
    // From 8 forward comes 1, from 1 back comes 8. With nothing selected the id is 0, and the step
    // leads to 1 or to 8.
    if (next)
        return id + 1 > 8 ? 1 : id + 1;
    return id - 1 <= 0 ? 8 : id - 1;
}

bool hostWantsGestures()
{
    // setParameter() leaves out the begin and end gesture in this host, while sendFilterGesture()
    // does not ask.
    return !platform::getHostProgramName().containsIgnoreCase ("reaper");
}
} // namespace

//==============================================================================
SubVendariaEditor::SubVendariaEditor (VandrelProcess& processor) : juce::Component ("Sub Vendaria Editor")
{
    writeLog (gsLogText, 1, "SubVendariaEditor()");
    mpProcessor = &processor;
    mfGuiScale = processor.mfGuiSizeRatio;
    mpFilterThread = &processor.mFilterThread;
    mpParentEditor = nullptr;
    // Comes last because it reads the processor and the filter thread through the members set
    // above.
    buildComponents();
}

SubVendariaEditor::~SubVendariaEditor()
{
    writeLog (gsLogText, 1, "~SubVendariaEditor()");
    // The listeners are taken off while the sources still exist, before the loop below deletes
    // them.
    if (mpMicPositioner != nullptr)
        mpMicPositioner->removeListener (this);
    for (auto* image : {mpPowerAmpModelImage, mpMicImage})
        if (image != nullptr)
            image->removeMouseListener (this);
    // The child list is what owns the components: each one built here was created with new and
    // added through place(). Anything else added as a child would be deleted too, so it must not
    // have a second owner. Going backwards keeps the remaining indexes valid as children are
    // removed.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);
        removeChildComponent (i);
        delete child;
    }
}

int SubVendariaEditor::menuIdOf (float value)
{
    // A NaN or a value far outside 0..1 (a hostile host) still names an item.
    const float held = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    // Cuts 0..1 into eight steps with ids from 1: 0 gives 1, 0.125 gives 2, 0.5 gives 5. A full
    // 1.0 would give 9 and is held at 8.
    return juce::jlimit (1, 8, (int)(8.0f * held + 1.0f));
}

// Builds the panel in one pass whose order matters. Later children lie above earlier ones, so each
// shade follows the knobs it dims and precedes the on/off switch that must stay clickable.
// Parameter controls are collected in maParamComponents and bound to their descriptors in one
// loop, and the steps after that loop depend on the values it set.
void SubVendariaEditor::buildComponents()
{
    auto& processor = *mpProcessor;
    mMediumFont = getEmbeddedFont (2, false);
    // Loaded before the components, because the model image below takes its picture from this
    // array.
    for (int i = 0; i < kNumModels; ++i)
        mModelPictures[i] = getInterfacePicture ("power_amp_model_" + juce::String (i) + ".png");
    for (int i = 0; i < kNumMicPictures; ++i)
        mMicPictures[i] = getInterfacePicture ("mic_large_" + juce::String (i) + ".png");
    mSearchPicture = getInterfacePicture ("search_magnifier.png");
    mClearPicture = getInterfacePicture ("search_clear.png");
    const auto lever = getInterfacePicture ("toggle_switch.png");
    const auto leverPosition1 = frameOf (lever, 2, 0);
    const auto leverPosition2 = frameOf (lever, 2, 1);
    const auto onOffStrip = getInterfacePicture ("switch_onoff.png");

    // Makes the component a child and thereby hands it to the destructor's loop. Hidden ones are
    // added as well, so showing them later needs only setVisible().
    auto place = [this] (juce::Component* component, bool visible)
    {
        if (visible)
            addAndMakeVisible (component);
        else
            addChildComponent (component);
    };
    // Just creates the knob and files it under its descriptor. Range, value and listener follow in
    // the binding loop, so a knob missing from maParamComponents would stay without them.
    auto addSlider = [this, &place] (const char* name, int k)
    {
        auto* slider = new VandrelSlider (name, k);
        place (slider, true);
        maParamComponents[k] = slider;
        return slider;
    };
    auto addSwitch = [this, &place] (const char* name, int k)
    {
        auto* button = new VandrelDrawableButton (name);
        place (button, true);
        maParamComponents[k] = button;
        return button;
    };
    auto addShade = [this, &place] (bool visible)
    {
        auto* shade = new VandrelHideComponent (juce::Colour (kShadeColour), kShadeOpacity);
        place (shade, visible);
        return shade;
    };
    auto addImage = [this, &place] (const char* name, bool visible)
    {
        auto* image = new juce::ImageComponent (name);
        image->setImagePlacement (juce::RectanglePlacement (juce::RectanglePlacement::centred));
        place (image, visible);
        return image;
    };
    auto addLabel = [this, &place] (const char* name, const juce::String& text)
    {
        auto* label = new juce::Label (name, text);
        label->setFont (mMediumFont);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setJustificationType (juce::Justification::centredLeft);
        place (label, true);
        return label;
    };
    auto fourPictures = [&onOffStrip] (VandrelDrawableButton& button)
    {
        button.setToggleImages (frameOf (onOffStrip, 4, 0), frameOf (onOffStrip, 4, 1), frameOf (onOffStrip, 4, 2),
                                frameOf (onOffStrip, 4, 3));
    };

    // Levels and the power amplifier. The shown state of the power-amp
    // controls follows the rules applied at the end.
    mpInputVolume = addSlider ("input volume", kDescInputLevel);

    mpPowerAmpModelBox = new VandrelComboBox ("Power Amp Models", false, nullptr);
    // Ids start at 1 because a combo box uses 0 for no selection. A model without a name is left
    // out, but the others keep i + 1, so id - 1 still indexes mModelPictures.
    for (int i = 0; i < kNumModels; ++i)
        if (juce::String (gTubeModels[i].name).isNotEmpty())
            mpPowerAmpModelBox->addItem (gTubeModels[i].name, i + 1);
    const int modelId = menuIdOf (mpProcessor->mfPreviewParam[kDescPowerAmpModel]);
    // Selected silently, and before the panel listens to the box, so that the stored model is not
    // written back as a new choice.
    mpPowerAmpModelBox->setSelectedId (modelId, juce::dontSendNotification);
    place (mpPowerAmpModelBox, true);
    maParamComponents[kDescPowerAmpModel] = mpPowerAmpModelBox;

    mpPowerAmpModelImage = addImage ("pwAmpMenuComponent", true);
    mpPowerAmpModelImage->setImage (mModelPictures[modelId - 1]);
    // Lets the mouse wheel over the picture reach mouseWheelMove(), which steps the menu belonging
    // to it.
    mpPowerAmpModelImage->addMouseListener (this, false);

    mpPowerAmpVolume = addSlider ("Power Amp volume", kDescPowerAmpVolume);
    mpPowerAmpPresence = addSlider ("Power Amp Presence", kDescPowerAmpPresence);
    mpPowerAmpDepth = addSlider ("Power Amp Depth", kDescPowerAmpDepth);
    mpPentodeSwitch = addSwitch ("Power Amp Pentode Switch", kDescPowerAmpCharacter);
    // Off shows the second lever position and on the first. The front/back switch further down
    // uses the same two pictures the other way round.
    mpPentodeSwitch->setOffOnImages (leverPosition2, leverPosition1);
    mpPowerAmpShade = addShade (true);
    mpPresenceShade = addShade (false);
    // Added after the shade, so it stays bright and reachable while the knobs below are covered.
    mpPowerAmpOnOff = addSwitch ("Power Amp OnOff", kDescPowerAmpOnOff);
    fourPictures (*mpPowerAmpOnOff);

    // The previewed cabinet and its microphone.
    mpMicPositioner = new MicPositioner();
    mpMicPositioner->setBackgroundImage (getInterfacePicture ("room_0_studio_a.png"));
    mpMicPositioner->addListener (this);
    // Starts hidden, as do the preview label, the microphone box and the microphone picture.
    place (mpMicPositioner, false);

    mpCabPreviewLabel = new juce::Label ("Cab Preview Label", "No cab");
    mpCabPreviewLabel->setFont (mMediumFont);
    mpCabPreviewLabel->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    mpCabPreviewLabel->setColour (juce::Label::outlineColourId,
                                  getLookAndFeel().findColour (juce::ComboBox::outlineColourId));
    mpCabPreviewLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    mpCabPreviewLabel->setJustificationType (juce::Justification::centredLeft);
    mpCabPreviewLabel->setMinimumHorizontalScale (0.9f);
    place (mpCabPreviewLabel, false);

    mpMicBox = new VandrelComboBox ("Mic Box", false, nullptr);
    place (mpMicBox, false);
    maParamComponents[kDescMikingMicrophone] = mpMicBox;
    mpMicImage = addImage ("micMenuComponent", false);
    mpMicImage->addMouseListener (this, false);

    // Even arrows point left, odd ones right. The arrows before kArrowMicPrevious belong to the
    // amplifier models and are visible from the start, those of the microphone are hidden like
    // their box.
    for (int i = 0; i < kNumArrows; ++i)
    {
        auto* arrow = new VandrelDrawableButton ("Arrows");
        const auto picture = getInterfacePicture (i % 2 == 0 ? "arrow_left.png" : "arrow_right.png");
        arrow->setOffOnImages (picture, picture);
        // An arrow is a plain push button. As a toggle it would keep a state that nothing here
        // reads.
        arrow->setClickingTogglesState (false);
        arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        arrow->addListener (this);
        place (arrow, i < kArrowMicPrevious);
        mpArrows[i] = arrow;
    }

    // The cabinet browser's filters and search.
    mpFilterSeparation = addImage ("filter separation image", true);
    mpFilterSeparation->setImage (getInterfacePicture ("filter_separation.png"));
    mpFilterTypeLabel = addLabel ("filter type Label", "Type");
    mpFilterLocationLabel = addLabel ("filter location Label", "Location");

    mpSearchField = new juce::TextEditor ("Search Field");
    mpSearchField->setMultiLine (false);
    mpSearchField->setReadOnly (false);
    mpSearchField->setCaretVisible (true);
    mpSearchField->setPopupMenuEnabled (true);
    mpSearchField->setFont (mMediumFont);
    // The text of the last search is put back without a change message, and before the listener is
    // added, so reopening the panel does not filter again.
    mpSearchField->setText (mpFilterThread->getSearchText(), false);
    mpSearchField->setTextToShowWhenEmpty ("Search (Ctrl + F)", juce::Colour (0xff808080));
    mpSearchField->addListener (this);
    place (mpSearchField, true);

    mpSearchLabel = addLabel ("Search Label", {});

    mpClearButton = new VandrelDrawableButton ("clear Button");
    mpClearButton->setToggleState (false, juce::dontSendNotification);
    mpClearButton->setClickingTogglesState (false);
    mpClearButton->addListener (this);
    place (mpClearButton, true);
    // Needs both the field and the button, since it picks the picture from the restored text and
    // then places the button.
    showSearchButtonPicture (mpSearchField->getText().isNotEmpty());

    mpWaitIcon = new VandrelAnimImage ("Wait Icon");
    mpWaitIcon->setFilmStrip (getInterfacePicture ("wait_spinner.png"));
    mpWaitIcon->startTimer (100);
    // Visible at once if the filter thread is already at work when the panel opens.
    place (mpWaitIcon, mpFilterThread->isFiltering());

    for (int i = 0; i < kNumFilterToggles; ++i)
    {
        auto* toggle = new juce::ToggleButton (kFilterNames[i]);
        toggle->setName (kFilterNames[i]);
        toggle->setClickingTogglesState (true);
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffd3d3d3));
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xffd3d3d3));
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Toggles below kFilterComputer restore a type filter under their own index, and Computer
        // restores location filter 0.
        if (i < kFilterComputer)
            toggle->setToggleState (mpFilterThread->getTypeFilter (i), juce::dontSendNotification);
        else if (i == kFilterComputer)
            toggle->setToggleState (mpFilterThread->getLocationFilter (0), juce::dontSendNotification);
        toggle->addListener (this);
        place (toggle, true);
        mpFilterToggles[i] = toggle;
    }
    updateOnlineCabinetText();

    mpCabImage = addImage ("mpCabMenuComponent", true);

    // Miking.
    mpDistanceSlider = addSlider ("Distance Slider", kDescMikingDistance);
    mpCenterSlider = addSlider ("Center Slider", kDescMikingCenter);
    mpPhasmirSlider = addSlider ("Phasmir Slider", kDescMikingPhasmir);
    mpOverloadSlider = addSlider ("Overload Slider", kDescMikingOverload);
    mpDryWetSlider = addSlider ("DryWet Slider", kDescMikingDryWet);
    mpFrontBackSwitch = addSwitch ("FrontBack Switch", kDescMikingFrontBack);
    mpFrontBackSwitch->setOffOnImages (leverPosition1, leverPosition2);
    mpMikingShade = addShade (false);
    mpMikingOnOff = addSwitch ("Miking OnOff", kDescMikingOnOff);
    fourPictures (*mpMikingOnOff);

    mpOutputVolume = addSlider ("output volume", kDescOutputLevel);

    // Bind every control to its descriptor.
    for (int k = 0; k < kNumParamSlots; ++k)
    {
        // Slots without a control on this panel stay null and are passed over.
        auto* component = maParamComponents[k];
        if (component == nullptr)
            continue;
        // Stores the descriptor index on the component. The handlers read it back with
        // getNumParam(), which is how one listener serves all the controls.
        setNumParam (*component, k);
        if (isSwitch (k))
        {
            auto* button = static_cast<VandrelDrawableButton*> (component);
            button->setValue (getParameterValue (k) > 0.5f ? 1.0 : 0.0, juce::dontSendNotification);
            button->addListener (this);
            // Switches and knobs are also listed here, while menus are not.
            maParamValueComponents[k] = button;
        }
        else if (isMenu (k))
        {
            auto* box = static_cast<juce::ComboBox*> (component);
            box->setEditableText (false);
            box->setJustificationType (juce::Justification::centredLeft);
            box->setTextWhenNothingSelected ({});
            box->setTextWhenNoChoicesAvailable ("(no choices)");
            box->addListener (this);
        }
        else if (auto* knob = dynamic_cast<VandrelSlider*> (component))
        {
            const auto& d = gParameterDescriptors[k];
            knob->setDisplayTable (hasParameterStepTable (k) ? getParameterStepTable (k) : nullptr);
            // Set before the value, which the slider would otherwise limit to its old range.
            knob->setRange (d.minimum, d.maximum, d.step);
            knob->setDefaultValue (d.defaultValue);
            // From the normalised value to the knob's units; sliderValueChanged() does the
            // reverse. With a minimum of -20 and a range of 40, for example, 0.75 becomes 10.
            knob->setValue ((double)getParameterValue (k) * d.range + d.minimum, juce::dontSendNotification);
            knob->setTextValueSuffix (d.unit);
            knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob->setColour (juce::Slider::thumbColourId, juce::Colours::white);
            knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7fffffff));
            knob->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
            knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x66000000));
            knob->setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::black);
            knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::black);
            // Added after the value is set, so that filling the panel changes no parameter.
            knob->addListener (this);
            maParamValueComponents[k] = knob;
        }
    }

    // The positioner at the stored place.
    mpMicPositioner->setScale (mfGuiScale);
    mpMicPositioner->setDistance (juce::jlimit (0.0f, 1.0f, (float)processor.mfPreviewParam[kDescMikingDistance]));
    mpMicPositioner->setCentre (juce::jlimit (0.0f, 1.0f, (float)processor.mfPreviewParam[kDescMikingCenter]));
    // Taken from the switch, which got its stored value in the loop above. Moved before the loop,
    // this would read the state of a new button.
    mpMicPositioner->setFrontBack (mpFrontBackSwitch->getValue() != 0.0 ? 1 : 0);
    // Disabled until a store cabinet is there to preview.
    mpMicPositioner->setDisabled (processor.mPreviewCabinet.CabName.isEmpty());

    // Puts models, arrows and shades in line with the stored on/off state. It has to run before
    // the next line, which reads the presence shade it sets.
    applyPowerAmpVisibility (getParameterValue (kDescPowerAmpOnOff) > 0.5f);
    mpPowerAmpPresence->setValueBoxHidden (mpPresenceShade->isVisible());

    // The meters, shown by the page.
    for (int i = 0; i < kNumMeters; ++i)
    {
        auto* meter = new VandrelVUMeter (0, kNumLeds);
        meter->setLedSpacing (kLedSpacing);
        for (int led = 0; led < kNumLeds; ++led)
            meter->setLedImage (led, getVuLedImage (led));
        meter->setLevel (0.0f);
        // Hidden until the page shows them, and at level 0, so no old reading appears first.
        place (meter, false);
        mpMeters[i] = meter;
    }
}

//==============================================================================
// Parameters.
bool SubVendariaEditor::isPreviewMode() const
{
    return mpProcessor->mbStorePageRequested.load();
}

int SubVendariaEditor::hostIndexOf (int k) const
{
    // Global parameters have one index for all channels. The rest are shifted by whole blocks:
    // with channel 2 selected, k becomes k + 2 * kParamsPerChannel. The selection is limited
    // first, so the result stays within the existing channels.
    if (k < kNumGlobalParams)
        return k;
    const int c = juce::jlimit (0, kMaxChannels - 1, mpProcessor->miSelectedChannel.load());
    return k + kParamsPerChannel * c;
}

// The single way by which the controls change a value. Depending on isPreviewMode() the value goes
// to the preview copy under k, or to the host under the selected channel's index.
void SubVendariaEditor::setParameter (int k, float v)
{
    if (!juce::isPositiveAndBelow (k, kNumPreviewParams))
    {
        writeLog (gsLogText, 1, "SubVendariaEditor: no preview parameter %d", k);
        return;
    }
    const int h = hostIndexOf (k);
    // Asked once and kept, so that begin and end come as a pair or not at all.
    const bool gestures = hostWantsGestures();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (gestures)
        mpProcessor->beginParameterChangeGesture (h);
    // In preview mode the real channel keeps its value. The host still gets the gesture around the
    // write, though no new value.
    if (isPreviewMode())
        mpProcessor->setPreviewParam (k, v);
    else
        mpProcessor->setParameterNotifyingHost (h, v);
    if (gestures)
        mpProcessor->endParameterChangeGesture (h);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

float SubVendariaEditor::getParameterValue (int k)
{
    // Channel parameters are read from the preview copy in either mode. Global ones, and
    // descriptors beyond the preview range, come from the processor.
    if (k >= kNumGlobalParams && k < kNumPreviewParams)
        return mpProcessor->mfPreviewParam[k];
    if (!juce::isPositiveAndBelow (k, kNumDescriptors))
        return 0.0f;
    return mpProcessor->getParameter (hostIndexOf (k));
}

//==============================================================================
// Power amplifier.
void SubVendariaEditor::applyPresenceShade (int modelIndex)
{
    // The presence knob is dimmed by its own shade for the first four models, ids 1 to 4. While
    // the whole amplifier is shaded this one stays hidden, so the knob is not dimmed twice. The
    // amplifier's shade must therefore be up to date before the call.
    mpPresenceShade->setVisible (!mpPowerAmpShade->isVisible() && modelIndex < 4);
}

void SubVendariaEditor::applyPowerAmpVisibility (bool on)
{
    mpPowerAmpModelImage->setVisible (on);
    mpPowerAmpModelBox->setVisible (on);
    mpArrows[kArrowModelPrevious]->setVisible (on);
    mpArrows[kArrowModelNext]->setVisible (on);
    // Must come before the next line, because applyPresenceShade() looks at this shade. With the
    // amplifier on and id 5 stored, the index is 4 and the presence knob is free.
    mpPowerAmpShade->setVisible (!on);
    applyPresenceShade (menuIdOf (mpProcessor->mfPreviewParam[kDescPowerAmpModel]) - 1);
}

//==============================================================================
// Handlers.
void SubVendariaEditor::forceValueBox (VandrelSlider* slider)
{
    // The caller passes the result of a dynamic_cast, which is null for any other kind of slider.
    if (slider != nullptr)
        slider->setValueBoxPinned (true);
}

void SubVendariaEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    writeLog (gsLogText, 3, "sliderValueChanged %s", slider->getName().toRawUTF8());
    const int k = getNumParam (*slider);
    // Sliders without a preview parameter end here, before the descriptor table is indexed.
    if (!juce::isPositiveAndBelow (k, kNumPreviewParams))
        return;
    forceValueBox (dynamic_cast<VandrelSlider*> (slider));
    const auto& d = gParameterDescriptors[k];
    // Back to 0..1 for the host: with a minimum of -20 and a range of 40, a knob at 10 gives 30 /
    // 40 = 0.75.
    setParameter (k, (float)((slider->getValue() - slider->getMinimum()) / d.range));
}

void SubVendariaEditor::sendFilterGesture()
{
    // A filter change is no parameter change; the host hears of it as an
    // edit of parameter 0, in every host.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    mpProcessor->beginParameterChangeGesture (kDescInputLevel);
    // Begin and end follow each other with no value in between, so the parameter itself keeps its
    // setting.
    mpProcessor->endParameterChangeGesture (kDescInputLevel);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void SubVendariaEditor::showSearchButtonPicture (bool clearCross)
{
    const auto& picture = clearCross ? mClearPicture : mSearchPicture;
    // The button does not toggle, so both states get the same picture.
    mpClearButton->setOffOnImages (picture, picture);
    layoutClearButton();
}

// Goes by the text in the field, so the text has to be changed before this is called. The two
// sizes share one centre: 591 + 7.5 and 589 + 9.5 are both 598.5, and the picture swaps in place.
void SubVendariaEditor::layoutClearButton()
{
    if (mpSearchField != nullptr && mpSearchField->getText().isNotEmpty())
        setScaledBounds (mpClearButton, 591, 179, 15, 15);
    else
        setScaledBounds (mpClearButton, 589, 177, 19, 19);
}

// Returns true when the click was for a filter or the clear button, which tells buttonClicked() to
// stop there.
bool SubVendariaEditor::filterButtonClicked (juce::Button* button)
{
    int filter = -1;
    for (int i = 0; i < kNumFilterToggles; ++i)
        if (button == mpFilterToggles[i])
            filter = i;

    if (filter >= 0)
    {
        // The toggle has already flipped when the click arrives, so this is the new state.
        const bool on = button->getToggleState();
        if (filter < kFilterComputer)
            mpFilterThread->setTypeFilter (filter, on);
        else
            mpFilterThread->setLocationFilter (filter - kFilterComputer, on);
    }
    else if (button == mpClearButton)
    {
        // False keeps textEditorTextChanged() from running, which would ask for an update of its
        // own. The picture and the search text are therefore brought up to date by hand here.
        mpSearchField->setText ({}, false);
        showSearchButtonPicture (false);
        mpSearchField->repaint();
        mpFilterThread->setSearchText ({});
    }
    else
    {
        return false;
    }
    // Reached by filter toggles and the clear button alike, after the new setting is in the filter
    // thread.
    mpFilterThread->requestUpdate (true);
    sendFilterGesture();
    return true;
}

bool SubVendariaEditor::arrowClicked (juce::Button* button)
{
    int arrow = -1;
    for (int i = 0; i < kNumArrows; ++i)
        if (button == mpArrows[i])
            arrow = i;
    if (arrow < 0)
        return false;
    // The arrows up to kArrowModelNext step the amplifier model, the later ones the microphone.
    auto* box = arrow <= kArrowModelNext ? mpPowerAmpModelBox : mpMicBox;
    const bool next = arrow == kArrowModelNext || arrow == kArrowMicNext;
    // Only the selection changes here. The notification arrives later through the message loop,
    // and comboBoxChanged() then writes the parameter.
    if (box->isVisible() && box->isEnabled())
        box->setSelectedId (steppedId (box->getSelectedId(), next), juce::sendNotificationAsync);
    // True even when the box was hidden or disabled: the click was an arrow's, and buttonClicked()
    // must not take it for a parameter switch.
    return true;
}

void SubVendariaEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());
    // These are tried first because their buttons were given no parameter number.
    if (filterButtonClicked (button) || arrowClicked (button))
        return;

    const int k = getNumParam (*button);
    if (!juce::isPositiveAndBelow (k, kNumPreviewParams))
        return;
    const bool on = button->getToggleState();
    setParameter (k, on ? 1.0f : 0.0f);
    // The parameter is already written; these cases bring the rest of the panel in line. The
    // pentode switch changes nothing else on screen and falls to the default.
    switch (k)
    {
        case kDescPowerAmpOnOff:
            applyPowerAmpVisibility (on);
            break;
        case kDescMikingOnOff:
            mpMikingShade->setVisible (!on);
            break;
        case kDescMikingFrontBack:
            mpMicPositioner->setFrontBack (on ? 1 : 0);
            break;
        default:
            break;
    }
}

void SubVendariaEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    writeLog (gsLogText, 3, "comboBoxChanged %s", box->getName().toRawUTF8());
    const int id = box->getSelectedId();
    // Id 0 means that nothing is selected. Ids outside 1..8 would also index past the eight steps.
    if (id <= 0 || id > 8)
        return;
    // The reverse of menuIdOf(): id 5 gives 0.5, and 8 * 0.5 + 1 is 5 again. Eighths are exact in
    // a float, so the comparisons with the stored value below can use plain equality.
    const float v = (float)(id - 1) * 0.125f;

    if (box == mpPowerAmpModelBox)
    {
        // Choosing the model that is already stored sends nothing to the host. The shade and the
        // value box are still refreshed below.
        if (v != mpProcessor->mfPreviewParam[kDescPowerAmpModel])
        {
            setParameter (kDescPowerAmpModel, v);
            if (mpPowerAmpModelImage->getImage() != mModelPictures[id - 1])
            {
                mpPowerAmpModelImage->setImage (mModelPictures[id - 1]);
                mpPowerAmpModelImage->repaint();
            }
        }
        // Before the value box, because the next line hides the box according to this shade.
        applyPresenceShade (id - 1);
        mpPowerAmpPresence->setValueBoxHidden (mpPresenceShade->isVisible());
        mpPowerAmpPresence->updateValueBoxVisibility();
        // Redraws the amplifier's part of the panel alone, given in nominal pixels and scaled.
        repaint (scaled (390), scaled (120), scaled (180), scaled (168));
    }
    else if (box == mpMicBox)
    {
        if (v == mpProcessor->mfPreviewParam[kDescMikingMicrophone])
            return;
        setParameter (kDescMikingMicrophone, v);
        // The picture array is indexed from 0 and the ids from 1.
        updateMicrophonePicture (id - 1);
        repaint (scaled (526), scaled (520), scaled (106), scaled (116));
    }
}

void SubVendariaEditor::micPositionChanged (MicPositioner* source)
{
    if (source == nullptr)
        return;
    // Both coordinates are read before the first write, so nothing that write sets off can alter
    // the second.
    const float distance = source->getDistance();
    const float centre = source->getCentre();
    setParameter (kDescMikingDistance, distance);
    setParameter (kDescMikingCenter, centre);
}

void SubVendariaEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != mpSearchField)
        return;
    const auto text = editor.getText();
    mpFilterThread->setSearchText (text);
    mpFilterThread->requestUpdate (true);
    // The field already holds the new text here, and the layout called from this method depends on
    // it.
    showSearchButtonPicture (text.isNotEmpty());
    sendFilterGesture();
}

void SubVendariaEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The two pictures pass their events to the panel as its listener; the
    // same wheel passed up from them arrives as the panel's own, and is not
    // taken twice.
    VandrelComboBox* box = nullptr;
    if (event.eventComponent == mpPowerAmpModelImage)
        box = mpPowerAmpModelBox;
    else if (event.eventComponent == mpMicImage)
        box = mpMicBox;
    // A wheel event from anywhere else leaves box null and ends here. So does one over a picture
    // whose menu is hidden or disabled, as the model menu is while the amplifier is off.
    if (box == nullptr || !box->isVisible() || !box->isEnabled() || box->getParentComponent() == nullptr ||
        !box->getParentComponent()->isEnabled())
        return;
    box->stepByWheel (wheel.deltaY);
}
