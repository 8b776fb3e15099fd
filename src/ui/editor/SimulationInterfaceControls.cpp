// The simulation page's own controls: the main menu, the preset controls
// (compare, save, preset box), the conversion to Arcade mode, the store
// button, the GUI-size buttons and the log-window key.
#include "ui/editor/SimulationInterface.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/InternetInfosThread.h"
#include "platform/MainDisplay.h"
#include "platform/UrlOpener.h"
#include "presets/MainTreatment.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

namespace
{
// Turns the page's button, box and key callbacks into actions. buttonClicked sorts the clicks and
// hands them to a handler, which passes preset work to the main treatment and page, mode or size
// changes to the processor. Where an answer is needed, one method opens the menu or dialog and
// another takes the result later; miPendingGuiSize carries the size asked for between the two. The
// compare slots live in the treatment, so they survive the page being replaced by a load. The
// function here holds the monitor area that replaces the real one when set.
std::optional<juce::Rectangle<int>>& monitorAreaOverride()
{
    static std::optional<juce::Rectangle<int>> area;
    return area;
}

const char* const kSaveRefusalText =
    "You can't save this preset as it contains a 'Vendaria' cabinet. If you want to do so, please first buy this "
    "cabinet, either by clicking on the Buy Now or Add to Cart buttons next to the name of the cabinet, through "
    "Vendaria, or our Pellamar Store website.\n";
} // namespace

//==============================================================================
juce::String SimulationInterface::presetDisplayName (const juce::String& path)
{
    // Both separators count: stored paths may come from either system.
    const int b = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    // The dot counts just when it lies after the start of the file name. "/p/Clean.x" has b = 2
    // and d = 8 and gives "Clean"; "/a.b/Lead" has its dot in the folder and gives "Lead"; ".x"
    // has nothing before the dot and stays whole. Without a separator b is -1, so the name starts
    // at 0.
    const int d = path.lastIndexOfChar ('.');
    if (b + 1 < d)
        return path.substring (b + 1, d);
    return path.substring (b + 1);
}

juce::String SimulationInterface::presetTooltip (const juce::String& name)
{
    return name.length() >= 16 ? name : juce::String();
}

bool SimulationInterface::isOnlineCabinetLoaded() const
{
    for (int c = 0; c < processor->miNumChannels; ++c)
    {
        const auto item = processor->getCabSelected (c);
        if (item.isCabinet && item.location == 1)
            return true;
    }
    return false;
}

//==============================================================================
void SimulationInterface::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());

    // Buttons without the property return a void value. The test is for void and not for zero,
    // because 0 is the index of the smallest size.
    const auto sizeIndex = button->getProperties()["GuiSizeButton"];
    if (!sizeIndex.isVoid())
    {
        chooseGuiSize ((int)sizeIndex);
        return;
    }

    // The menu is shown without blocking, so this method returns before a choice is made; the
    // choice reaches handleMainMenuChoice later. The tick shows the alignment mode at the moment
    // of opening.
    if (button == mpMenuButton.get())
        pagecommon::showMenuAsync (buildMainMenu (giUserImpulseAlignMode.load()), *this,
                                   [this] (int itemId) { handleMainMenuChoice (itemId); });
    else if (button == mpSaveButton.get())
        saveClicked();
    else if (button == mpCompareButton.get())
        compareClicked();
    else if (button == mpConvertButton.get())
        convertClicked();
    else if (button == mpVendariaButton.get())
        vendariaClicked();
}

void SimulationInterface::buttonStateChanged (juce::Button* button)
{
    // The compare button's press time, for its long press.
    if (button != mpCompareButton.get() || button == nullptr)
        return;
    // State changes also arrive while the button is held, for example when the mouse moves off it
    // and back, so the first stamp is kept for as long as the button counts as down. The optional
    // tells "not pressed" apart from a counter value of 0.
    if (button->isDown())
    {
        if (!mCompareDownSince.has_value())
            mCompareDownSince = juce::Time::getMillisecondCounter();
    }
    else
        mCompareDownSince.reset();
}

