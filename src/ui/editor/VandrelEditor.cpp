// The channel editor's construction and destruction: every control of the
// strip, bound to its descriptor, with its pictures and its first state.
#include "ui/editor/VandrelEditor.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelTextLabel.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
// Both meter kinds are built with this count and their picture loops run to it, so every LED is
// given a picture when the number changes.
constexpr int kNumLeds = 10;
constexpr float kBadgeFactor = 0.65f;

using interfacepictures::frameOf;

// The four pictures of an on/off switch: off, on, off pressed, on pressed.
void setFourPictures (VandrelDrawableButton& button, const char* fileName)
{
    // The last argument of frameOf picks the frame, counted from zero, so the order of the
    // pictures in the file must match the order listed above.
    const auto strip = getInterfacePicture (fileName);
    button.setToggleImages (frameOf (strip, 4, 0), frameOf (strip, 4, 1), frameOf (strip, 4, 2), frameOf (strip, 4, 3));
}

// A push button of three pictures: normal, over, down.
void setThreePictures (VandrelDrawableButton& button, const char* fileName)
{
    const auto strip = getInterfacePicture (fileName);
    // With toggling off, a click never leaves the button in the on state, so these three pictures
    // are enough.
    button.setClickingTogglesState (false);
    button.setButtonImages (frameOf (strip, 3, 0), frameOf (strip, 3, 1), frameOf (strip, 3, 2));
}

// A toggle of six pictures: normal, over, down, then the same while on.
void setSixPictures (VandrelDrawableButton& button, const char* fileName)
{
    const auto strip = getInterfacePicture (fileName);
    button.setAllImages (frameOf (strip, 6, 0), frameOf (strip, 6, 1), frameOf (strip, 6, 2), frameOf (strip, 6, 3),
                         frameOf (strip, 6, 4), frameOf (strip, 6, 5));
}

// The two-position switch: position 0 while off, 1 while on.
void setTogglePositions (VandrelDrawableButton& button)
{
    const auto strip = getInterfacePicture ("toggle_switch.png");
    button.setOffOnImages (frameOf (strip, 2, 0), frameOf (strip, 2, 1));
}

// A multi-state switch showing position pictures A, B, C for the listed states.
void setSwitchPositions (VandrelImagesButton& button, const juce::Array<int>& states)
{
    const auto strip = getInterfacePicture ("eq_switch_positions.png");
    // The loop index picks the picture and the list entry names the state that shows it. With {3,
    // 2, 0}, picture 0 goes to state 3, picture 1 to state 2 and picture 2 to state 0, while state
    // 1 gets none here. The strip is cut in three, so a list may hold at most three states.
    for (int position = 0; position < states.size(); ++position)
    {
        const auto picture = frameOf (strip, 3, position);
        button.setStateImages (states[position], picture, picture, picture);
    }
    button.setStateList (states);
}

// The four predicates sort descriptors for the binding loop of the constructor. This group gets
// the shared picture "switch_onoff.png" there, so a switch with pictures of its own must not be
// listed here or they would be replaced. The band switches are found by range, which relies on
// their descriptors being consecutive.
bool isOnOffSwitch (int k)
{
    return k == kDescPowerAmpOnOff || k == kDescMikingOnOff ||
           (k >= kDescEqBandOn0 && k < kDescEqBandOn0 + kNumEqBands);
}

// These are bound like the on/off switches but keep the pictures they were given when they were
// made, such as the two-position switch or a section's own four-picture button.
bool isTwoStateSwitch (int k)
{
    return k == kDescPowerAmpCharacter || k == kDescMikingFrontBack || k == kDescEqOnOff || k == kDescExciterOnOff ||
           k == kDescCompOnOff || k == kDescReverbOnOff;
}

// The slot of a descriptor named here must hold a VandrelImagesButton, because the binding loop
// casts to that type and uses the result directly.
bool isMultiStateSwitch (int k)
{
    return k == kDescEqMode || k == kDescEqLowType || k == kDescEqHighType;
}

// A combo box is bound without a value: the loop only sets its text options and listener, so any
// first selection has to be made before it.
bool isComboBox (int k)
{
    return k == kDescPowerAmpModel || k == kDescMikingCabinet || k == kDescMikingMicrophone || k == kDescReverbRoom;
}
} // namespace

//==============================================================================
VandrelEditor::HeaderComponent::HeaderComponent (const juce::String& name) : juce::Component (name)
{
    mPicture = getInterfacePicture ("cab_header.png");
}

