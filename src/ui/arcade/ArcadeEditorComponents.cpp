// The Arcade page's children, created once in a fixed order, and their
// layout at the GUI scale. Names are the components' identities: handlers,
// log lines and tests find them by name.
#include "ui/arcade/ArcadeEditor.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "network/InternetInfosThread.h"
#include "presets/MainTreatment.h"
#include "ui/editor/PageCommon.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PowerAmpSlider.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelRotaryVuMeter.h"
#include "ui/toolkit/VandrelTextLabel.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
// Creates the page's components and places them. buildComponents runs the builders in an order
// that sets the stacking, since a later child lies in front, and that some builders rely on:
// pictures before the controls that show them, panels before their rows, sliders before the
// switches that alter them. Control values are set without notification, so building them calls no
// listener. resized passes the GUI scale on and places the components from design coordinates, and
// does nothing until the last of them exists. Pointer tables by parameter and by panel give access
// to the components afterwards.
const char kSideLetter[2] = {'A', 'B'};

// The prefix brings its own space: "Cab Box " with side 1 gives "Cab Box B". The side indexes
// kSideLetter unchecked, so it has to be 0 or 1.
juce::String sided (const char* prefix, int side)
{
    return juce::String (prefix) + kSideLetter[side];
}

juce::String numbered (const char* prefix, int i)
{
    return juce::String (prefix) + juce::String (i);
}

juce::Image picture (const char* fileName)
{
    return getInterfacePicture (fileName);
}

using interfacepictures::frameOf;
using interfacepictures::withAlphaScaled;

// Cuts a strip of three frames into the button's three pictures, in the order of the strip.
void setTriplet (VandrelDrawableButton& button, const char* fileName)
{
    button.setButtonImages (frameOf (fileName, 3, 0), frameOf (fileName, 3, 1), frameOf (fileName, 3, 2));
}

void setComboColours (juce::ComboBox& box)
{
    // An alpha of 0 makes the background transparent, so the picture under the box shows through.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00ffffff));
    box.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xffd3d3d3));
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
}

// A box without a selection shows no text, while noChoicesText appears in its menu when there is
// nothing to choose.
void setComboDefaults (juce::ComboBox& box, const juce::String& noChoicesText)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable (noChoicesText);
}

void setLabelStyle (juce::Label& label, const juce::Font& font, juce::Justification justification,
                    juce::Colour colour = juce::Colours::white)
{
    label.setFont (font);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
}

juce::Font mediumFont()
{
    return getEmbeddedFont (2, false);
}

// A strip slider's design size, kept with it when it is built: the
// background picture's when there is one, else one overlay frame's (0 x 0
// when neither picture could be read).
const juce::Identifier kStripWidth ("arcadeStripWidth"), kStripHeight ("arcadeStripHeight");

// An overlay is a vertical strip, so one frame is its height divided by the frame count: 80 x 4500
// with 45 frames gives 80 x 100. The size goes into the component's property set, where each later
// layout finds it again.
void keepStripSliderSize (BackgroundSlider& slider, const juce::Image& background, const juce::Image& overlay,
                          int overlayFrames)
{
    int w = 0, h = 0;
    if (background.isValid())
    {
        w = background.getWidth();
        h = background.getHeight();
    }
    else if (overlay.isValid() && overlayFrames > 0)
    {
        w = overlay.getWidth();
        h = overlay.getHeight() / overlayFrames;
    }
    slider.getProperties().set (kStripWidth, w);
    slider.getProperties().set (kStripHeight, h);
}

// Gives back the size at scale 1. A slider that was not passed to keepStripSliderSize yields 0 x
// 0; the pointer itself is not tested and must not be null.
juce::Point<int> stripSliderSize (const BackgroundSlider* slider)
{
    const auto& properties = slider->getProperties();
    return {(int)properties.getWithDefault (kStripWidth, 0), (int)properties.getWithDefault (kStripHeight, 0)};
}
} // namespace

// The new component goes in front of its earlier siblings. JUCE's add calls do not take ownership,
// so the parent does not delete the child by itself. A child added hidden is still a child and
// needs just setVisible later.
template <typename T, typename... Args>
T* ArcadeEditor::addChild (juce::Component& parent, bool visible, Args&&... args)
{
    auto* child = new T (std::forward<Args> (args)...);
    if (visible)
        parent.addAndMakeVisible (child);
    else
        parent.addChildComponent (child);
    return child;
}

// Both indexes are checked, so a caller may pass any number and gets null outside the table. The
// builders fill the table as they create the controls.
juce::Component* ArcadeEditor::getParamWidget (int side, int descriptor) const
{
    if (!juce::isPositiveAndBelow (side, 2) || !juce::isPositiveAndBelow (descriptor, kNumDescriptors))
        return nullptr;
    return maParamWidgets[side][descriptor];
}

std::optional<juce::Point<int>> ArcadeEditor::ledMeterPosition (int side, float scale)
{
    struct Row
    {
        float scale;
        juce::Point<int> a, b;
    };
    // The place differs by a pixel or two between the scales. 0.5, 0.75 and 1 are exact in binary
    // floating point, so comparing with == works for them. Another scale gives no position, and
    // layOutControls then leaves the meter's bounds as they are.
    static constexpr Row kRows[] = {
        {0.5f, {947, 331}, {1235, 331}}, {0.75f, {945, 332}, {1234, 332}}, {1.0f, {946, 331}, {1235, 331}}};
    for (const auto& row : kRows)
        if (row.scale == scale)
            return side == 0 ? row.a : row.b;
    return std::nullopt;
}

//==============================================================================
void ArcadeEditor::buildComponents()
{
    // The page is painted into an image and redrawn from it until a part is marked for repainting,
    // which saves drawing the many stacked pictures again.
    setBufferedToImage (true);

    // The room pictures behind each half: a front and a back component per
    // side for the cross-fade.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
        {
            // Created before the rest, so the rooms lie behind everything that follows. They start
            // hidden, and the page hears their mouse events through the listener.
            auto* room = addChild<juce::ImageComponent> (*this, false, juce::String());
            room->setImagePlacement (juce::RectanglePlacement::stretchToFit);
            room->addMouseListener (this, false);
            mpRoomPictureComponent[s][k] = room;
        }

    mpFlyCaseImage = addChild<juce::ImageComponent> (*this, true, "Fly case Image Component");
    mpFlyCaseImage->setImage (picture ("arcade_case.png"), juce::RectanglePlacement::stretchToFit);
    // The case picture lies in front of the rooms. Without this it would take the clicks meant for
    // them.
    mpFlyCaseImage->setInterceptsMouseClicks (false, false);
    mpFlyCaseImage->setOpaque (false);

    // Set before buildPanelFrames and buildFilterBar, which pass it to the info texts and the
    // search field.
    mPanelFont = mediumFont().withHeight (18.0f);

    buildPresetAndStoreControls();

    mUpdatePanelPicture = picture ("update_dialog_background.png");
    // mpUpdatePanel stays null until the update panel exists.

    for (int i = 0; i < kNumRooms; ++i)
    {
        // Loaded before buildRoomControls, which picks each side's starting picture from these
        // arrays.
        maRoomPicturesA[i] = getInterfacePicture ("arcade_room_a_" + juce::String (i) + ".png");
        maRoomPicturesB[i] = getInterfacePicture ("arcade_room_b_" + juce::String (i) + ".png");
    }
    buildRoomControls (0);
    buildRoomControls (1);

    buildPanelFrames (0);
    buildPanelFrames (1);
    buildCabinetArea (0);
    buildCabinetArea (1);
    buildMicrophoneArea();
    buildArrows();
    buildHintLabels();
    buildInputSection (0);
    buildInputSection (1);

    // One switch for the pair: it shows the link state of pair 0, the same state loadCabinet asks
    // for when it copies a selection to the other side.
    mpLinkButton = addChild<VandrelDrawableButton> (*this, true, "Link");
    mpLinkButton->setOffOnImages (frameOf ("arcade_switch.png", 2, 0), frameOf ("arcade_switch.png", 2, 1));
    mpLinkButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpLinkButton->setToggleState (mpProcessor->isPairLinked (0), juce::dontSendNotification);
    mpLinkButton->addListener (this);

    // The meter faces are made before the needle meters of buildMixerControls, so the needles lie
    // in front of them.
    buildOutputFaces();
    // Has to precede buildMixerControls, which changes the harmonics slider's scale when a destroy
    // switch starts on.
    buildSoundControls();
    buildMixerControls();
    buildStoreButtons();
    buildFilterBar();
    // The rows are children of the panels made by buildPanelFrames. They therefore move, hide and
    // are clipped with the panel, and they stay behind the mask although they are created later.
    buildPanelRows (0);
    buildPanelRows (1);
    // Copies pointers, so it has to come after the builders that create the components.
    fillPanelLists();

    // Started at the end, so that the page is complete when the first callback comes.
    startTimer (kTimerIntervalMs);
}

