// The simulation page's children, their layout at each GUI scale, and the
// page's construction and destruction.
#include "ui/editor/SimulationInterface.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "presets/MainTreatment.h"
#include "ui/editor/MainInterface.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/editor/VandrelMixerEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PellamarDialogWindow.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"
#include "ui/toolkit/VandrelViewport.h"

namespace
{
// Builds, lays out and takes down the simulation page. buildComponents creates the children and
// ends with setScale, which derives the page's sizes from the background picture and the scale and
// hands them to setSize; resized then places the children from those stored sizes. A later change
// of GUI size takes the same path. The processor's listeners join once the children exist and
// leave before they go. The loader here falls back to a plain image, so the sizes can be derived
// without the picture file.
juce::Image loadBackgroundPicture()
{
    auto picture = getInterfacePicture ("simulation_background.png");
    if (picture.isValid())
        return picture;
    // A missing picture (logged by the loader) leaves a plain page of the
    // same size, so the layout stays the same.
    juce::Image plain (juce::Image::RGB, SimulationInterface::kBackgroundWidth, SimulationInterface::kBackgroundHeight,
                       false);
    juce::Graphics g (plain);
    g.fillAll (juce::Colour (0xff1b1c1f));
    return plain;
}

using interfacepictures::frameOf;
using interfacepictures::withAlphaScaled;
} // namespace

SimulationInterface::SimulationInterface (VandrelProcess& p)
    : juce::AudioProcessorEditor (p), processor (&p), mpMainTreatment (p.mpMainTreatment.get())
{
    writeLog (gsLogText, 1, "SimulationInterface constructor");
    if (mpMainTreatment != nullptr)
        msPresetFolder = mpMainTreatment->getPresetFolder();

    mpLookAndFeel = VandrelLookAndFeel::createForEditor (*this, p.mfGuiSizeRatio);
    mTooltipWindow->setLookAndFeel (mpLookAndFeel.get());

    addKeyListener (this);
    buildComponents();

    // Joined after buildComponents because the event handlers use the children, which would still
    // be null earlier.
    p.mEventHandler.addListener (this);
    mpMixerViewport->setVisible (true);
    mbNoticeShown = false;
    mbWaitingForStore = false;

    // The information may have arrived before this page was listening; running the handler by hand
    // makes up for the missed event. The two flags are cleared above, so whatever the handler sets
    // in them stays.
    if (gInternetInfosThread.mbStoreInfoLoaded)
        onOnlineInfoLoaded();
    if (p.mFilterThread.getPassState() == 2)
        mpChannelEditor->refreshCabinetMenus();

    p.addImpulseUpdatedListener (this);
}

// The sources of callbacks are cut first, then a pending window is cancelled, then the children
// go. The look and feel is detached last, while its object still exists.
SimulationInterface::~SimulationInterface()
{
    writeLog (gsLogText, 1, "~SimulationInterface()");
    stopTimer();
    processor->mEventHandler.removeListener (this);
    processor->removeImpulseUpdatedListener (this);
    removeKeyListener (this);

    // A dialog that ends after the page has gone calls nothing.
    pagecommon::cancelUnansweredWindow (*this);
    mpCurrentWindow.reset();
    delete std::exchange (mpUpdateDialog, nullptr);

    // The mixer reads the viewport and the page while it goes: it goes first.
    if (mpMixerViewport != nullptr)
        mpMixerViewport->setViewedComponent (nullptr, false);
    mpMixerEditor.reset();
    mpChannelEditor.reset();
    mpMixerViewport.reset();
    mpMenuButton.reset();
    mpVendariaButton.reset();
    mpOnlineIcon.reset();
    mpSaveButton.reset();
    mpPresetComboBox.reset();
    mpCompareButton.reset();
    mpConvertButton.reset();
    for (auto& button : mpGuiSizeButtons)
        button.reset();

    // The tooltip window is shared between editors, so another page may have given it a different
    // look and feel since. Clearing it without this test would strip that page's tooltips of their
    // style.
    if (&mTooltipWindow->getLookAndFeel() == mpLookAndFeel.get())
        mTooltipWindow->setLookAndFeel (nullptr);
    // JUCE expects that no component still refers to a LookAndFeel when it is destroyed, so the
    // page lets go before its member is released.
    setLookAndFeel (nullptr);
}

