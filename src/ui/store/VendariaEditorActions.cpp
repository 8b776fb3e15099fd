// The store page's buttons and menu: GUI size, navigation, the try of a
// cabinet, the preset box, and the refresh of the whole page.
#include "ui/store/VendariaEditor.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/DownloadThread.h"
#include "network/StoreConfig.h"
#include "platform/UrlOpener.h"
#include "presets/MainTreatment.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/AboutWindow.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/HotkeysWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <utility>

namespace
{
// Held in a function so that the setter and the reader reach one value, shared by all editors in
// the process. While it is empty, the real displays are asked.
std::optional<juce::Rectangle<int>>& monitorAreaOverride()
{
    static std::optional<juce::Rectangle<int>> area;
    return area;
}

// An empty function here means that downloadPreview uses its own download thread. Like the monitor
// area, the value is shared by all editors in the process.
VendariaEditor::PreviewFetch& previewFetch()
{
    static VendariaEditor::PreviewFetch fetch;
    return fetch;
}
} // namespace

//==============================================================================
void VendariaEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());

    // The size buttons carry their index as a property, so one branch serves them all. The void
    // test is needed because a missing property converts to 0, which would make each ordinary
    // button a request for size 0.
    const auto sizeIndex = button->getProperties()["GuiSizeButton"];
    if (!sizeIndex.isVoid() && (int)sizeIndex >= 0)
    {
        changeGuiSize ((int)sizeIndex);
        return;
    }

    // Buttons are told apart by address, not by name. The null test above matters here too: a
    // button that was not created is a null pointer and would otherwise match a null argument.
    if (button == mpMenuButton.get())
        showMenu();
    else if (button == mpVendariaButton.get())
        leaveStore();
    else if (button == mpDownloadButton.get())
        downloadPreview (mCurrentCabItem);
    else if (button == mpAddButton.get())
        addToCart (mCurrentCabItem);
    else if (button == mpAddPackButton.get())
        addPackToCart();
    else if (button == mpEmptyCartButton.get())
        emptyCart();
    else if (button == mpBackToListButton.get())
        showCabinet (-1, true);
    else if (button == mpNextButton.get())
        showFollowingCabinet();
    else if (button == mpPreviousButton.get())
        showPrecedingCabinet();
    else if (button == mpCheckOutButton.get())
        checkOut();
}

void VendariaEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    writeLog (gsLogText, 3, "comboBoxChanged %s", comboBox->getName().toRawUTF8());
    if (comboBox == mpPresetComboBox.get())
        presetChosen();
}

void VendariaEditor::presetChosen()
{
    // The box is disabled on this page; the mouse wheel still steps it.
    const auto path = mpPresetComboBox->getSelectedFile();
    // juce::File expects an absolute path, so an empty or relative entry is dropped before a File
    // is built from it.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    // The file may have gone since the box was filled; then the notices, the tooltip and the
    // loaded preset all stay as they are.
    if (!file.existsAsFile())
        return;
    // Cleared before the import: the other way round, a notice raised by the import itself would
    // be wiped at once.
    mpProcessor->clearCabinetNotices();
    if (mpPresetManager != nullptr)
        mpPresetManager->importPresetFile (file);
    const auto name = presetDisplayName (path);
    // Only names longer than 15 characters get a tooltip. A shorter one sets an empty text, which
    // also removes the tooltip of the preset chosen before.
    mpPresetComboBox->setTooltip (name.length() > 15 ? name : juce::String());
    repaint();
}

//==============================================================================
bool VendariaEditor::guiSizeNeedsWarning (int index, juce::Rectangle<int> usableArea)
{
    // Only sizes 1 and 2 can raise the question; any other index is applied without asking.
    if (index != 1 && index != 2)
        return false;
    const double width = index == 2 ? kPageWidth : 1464.0;
    const double height = index == 2 ? kPageHeight : 713.0;
    // A tenth is added as margin. Size 1 thus needs 1610.4 by 784.3: an area of 1600 by 900 gives
    // a warning for its width, one of 1920 by 1040 gives none. An empty area is too small for size
    // 1 in any case.
    return width * 1.1 > (double)usableArea.getWidth() || height * 1.1 > (double)usableArea.getHeight();
}

// Passing an empty optional goes back to the real displays.
void VendariaEditor::setMonitorAreaOverride (std::optional<juce::Rectangle<int>> area)
{
    monitorAreaOverride() = area;
}