void ArcadeEditor::buildPresetAndStoreControls()
{
    mpCompareButton = addChild<VandrelDrawableButton> (*this, false, "Compare");
    mpCompareButton->setToggleImages (frameOf ("compare_button.png", 4, 0), frameOf ("compare_button.png", 4, 1),
                                      frameOf ("compare_button.png", 4, 2), frameOf ("compare_button.png", 4, 3));
    mpCompareButton->addListener (this);
    // Without a preset manager the slot reads as false and the button starts in its off state.
    mbCompareSlot = mpPresetManager != nullptr && mpPresetManager->mbCompareA;
    mpCompareButton->setToggleState (mbCompareSlot, juce::dontSendNotification);

    mpInfosButton = addChild<VandrelDrawableButton> (*this, true, "Infos Button");
    mpInfosButton->setOffOnImages (frameOf ("menu_button.png", 2, 0), frameOf ("menu_button.png", 2, 1));
    mpInfosButton->setClickingTogglesState (false);
    mpInfosButton->setToggleState (false, juce::dontSendNotification);
    mpInfosButton->addListener (this);

    mpVendariaButton = addChild<VandrelDrawableButton> (*this, true, "Vendaria Button");
    mpVendariaButton->setClickingTogglesState (false);
    mpVendariaButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpVendariaButton->setTooltip ("Open 'La Vendaria' store");
    updateStoreButtonImages();
    mpVendariaButton->addListener (this);

    mpStudioVendariaHelp = addChild<VandrelDrawableButton> (*this, false, "Studio Vendaria Help");
    {
        // This button has one look, so the same picture serves as off and on.
        const auto help = picture ("store_help.png");
        mpStudioVendariaHelp->setOffOnImages (help, help);
    }
    mpStudioVendariaHelp->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpStudioVendariaHelp->setTooltip (
        "One of the loaded cabinets is a La Vendaria online cabinet that you can try in real time.");

    mpPresetBlockImage = addChild<juce::ImageComponent> (*this, true, "Preset block image");
    mpPresetBlockImage->setImage (picture ("arcade_preset_panel.png"), juce::RectanglePlacement::stretchToFit);

    mpPresetBlockLabel = addChild<juce::Label> (*this, true, "Preset block label", "PRESET");
    setLabelStyle (*mpPresetBlockLabel, mediumFont(), juce::Justification::topLeft);

    mpPresetComboBox = addChild<VandrelComboBox> (*this, true, "Preset Combo Box", true, &mPresetPopupParam);
    setComboDefaults (*mpPresetComboBox, "(no choices)");
    setComboColours (*mpPresetComboBox);
    mpPresetComboBox->addListener (this);
    // Folder and current file are handed over before refreshFileList, so that the refresh works
    // with them. The display name is set after it, and so is what the box shows in the end.
    mpPresetComboBox->setFolder (msPresetFolder);
    const auto presetFile = mpPresetManager != nullptr ? mpPresetManager->getPresetFile() : juce::String();
    mpPresetComboBox->setCurrentFile (presetFile);
    mpPresetComboBox->refreshFileList();
    {
        const auto name = presetDisplayName (presetFile);
        mpPresetComboBox->setText (name, juce::dontSendNotification);
        // A name of 16 characters or more is repeated in the tooltip; a shorter one gets an empty
        // tooltip.
        mpPresetComboBox->setTooltip (name.length() >= 16 ? name : juce::String());
    }

    // These strips hold two frames where the button takes three pictures, so the middle one is the
    // first frame at 80 percent opacity. A click does not flip a toggle state, so the buttons act
    // as plain push buttons.
    auto makePushButton = [this] (const char* name, const char* strip, const char* tooltip)
    {
        auto* button = addChild<VandrelDrawableButton> (*this, true, name);
        const auto normal = frameOf (strip, 2, 0);
        button->setButtonImages (normal, withAlphaScaled (normal, 0.8f), frameOf (strip, 2, 1));
        button->setClickingTogglesState (false);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setTooltip (tooltip);
        button->addListener (this);
        return button;
    };
    mpConvertButton = makePushButton ("Convert", "arcade_convert_button.png", "Convert to simulation preset");
    mpSaveButton = makePushButton ("Save Button", "arcade_save_button.png", "Save current preset");
}

void ArcadeEditor::buildRoomControls (int s)
{
    mpChangeRoomButton[s] = addChild<VandrelDrawableButton> (*this, true, sided ("Change Room Button ", s));
    mpChangeRoomButton[s]->setOffOnImages (picture ("arcade_room_button.png"), picture ("arcade_room_button_on.png"));
    mpChangeRoomButton[s]->setClickingTogglesState (false);
    mpChangeRoomButton[s]->addListener (this);
    // The true argument extends the listening to the button's own child components, so the page
    // also hears the mouse while it is over one of them.
    mpChangeRoomButton[s]->addMouseListener (this, true);

    mpReverbTypeLabel[s] = addChild<juce::Label> (*this, true, sided ("Reverb type label ", s));
    setLabelStyle (*mpReverbTypeLabel[s], mediumFont(), juce::Justification::centred);

    auto* box = addChild<VandrelComboBox> (*this, true, sided ("Reverb type ComboBox ", s), false, nullptr);
    setComboDefaults (*box, {});
    // Item ids are the room index plus one, because a combo box uses id 0 for no selection.
    for (int r = 0; r < kNumRooms; ++r)
        box->addItem (gReverbRoomNames[r], r + 1);
    box->addListener (this);
    mpReverbTypeBox[s] = box;
    // Enters the box in the table behind getParamWidget, as the other builders do for the controls
    // that belong to a parameter.
    maParamWidgets[s][kDescReverbRoom] = box;

    // "Custom" (and anything above) shows "Cathedral"; the value indexes the room tables, so it is kept within them.
    const int room =
        juce::jlimit (0, kNumRooms - 1, juce::roundToInt (getChannelParameter (s, kDescReverbRoom) * 9.0f));
    // The parameter times 9 gives the room: 0.33 gives 2.97, which is rounded to room 3 and
    // selected as item id 4.
    box->setSelectedId (room + 1, juce::dontSendNotification);
    mpReverbTypeLabel[s]->setText (gReverbRoomNames[room], juce::dontSendNotification);
    // A reference, so the assignment below changes the side's member. resized takes the size and
    // the place of the rooms from these two pictures.
    auto& current = s == 0 ? mRoomPictureA : mRoomPictureB;
    current = s == 0 ? maRoomPicturesA[room] : maRoomPicturesB[room];
    // Both components start with the same picture, so the first fade shows no change whichever of
    // them ends in front.
    mpRoomPictureComponent[s][0]->setImage (current, juce::RectanglePlacement::stretchToFit);
    mpRoomPictureComponent[s][1]->setImage (current, juce::RectanglePlacement::stretchToFit);
    mpFrontRoomPicture[s] = mpRoomPictureComponent[s][0];
    fadeRoomPicture (s);
}