void SimulationInterface::buildComponents()
{
    setBufferedToImage (true);

    mpChannelEditor = std::make_unique<VandrelEditor> (*processor);
    addAndMakeVisible (*mpChannelEditor);
    mpChannelEditor->setSimulationInterface (this);

    mpCompareButton = std::make_unique<VandrelDrawableButton> ("Compare");
    // JUCE flips the toggle before it calls the listeners, so compareClicked reads the wanted
    // state, not the old one.
    mpCompareButton->setClickingTogglesState (true);
    mpCompareButton->setToggleImages (frameOf ("compare_button.png", 4, 0), frameOf ("compare_button.png", 4, 1),
                                      frameOf ("compare_button.png", 4, 2), frameOf ("compare_button.png", 4, 3));
    addAndMakeVisible (*mpCompareButton);
    mpCompareButton->addListener (this);
    // Compare is on while slot A is the one loaded.
    mbCompareOn = mpMainTreatment != nullptr && mpMainTreatment->mbCompareA;
    // Set without a notification: a click callback here would save and load compare slots while
    // the page is still being built.
    mpCompareButton->setToggleState (mbCompareOn, juce::dontSendNotification);

    mpSaveButton = std::make_unique<VandrelDrawableButton> ("Save Button");
    mpSaveButton->setClickingTogglesState (false);
    mpSaveButton->setOffOnImages (frameOf ("save_button.png", 2, 0), frameOf ("save_button.png", 2, 1));
    addAndMakeVisible (*mpSaveButton);
    mpSaveButton->addListener (this);

    // The box receives the address of mPresetPopupParam, which must outlive it; the destructor
    // resets the box while that member still exists.
    mpPresetComboBox = std::make_unique<VandrelComboBox> ("Preset Combo Box", true, &mPresetPopupParam);
    mpPresetComboBox->setEditableText (false);
    mpPresetComboBox->setJustificationType (juce::Justification::centredLeft);
    mpPresetComboBox->setTextWhenNothingSelected ("(no choices)");
    mpPresetComboBox->addListener (this);
    mpPresetComboBox->setFolder (msPresetFolder);
    const auto presetFile = mpMainTreatment != nullptr ? mpMainTreatment->getPresetFile() : juce::String();
    mpPresetComboBox->setCurrentFile (presetFile);
    mpPresetComboBox->refreshFileList();
    {
        const auto name = presetDisplayName (presetFile);
        mpPresetComboBox->setText (name, juce::dontSendNotification);
        // Long names get a tooltip with the full text: 15 characters give none, 16 give the name.
        mpPresetComboBox->setTooltip (name.length() > 15 ? name : juce::String());
    }
    addAndMakeVisible (*mpPresetComboBox);

    mpConvertButton = std::make_unique<VandrelDrawableButton> ("Convert");
    mpConvertButton->setClickingTogglesState (false);
    {
        const auto normal = frameOf ("convert_button.png", 2, 0);
        mpConvertButton->setButtonImages (normal, withAlphaScaled (normal, 0.8f), frameOf ("convert_button.png", 2, 1));
    }
    mpConvertButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpConvertButton->setTooltip ("Convert to arcade preset");
    addAndMakeVisible (*mpConvertButton);
    mpConvertButton->addListener (this);

    mOnlinePicture = getInterfacePicture ("online_indicator.png");
    mOfflinePicture = getInterfacePicture ("offline_indicator.png");
    mpOnlineIcon = std::make_unique<juce::ImageComponent> ("Online Component");
    mpOnlineIcon->setImagePlacement (juce::RectanglePlacement::centred);
    addAndMakeVisible (*mpOnlineIcon);
    setOnlinePicture (gbServerReachable.load());

    mUpdateDialogPicture = getInterfacePicture ("update_dialog_background.png");
    mHeavyFont = getEmbeddedFont (3, false);

    for (int i = 0; i < 3; ++i)
    {
        auto& button = mpGuiSizeButtons[i];
        button = std::make_unique<VandrelDrawableButton> ("Size Button" + juce::String (i));
        const juce::String picture = "gui_size_button_" + juce::String (i) + ".png";
        const auto strip = getInterfacePicture (picture);
        button->setClickingTogglesState (true);
        button->setToggleImages (frameOf (strip, 4, 0), frameOf (strip, 4, 1), frameOf (strip, 4, 2),
                                 frameOf (strip, 4, 3));
        // The radio group makes the three sizes exclusive: switching one on switches the others
        // off, and clicking the lit one leaves it on. With size index 1 the middle button starts
        // lit.
        button->setRadioGroupId (1, juce::dontSendNotification);
        button->setToggleState (i == processor->miGuiSize, juce::dontSendNotification);
        // buttonClicked recognises a size button by this property and reads the size index from
        // it.
        button->getProperties().set ("GuiSizeButton", i);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    mpMenuButton = std::make_unique<VandrelDrawableButton> ("Infos Button");
    mpMenuButton->setClickingTogglesState (false);
    mpMenuButton->setOffOnImages (frameOf ("menu_button.png", 2, 0), frameOf ("menu_button.png", 2, 1));
    addAndMakeVisible (*mpMenuButton);
    mpMenuButton->addListener (this);

    mpVendariaButton = std::make_unique<VandrelDrawableButton> ("Vendaria Button");
    mpVendariaButton->setClickingTogglesState (true);
    mpVendariaButton->setToggleImages (frameOf ("vendaria_button.png", 2, 0), frameOf ("vendaria_button.png", 2, 1),
                                       frameOf ("vendaria_button_pressed.png", 2, 0),
                                       frameOf ("vendaria_button_pressed.png", 2, 1));
    mpVendariaButton->setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (*mpVendariaButton);
    mpVendariaButton->addListener (this);

    mpMixerEditor = std::make_unique<VandrelMixerEditor> (*processor, this);
    mpMixerViewport = std::make_unique<VandrelViewport> ("Mixer viewport");
    mpMixerViewport->setScrollBarsShown (true, false);
    // False leaves ownership with mpMixerEditor; with true the viewport would delete the mixer as
    // well.
    mpMixerViewport->setViewedComponent (mpMixerEditor.get(), false);
    auto& bar = mpMixerViewport->getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff262626));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff808080));
    bar.setButtonRepeatSpeed (500, 200, 0);
    addChildComponent (*mpMixerViewport);

    // Both compare slots start with the state of the moment the editor
    // opens. A page that replaces another in the same frame keeps them: every
    // compare click loads a slot, and loading rebuilds the page.
    auto* frame = dynamic_cast<MainInterface*> (processor->getActiveEditor());
    const bool editorOpening = frame == nullptr || !frame->hasShownPage();
    if (mpMainTreatment != nullptr && editorOpening)
    {
        mpMainTreatment->savePreset (mpMainTreatment->mComparePresetB);
        mpMainTreatment->savePreset (mpMainTreatment->mComparePresetA);
    }

    mpUpdateDialog = new UpdateDialogComponent (processor);
    addChildComponent (mpUpdateDialog);

    // This triggers the first full layout, so it follows the creation of the children: resized
    // returns early while the channel or mixer editor is missing, and it uses the viewport without
    // a check.
    setScale (processor->mfGuiSizeRatio);
    startTimer (kTimerIntervalMs);
}