void SimulationInterface::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    writeLog (gsLogText, 3, "comboBoxChanged %s", comboBox->getName().toRawUTF8());
    if (comboBox == mpPresetComboBox.get())
        presetChosen();
}

bool SimulationInterface::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (!pagecommon::isLogWindowKey (key))
        return false;
    // The key counts as handled even when a modal dialog prevents the log window from opening, so
    // it is not passed on to other components.
    if (!isDialogModal())
        showLogWindow();
    return true;
}

bool SimulationInterface::keyStateChanged (bool, juce::Component*)
{
    return false;
}

void SimulationInterface::showLogWindow()
{
    showDialog (PellamarLogWindow::createForPluginLog(), kWindowPlain);
}

//==============================================================================
juce::PopupMenu SimulationInterface::buildMainMenu (int alignMode)
{
    juce::PopupMenu menu;
    pagecommon::addMainMenuItems (menu, {kMenuAbout, kMenuHotkeys, kMenuUserManual, kMenuCheckForUpdates,
                                         kMenuMyAccount, kMenuLogOut, kMenuPresetFolder, kMenuUserImpulseFolder});
    juce::PopupMenu align;
    align.addItem (kMenuAlignMinPhase, "Min. phase", true, alignMode == 0);
    align.addItem (kMenuAlignMinLatency, "Min. IR latency", true, alignMode == 1);
    align.addItem (kMenuAlignOriginal, "Original", true, alignMode == 2);
    menu.addSubMenu ("Align IR", align);
    menu.addSeparator();
    menu.addItem (kMenuSaveLogs, "Save logs...");
    return menu;
}

void SimulationInterface::handleMainMenuChoice (int itemId)
{
    switch (itemId)
    {
        case kMenuAbout:
            showCommandWindow (kCommandAbout);
            break;
        case kMenuHotkeys:
            showCommandWindow (kCommandHotkeys);
            break;
        case kMenuUserManual:
            platform::openUrlInBrowser (kUserManualUrl);
            break;
        case kMenuCheckForUpdates:
            miUpdateCheckMode = 0;
            mbUpdateCheckRequested = true;
            pagecommon::startSignInForCheck();
            if (mpUpdateDialog != nullptr)
                mpUpdateDialog->showContacting();
            break;
        case kMenuMyAccount:
            platform::openUrlInBrowser (gsStoreRootUrl.get() + "index.php?controller=my-account");
            break;
        case kMenuLogOut:
            showCommandWindow (kCommandLogOut);
            break;
        case kMenuPresetFolder:
            if (mpMainTreatment == nullptr)
                break;
            pagecommon::choosePresetFolder (*this, *mpMainTreatment, *processor, msPresetFolder,
                                            [this] (const juce::String& folder)
                                            { mpPresetComboBox->setFolder (folder); });
            break;
        case kMenuUserImpulseFolder:
            pagecommon::chooseUserImpulseFolder (*processor);
            break;
        // The ids must stay consecutive and in the order of the modes, since the mode is the
        // distance from the first: 15 - 14 = 1 selects minimum latency. buildMainMenu ticks its
        // items by the same numbers.
        case kMenuAlignMinPhase:
        case kMenuAlignMinLatency:
        case kMenuAlignOriginal:
            // Saves the configuration and reloads every processor's audio
            // impulse files, only when the mode changes.
            processor->setUserImpulseAlignMode (itemId - kMenuAlignMinPhase);
            break;
        case kMenuSaveLogs:
            pagecommon::saveLogFileAs (*processor);
            break;
        default:
            break;
    }
}

//==============================================================================
void SimulationInterface::saveClicked()
{
    if (isOnlineCabinetLoaded())
    {
        showDialog (pagecommon::makeSaveRefusalWindow (kSaveRefusalText), kWindowPlain);
        return;
    }
    if (mpMainTreatment == nullptr)
        return;
    pagecommon::savePresetAs (*this, *mpMainTreatment, [this] { presetSaved(); });
}