void ArcadeEditor::buildPanelFrames (int s)
{
    // From back to front the order is the panel that holds the rows, the info page, the mask and
    // then the buttons. They start hidden, since the page opens without a panel.
    mpFlyCaseEmpty[s] = addChild<juce::ImageComponent> (*this, false, sided ("Fly case empty Image Component ", s));
    mpFlyCaseEmpty[s]->setImage (picture ("arcade_flycase_empty.png"), juce::RectanglePlacement::stretchToFit);
    // Opaque tells JUCE not to paint what lies behind, so the picture has to fill the whole
    // component. The mask further down is not opaque, because the rows must be seen through it.
    mpFlyCaseEmpty[s]->setOpaque (true);
    mpFlyCaseEmpty[s]->addMouseListener (this, false);

    mpFlyCaseInfos[s] = addChild<juce::ImageComponent> (*this, false, sided ("Fly case infos Image Component ", s));
    mpFlyCaseInfos[s]->setImage (picture ("arcade_flycase_info.png"), juce::RectanglePlacement::stretchToFit);
    mpFlyCaseInfos[s]->setOpaque (true);

    // The info texts and the back button are children of the info page, so they show and hide with
    // it and are placed relative to it.
    auto& info = *mpFlyCaseInfos[s];
    mpInfoCabTitle[s] = addChild<juce::Label> (info, true, sided ("Info cab title label ", s));
    setLabelStyle (*mpInfoCabTitle[s], mPanelFont, juce::Justification::centred);
    mpInfoCabStudio[s] = addChild<juce::Label> (info, true, sided ("Info cab studio label", s));
    setLabelStyle (*mpInfoCabStudio[s], mPanelFont, juce::Justification::centred, juce::Colour (0xff909090));
    mpInfoDescription[s] = addChild<VandrelTextLabel> (info, true, sided ("Info description label ", s));
    mpInfoDescription[s]->setFont (mPanelFont);
    mpInfoDescription[s]->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    mpInfoDescription[s]->setColour (juce::TextEditor::textColourId, juce::Colour (0xff909090));
    mpInfoBackButton[s] = addChild<VandrelDrawableButton> (info, true, sided ("Info back button ", s));
    {
        const auto back = picture ("arcade_info_back.png");
        mpInfoBackButton[s]->setOffOnImages (back, back);
    }
    mpInfoBackButton[s]->setClickingTogglesState (false);
    mpInfoBackButton[s]->addListener (this);
    mpInfoBackButton[s]->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpInfoBackButton[s]->setTooltip ("Go back to the cabinet list");

    mpFlyCaseMask[s] = addChild<juce::ImageComponent> (*this, false, sided ("Fly case masque Image Component ", s));
    mpFlyCaseMask[s]->setImage (picture ("arcade_flycase_mask.png"), juce::RectanglePlacement::stretchToFit);
    mpFlyCaseMask[s]->setOpaque (false);
    // The mask lies over the rows, so it has to pass clicks down to them.
    mpFlyCaseMask[s]->setInterceptsMouseClicks (false, false);

    auto makePanelButton = [this] (const juce::String& name, const char* strip)
    {
        auto* button = addChild<VandrelDrawableButton> (*this, false, name);
        setTriplet (*button, strip);
        button->setClickingTogglesState (false);
        button->addListener (this);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return button;
    };
    mpFlyCaseUp[s] = makePanelButton (sided ("Fly case up button ", s), "arcade_flycase_up.png");
    mpFlyCaseDown[s] = makePanelButton (sided ("Fly case down button ", s), "arcade_flycase_down.png");
    mpCloseRackButton[s] = makePanelButton (sided ("Close Rack Button ", s), "arcade_flycase_close.png");
    mpCloseRackButton[s]->setTooltip ("Close rack");
}

void ArcadeEditor::buildCabinetArea (int s)
{
    // Two pictures per side, one shown and one waiting for the next cabinet. yBottom keeps a
    // cabinet standing on the lower edge of its bounds if the proportions differ.
    for (int k = 0; k < 2; ++k)
    {
        auto* cab = addChild<juce::ImageComponent> (
            *this, true, juce::String ("cabMenuComponent ") + juce::String (k) + " " + kSideLetter[s]);
        cab->setImagePlacement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom);
        cab->addMouseListener (this, false);
        mpCabMenuComponent[s][k] = cab;
    }
    // Component 0 counts as the one shown, so the first showCabinetPicture puts its picture on
    // component 1.
    miCabPictureShown[s] = 0;

    // A plain component without a picture. It gives the mouse a fixed area over the cabinet,
    // whatever the size of the picture beneath, and the page hears it through the listener.
    mpCabZoneButton[s] = addChild<juce::Component> (*this, true, sided ("cab zone button ", s));
    mpCabZoneButton[s]->addMouseListener (this, false);

    mpCabBox[s] = addChild<SubMenuComboBox> (*this, true, sided ("Cab Box ", s));
    setComboDefaults (*mpCabBox[s], "(no choices)");
    setComboColours (*mpCabBox[s]);
    mpCabBox[s]->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpCabBox[s]->addListener (this);

    // The side's download and loading notice, centred above the cabinet picture.
    mpWaitLabel[s] = addChild<juce::Label> (*this, false, sided ("Wait label ", s));
    setLabelStyle (*mpWaitLabel[s], mediumFont(), juce::Justification::centred);
    // The notice lies across the cabinet zone and must not take its clicks.
    mpWaitLabel[s]->setInterceptsMouseClicks (false, false);
}

void ArcadeEditor::buildMicrophoneArea()
{
    const auto plate = picture ("arcade_mic_cab_plate.png");
    // The loops go by kind of component, not by side, so the layers are completed for both sides
    // in turn: plates, stands, click zones, menus.
    for (int s = 0; s < 2; ++s)
    {
        mpMicCabLabelImage[s] =
            addChild<juce::ImageComponent> (*this, true, sided ("mic cab label image component ", s));
        mpMicCabLabelImage[s]->setImage (plate, juce::RectanglePlacement::stretchToFit);
    }
    for (int s = 0; s < 2; ++s)
    {
        mpMicAndStand[s] = addChild<juce::ImageComponent> (*this, true, sided ("mic and stand menu Component ", s));
        // Centred, because showMicrophonePicture changes the picture without changing the bounds.
        mpMicAndStand[s]->setImagePlacement (juce::RectanglePlacement::centred);
        mpMicAndStand[s]->addMouseListener (this, false);
    }
    for (int s = 0; s < 2; ++s)
    {
        mpMicZoneButton[s] = addChild<juce::Component> (*this, true, sided ("mic zone button ", s));
        mpMicZoneButton[s]->addMouseListener (this, false);
    }
    // The second and the fourth stand pictures are the same.
    static constexpr const char* kStands[4] = {"arcade_mic_stand_0.png", "arcade_mic_stand_1.png",
                                               "arcade_mic_stand_2.png", "arcade_mic_stand_1.png"};
    // Four pictures, to match the range 0 to 3 in which showMicrophonePicture keeps the image
    // index.
    for (int i = 0; i < 4; ++i)
        maMicPictures[i] = picture (kStands[i]);
    for (int s = 0; s < 2; ++s)
    {
        // Left without items here: they depend on the cabinet's microphone slots and are added by
        // fillMicrophoneMenu.
        auto* box = addChild<VandrelComboBox> (*this, true, sided ("Mic Box ", s), false, nullptr);
        setComboDefaults (*box, "(no choices)");
        setComboColours (*box);
        box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        box->addListener (this);
        mpMicBox[s] = box;
        maParamWidgets[s][kDescMikingMicrophone] = box;
    }
}

void ArcadeEditor::buildArrows()
{
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kNumArrows; ++i)
        {
            // The arrows go in pairs, even for left and odd for right. The layout puts 0 and 1
            // beside the room button, 2 and 3 beside the cabinet and 4 and 5 beside the
            // microphone. The name is an identity and not a caption, so the button text is emptied
            // below.
            auto* arrow = addChild<VandrelDrawableButton> (
                *this, true, juce::String ("Arrows ") + kSideLetter[s] + " " + juce::String (i));
            setTriplet (*arrow, i % 2 == 0 ? "arcade_arrow_left.png" : "arcade_arrow_right.png");
            arrow->setClickingTogglesState (false);
            arrow->setButtonText ({});
            arrow->addListener (this);
            arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
            // From index 4 on the page also hears the plain mouse events, such as entering and
            // leaving, in addition to the clicks that addListener reports.
            if (i >= 4)
                arrow->addMouseListener (this, false);
            mpArrows[s][i] = arrow;
        }
}