//==============================================================================
VandrelEditor::VandrelEditor (VandrelProcess& processor) : juce::Component ("Vandrel Editor")
{
    // Construction runs in stages: pictures and fonts are loaded, controls are created and entered
    // in mpParamComponents by descriptor index, one loop binds every filled slot to its parameter,
    // and only then are covers and section states derived from the bound values. A new parameter
    // control therefore needs its slot filled before the binding loop.
    writeLog (gsLogText, 1, "VandrelEditor ::VandrelEditor");
    // The processor and its filter thread are held by address and not owned, so the processor must
    // outlive the editor.
    mpProcessor = &processor;
    // The selected channel is clamped to 0 .. kMaxChannels - 1 before it is used for the
    // per-channel queries below.
    miChannel = juce::jlimit (0, kMaxChannels - 1, processor.miSelectedChannel.load());
    mfGuiScale = processor.mfGuiSizeRatio;
    processor.mfMeterPeak[4] = 1.0f;
    mpImpulseDisplay = processor.getImpulseDisplay();
    mpFilterThread = &processor.mFilterThread;
    // This is a copy taken once. The same item is used again after the controls exist, to decide
    // whether the microphone positioner shows and whether a user impulse is selected.
    const auto currentItem = processor.getCabSelected (miChannel);
    miCabIndex = currentItem.masterIndex;
    // JUCE then keeps the drawn editor in an image, so parts that have not been invalidated are
    // not drawn again.
    setBufferedToImage (true);

    // The fonts come before the controls because labels and text fields are given them as they are
    // made. The wait font is derived from the editor font and so has to follow it.
    mEditorFont = getEmbeddedFont (3, false);
    mWaitFont = mEditorFont.withHeight (23.0f);
    mSecondFont = getEmbeddedFont (2, false);

    // The picture arrays are filled before the boxes are built, because the first model and room
    // pictures are looked up in them by item id minus one.
    for (int i = 0; i < kNumModelPictures; ++i)
        mModelPictures[i] = getInterfacePicture ("power_amp_model_" + juce::String (i) + ".png");
    // The position of a name must match the number in its file name: index 0 gives
    // "room_0_studio_a.png" and index 8 would give "room_8_custom.png". The list needs at least
    // kNumRoomPictures names.
    const char* const rooms[] = {"studio_a", "studio_b", "basement",  "loft",  "hall_a",
                                 "hall_b",   "crypt",    "cathedral", "custom"};
    for (int i = 0; i < kNumRoomPictures; ++i)
        mRoomPictures[i] = getInterfacePicture ("room_" + juce::String (i) + "_" + rooms[i] + ".png");
    mEqBackgrounds[0] = getInterfacePicture ("eq_background_guitar.png");
    mEqBackgrounds[1] = getInterfacePicture ("eq_background_bass.png");
    mEqBackgrounds[2] = getInterfacePicture ("eq_background_parametric.png");
    for (int i = 0; i < kNumMicPictureTypes; ++i)
        mMicLargePictures[i] = getInterfacePicture ("mic_large_" + juce::String (i) + ".png");
    mImpulseRoomPicture = getInterfacePicture ("impulse_room.png");

    // These helpers create children with new and hand plain pointers to JUCE, which does not take
    // ownership; the destructor deletes them. A slider made here has no range, value or listener
    // yet, as the binding loop supplies them through its slot.
    auto addSlider = [this] (const char* name, int k)
    {
        auto* slider = new VandrelSlider (name, k);
        addAndMakeVisible (slider);
        mpParamComponents[k] = slider;
        return slider;
    };
    // An index of -1 marks a button without a parameter: it gets no slot, the binding loop passes
    // it by, and its first state must be set where it is made. The listener is attached here for
    // both kinds.
    auto addButton = [this] (const char* name, bool visible, int k = -1)
    {
        auto* button = new VandrelDrawableButton (name);
        if (visible)
            addAndMakeVisible (button);
        else
            addChildComponent (button);
        button->addListener (this);
        if (k >= 0)
            mpParamComponents[k] = button;
        return button;
    };
    // JUCE places a newly added child in front of its ordinary siblings, so the place of this call
    // decides what a cover hides: controls made earlier lie beneath it, and those made later stay
    // above it and can be clicked.
    auto addCover = [this] (bool visible)
    {
        auto* cover = new VandrelHideComponent (juce::Colour (kCoverColour), kCoverOpacity);
        if (visible)
            addAndMakeVisible (cover);
        else
            addChildComponent (cover);
        return cover;
    };
    auto addImage = [this] (const char* name, bool visible)
    {
        auto* image = new juce::ImageComponent (name);
        if (visible)
            addAndMakeVisible (image);
        else
            addChildComponent (image);
        return image;
    };
    auto addLabel = [this] (const char* name, const juce::String& text, bool visible)
    {
        auto* label = new juce::Label (name, text);
        if (visible)
            addAndMakeVisible (label);
        else
            addChildComponent (label);
        return label;
    };

    // Levels and power amplifier.
    mpInputVolume = addSlider ("input volume", kDescInputLevel);

    mpPowerAmpOnOff = addButton ("Power Amp OnOff", true, kDescPowerAmpOnOff);
    mpPowerAmpModelImage = addImage ("pwAmpMenuComponent", true);
    mpPowerAmpModelBox = new VandrelComboBox ("Power Amp Models", false, nullptr);
    for (int i = 0; i < kNumModelPictures; ++i)
        mpPowerAmpModelBox->addItem (gTubeModels[i].name, i + 1);
    // Item ids start at 1, since JUCE uses 0 for no selection, while the pictures count from 0. Id
    // 3 thus shows mModelPictures[2]. The id is kept and used again for the presence cover at the
    // end.
    const int modelId = modelIdOf (getParameterValue (kDescPowerAmpModel));
    mpPowerAmpModelBox->setSelectedId (modelId, juce::dontSendNotification);
    mpPowerAmpModelImage->setImage (mModelPictures[modelId - 1]);
    addAndMakeVisible (mpPowerAmpModelBox);
    mpParamComponents[kDescPowerAmpModel] = mpPowerAmpModelBox;

    mpPowerAmpVolume = addSlider ("Power Amp volume", kDescPowerAmpVolume);
    mpPowerAmpPresence = addSlider ("Power Amp Presence", kDescPowerAmpPresence);
    mpPowerAmpDepth = addSlider ("Power Amp Depth", kDescPowerAmpDepth);
    mpPentodeSwitch = addButton ("Power Amp Pentode Switch", true, kDescPowerAmpCharacter);
    setTogglePositions (*mpPentodeSwitch);
    mpPowerAmpLink = addButton ("Power Amp Link", true);
    setTogglePositions (*mpPowerAmpLink);
    // The link has no descriptor, so the binding loop cannot give it a state; it is read from the
    // processor here, without notifying the listener that is already attached.
    mpPowerAmpLink->setToggleState (processor.isPowerAmpLinked(), juce::dontSendNotification);
    mpPowerAmpCover = addCover (false);
    mpPresenceCover = addCover (false);
    // The switch lies inside its section's cover and must stay within reach above it.
    mpPowerAmpOnOff->toFront (false);

    // Miking and the store badge.
    mpMikingOnOff = addButton ("Miking OnOff", true, kDescMikingOnOff);
    mpCabThumbnail = addImage ("mpCabMenuComponent", true);
    mpCabThumbnail->setImagePlacement (juce::RectanglePlacement (juce::RectanglePlacement::centred));
    mpCabThumbnail->setImage (getInterfacePicture ("cab_default_thumb.png"));

    mBadgePictures[0] = getInterfacePicture ("store_badge_computer.png");
    mBadgePictures[1] = getInterfacePicture ("store_badge_online.png");
    // The badges are scaled once, before the first is handed to the image component. Width and
    // height use the same factor to keep the shape, and a picture that failed to load is left as
    // it is.
    for (auto& badge : mBadgePictures)
        if (badge.isValid())
            badge = badge.rescaled (scaleCoordinate (badge.getWidth(), kBadgeFactor),
                                    scaleCoordinate (badge.getHeight(), kBadgeFactor),
                                    juce::Graphics::highResamplingQuality);
    mpStoreBadge = addImage ("Studio Vendaria Cab", false);
    // The badge must stay above ordinary siblings added later, among them the section covers, and
    // creation order alone would put it below them.
    mpStoreBadge->setAlwaysOnTop (true);
    mpStoreBadge->setImage (mBadgePictures[0]);
    mpStoreHelpButton = new VandrelDrawableButton ("Studio Vendaria Help");
    {
        // One picture serves all three states, so the button looks the same at rest, under the
        // mouse and when pressed.
        const auto help = getInterfacePicture ("store_help.png");
        mpStoreHelpButton->setClickingTogglesState (false);
        mpStoreHelpButton->setButtonImages (help, help, help);
    }
    mpStoreHelpButton->setAlwaysOnTop (true);
    mpStoreHelpButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addChildComponent (mpStoreHelpButton);

    // Cabinet box and microphone controls.
    mpCabComboBox = new CabMenuComboBox ("Cab Box", *this);
    addChildComponent (mpCabComboBox);
    mpParamComponents[kDescMikingCabinet] = mpCabComboBox;
    mpMicImage = addImage ("micMenuComponent", false);
    mpMicComboBox = new VandrelComboBox ("Mic Box", false, nullptr);
    addChildComponent (mpMicComboBox);
    mpParamComponents[kDescMikingMicrophone] = mpMicComboBox;
    mpMicPositioner = new MicPositioner();
    // This is a first picture only. Once the reverb room is known further down, the background is
    // replaced by that room's picture.
    mpMicPositioner->setBackgroundImage (mRoomPictures[0]);
    mpMicPositioner->addListener (this);
    addChildComponent (mpMicPositioner);

    // The arrow row.
    for (int i = 0; i < kNumArrows; ++i)
    {
        auto* arrow = addButton ("Arrows", false);
        // Arrows come in pairs: even indices point left, odd ones right. All share the same name,
        // so only their place in mArrowButtons tells them apart.
        const auto picture = getInterfacePicture (i % 2 == 0 ? "arrow_left.png" : "arrow_right.png");
        arrow->setClickingTogglesState (false);
        arrow->setButtonImages (picture, picture, picture);
        arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        mArrowButtons[i] = arrow;
    }

    // Header and cabinet panel.
    mpHeader = new HeaderComponent ("Header Component");
    addAndMakeVisible (mpHeader);
    mpCabNameLabel = addLabel ("Cab Name Label", {}, true);
    // The height is scaled with the size ratio read at the start of construction, so a later
    // change of scale needs the font to be set again.
    mpCabNameLabel->setFont (mEditorFont.withHeight (scaleFontHeight (24.0f, mfGuiScale)));
    mpCabNameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    mpCabNameLabel->setJustificationType (juce::Justification::topLeft);
    mpCabTypeLabel = addLabel ("Cab Type and Size Label", {}, true);
    mpCabTypeLabel->setFont (mEditorFont.withHeight (scaleFontHeight (20.0f, mfGuiScale)));
    mpCabTypeLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    mpCabTypeLabel->setJustificationType (juce::Justification::topLeft);

    // Checkout and cart view start visible only when the cart already holds something. The
    // add/remove button starts hidden whatever the cart holds.
    const bool cartFilled = !processor.mCart.isEmpty();
    mpCartButton = addButton ("Add Remove cart Button", false);
    setSixPictures (*mpCartButton, "cart_button.png");
    mpCartButton->setToggleState (false, juce::dontSendNotification);
    mpCartButton->setTooltip ("Add to cart");
    mpCartButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpCheckOutButton = addButton ("Vendaria check out Button", cartFilled);
    setThreePictures (*mpCheckOutButton, "checkout_button.png");
    mpCheckOutButton->setTooltip ("Vendaria check out");
    mpViewCartButton = addButton ("View cart Button", cartFilled);
    setThreePictures (*mpViewCartButton, "view_cart_button.png");
    mpViewCartButton->setTooltip ("View cart");
    mpInfoButton = addButton ("info Button", false);
    {
        const auto strip = getInterfacePicture ("info_button.png");
        // This is the picture layout of setThreePictures, but click toggling is left as the
        // button's constructor set it. Using the helper here would also turn toggling off.
        mpInfoButton->setButtonImages (frameOf (strip, 3, 0), frameOf (strip, 3, 1), frameOf (strip, 3, 2));
    }
    mpInfoButton->setTooltip ("More cab info...");
    mpFavouriteButton = addButton ("Add Remove Fav Button", false);
    setSixPictures (*mpFavouriteButton, "favourite_button.png");
    mpFavouriteButton->setTooltip ("Add to favorites");

    mpDetailsBackground = addImage ("Cab details background image", false);
    mpDetailsBackground->setImage (getInterfacePicture ("cab_details_background.png"));
    mpDetailsBackground->setImagePlacement (juce::RectanglePlacement (juce::RectanglePlacement::centred));
    // The details view shares its parent with controls created further down, which would otherwise
    // be drawn over it. Its parts are all kept on top and are made from back to front: background,
    // cabinet picture, back button, description, then the two titles.
    mpDetailsBackground->setAlwaysOnTop (true);
    mpDetailsPicture = addImage ("Cab details cab image", false);
    mpDetailsPicture->setImagePlacement (
        juce::RectanglePlacement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom));
    mpDetailsPicture->setAlwaysOnTop (true);
    mpInfoBackButton = addButton ("info back Button", false);
    setThreePictures (*mpInfoBackButton, "info_back_button.png");
    mpInfoBackButton->setTooltip ("Go back to the cabinet list");
    mpInfoBackButton->setAlwaysOnTop (true);
    mpCabDescription = new VandrelTextLabel ("Cab Description");
    mpCabDescription->setFont (mEditorFont);
    mpCabDescription->setColour (juce::TextEditor::textColourId, juce::Colour (0xff909090));
    // The alpha byte is zero, so neither background nor outline is drawn and the details
    // background shows through the text.
    mpCabDescription->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    mpCabDescription->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    mpCabDescription->setAlwaysOnTop (true);
    addChildComponent (mpCabDescription);
    mpPreviewTitle = addLabel ("Preview Title", {}, false);
    mpPreviewTitle->setFont (mEditorFont);
    mpStudioName = addLabel ("Studio Name", {}, false);
    mpStudioName->setFont (mSecondFont);
    for (auto* label : {mpPreviewTitle, mpStudioName})
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setJustificationType (juce::Justification::centred);
        label->setAlwaysOnTop (true);
    }

    // A JUCE component does not own its effect, so the editor keeps it. The destructor detaches it
    // from the label before anything is deleted and releases it last.
    mpGlowEffect = std::make_unique<juce::GlowEffect>();
    mpGlowEffect->setGlowProperties (3.0f, juce::Colours::black);
    mpWaitLabel = addLabel ("Wait label", {}, false);
    mpWaitLabel->setFont (mWaitFont);
    mpWaitLabel->setComponentEffect (mpGlowEffect.get());
    mpWaitLabel->setJustificationType (juce::Justification::centred);
    mpWaitLabel->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));

    // Filter controls.
    auto* separation = addImage ("filter separation image", true);
    separation->setImage (getInterfacePicture ("filter_separation.png"));
    // Browser controls have no descriptor and are kept in their own array under fixed slots, so
    // the binding loop never touches them.
    mpBrowserComponents[kBrowserSeparation] = separation;
    auto* typeLabel = addLabel ("filter type Label", "Type", true);
    auto* locationLabel = addLabel ("filter location Label", "Location", true);
    for (auto* label : {typeLabel, locationLabel})
    {
        label->setFont (mSecondFont);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        label->setJustificationType (juce::Justification::centredLeft);
    }
    mpBrowserComponents[kBrowserTypeLabel] = typeLabel;
    mpBrowserComponents[kBrowserLocationLabel] = locationLabel;

    auto* searchField = new juce::TextEditor ("Search Field");
    searchField->setMultiLine (false);
    searchField->setFont (mSecondFont);
    // The text comes from the processor's filter thread, so a newly opened editor shows the search
    // already in force. It is set without a change message and before the listener is added, so
    // that showing it does not start a new search.
    searchField->setText (mpFilterThread->getSearchText(), false);
    searchField->setTextToShowWhenEmpty ("Search (Ctrl + F)", juce::Colour (0xff808080));
    searchField->addListener (this);
    addAndMakeVisible (searchField);
    mpBrowserComponents[kBrowserSearchField] = searchField;
    mpBrowserComponents[kBrowserSearchLabel] = addLabel ("Search Label", {}, true);

    auto* clearButton = addButton ("clear Button", true);
    {
        // The picture depends on the text just restored, so this has to follow setText: a clear
        // symbol when there is text to remove, a magnifier when the field is empty.
        const auto picture =
            getInterfacePicture (searchField->getText().isNotEmpty() ? "search_clear.png" : "search_magnifier.png");
        clearButton->setClickingTogglesState (false);
        clearButton->setButtonImages (picture, picture, picture);
    }
    mpBrowserComponents[kBrowserClearButton] = clearButton;

    auto* waitIcon = new VandrelAnimImage ("Wait Icon");
    waitIcon->setFilmStrip (getInterfacePicture ("wait_spinner.png"));
    waitIcon->startTimer (100);
    addAndMakeVisible (waitIcon);
    mpBrowserComponents[kBrowserWaitIcon] = waitIcon;

    const char* const filterNames[] = {"Guitar", "Bass", "User", "Computer", "Online"};
    // The index serves three purposes: name, browser slot and filter number. Indices 0 to 2 are
    // type filters 0 to 2, and 3 and 4 become location filters 0 and 1, so "Online" at index 4
    // reads location filter 1. Reordering the names would cross the filters.
    for (int i = 0; i < 5; ++i)
    {
        auto* toggle = new juce::ToggleButton (filterNames[i]);
        toggle->setName (filterNames[i]);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffd3d3d3));
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xffd3d3d3));
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        const bool on = i < 3 ? mpFilterThread->getTypeFilter (i) : mpFilterThread->getLocationFilter (i - 3);
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->addListener (this);
        addAndMakeVisible (toggle);
        mpBrowserComponents[i] = toggle;
    }

    // Miking knobs.
    mpDistanceSlider = addSlider ("Distance Slider", kDescMikingDistance);
    mpCenterSlider = addSlider ("Center Slider", kDescMikingCenter);
    mpPhasmirSlider = addSlider ("Phasmir Slider", kDescMikingPhasmir);
    mpOverloadSlider = addSlider ("Overload Slider", kDescMikingOverload);
    mpDryWetSlider = addSlider ("DryWet Slider", kDescMikingDryWet);
    mpFrontBackSwitch = addButton ("FrontBack Switch", true, kDescMikingFrontBack);
    setTogglePositions (*mpFrontBackSwitch);
    mpMikingCover = addCover (false);

    // Equaliser.
    mpEqBackground = addImage ("Eq Background Image", true);
    mpEqBackground->setImage (mEqBackgrounds[0]);
    mpEqExpandedImage = addImage ("eq expanded image", true);
    mpEqExpandedImage->setImage (getInterfacePicture ("eq_expanded.png"));
    // The temporary string lives only until addSlider returns, so the slider must not keep the
    // character pointer it is given.
    for (int i = 0; i < kNumEqBands; ++i)
        mpEqGain[i] = addSlider (("EQ Gain " + juce::String (i)).toRawUTF8(), kDescEqGain0 + i);

    // Each list gives the state numbers in the order of the switch's positions. They are the
    // numbers the binding loop gets from the parameter: a low type of 0.75 becomes 0.75 * 4 = 3,
    // the first position of that switch.
    mEqModeStates = {0, 1, 2};
    mEqLowTypeStates = {3, 2, 0};
    mEqHighTypeStates = {1, 2, 4};
    auto addSwitch = [this] (const char* name, int k, int numStates, const juce::Array<int>& states, int initial)
    {
        auto* button = new VandrelImagesButton();
        button->setName (name);
        button->setNumStates (numStates);
        setSwitchPositions (*button, states);
        // The initial value is the first state of the switch's list and only holds until the
        // binding loop sets the one from the parameter.
        button->setValue (initial, juce::dontSendNotification);
        button->addListener (this);
        addAndMakeVisible (button);
        mpParamComponents[k] = button;
        return button;
    };
    mpEqModeSwitch = addSwitch ("Guitar Bass EQ Switch", kDescEqMode, 3, mEqModeStates, 0);
    mpEqLowTypeSwitch = addSwitch ("Type EQ Switch LOW", kDescEqLowType, 4, mEqLowTypeStates, 3);
    mpEqHighTypeSwitch = addSwitch ("Type EQ Switch HIGH", kDescEqHighType, 4, mEqHighTypeStates, 1);
    for (int i = 0; i < kNumEqBands; ++i)
        mpEqFreq[i] = addSlider (("EQ Freq " + juce::String (i)).toRawUTF8(), kDescEqFreq0 + i);
    // Only four bands have a Q control, and names and descriptors count from 1 while the array
    // counts from 0: mpEqQ[0] is "EQ Q 1" on kDescEqQ1.
    for (int i = 0; i < 4; ++i)
        mpEqQ[i] = addSlider (("EQ Q " + juce::String (i + 1)).toRawUTF8(), kDescEqQ1 + i);
    // The covers come after the equaliser's knobs and switches, so they lie over them, and before
    // the on/off and expand buttons, which must stay clickable while the section is covered.
    mpEqCover = addCover (true);
    mpEqExpandedCover = addCover (true);
    mpEqOnOff = addButton ("EQ OnOff", true, kDescEqOnOff);
    setFourPictures (*mpEqOnOff, "eq_onoff_button.png");
    mpEqExpand = addButton ("EQ Expand", true);
    setFourPictures (*mpEqExpand, "eq_expand_button.png");
    for (int i = 0; i < kNumEqBands; ++i)
        mpBandCovers[i] = addCover (false);
    for (int i = 0; i < kNumEqBands; ++i)
        mpBandExpandedCovers[i] = addCover (false);
    // The band switches are made after both sets of band covers for the same reason: a covered
    // band can still be switched on again.
    for (int i = 0; i < kNumEqBands; ++i)
        mpBandOnOff[i] = addButton (("EQ OnOff " + juce::String (i)).toRawUTF8(), true, kDescEqBandOn0 + i);

    // Exciter.
    mpExciterLow = addSlider ("Exciter Low", kDescExciterLowGain);
    mpExciterHigh = addSlider ("Exciter High", kDescExciterHighGain);
    // The exciter, compressor and reverb follow the equaliser's order: controls, cover, then the
    // on/off button on top. Their visible covers are provisional and are set from the parameters
    // near the end.
    mpExciterCover = addCover (true);
    mpExciterOnOff = addButton ("Exciter OnOff", true, kDescExciterOnOff);
    setFourPictures (*mpExciterOnOff, "exciter_onoff_button.png");

    // Compressor.
    mpCompThreshold = addSlider ("Comp Threshold", kDescCompThreshold);
    mpCompRatio = addSlider ("Comp Ratio", kDescCompRatio);
    mpCompAttack = addSlider ("Comp Attack", kDescCompAttack);
    mpCompRelease = addSlider ("Comp Release", kDescCompRelease);
    mpCompMakeUp = addSlider ("Comp MakeUp", kDescCompMakeUp);
    mpGainReductionMeter = new VandrelVUMeter (2, kNumLeds);
    mpGainReductionMeter->setLedSpacing (20);
    // All LEDs of this meter share one picture, whereas the level meters below ask for a picture
    // per LED.
    for (int i = 0; i < kNumLeds; ++i)
        mpGainReductionMeter->setLedImage (i, getEditorVuLedImage());
    addAndMakeVisible (mpGainReductionMeter);
    mpCompCover = addCover (true);
    mpCompOnOff = addButton ("Comp OnOff", true, kDescCompOnOff);
    setFourPictures (*mpCompOnOff, "comp_onoff_button.png");

    // Reverb.
    mpReverbRoomBox = new VandrelComboBox ("Reverb type ComboBox", false, nullptr);
    for (int i = 0; i < kNumRoomPictures; ++i)
        mpReverbRoomBox->addItem (gReverbRoomNames[i], i + 1);
    // The same id rule as for the amplifier models applies: id 1 is room 0, so both the name and
    // the background picture are found at id minus one.
    const int roomId = roomIdOf (getParameterValue (kDescReverbRoom));
    mpReverbRoomBox->setSelectedId (roomId, juce::dontSendNotification);
    mpMicPositioner->setBackgroundImage (mRoomPictures[roomId - 1]);
    addAndMakeVisible (mpReverbRoomBox);
    mpParamComponents[kDescReverbRoom] = mpReverbRoomBox;
    mpReverbDryWet = addSlider ("Reverb Dry Wet", kDescReverbDryWet);
    mpReverbDelay = addSlider ("Reverb Delay", kDescReverbDelay);
    mpReverbFeedback = addSlider ("Reverb Feedback", kDescReverbFeedback);
    mpReverbLowPass = addSlider ("Reverb Low Pass", kDescReverbLowpass);
    mpReverbCover = addCover (true);
    mpReverbCustomCover = addCover (false);
    mpReverbOnOff = addButton ("Rev OnOff", true, kDescReverbOnOff);
    setFourPictures (*mpReverbOnOff, "reverb_onoff_button.png");

    mpOutputVolume = addSlider ("output volume", kDescOutputLevel);

    // The channel's current item.
    if (currentItem.valid)
    {
        // The positioner is shown only for a cabinet; with a user impulse it stays hidden.
        mpMicPositioner->setVisible (currentItem.isCabinet);
        if (!currentItem.isCabinet && processor.getNumUserImpulses (miChannel) > 0)
        {
            // The cabinet parameter holds the item number divided by 1000, with the official
            // cabinets counted first. At 0.125 and 120 official cabinets the item is 125, the user
            // index 5 and the box id 6. Rounding is needed because most thousandths are not exact
            // as a float, and plain truncation could land one item too low.
            const int n =
                roundHalfEven (getParameterValue (kDescMikingCabinet) * 1000.0) - processor.getNumOfficialCabinets();
            mpCabComboBox->setSelectedId (n + 1, juce::dontSendNotification);
            reloadChannel();
        }
    }

    // Bind every control to its descriptor.
    for (int k = 0; k < kNumParamSlots; ++k)
    {
        // Not every descriptor has a control in this editor, so an empty slot is normal and is
        // skipped.
        auto* component = mpParamComponents[k];
        if (component == nullptr)
            continue;
        setNumParam (*component, k);
        const float value = getParameterValue (k);

        if (isOnOffSwitch (k) || isTwoStateSwitch (k))
        {
            auto* button = dynamic_cast<VandrelDrawableButton*> (component);
            if (isOnOffSwitch (k))
                setFourPictures (*button, "switch_onoff.png");
            // The value is set without notification because the listener was attached when the
            // button was made; otherwise opening the editor would act like a click. Exactly 0.5
            // counts as off.
            button->setValue (value > 0.5f ? 1.0 : 0.0, juce::dontSendNotification);
            mpParamEditorComponents[k] = button;
        }
        else if (isMultiStateSwitch (k))
        {
            auto* button = dynamic_cast<VandrelImagesButton*> (component);
            // The normalised value is turned back into a state number. The mode has steps of a
            // half, so 0, 0.5 and 1 give 0, 1 and 2; the filter types use steps of a quarter, so
            // 0.25 gives 1.
            button->setValue (k == kDescEqMode ? value * 2.0 : value * 4.0, juce::dontSendNotification);
            mpParamEditorComponents[k] = button;
        }
        else if (isComboBox (k))
        {
            auto* box = dynamic_cast<juce::ComboBox*> (component);
            box->setEditableText (false);
            box->setJustificationType (juce::Justification::centredLeft);
            box->setTextWhenNothingSelected ({});
            box->setTextWhenNoChoicesAvailable ("(no choices)");
            // The listener is attached after the first selections were made. Unlike buttons and
            // knobs, a combo box is not entered in mpParamEditorComponents.
            box->addListener (this);
        }
        else if (auto* knob = dynamic_cast<VandrelSlider*> (component))
        {
            const auto& d = gParameterDescriptors[k];
            knob->setDisplayTable (hasParameterStepTable (k) ? getParameterStepTable (k) : nullptr);
            // The range has to be set before the value, because a slider limits a value to the
            // range it has at that moment.
            knob->setRange (d.minimum, d.maximum, d.step);
            knob->setDefaultValue (d.defaultValue);
            // The normalised value is spread over the descriptor's range: with a minimum of -12
            // and a range of 24, 0.75 gives 0.75 * 24 - 12 = 6. The listener is added last, so
            // none of this setup reaches the editor as a user's change.
            knob->setValue ((double)value * d.range + d.minimum, juce::dontSendNotification);
            knob->setTextValueSuffix (d.unit);
            styleKnob (knob);
            mpParamEditorComponents[k] = knob;
            knob->addListener (this);
        }
    }

    // First geometry and states.
    mpMicPositioner->setScale (mfGuiScale);
    // Distance and centre are limited to 0 .. 1 before they reach the positioner. Its front or
    // back side is read from the switch, not the parameter, so these lines must follow the binding
    // loop.
    mpMicPositioner->setDistance (juce::jlimit (0.0f, 1.0f, getParameterValue (kDescMikingDistance)));
    mpMicPositioner->setCentre (juce::jlimit (0.0f, 1.0f, getParameterValue (kDescMikingCenter)));
    mpMicPositioner->setFrontBack (mpFrontBackSwitch->getValue() != 0.0 ? 1 : 0);
    showPowerAmpControls (getParameterValue (kDescPowerAmpOnOff) > 0.5f);
    updatePresenceCover (modelId - 1);
    // Each section's cover is the opposite of its switch: it shows while the parameter is below
    // 0.5. The expanded equaliser's cover was created visible and is hidden here.
    mpReverbCover->setVisible (getParameterValue (kDescReverbOnOff) < 0.5f);
    mpEqCover->setVisible (getParameterValue (kDescEqOnOff) < 0.5f);
    mpEqExpandedCover->setVisible (false);
    mpExciterCover->setVisible (getParameterValue (kDescExciterOnOff) < 0.5f);
    mpCompCover->setVisible (getParameterValue (kDescCompOnOff) < 0.5f);

    // Level meters, input shown, output hidden.
    for (int i = 0; i < kNumMeters; ++i)
    {
        auto* meter = new VandrelVUMeter (0, kNumLeds);
        for (int led = 0; led < kNumLeds; ++led)
            meter->setLedImage (led, getVuLedImage (led));
        meter->setLevel (0.0f);
        // All meters are created at once, so showing the output later is only a matter of
        // visibility.
        if (i == kMeterInputLeft || i == kMeterInputRight)
            addAndMakeVisible (meter);
        else
            addChildComponent (meter);
        mpMeters[i] = meter;
    }
    auto* warningTip = new ToolTipComponent ("Missing File Tip");
    addChildComponent (warningTip);
    mpBrowserComponents[kBrowserWarningTip] = warningTip;

    // These flags take any non-zero value as on, while the covers above compare with 0.5; for the
    // plain switch values 0 and 1 both give the same answer.
    mbEqOn = getParameterValue (kDescEqOnOff) != 0.0f;
    for (int i = 0; i < kNumEqBands; ++i)
        mbBandOn[i] = getParameterValue (kDescEqBandOn0 + i) != 0.0f;
    mbExciterOn = getParameterValue (kDescExciterOnOff) != 0.0f;
    mbCompOn = getParameterValue (kDescCompOnOff) != 0.0f;
    mbReverbOn = getParameterValue (kDescReverbOnOff) != 0.0f;
    // These calls come last because by then every control exists and is bound.
    updateEqMode();
    updateEqExpanded();
    updateOnlineCabinetText();
}

VandrelEditor::~VandrelEditor()
{
    writeLog (gsLogText, 1, "~VandrelEditor()");
    // Listener and effect are detached first, while the positioner and the label still exist; the
    // loop below deletes both.
    if (mpMicPositioner != nullptr)
        mpMicPositioner->removeListener (this);
    if (mpWaitLabel != nullptr)
        mpWaitLabel->setComponentEffect (nullptr);
    // The editor owns its children, so whatever is added to it must come from new and have no
    // other owner. Going from the last index down keeps the remaining indices valid as children
    // are removed, and each is detached before it is deleted. Afterwards all the plain member
    // pointers to children are stale and must not be used.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);
        removeChildComponent (i);
        delete child;
    }
    // The menus are released only after the children, which include the cabinet box.
    mpCabinetFolderMenu.reset();
    for (auto& menus : mpGroupSubMenus)
        menus.clear();
    for (auto& badge : mBadgePictures)
        badge = {};
    mpGlowEffect.reset();
}

void VandrelEditor::setSimulationInterface (SimulationInterface* simulationInterface)
{
    // The pointer is only borrowed: the destructor does not delete it, and a new call simply
    // replaces the old one. The caller has to keep the object alive while the editor may use it.
    mpSimulationInterface = simulationInterface;
}