void SimulationInterface::presetSaved()
{
    // saveClicked has already made sure that the treatment exists. The folder is compared first so
    // that the configuration is written just when the save went to a different one, and this
    // happens even if the path test below ends the method.
    const auto folder = mpMainTreatment->getPresetFolder();
    if (folder != msPresetFolder)
    {
        msPresetFolder = folder;
        processor->saveConfig();
    }
    const auto file = mpMainTreatment->getPresetFile();
    if (!juce::File::isAbsolutePath (file))
        return;
    mpPresetComboBox->setCurrentFile (file);
    mpPresetComboBox->refreshFileList();
    const auto name = presetDisplayName (file);
    // The notification is asynchronous, so a resulting comboBoxChanged runs after this method has
    // finished its import and tooltip.
    mpPresetComboBox->setText (name, juce::sendNotificationAsync);
    mpMainTreatment->importPresetFile (juce::File (file));
    mpPresetComboBox->setTooltip (presetTooltip (name));
}

void SimulationInterface::compareClicked()
{
    if (mpMainTreatment == nullptr)
        return;
    auto& treatment = *mpMainTreatment;
    // Releasing a long press still arrives as a click, and that click has flipped the toggle. The
    // flag is used up here and the button set to off, so the next short click is an ordinary
    // compare again.
    if (mbComparePressedLong)
    {
        // A long press keeps the current sound as A and loads nothing.
        mbComparePressedLong = false;
        mpCompareButton->setToggleState (false, juce::dontSendNotification);
        mbCompareOn = false;
        treatment.savePreset (treatment.mComparePresetA);
        return;
    }
    mbCompareOn = mpCompareButton->getToggleState();
    if (mbCompareOn)
    {
        // The current sound is stored in the slot being left before the other is loaded, so edits
        // survive the switch: a change made in B is saved to B, A is loaded, and the next click
        // brings B back with the change. mbCompareA is set before loadPreset because loading
        // rebuilds the page, and the new page reads it for its button.
        treatment.savePreset (treatment.mComparePresetB);
        treatment.mbCompareA = true;
        treatment.loadPreset (&treatment.mComparePresetA);
    }
    else
    {
        treatment.savePreset (treatment.mComparePresetA);
        treatment.mbCompareA = false;
        treatment.loadPreset (&treatment.mComparePresetB);
    }
    repaint();
}

void SimulationInterface::convertClicked()
{
    // When the flag is true the conversion runs at once; when it is false the conversion window is
    // shown first.
    if (processor->mbConvertArcadeAlerts)
        processor->setArcadeMode (true, false);
    else
        showCommandWindow (kCommandConvertArcade);
}

void SimulationInterface::queueStoreActions()
{
    gInternetInfosThread.startStoreLists();
}

void SimulationInterface::vendariaClicked()
{
    auto& button = *mpVendariaButton;
    // The click has already flipped the toggle, so off means that the user wants to leave the
    // store. A store page already requested is withdrawn whatever the toggle says. The refusals
    // further down switch the button off again, so it does not stay lit for a store that did not
    // open.
    if (processor->mbStorePageRequested || !button.getToggleState())
    {
        processor->requestEditorPage (false);
        return;
    }
    if (!checkConnection())
    {
        button.setToggleState (false, juce::dontSendNotification);
        return;
    }
    if (!gbSignedIn.load())
    {
        // The store's sign-in window is not built yet: without a signed-in
        // account the store stays closed, as after a cancelled sign-in.
        writeLogAlways (gsLogText, "Store: no signed-in account");
        button.setToggleState (false, juce::dontSendNotification);
        return;
    }
    if (gInternetInfosThread.mbStoreInfoLoaded)
    {
        processor->requestEditorPage (true);
        return;
    }
    // The store opens when the store information arrives (event 4).
    queueStoreActions();
    // The button stays lit during the wait, and the flag records that the arriving information
    // should open the store.
    mbWaitingForStore = true;
}

void SimulationInterface::presetChosen()
{
    const auto path = mpPresetComboBox->getSelectedFile();
    if (path.isEmpty() || !juce::File::isAbsolutePath (path) || juce::File (path).isDirectory())
        return;
    const auto name = presetDisplayName (path);
    mpPresetComboBox->setText (name, juce::dontSendNotification);
    // Cleared before the import, so that notices about the old preset go while those raised by the
    // new one are kept.
    processor->clearCabinetNotices();
    if (mpMainTreatment != nullptr)
        mpMainTreatment->importPresetFile (juce::File (path));
    // A preset of the Arcade mode replaces this page within 100 ms.
    if (processor->isArcadeMode())
        return;
    mpPresetComboBox->setText (name, juce::dontSendNotification);
    mpPresetComboBox->setTooltip (presetTooltip (name));
}