void ArcadeEditor::buildHintLabels()
{
    mpGlowLight = new juce::GlowEffect();
    mpGlowLight->setGlowProperties (5.0f, juce::Colours::white);
    mpGlowShadow = new juce::GlowEffect();
    mpGlowShadow->setGlowProperties (3.0f, juce::Colours::black);

    // A component does not own its effect. The four labels made here point at the same shadow
    // effect, so it has to live as long as they do.
    auto makeHint = [this]
    {
        auto* label = addChild<juce::Label> (*this, false, juce::String());
        setLabelStyle (*label, mediumFont(), juce::Justification::centredTop);
        label->setComponentEffect (mpGlowShadow);
        return label;
    };
    mpCabHintLabel[0] = makeHint();
    mpCabHintLabel[1] = makeHint();
    mpMicHintLabel[0] = makeHint();
    mpMicHintLabel[1] = makeHint();
    // The cabinet hints lie in front of the cabinet zone, so clicks have to pass through them to
    // reach it.
    mpCabHintLabel[0]->setInterceptsMouseClicks (false, false);
    mpCabHintLabel[1]->setInterceptsMouseClicks (false, false);
}

void ArcadeEditor::buildInputSection (int s)
{
    mpInputVuMeterImage[s] = addChild<juce::ImageComponent> (*this, true, sided ("Input Vu Meter Image ", s));
    mpInputVuMeterImage[s]->setImage (picture (s == 0 ? "arcade_input_meter_a.png" : "arcade_input_meter_b.png"),
                                      juce::RectanglePlacement::stretchToFit);

    auto* boost = addChild<BackgroundSlider> (*this, true, sided ("Input boost volume ", s));
    // The range below has 24 / 0.2 = 120 steps and so 121 positions, one for each frame of the
    // strip. A change to the range or the step needs a strip to match.
    boost->setKnobStrip (picture ("arcade_input_knob.png"), 121);
    boost->setRange (0.0, 24.0, 0.2);
    // The parameter runs from 0 to 1 and the slider from 0 to 24, so 0.5 shows as 12. Without
    // notification the value is not sent back as a change.
    boost->setValue (getChannelParameter (s, kDescInputLevel) * 24.0, juce::dontSendNotification);
    boost->addListener (this);
    mpInputBoost[s] = boost;
    maParamWidgets[s][kDescInputLevel] = boost;

    // The 6 matches the loop below, which hands over one picture per LED. The constructor is given
    // no name, so the name is set afterwards.
    auto* meter = addChild<VandrelVUMeter> (*this, true, 1, 6);
    meter->setName (sided ("Input Led Meter ", s));
    meter->setLedSpacing (14);
    for (int i = 0; i < 6; ++i)
        meter->setLedImage (i, getArcadeVuLedImage (i));
    mpInputLedMeter[s] = meter;
}

void ArcadeEditor::buildOutputFaces()
{
    for (int s = 0; s < 2; ++s)
    {
        mpOutputLevelImage[s] = addChild<juce::ImageComponent> (*this, true, sided ("Output level Image ", s));
        mpOutputLevelImage[s]->setImage (picture ("arcade_output_level.png"), juce::RectanglePlacement::stretchToFit);
        mpOutputVuMeterImage[s] = addChild<juce::ImageComponent> (*this, true, sided ("Output vu meter Image ", s));
        mpOutputVuMeterImage[s]->setImage (picture ("arcade_output_meter_face.png"),
                                           juce::RectanglePlacement::stretchToFit);
    }
}

void ArcadeEditor::buildSoundControls()
{
    // Loaded once and given to the power amp sliders of both sides.
    std::array<juce::Image, PowerAmpSlider::kNumTubes> tubes;
    for (int i = 0; i < PowerAmpSlider::kNumTubes; ++i)
        tubes[(size_t)i] = getInterfacePicture ("arcade_tube_" + juce::String (i) + ".png");

    // Builds a strip slider, notes its design size, sets its value and enters it in the parameter
    // table. Overlay and background may be null; keepStripSliderSize then gets an empty image and
    // uses the other one. A single frame count serves overlay and knob, so both strips must have
    // that many frames.
    auto makeStrip = [this] (const juce::String& name, int side, int descriptor, const char* overlay, int frames,
                             bool reversed, const char* knob, const char* background)
    {
        auto* slider = addChild<BackgroundSlider> (*this, true, name);
        const auto backgroundPicture = background != nullptr ? picture (background) : juce::Image();
        const auto overlayPicture = overlay != nullptr ? picture (overlay) : juce::Image();
        if (background != nullptr)
            slider->setBackgroundImage (backgroundPicture);
        if (overlay != nullptr)
            slider->setOverlayStrip (overlayPicture, frames, reversed);
        keepStripSliderSize (*slider, backgroundPicture, overlayPicture, frames);
        slider->setKnobStrip (picture (knob), frames);
        // The number of steps is asked for after the knob strip is in place, and the 0 to 1
        // parameter is spread over that many steps.
        slider->setValue (getChannelParameter (side, descriptor) * (float)slider->getNumSteps(),
                          juce::dontSendNotification);
        slider->addListener (this);
        maParamWidgets[side][descriptor] = slider;
        return slider;
    };

    for (int s = 0; s < 2; ++s)
    {
        auto* power = addChild<PowerAmpSlider> (*this, true, sided ("Power Amp Slider ", s));
        power->setBackgroundImage (picture ("arcade_poweramp_background.png"));
        power->setOnImage (picture ("arcade_poweramp_on.png"));
        power->setKnobStrip (picture ("arcade_poweramp_knob.png"));
        power->setGlowStrip (picture ("arcade_poweramp_glow.png"));
        power->setTubeImages (tubes);
        // The slider takes 0 to 30 for a parameter of 0 to 1, so 0.5 becomes 15.
        power->setValue (getChannelParameter (s, kDescArcadePowerAmp) * 30.0f, juce::dontSendNotification);
        power->addListener (this);
        mpPowerAmpSlider[s] = power;
        maParamWidgets[s][kDescArcadePowerAmp] = power;

        // The one strip with a background picture, which therefore gives its size. The others take
        // theirs from one frame of the overlay.
        mpDistanceSlider[s] =
            makeStrip (sided ("Distance Slider ", s), s, kDescArcadeDistance, "arcade_strip_scale.png", 45, true,
                       "arcade_strip_knob.png", "arcade_strip_background.png");
        mpToneSlider[s] = makeStrip (sided ("Tone Slider ", s), s, kDescArcadeTone, "arcade_tone_scale.png", 45, false,
                                     "arcade_tone_knob.png", nullptr);
        mpContourSlider[s] = makeStrip (sided ("Contour Slider ", s), s, kDescArcadeContour, "arcade_contour_scale.png",
                                        41, false, "arcade_contour_knob.png", nullptr);
    }

    // Both scales are kept as members so that the slider's overlay can be exchanged. The sliders
    // start with the normal one, and buildMixerControls puts in the other if the destroy switch is
    // on.
    mHarmonicsScale = picture ("arcade_harmonics_scale.png");
    mHarmonicsDestroyScale = picture ("arcade_harmonics_destroy_scale.png");
    // The two names do not follow one pattern, so sided cannot make them and each side has its own
    // call.
    mpHarmonicsSlider[0] = makeStrip ("Harmonics Slider A", 0, kDescArcadeHarmonics, "arcade_harmonics_scale.png", 45,
                                      false, "arcade_harmonics_knob.png", nullptr);
    mpHarmonicsSlider[1] = makeStrip ("Harmonics SliderB ", 1, kDescArcadeHarmonics, "arcade_harmonics_scale.png", 45,
                                      false, "arcade_harmonics_knob.png", nullptr);
    // Both sides carry the same name, so code that needs to know the side has to compare pointers
    // or go through the parameter table.
    for (int s = 0; s < 2; ++s)
        mpCompressionSlider[s] =
            makeStrip ("Compression Slider", s, kDescArcadeCompression, "arcade_compression_scale.png", 36, false,
                       "arcade_compression_knob.png", nullptr);
    for (int s = 0; s < 2; ++s)
    {
        auto* makeUp =
            addChild<BackgroundSlider> (*this, true, s == 0 ? "Compression Makeup Slider" : "CompressionMakeup Slider");
        makeUp->setKnobStrip (picture ("arcade_makeup_knob.png"), 37);
        // 36 steps of 1 give 37 positions, one for each of the 37 frames.
        makeUp->setRange (0.0, 36.0, 1.0);
        // The parameter spans 63 units but the knob stops at 36: 0.4 gives 25.2 and shows as 25,
        // while anything from about 0.571 up shows as 36. Since no notification is sent, the
        // parameter keeps its larger value until the knob is moved.
        makeUp->setValue (juce::jlimit (0.0, 36.0, (double)getChannelParameter (s, kDescCompMakeUp) * 63.0),
                          juce::dontSendNotification);
        makeUp->addListener (this);
        mpCompressionMakeupSlider[s] = makeUp;
        maParamWidgets[s][kDescCompMakeUp] = makeUp;
    }
}