VandrelDrawableButton* SimulationInterface::getGuiSizeButton (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, 3) ? mpGuiSizeButtons[index].get() : nullptr;
}

void SimulationInterface::setScale (float scale)
{
    // Stored before setSize, which calls resized at once, and resized reads the scale from here.
    mfGuiScale = scale;
    mBackground = loadBackgroundPicture();
    struct Row
    {
        float scale;
        int channelEditorHeight, mixerAreaHeight;
    };
    // The two heights are looked up, not multiplied. The exact float comparison works because 0.5,
    // 0.75 and 1.0 have exact binary forms; a scale outside the table leaves the heights as they
    // were. At 0.5 the two areas fill the page: 385 + 125 = 510, half of 1020.
    static constexpr Row kRows[] = {{0.5f, 385, 125}, {0.75f, 578, 188}, {1.0f, 770, 250}};
    for (const auto& row : kRows)
        if (row.scale == scale)
        {
            miChannelEditorHeight = row.channelEditorHeight;
            miMixerAreaHeight = row.mixerAreaHeight;
        }
    miEditorWidth = miChannelEditorWidth = miBackgroundDrawnWidth = scaleCoordinate (mBackground.getWidth(), scale);
    miBackgroundDrawnHeight = scaleCoordinate (mBackground.getHeight(), scale);
    // setSize lays the children out only when the size changes: a new scale
    // of the same size (never the case here) would keep the old layout.
    const bool sameSize = getWidth() == miBackgroundDrawnWidth && getHeight() == miBackgroundDrawnHeight;
    setSize (miBackgroundDrawnWidth, miBackgroundDrawnHeight);
    if (sameSize)
        resized();
    // While the first page is being built the processor may have no active editor yet, so the
    // frame is resized just when there is one.
    if (auto* frame = processor->getActiveEditor())
        frame->setSize (miBackgroundDrawnWidth, miBackgroundDrawnHeight);
}