//==============================================================================
void SimulationInterface::setMonitorAreaOverride (std::optional<juce::Rectangle<int>> area)
{
    monitorAreaOverride() = area;
}

juce::Rectangle<int> SimulationInterface::monitorArea() const
{
    if (monitorAreaOverride().has_value())
        return *monitorAreaOverride();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // A page that spans two monitors is measured against the one under its centre. If no display
    // is found there the primary one is used, and the platform's own figure comes last.
    if (const auto* display = displays.getDisplayForPoint (getScreenBounds().getCentre()))
        return display->totalArea;
    if (const auto* display = displays.getPrimaryDisplay())
        return display->totalArea;
    return platform::getMainDisplayUsableArea();
}

bool SimulationInterface::guiSizeNeedsQuestion (int index, juce::Rectangle<int> area)
{
    if (index != 1 && index != 2)
        return false;
    // The page with a tenth added must fit in both directions. On 1920 by 1080, index 2 needs 1990
    // * 1.1 = 2189 by 1122 and asks, while index 1 needs about 1642 by 842 and does not. Index 0
    // is accepted on any monitor.
    const double scale = index == 2 ? 1.0 : 0.75;
    return (double)kBackgroundWidth * scale * 1.1 > (double)area.getWidth() ||
           (double)kBackgroundHeight * scale * 1.1 > (double)area.getHeight();
}

void SimulationInterface::updateGuiSizeButtons()
{
    for (int i = 0; i < 3; ++i)
        mpGuiSizeButtons[i]->setToggleState (i == processor->miGuiSize, juce::dontSendNotification);
}

void SimulationInterface::chooseGuiSize (int index)
{
    if (!juce::isPositiveAndBelow (index, 3) || index == processor->miGuiSize)
        return;
    if (!guiSizeNeedsQuestion (index, monitorArea()))
    {
        applyGuiSize (index);
        return;
    }
    // Noted before the dialog opens, because the answer comes back later with just a result and no
    // size.
    miPendingGuiSize = index;
    showDialog (std::make_unique<PellamarYesNoMessageWindowLongButtons> (
                    "Size change warning", "Size change warning",
                    "The new size may be bigger than your screen size.\nAre you sure you want to change size ?", "No",
                    "Yes"),
                kWindowSizeQuestion);
}

void SimulationInterface::answerGuiSizeQuestion (int result)
{
    // Taken and cleared first, so a second answer finds -1 and cannot apply the size again.
    const int index = miPendingGuiSize;
    miPendingGuiSize = -1;
    if (result == 1 && index >= 0)
    {
        applyGuiSize (index);
        return;
    }
    // The page may be deleted before the queued call runs; the SafePointer is then null and the
    // call does nothing.
    juce::Component::SafePointer<SimulationInterface> page (this);
    juce::MessageManager::callAsync (
        [page]
        {
            if (page != nullptr)
                page->updateGuiSizeButtons();
        });
}

void SimulationInterface::applyGuiSize (int index)
{
    // Callers pass an index from 0 to 2. Both processor values are set before saveConfig so that
    // the pair is stored together, and updateGuiSizeButtons reads the new index. The look and feel
    // gets its scale before setScale lays the children out again.
    const float scale = guiScaleOfIndex (index);
    processor->mfGuiSizeRatio = scale;
    processor->miGuiSize = index;
    processor->saveConfig();
    mpLookAndFeel->mfScale = scale;
    updateGuiSizeButtons();
    setScale (scale);
    // An empty gesture on parameter 0 reports a touch to the host without changing the value. The
    // begin and end calls must stay paired; the macros silence the deprecation warnings for them.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor->beginParameterChangeGesture (0);
    processor->endParameterChangeGesture (0);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