void ArcadeEditor::buildMixerControls()
{
    for (int s = 0; s < 2; ++s)
    {
        mpScrewImage[s] = addChild<juce::ImageComponent> (*this, true, sided ("Screw Image ", s));
        mpScrewImage[s]->setImage (picture (s == 0 ? "arcade_screws_a.png" : "arcade_screws_b.png"),
                                   juce::RectanglePlacement::stretchToFit);
        // The screws are created after the sliders and lie in front of them, so they have to let
        // the mouse through wherever they cover a control.
        mpScrewImage[s]->setInterceptsMouseClicks (false, false);
    }
    for (int s = 0; s < 2; ++s)
    {
        auto* destroy = addChild<VandrelDrawableButton> (*this, true, "Destroy");
        destroy->setOffOnImages (frameOf ("arcade_destroy_button.png", 2, 0),
                                 frameOf ("arcade_destroy_button.png", 2, 1));
        destroy->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        destroy->addListener (this);
        // A switch parameter counts as on above 0.5, so exactly 0.5 is off. The mute switch below
        // follows the same rule.
        const bool on = getChannelParameter (s, kDescArcadeDestroy) > 0.5f;
        destroy->setToggleState (on, juce::dontSendNotification);
        // No listener hears the state set above, so the matching scale is put in here. 45 is also
        // the frame count of the slider's knob strip.
        if (on)
            mpHarmonicsSlider[s]->setOverlayStrip (mHarmonicsDestroyScale, 45, false);
        mpDestroyButton[s] = destroy;
        maParamWidgets[s][kDescArcadeDestroy] = destroy;
    }

    // These pictures are fetched once and used for both sides.
    const auto needle = picture ("arcade_needle.png");
    const auto clip = picture ("arcade_clip_led.png");
    const auto knob = picture ("arcade_output_knob.png");
    const auto panKnob = picture ("arcade_pan_knob.png");
    for (int s = 0; s < 2; ++s)
    {
        auto* meter = addChild<VandrelRotaryVuMeter> (*this, true, sided ("Output Vu Meter ", s));
        meter->setNeedleStrip (needle);
        meter->setClipLedImage (clip);
        meter->setRange (0.1f, 1.0f);
        mpOutputVuMeter[s] = meter;

        auto* volume = addChild<BackgroundSlider> (*this, true, sided ("output volume ", s));
        volume->setKnobStrip (knob, 108);
        volume->setRange (0.0, 95.0, 1.0);
        // Spread over 0 to 95 in whole steps: a parameter of 0.2 shows as 19.
        volume->setValue (getChannelParameter (s, kDescArcadeLevel) * 95.0f, juce::dontSendNotification);
        volume->addListener (this);
        mpOutputVolume[s] = volume;
        maParamWidgets[s][kDescArcadeLevel] = volume;

        // The mute switch is lit while the channel plays.
        auto* mute = addChild<VandrelDrawableButton> (*this, true, sided ("Mute ", s));
        // The frames are given the other way round than for the link button. The toggle is on when
        // the mute parameter is above 0.5, and it then shows frame 0.
        mute->setOffOnImages (frameOf ("arcade_switch.png", 2, 1), frameOf ("arcade_switch.png", 2, 0));
        mute->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        mute->setToggleState (getChannelParameter (s, kDescChannelMute) > 0.5f, juce::dontSendNotification);
        mute->addListener (this);
        mpMuteButton[s] = mute;
        maParamWidgets[s][kDescChannelMute] = mute;

        auto* pan = addChild<BackgroundSlider> (*this, true, sided ("output pan ", s));
        pan->setKnobStrip (panKnob, 108);
        pan->setRange (0.0, 126.0, 1.0);
        // 126 is even, so a parameter of 0.5 falls on the whole step 63, with as many steps on
        // either side.
        pan->setValue (getChannelParameter (s, kDescChannelPan) * 126.0f, juce::dontSendNotification);
        pan->addListener (this);
        mpOutputPan[s] = pan;
        maParamWidgets[s][kDescChannelPan] = pan;
    }
}

void ArcadeEditor::buildStoreButtons()
{
    for (int s = 0; s < 2; ++s)
    {
        // Hidden until updateCartButtons finds an online cabinet on this side. That method also
        // replaces the tooltip and the toggle state set here.
        auto* cart = addChild<VandrelDrawableButton> (*this, false, "Add Remove cart Button");
        const auto strip = picture ("cart_button.png");
        cart->setAllImages (frameOf (strip, 6, 0), frameOf (strip, 6, 1), frameOf (strip, 6, 2), frameOf (strip, 6, 3),
                            frameOf (strip, 6, 4), frameOf (strip, 6, 5));
        cart->setToggleState (false, juce::dontSendNotification);
        cart->setTooltip ("Add to cart");
        cart->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        cart->addListener (this);
        mpCartButton[s] = cart;
    }
    auto makeStoreButton = [this] (const char* name, const char* strip, const char* tooltip)
    {
        auto* button = addChild<VandrelDrawableButton> (*this, false, name);
        setTriplet (*button, strip);
        button->setClickingTogglesState (false);
        button->setTooltip (tooltip);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->addListener (this);
        return button;
    };
    mpCheckOutButton = makeStoreButton ("Vendaria check out Button", "checkout_button.png", "Vendaria check out");
    mpViewCartButton = makeStoreButton ("View cart Button", "view_cart_button.png", "View cart");
    // The cart belongs to the processor and may hold items before the page is built, so the two
    // buttons take their visibility from it at once.
    const bool cartHolds = !mpProcessor->mCart.isEmpty();
    mpViewCartButton->setVisible (cartHolds);
    mpCheckOutButton->setVisible (cartHolds);
}

void ArcadeEditor::buildFilterBar()
{
    auto& filter = mpProcessor->mFilterThread;

    mpSearchImage = addChild<juce::ImageComponent> (*this, true, "Search Image");
    mpSearchImage->setImage (picture ("arcade_preset_panel.png"), juce::RectanglePlacement::stretchToFit);

    mpSearchField = addChild<juce::TextEditor> (*this, true, "Search Field");
    mpSearchField->setMultiLine (false);
    mpSearchField->setReturnKeyStartsNewLine (false);
    mpSearchField->setReadOnly (false);
    mpSearchField->setScrollbarsShown (true);
    mpSearchField->setCaretVisible (true);
    mpSearchField->setPopupMenuEnabled (true);
    // The filter belongs to the processor and keeps the search text, so a page opened again shows
    // it. The false argument suppresses the change message, so restoring the text does not request
    // a new filter pass.
    mpSearchField->setText (filter.getSearchText(), false);
    mpSearchField->addListener (this);
    mpSearchField->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    mpSearchField->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    mpSearchField->setColour (juce::TextEditor::highlightColourId, juce::Colours::white);
    mpSearchField->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    mpSearchField->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    mpSearchField->setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    mpSearchField->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    mpSearchField->setColour (juce::TextEditor::shadowColourId, juce::Colours::white);
    mpSearchField->setFont (mPanelFont);
    mpSearchField->setTextToShowWhenEmpty ("Search (Ctrl + F)", juce::Colour (0xff808080));

    auto makeLabel = [this] (const char* name, const char* text)
    {
        auto* label = addChild<juce::Label> (*this, true, name, text);
        setLabelStyle (*label, mediumFont(), juce::Justification::centredLeft);
        return label;
    };
    // Empty until updateCartButtons writes the number of available items into it.
    mpSearchLabel = makeLabel ("Search Label", "");
    mpFilterTypeLabel = makeLabel ("filter type Label", "Type");
    mpFilterLocationLabel = makeLabel ("filter location Label", "Location");

    mpFilterSeparationImage = addChild<juce::ImageComponent> (*this, true, "filter separation image");
    mpFilterSeparationImage->setImage (picture ("filter_separation.png"), juce::RectanglePlacement::stretchToFit);

    mpClearButton = addChild<VandrelDrawableButton> (*this, true, "clear Button");
    {
        // The same choice as in textEditorTextChanged, made here as well because the restored text
        // sent no change message.
        const auto look =
            picture (mpSearchField->getText().isEmpty() ? "arcade_search_idle.png" : "arcade_search_clear.png");
        mpClearButton->setOffOnImages (look, look);
    }
    mpClearButton->setToggleState (false, juce::dontSendNotification);
    mpClearButton->addListener (this);

    mpWaitIcon = addChild<VandrelAnimImage> (*this, false, "Wait Icon");
    mpWaitIcon->setFilmStrip (picture ("wait_spinner.png"));
    // A pass may already be running when the page is built. syncSideWithLists hides the icon
    // again.
    mpWaitIcon->setVisible (filter.getPassState() == 1);
    mpWaitIcon->startTimer (100);

    // The name doubles as the caption. The state is set without notification and before the
    // listener is added, so restoring a filter is not taken for a click.
    auto makeToggle = [this] (const char* name, bool on)
    {
        auto* toggle = addChild<juce::ToggleButton> (*this, true, name);
        toggle->setButtonText (name);
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffd3d3d3));
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white); // 0x1000206
        toggle->addListener (this);
        toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return toggle;
    };
    // The filter indexes match the values in the entries: instrument 0 is guitar and 1 bass,
    // location 0 is the computer and 1 online. buildCabinetMenu reads the two instrument toggles
    // to decide which main entries to offer.
    mpGuitarToggle = makeToggle ("Guitar", filter.getTypeFilter (0));
    mpBassToggle = makeToggle ("Bass", filter.getTypeFilter (1));
    mpComputerToggle = makeToggle ("Computer", filter.getLocationFilter (0));
    mpOnlineToggle = makeToggle ("Online", filter.getLocationFilter (1));
}