void SimulationInterface::paint (juce::Graphics& g)
{
    g.drawImage (mBackground, 0, 0, miBackgroundDrawnWidth, miBackgroundDrawnHeight, 0, 0, mBackground.getWidth(),
                 mBackground.getHeight());
}

void SimulationInterface::resized()
{
    // Called by setSize from the base constructors' time on: the children
    // may not exist yet.
    if (mpChannelEditor == nullptr || mpMixerEditor == nullptr)
        return;
    const float s = mfGuiScale;

    // The child gets its scale before it lays itself out. resized is called directly because
    // setBounds calls it only when the size changes.
    mpChannelEditor->mfGuiScale = s;
    mpChannelEditor->resized();
    mpChannelEditor->setBounds (0, 0, miChannelEditorWidth, miChannelEditorHeight);

    // Positions from here on are pixels of the full-size background and are scaled on the way: x
    // 122 becomes 61 at scale 0.5.
    setScaledBoundsFromImage (mpCompareButton.get(), 122, 108, 1.0f);
    setScaledBoundsFromImage (mpSaveButton.get(), 119, 288, 1.0f);
    setScaledBounds (mpPresetComboBox.get(), 104, 240, 136, 20);
    setScaledBoundsFromImage (mpConvertButton.get(), 113, 199, 1.0f);

    const auto& picture = mbShowingOnline ? mOnlinePicture : mOfflinePicture;
    setScaledBounds (mpOnlineIcon.get(), 1725, 2, picture.getWidth(), picture.getHeight());

    setScaledBoundsFromImage (mpMenuButton.get(), 1755, 128, 1.0f);
    static constexpr int kSizeButtonX[3] = {1755, 1794, 1833};
    for (int i = 0; i < 3; ++i)
        setScaledBoundsFromImage (mpGuiSizeButtons[i].get(), kSizeButtonX[i], 176, 1.0f);
    setScaledBoundsFromImage (mpVendariaButton.get(), 1734, 283, 1.0f);

    mpMixerEditor->setScale (s);

    layOutMixerViewport();

    // The update dialog keeps its own scale and size, centred.
    if (mpUpdateDialog != nullptr)
        mpUpdateDialog->setCentreRelative (0.5f, 0.5f);
}

void SimulationInterface::layOutMixerViewport()
{
    const float s = mfGuiScale;
    // At scale 1.0 with a background 1990 wide this gives left 10, top 770 + 1 = 771, width 1990 -
    // 84 - 10 = 1896 and height 250 - 6 = 244. The left margin of 10 is not scaled, so the width
    // subtracts the same plain 10.
    mpMixerViewport->setBounds (10, miChannelEditorHeight + scaleCoordinate (1, s),
                                miEditorWidth - scaleCoordinate (84, s) - 10,
                                miMixerAreaHeight - scaleCoordinate (6, s));
    mpMixerViewport->setScrollBarThickness (scaleCoordinate (30, s));
    // One arrow step moves a whole pair row, 120 pixels at scale 1.0 and 60 at 0.5. The horizontal
    // step is 0, as the viewport has no horizontal bar.
    mpMixerViewport->setSingleStepSizes (0, scaleCoordinate (kMixerRowHeight, s));
}