juce::Rectangle<int> VendariaEditor::usableMonitorArea() const
{
    if (monitorAreaOverride().has_value())
        return *monitorAreaOverride();
    // The display under the editor's centre counts, then the primary one. The user area leaves out
    // task bars and docks. With no display at all the result is an empty rectangle, which
    // guiSizeNeedsWarning treats as too small rather than as unlimited.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForPoint (getScreenBounds().getCentre()))
        return display->userArea;
    if (const auto* display = displays.getPrimaryDisplay())
        return display->userArea;
    return {};
}

void VendariaEditor::changeGuiSize (int index)
{
    // An index out of range and the size already in use both end here, so neither a dialog nor a
    // config save follows.
    if (!juce::isPositiveAndBelow (index, kNumGuiSizes) || index == mpProcessor->miGuiSize)
        return;
    if (!guiSizeNeedsWarning (index, usableMonitorArea()))
    {
        applyGuiSize (index);
        return;
    }
    // Asked without a blocking loop: the answer comes through modalResult.
    miPendingGuiSize = index;
    // The pending index is stored before the window opens, because this call returns without an
    // answer and answerGuiSizeWarning has only that field to tell which size was meant.
    showDialog (std::make_unique<PellamarYesNoMessageWindowLongButtons> (
                    "Size change warning", "Size change warning",
                    "The new size may be bigger than your screen size.\nAre you sure you want to change size ?", "No",
                    "Yes"),
                kWindowSizeWarning);
}

void VendariaEditor::answerGuiSizeWarning (int result)
{
    // The pending index is read and reset to -1 in one step, so an answer is used once and a
    // second one finds nothing to apply.
    const int index = std::exchange (miPendingGuiSize, -1);
    // Any result other than 1 leaves the size unchanged.
    if (result == 1 && index >= 0)
    {
        applyGuiSize (index);
        return;
    }
    // The click that asked toggled a size button: it shows the size in use again.
    postUpdateGuiSizeButtons();
}