void ArcadeEditor::buildPanelRows (int s)
{
    // The panel has to exist already. Row names carry a number but no side letter, so the parent
    // panel is what tells two rows of the same name apart.
    auto& panel = *mpFlyCaseEmpty[s];
    const auto font = mediumFont();
    auto makeImage = [&] (const juce::String& name)
    {
        auto* image = addChild<juce::ImageComponent> (panel, false, name);
        image->setImagePlacement (juce::RectanglePlacement::centred);
        image->setOpaque (false);
        return image;
    };
    auto makeLabel = [&] (const juce::String& name, juce::Justification justification, juce::Colour colour)
    {
        auto* label = addChild<juce::Label> (panel, false, name);
        setLabelStyle (*label, font, justification, colour);
        return label;
    };
    // Microphone, room and cabinet rows get the same places in layOutPanels, so they are created
    // hidden and one kind at a time can be shown.
    for (int i = 0; i < kNumRows; ++i)
    {
        mpFlycaseMicImage[s][i] = makeImage (numbered ("Flycase Mic Image ", i));
        mpFlycaseMicLabel[s][i] =
            makeLabel (numbered ("Flycase Mic Label ", i), juce::Justification::centredLeft, juce::Colours::white);
    }
    for (int i = 0; i < kNumRows; ++i)
    {
        mpFlycaseRoomImage[s][i] = makeImage (numbered ("Flycase Room Image ", i));
        mpFlycaseRoomLabel[s][i] =
            makeLabel (numbered ("Flycase Room Label ", i), juce::Justification::centredLeft, juce::Colours::white);
    }
    // Fetched once, and the frames for the buttons of all rows are cut from these two pictures.
    const auto info = picture ("info_button.png");
    const auto fav = picture ("favourite_button.png");
    for (int i = 0; i < kNumRows; ++i)
    {
        mpFlycaseCabImage[s][i] = makeImage (numbered ("Flycase Cab Image ", i));
        mpFlycaseCabLabel[s][i] =
            makeLabel (numbered ("Flycase Cab Label ", i), juce::Justification::bottomLeft, juce::Colours::white);
        // A minimum scale of 1 stops the label from squeezing a long cabinet name sideways to make
        // it fit.
        mpFlycaseCabLabel[s][i]->setMinimumHorizontalScale (1.0f);
        mpFlycaseCabInstrumentLabel[s][i] = makeLabel (numbered ("Flycase Cab Instrument Label ", i),
                                                       juce::Justification::topLeft, juce::Colour (0xff808080));
        mpFlycaseCabTypeLabel[s][i] = makeLabel (numbered ("Flycase Cab Type Label ", i), juce::Justification::topLeft,
                                                 juce::Colour (0xff808080));

        auto* infoButton = addChild<VandrelDrawableButton> (panel, false, numbered ("Flycase Info Button ", i));
        infoButton->setButtonImages (frameOf (info, 3, 0), frameOf (info, 3, 1), frameOf (info, 3, 2));
        infoButton->setToggleState (false, juce::dontSendNotification);
        infoButton->addListener (this);
        infoButton->setTooltip ("More cab info...");
        infoButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        mpFlycaseInfoButton[s][i] = infoButton;

        // The six frames cover both toggle states. The state itself comes from updateCabinetRows,
        // which sets it from the entry shown in the row.
        auto* favButton =
            addChild<VandrelDrawableButton> (panel, false, numbered ("Flycase Add Remove Fav Button ", i));
        favButton->setAllImages (frameOf (fav, 6, 0), frameOf (fav, 6, 1), frameOf (fav, 6, 2), frameOf (fav, 6, 3),
                                 frameOf (fav, 6, 4), frameOf (fav, 6, 5));
        favButton->setTooltip ("Add to favorites");
        favButton->addListener (this);
        favButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        mpFlycaseFavButton[s][i] = favButton;
    }
}

void ArcadeEditor::fillPanelLists()
{
    for (int s = 0; s < 2; ++s)
    {
        for (int i = 0; i < kNumRows; ++i)
        {
            // The lists group the parts by kind, kNumRows to a group, so row i of group g is at g
            // * kNumRows + i. With 5 rows, the info button of cabinet row 2 is at 4 * 5 + 2 = 22.
            maMicPanel[s][i] = mpFlycaseMicImage[s][i];
            maMicPanel[s][kNumRows + i] = mpFlycaseMicLabel[s][i];
            maRoomPanel[s][i] = mpFlycaseRoomImage[s][i];
            maRoomPanel[s][kNumRows + i] = mpFlycaseRoomLabel[s][i];
            maCabPanel[s][i] = mpFlycaseCabImage[s][i];
            maCabPanel[s][kNumRows + i] = mpFlycaseCabLabel[s][i];
            maCabPanel[s][2 * kNumRows + i] = mpFlycaseCabInstrumentLabel[s][i];
            maCabPanel[s][3 * kNumRows + i] = mpFlycaseCabTypeLabel[s][i];
            maCabPanel[s][4 * kNumRows + i] = mpFlycaseInfoButton[s][i];
            maCabPanel[s][5 * kNumRows + i] = mpFlycaseFavButton[s][i];
        }
        // The three shared buttons follow the row parts, after two groups for microphones and
        // rooms and six for cabinets: with 5 rows, from index 10 and from index 30. Another group
        // of row parts means moving these offsets and enlarging the list.
        for (auto* list : {maMicPanel[s] + 2 * kNumRows, maRoomPanel[s] + 2 * kNumRows, maCabPanel[s] + 6 * kNumRows})
        {
            list[0] = mpCloseRackButton[s];
            list[1] = mpFlyCaseUp[s];
            list[2] = mpFlyCaseDown[s];
        }
    }
    // The compiler rejects more entries than kNumFilterBarEntries, but fewer would leave null
    // pointers at the end, so the count has to follow a change here.
    juce::Component* const filterBar[kNumFilterBarEntries] = {
        mpSearchImage, mpGuitarToggle, mpBassToggle, mpComputerToggle,  mpOnlineToggle,        mpClearButton,
        mpSearchField, mpSearchLabel,  mpWaitIcon,   mpFilterTypeLabel, mpFilterLocationLabel, mpFilterSeparationImage};
    std::copy (std::begin (filterBar), std::end (filterBar), maFilterBar);
}

// Copies the pointers as they stand, so the controls have to be created before this runs. The link
// button serves both sides and is therefore in both lists.
void ArcadeEditor::fillMainControlLists()
{
    for (int s = 0; s < 2; ++s)
    {
        juce::Component* const controls[kNumMainControls] = {mpPowerAmpSlider[s],
                                                             mpInputBoost[s],
                                                             mpContourSlider[s],
                                                             mpToneSlider[s],
                                                             mpDistanceSlider[s],
                                                             mpHarmonicsSlider[s],
                                                             mpCompressionSlider[s],
                                                             mpCompressionMakeupSlider[s],
                                                             mpDestroyButton[s],
                                                             mpScrewImage[s],
                                                             mpInputVuMeterImage[s],
                                                             mpOutputLevelImage[s],
                                                             mpOutputVuMeterImage[s],
                                                             mpOutputVolume[s],
                                                             mpInputLedMeter[s],
                                                             mpOutputPan[s],
                                                             mpMuteButton[s],
                                                             mpOutputVuMeter[s],
                                                             mpLinkButton};
        std::copy (std::begin (controls), std::end (controls), maMainControls[s]);
    }
}

//==============================================================================
void ArcadeEditor::resized()
{
    // setSize from the base constructors on: the children may not exist yet.
    if (mpFlyCaseImage == nullptr || mpFlycaseFavButton[1][kNumRows - 1] == nullptr)
        return;
    // From here on the children exist: the favourite button of side 1's last row, tested above, is
    // the last component buildComponents creates.
    const float s = mfGuiScale;

    for (int side = 0; side < 2; ++side)
    {
        // The sliders learn the scale before they get their bounds and knob positions further
        // down. The power amp slider is of another type, so it cannot join the braced list below,
        // which needs one pointer type.
        mpPowerAmpSlider[side]->setScale (s);
        for (auto* slider : {mpInputBoost[side], mpDistanceSlider[side], mpToneSlider[side], mpContourSlider[side],
                             mpHarmonicsSlider[side], mpCompressionSlider[side], mpCompressionMakeupSlider[side],
                             mpOutputVolume[side], mpOutputPan[side]})
            slider->setScale (s);
    }

    for (int k = 0; k < 2; ++k)
    {
        // Side 1's room begins where side 0's ends, so its x is the width of picture A: were that
        // 1100, the second room would start at 1100. Both fade components of a side get the same
        // bounds.
        setScaledBounds (mpRoomPictureComponent[0][k], 0, 0, mRoomPictureA.getWidth(), mRoomPictureA.getHeight());
        setScaledBounds (mpRoomPictureComponent[1][k], mRoomPictureA.getWidth(), 0, mRoomPictureB.getWidth(),
                         mRoomPictureB.getHeight());
    }

    // The height is worked out from 18 each time, not from the font's present height, so repeated
    // layouts do not add up.
    mPanelFont.setHeight (scaleFontHeight (18.0f, s));
    // This also changes text already in the field, whereas setFont affects text added later.
    mpSearchField->applyFontToAllText (mPanelFont);
    for (int side = 0; side < 2; ++side)
    {
        mpInfoCabTitle[side]->setFont (mPanelFont);
        mpInfoCabStudio[side]->setFont (mPanelFont);
        mpInfoDescription[side]->applyFontToAllText (mPanelFont);
    }

    // The numbers are design coordinates at scale 1, and the setScaled helpers apply the GUI
    // scale. Where no size is given, the picture supplies it.
    setScaledBoundsFromImageComponent (mpPresetBlockImage, 0, 111);
    setScaledLabelBounds (mpPresetBlockLabel, 8, 143, 80, 30, 30.0f);
    setScaledBounds (mpPresetComboBox, 103, 150, 118, 20);
    setScaledBoundsFromImage (mpConvertButton, 98, 193, 1.0f);
    setScaledBoundsFromImage (mpSaveButton, 98, 249, 1.0f);
    setScaledBoundsFromImageComponent (mpFlyCaseImage, 0, 0);

    layOutPanels();
    layOutControls();
    layOutCabinetArea();
    layOutFilterBar();

    setScaledBoundsFromImage (mpVendariaButton, 10, 38, 1.0f);
    setScaledBoundsFromImage (mpStudioVendariaHelp, 267, 56, 1.0f);
    // Done after the room components have received their new bounds above.
    fadeRoomPicture (0);
    fadeRoomPicture (1);
    setScaledBoundsFromImage (mpInfosButton, 0, 2, 1.0f);
    // The update panel, once it exists, is centred at half its picture's size.
}

void ArcadeEditor::layOutPanels()
{
    static constexpr int kPanelX[2] = {744, 1100};
    static constexpr int kButtonX[2] = {894, 1254};
    for (int side = 0; side < 2; ++side)
    {
        // Panel, mask and info page share one corner, so the mask lies over the rows and the info
        // page takes the panel's place.
        setScaledBoundsFromImageComponent (mpFlyCaseEmpty[side], kPanelX[side], 314);
        setScaledBoundsFromImageComponent (mpFlyCaseMask[side], kPanelX[side], 314);
        setScaledBoundsFromImageComponent (mpFlyCaseInfos[side], kPanelX[side], 314);
        setScaledBoundsFromImage (mpFlyCaseUp[side], kButtonX[side], 313, 1.0f);
        setScaledBoundsFromImage (mpFlyCaseDown[side], kButtonX[side], 1173, 1.0f);
        // These four are children of the info page, so their coordinates count from its corner and
        // are the same for both sides.
        setScaledLabelBounds (mpInfoCabTitle[side], 60, 114, 234, 72, 42.0f);
        setScaledLabelBounds (mpInfoCabStudio[side], 60, 174, 234, 40, 28.0f);
        setScaledTextEditorBounds (mpInfoDescription[side], 36, 280, 302, 320, 24.0f, 0);
        mpInfoDescription[side]->setIndents (0, 0);
        setScaledBoundsFromImage (mpInfoBackButton[side], 20, 20, 1.0f);
        for (int i = 0; i < kNumRows; ++i)
        {
            // Rows are 250 apart and begin above the panel: row 0 spans -175 to -25 and is clipped
            // away, row 1 starts at 75 and row 2 at 325. The row outside the panel is ready to
            // come into view when the list slides.
            const int y = -175 + 250 * i;
            setScaledBounds (mpFlycaseMicImage[side][i], 35, y, 150, 150);
            setScaledBounds (mpFlycaseRoomImage[side][i], 35, y, 150, 150);
            setScaledLabelBounds (mpFlycaseMicLabel[side][i], 200, y, 150, 150, 20.0f);
            setScaledLabelBounds (mpFlycaseRoomLabel[side][i], 200, y, 150, 150, 20.0f);
            // c is the line of the instrument and type labels. The picture at c - 73 gets the same
            // top as in the other kinds of rows: for row 0, -102 - 73 = -175.
            const int c = -102 + 250 * i;
            setScaledBounds (mpFlycaseCabImage[side][i], 35, c - 73, 150, 150);
            setScaledLabelBounds (mpFlycaseCabLabel[side][i], 180, c - 93, 165, 90, 20.0f);
            setScaledLabelBounds (mpFlycaseCabInstrumentLabel[side][i], 180, c, 90, 25, 20.0f);
            setScaledLabelBounds (mpFlycaseCabTypeLabel[side][i], 236, c, 90, 150, 20.0f);
            setScaledBoundsFromImage (mpFlycaseInfoButton[side][i], 275, c - 8, 0.9f);
            setScaledBounds (mpFlycaseFavButton[side][i], 310, c - 3, 34, 34);
        }
    }
    // The close buttons are children of the page and sit at the top, so they are placed in page
    // coordinates outside the row loop.
    setScaledBoundsFromImage (mpCloseRackButton[0], 945, 14, 1.0f);
    setScaledBoundsFromImage (mpCloseRackButton[1], 1145, 14, 1.0f);
}