void VendariaEditor::applyGuiSize (int index)
{
    const float scale = guiScaleOfIndex (index);
    mfGuiScale = scale;
    // The processor gets both the ratio and the index before saveConfig runs; saving earlier would
    // store the previous size. Its index is also what changeGuiSize compares the next request
    // with.
    mpProcessor->mfGuiSizeRatio = scale;
    mpProcessor->miGuiSize = index;
    mpProcessor->saveConfig();
    // The look and feel takes the new scale before setGuiScale, so that drawing caused by the
    // layout does not use the old one.
    if (mpLookAndFeel != nullptr)
        mpLookAndFeel->mfScale = scale;
    updateGuiSizeButtons();
    setGuiScale (scale);
    // A gesture on parameter 0 that begins and ends without a change of value: the host is
    // notified, but the sound stays the same. The processor must have at least one parameter for
    // this. JUCE marks these index-based calls as deprecated, hence the silenced warning.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    mpProcessor->beginParameterChangeGesture (0);
    mpProcessor->endParameterChangeGesture (0);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

//==============================================================================
juce::PopupMenu VendariaEditor::buildMenu()
{
    juce::PopupMenu menu;
    // The ids go in by position and come back in handleMenuChoice, so a new id needs its case
    // there as well.
    pagecommon::addMainMenuItems (menu, {kMenuAbout, kMenuHotkeys, kMenuUserManual, kMenuCheckForUpdates,
                                         kMenuMyAccount, kMenuLogOut, kMenuPresetFolder, kMenuUserImpulseFolder});
    menu.addSeparator();
    menu.addItem (kMenuSaveLogs, "Save logs...");
    return menu;
}

void VendariaEditor::showMenu()
{
    auto menu = buildMenu();
    menu.setLookAndFeel (mpLookAndFeel.get());
    // Returns before anything is chosen; the choice arrives later through the lambda. The look and
    // feel has to be set first, since the menu is moved away here.
    pagecommon::showMenuAsync (std::move (menu), *this, [this] (int itemId) { handleMenuChoice (itemId); });
}

void VendariaEditor::handleMenuChoice (int itemId)
{
    switch (itemId)
    {
        case kMenuAbout:
            showDialog (std::make_unique<AboutWindow>(), kWindowPlain);
            break;
        case kMenuHotkeys:
            showDialog (std::make_unique<HotkeysWindow>(), kWindowPlain);
            break;
        case kMenuUserManual:
            platform::openUrlInBrowser (SimulationInterface::kUserManualUrl);
            break;
        case kMenuCheckForUpdates:
            // The reason and the pending flag are set before the sign-in starts, so that a quick
            // reply already finds the check waiting.
            miConnectionCheckReason = 0;
            mbConnectionCheckPending = true;
            pagecommon::startSignInForCheck();
            // The contacting state of the check: the update panel, or without
            // one the connection window, which ends itself when the sign-in reports.
            if (mpUpdateDialog != nullptr)
                mpUpdateDialog->showContacting();
            else
                showDialog (std::make_unique<CheckInternetWindow> (CheckInternetWindow::kModeContacting), kWindowPlain);
            break;
        case kMenuMyAccount:
        {
            // The slash is added only when missing, so a root ending in "shop" and one ending in
            // "shop/" give the same page. An empty root stays empty, and what is left is no https
            // address for the opener to take.
            auto root = gsStoreRootUrl.get();
            if (root.isNotEmpty() && !root.endsWithChar ('/'))
                root << '/';
            // The opener takes only an https address (or the loopback host's).
            platform::openUrlInBrowser (root + "index.php?controller=my-account");
            break;
        }
        case kMenuLogOut:
            // This only asks the question; nobody is logged out at this point. The window kind
            // tells its answer apart from those of the other dialogs.
            showDialog (pagecommon::makeLogOutQuestion(), kWindowLogOut);
            break;
        case kMenuPresetFolder:
            if (mpPresetManager == nullptr)
                break;
            // The folder choice comes back through the callback, which points the preset box at
            // the new folder.
            pagecommon::choosePresetFolder (*this, *mpPresetManager, *mpProcessor, msPresetFolder,
                                            [this] (const juce::String& folder)
                                            { mpPresetComboBox->setFolder (folder); });
            break;
        case kMenuUserImpulseFolder:
            pagecommon::chooseUserImpulseFolder (*mpProcessor);
            break;
        case kMenuSaveLogs:
            pagecommon::saveLogFileAs (*mpProcessor);
            break;
        default:
            break;
    }
}

//==============================================================================
void VendariaEditor::leaveStore()
{
    mpProcessor->requestEditorPage (false);
}

void VendariaEditor::showFollowingCabinet()
{
    const int n = maCabItems.size();
    // Wraps at the end: with 5 cabinets, index 4 leads to 0. From the list view, where the index
    // is -1, it opens the first cabinet.
    showCabinet (miCurrentCabIndex + 1 < n ? miCurrentCabIndex + 1 : 0, false);
}

void VendariaEditor::showPrecedingCabinet()
{
    const int n = maCabItems.size();
    // Wraps at the start: with 5 cabinets, index 0 leads to 4, and so does -1. With no cabinets
    // the result is -1, the index the back-to-list button uses.
    showCabinet (miCurrentCabIndex - 1 >= 0 ? miCurrentCabIndex - 1 : n - 1, false);
}

//==============================================================================
juce::String VendariaEditor::previewDownloadAddress (const juce::String& server, const juce::String& cabinetName)
{
    // An empty result tells downloadPreview that there is nothing to fetch. Otherwise a server
    // ending in "cabs" and the name "Big 4x12" give "cabs/Big%204x12.pmcab".
    if (server.isEmpty() || cabinetName.isEmpty())
        return {};
    // Escaped, the name stays one path segment: "/" and ".." cannot climb.
    return server + (server.endsWithChar ('/') ? "" : "/") + escapePathText (cabinetName) + ".pmcab";
}

void VendariaEditor::setPreviewFetch (PreviewFetch fetch)
{
    previewFetch() = std::move (fetch);
}

bool VendariaEditor::isTryFinished (const juce::String& cabinetName) const
{
    // Finished means that the processor holds this cabinet now, not merely that a download ended.
    // The empty name is excluded because it would equal the empty name of a preview that was never
    // loaded.
    return cabinetName.isNotEmpty() && mpProcessor->mPreviewCabinet.CabName == cabinetName;
}

bool VendariaEditor::isTryRunning (const juce::String& cabinetName) const
{
    // The thread does not say here which cabinet it is fetching, so the name last tried is
    // compared as well; for any other cabinet the answer is false even during a download.
    return cabinetName == msTriedCabName && mpPreviewDownloadThread != nullptr &&
           mpPreviewDownloadThread->isThreadRunning();
}

void VendariaEditor::downloadPreview (StoreCabItem item)
{
    // An id of 0 or less marks a record that is no store cabinet.
    if (item.miId <= 0 || mpPreviewDownloadThread == nullptr)
        return;
    auto& progress = mpPreviewDownloadThread->mdProgress;
    // onStoreInfoLoaded also sets this name, from the cabinet the processor holds, so one loaded
    // before the page opened counts as tried and is not fetched again.
    if (item.msName == msTriedCabName)
    {
        // Tried before: shown as finished only when its cabinet is the one
        // loaded; a try still under way goes on; a failed one starts again.
        if (isTryFinished (item.msName))
        {
            // The button's timer may not be running at this point, so the full bar is drawn by an
            // explicit update.
            progress = 1.0;
            if (mpDownloadButton != nullptr)
                mpDownloadButton->updateFrame();
            return;
        }
        if (isTryRunning (item.msName))
            return;
    }
    // Checked only after the early returns above: a cabinet already loaded or on its way needs no
    // new connection check.
    if (!checkConnection())
        return;

    const auto server = gpStoreConfig != nullptr ? gpStoreConfig->getPreviewCabinetServer() : juce::String();
    const auto address = previewDownloadAddress (server, item.msName);
    if (address.isEmpty())
    {
        // Leaves before the running download, the progress and the tried name are touched, so a
        // missing server does not disturb an earlier try.
        writeLogAlways (gsLogText, "Store preview: no preview server known, \"%s\" not fetched",
                        item.msName.toRawUTF8());
        return;
    }

    // One preview download at a time: the running one stops first.
    if (mpPreviewDownloadThread->isThreadRunning())
    {
        // The wait blocks the caller for up to one second.
        mpPreviewDownloadThread->signalThreadShouldExit();
        mpPreviewDownloadThread->waitForThreadToExit (1000);
    }
    // Reset after the stop, so the bar does not start from the progress of the previous download.
    // The name is recorded before the launch, because isTryRunning depends on it.
    progress = 0.0;
    msTriedCabName = item.msName;

    // A fetch that was set replaces the thread altogether; isTryRunning then stays false, since it
    // looks at the thread alone.
    if (previewFetch())
        previewFetch() (address, item.msName);
    else
    {
        mpPreviewDownloadThread->setCachedDownload (juce::URL (address), item.msName, kPreviewChannel);
        mpPreviewDownloadThread->launch();
    }
    // Drives the button's redraw every 50 ms while the download moves on. A timer already running
    // is left alone.
    if (mpDownloadButton != nullptr && !mpDownloadButton->isTimerRunning())
        mpDownloadButton->startTimer (50);

    // The browser's entry of the cabinet becomes the preview's.
    auto view = mpProcessor->mFilterThread.lockResults();
    // The list is reached through view, which must therefore outlive the loop. The list can be
    // null, and then the processor's selection stays as it was.
    if (view.mpFilteredCabinets != nullptr)
        for (const auto& entry : *view.mpFilteredCabinets)
            if (entry.location == 1 && entry.storeId == item.miId)
            {
                // Both the location and the store id have to match, and the first such entry is
                // enough.
                mpProcessor->setPreviewCabSelected (entry);
                break;
            }
}

//==============================================================================
void VendariaEditor::refreshStoreView()
{
    // The view to come back to: selecting the category row below shows the
    // list, as a click on the row does.
    const int shownRow = miCurrentCabIndex;

    setGuiScale (mfGuiScale);
    if (mpSubVendariaEditor != nullptr)
        mpSubVendariaEditor->updatePreviewCabinetVisibility();
    // Set without notification: otherwise buttonClicked would take it for a click and leave the
    // store.
    if (mpVendariaButton != nullptr)
        mpVendariaButton->setToggleState (true, juce::dontSendNotification);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             mpEmptyCartButton.get(), mpCheckOutButton.get(), mpDiscountHelpButton.get(), mpCartListBox.get(),
             mpCategoryListBox.get(), mpPreviewTitle.get(), mpCartDiscount.get(), mpCartTotal.get()})
        if (c != nullptr)
            c->setVisible (true);

    if (mpSubVendariaEditor != nullptr)
        mpSubVendariaEditor->onPreviewChannelEvent();

    if (mpCategoryListBox != nullptr && mpCabListBox != nullptr)
    {
        // The row count is brought up to date first, so that the row selected next exists in the
        // list.
        mpCategoryListBox->updateContent();
        // A negative stored category, meaning none selected, falls back to row 0.
        const int c = juce::jmax (0, mpProcessor->miStoreSelectedCategory);
        mpCategoryListBox->selectRow (c);
        // Called directly as well, because a list box does not report the selection of a row that
        // was already selected, and the cabinets would then not be refilled.
        selectCategory (c);
        mpCabListBox->updateContent();
    }
    // Has to come after the category selection, which switches to the list. An index of -1 keeps
    // the list; any other reopens the cabinet at that row.
    showCabinet (shownRow, false);

    // The store page neither saves nor compares presets.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{mpCompareButton.get(), mpSaveButton.get(), mpPresetComboBox.get()})
        if (c != nullptr)
            c->setEnabled (false);

    if (mpSubVendariaEditor != nullptr)
        mpSubVendariaEditor->repaint();
    repaint();
}