void ArcadeEditor::layOutControls()
{
    const float s = mfGuiScale;
    for (int side = 0; side < 2; ++side)
    {
        // Side 1's column lies 356 to the right of side 0's, and so do the destroy switch, make-up
        // knob, output meter, mute switch, output knobs and screws below. The power amp slider,
        // input meter and input knob have places of their own.
        const int x = side == 0 ? 745 : 1101;
        setScaledBounds (mpPowerAmpSlider[side], side == 0 ? 727 : 1094, -6, 372, 364);
        setScaledBoundsFromImageComponent (mpInputVuMeterImage[side], side == 0 ? 742 : 1101, 316);
        mpInputLedMeter[side]->setScale (s);
        if (const auto at = ledMeterPosition (side, s))
            setScaledBounds (mpInputLedMeter[side], at->x, at->y, 29, 120);
        setScaledBounds (mpInputBoost[side], side == 0 ? 803 : 1330, 356, 67, 67);
        // The pair shares this switch, so it is placed once, while side 0 is laid out.
        if (side == 0)
            setScaledBoundsFromImage (mpLinkButton, 1000, 328, 1.0f);

        auto placeStrip = [&] (BackgroundSlider* slider, int y, int knobX, int knobY)
        {
            // The size comes from the stored properties and not from the slider's bounds, which
            // are already scaled. Reading those back would shrink the slider at each layout with a
            // scale below 1.
            const auto size = stripSliderSize (slider);
            setScaledBounds (slider, x, y, size.x, size.y);
            slider->setKnobPosition (knobX, knobY);
        };
        // The five strips stand 114 apart: tone at 431, contour at 545, harmonics at 659,
        // compression at 773 and distance at 887. The last two numbers are the knob's place inside
        // the strip.
        placeStrip (mpHarmonicsSlider[side], 659, 217, 20);
        setScaledBoundsFromImage (mpDestroyButton[side], side == 0 ? 779 : 1135, 705, 1.0f);
        placeStrip (mpToneSlider[side], 431, 142, 20);
        placeStrip (mpContourSlider[side], 545, 176, 6);
        placeStrip (mpCompressionSlider[side], 773, 159, 10);
        setScaledBounds (mpCompressionMakeupSlider[side], side == 0 ? 988 : 1344, 792, 90, 90);
        placeStrip (mpDistanceSlider[side], 887, 38, 6);
        // The distance strip has both a background and an overlay, so the overlay is placed
        // separately, once the slider has its bounds.
        mpDistanceSlider[side]->setOverlayPosition();

        setScaledBoundsFromImageComponent (mpOutputLevelImage[side], x, 1000);
        const int meterX = side == 0 ? 880 : 1236;
        setScaledBoundsFromImageComponent (mpOutputVuMeterImage[side], meterX, 1040);
        // The needle meter takes the corner of its face but the size of its own frame, so the face
        // and needle pictures have to be drawn to match.
        setScaledBounds (mpOutputVuMeter[side], meterX, 1040, mpOutputVuMeter[side]->getFrameWidth(),
                         mpOutputVuMeter[side]->getFrameHeight());
        mpOutputVuMeter[side]->setScale (s);
        setScaledBoundsFromImage (mpMuteButton[side], side == 0 ? 747 : 1103, 1030, 1.0f);
        // Pan and volume stand in one column, 94 apart, with the pan knob above.
        const int knobX = side == 0 ? 798 : 1154;
        setScaledBounds (mpOutputPan[side], knobX, 1020, 84, 84);
        setScaledBounds (mpOutputVolume[side], knobX, 1114, 84, 84);
        setScaledBoundsFromImageComponent (mpScrewImage[side], side == 0 ? 753 : 1109, 320);
        // The room controls at the top are 1373 apart between the sides, not 356: the button is at
        // 384 and 1757, the label at 423 and 1796, the left arrow at 320 and 1693.
        setScaledBoundsFromImage (mpChangeRoomButton[side], side == 0 ? 384 : 1757, 0, 1.0f);
        setScaledLabelBounds (mpReverbTypeLabel[side], side == 0 ? 423 : 1796, 46, 96, 22, 22.0f);
        setScaledBoundsFromImage (mpArrows[side][0], side == 0 ? 320 : 1693, -3, 1.0f);
        setScaledBoundsFromImage (mpArrows[side][1], side == 0 ? 569 : 1942, -3, 1.0f);
    }
}

void ArcadeEditor::layOutCabinetArea()
{
    // The true argument asks for a relayout, because the scale may have changed: the picture in
    // view is resized along with the one coming in. A side whose selection is not a cabinet is
    // left as it is.
    showCabinetPicture (0, true);
    showCabinetPicture (1, true);
    for (int side = 0; side < 2; ++side)
    {
        // Side 1 is side 0 moved right by 1387. The two menus and the plate behind them have
        // places of their own.
        const int dx = side == 0 ? 0 : 1387;
        if (auto* stand = mpMicAndStand[side])
        {
            // The stand takes its size from the picture it holds. Before a microphone picture has
            // been set that is 0 x 0.
            const auto& image = stand->getImage();
            setScaledBounds (stand, 147 + dx, 781, image.getWidth(), image.getHeight());
        }
        setScaledBoundsFromImage (mpArrows[side][2], 235 + dx, 716, 1.0f);
        setScaledBoundsFromImage (mpArrows[side][3], 613 + dx, 716, 1.0f);
        setScaledBoundsFromImage (mpArrows[side][4], 293 + dx, 832, 1.0f);
        setScaledBoundsFromImage (mpArrows[side][5], 451 + dx, 832, 1.0f);
        setScaledLabelBounds (mpCabHintLabel[side], 200 + dx, 729, 500, 35, 33.0f);
        setScaledLabelBounds (mpMicHintLabel[side], 140 + dx, 932, 500, 35, 33.0f);
        // The notice is 500 wide and starts at 194, so its middle is 444, the line on which
        // showCabinetPicture centres side 0's cabinet.
        setScaledLabelBounds (mpWaitLabel[side], 194 + dx, 520, 500, 30, 24.0f);
        setScaledBounds (mpMicZoneButton[side], 346 + dx, 778, 104, 150);
        setScaledBounds (mpCabZoneButton[side], 274 + dx, 475, 351, 466);
        // At 0.7 of its picture's size, side 0's cart button forms a row with view cart and check
        // out below, 80 apart: 356, 436 and 516.
        setScaledBoundsFromImage (mpCartButton[side], side == 0 ? 356 : 1743, 1176, 0.7f);
        const int boxX = side == 0 ? 89 : 2020;
        setScaledBounds (mpCabBox[side], boxX, 1180, 118, 20);
        setScaledBounds (mpMicBox[side], boxX, 1216, 118, 20);
        setScaledBoundsFromImageComponent (mpMicCabLabelImage[side], side == 0 ? -1 : 1930, 1177);
    }
    setScaledBoundsFromImage (mpViewCartButton, 436, 1176, 0.7f);
    setScaledBoundsFromImage (mpCheckOutButton, 516, 1176, 0.7f);
}

void ArcadeEditor::layOutFilterBar()
{
    setScaledBoundsFromImageComponent (mpSearchImage, 0, 295);
    setScaledTextEditorBounds (mpSearchField, 61, 330, 168, 22, 18.0f, 0);
    mpSearchField->setIndents (0, 0);
    setScaledBounds (mpClearButton, 210, 334, 15, 15);
    setScaledLabelBounds (mpSearchLabel, 91, 362, 168, 22, 18.0f);
    // The spinner is drawn at 0.3 of its frame, so 100 pixels become 30. It sits left of the item
    // count, on the same line at 362.
    setScaledBounds (mpWaitIcon, 71, 362, juce::roundToInt (0.3 * mpWaitIcon->getFrameWidth()),
                     juce::roundToInt (0.3 * mpWaitIcon->getFrameHeight()));
    setScaledLabelBounds (mpFilterTypeLabel, 60, 393, 168, 22, 18.0f);
    setScaledLabelBounds (mpFilterLocationLabel, 143, 393, 168, 22, 18.0f);
    setScaledBoundsFromImageComponent (mpFilterSeparationImage, 51, 389);
    const struct
    {
        juce::ToggleButton* toggle;
        int x, y;
    } toggles[] = {
        {mpGuitarToggle, 60, 441}, {mpBassToggle, 60, 465}, {mpComputerToggle, 145, 441}, {mpOnlineToggle, 145, 465}};
    for (const auto& t : toggles)
    {
        // 168 is just a starting width. Left at that, the toggles at 60 would reach 228 and
        // overlap the column at 145, so each is then narrowed to its caption.
        setScaledBounds (t.toggle, t.x, t.y, 168, 22);
        t.toggle->changeWidthToFitText();
    }
}
