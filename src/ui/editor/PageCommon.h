// What the simulation, store and Arcade pages do alike: the state of their
// dialogs, the cabinet notices, the log-window key, the shared part of the main menu and its choices, the
// asynchronous preset save, the connection window, and the connection and
// update checks of the store and Arcade pages.
// Each page keeps what it does in its own way and calls these for the rest.
//
// Message thread only. The callbacks of the asynchronous helpers run only
// while the page they were given still exists.
#pragma once

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/toolkit/EditorModalComponentManager.h"
#include "ui/toolkit/PellamarDialogWindow.h"
#include "ui/toolkit/PellamarMessageWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MainTreatment;

namespace pagecommon
{
//==============================================================================
// A dialog of the page is the framework's current modal component.
bool isDialogModal (const EditorDialogOwner& page);
// A dialog of the page is on show.
bool isDialogVisible (const EditorDialogOwner& page);
// Cancels the callback of the window not answered yet, so that its end never
// reaches the page: the window type it was for, or -1 when there was none.
int cancelUnansweredWindow (EditorDialogOwner& page);
// Hides the window shown last. Hiding ends a modal state with 0, which would
// read as the user's answer: forgetUnanswered goes first.
void hideCurrentWindow (EditorDialogOwner& page, const std::function<void()>& forgetUnanswered);

// Shows the connection window of a failed sign-in status (no reply, or an
// unexpected reply) on the page, with its window type.
template <typename Page>
void showConnectionWindow (Page& page, int status)
{
    int windowType = 0;
    auto window = SimulationInterface::makeConnectionWindow (status, windowType);
    page.showDialog (std::move (window), windowType);
}

// Shows the first cabinet notice the processor holds, unless one is on show
// (noticeShown, the page's flag), another dialog is, or a command waits.
template <typename Page>
void showNextCabinetNotice (Page& page, VandrelProcess& processor, bool& noticeShown, const juce::String& closeButton)
{
    if (noticeShown || page.isDialogVisible() || processor.miPendingCommand != 0)
        return;
    auto window = SimulationInterface::makeNextCabinetNoticeWindow (processor, closeButton);
    if (window == nullptr)
        return;
    page.showDialog (std::move (window), Page::kWindowCabinetNotice);
    noticeShown = true;
}

//==============================================================================
// Ctrl + Shift + Alt + L, the key that opens the log window.
bool isLogWindowKey (const juce::KeyPress& key);

//==============================================================================
// The page's own ids of the menu items every page has.
struct MainMenuIds
{
    int about, hotkeys, userManual, checkForUpdates, myAccount, logOut, presetFolder, userImpulseFolder;
};

// Appends the items every page's main menu begins with, from "About" to the
// user impulse folder; the page adds its own after them.
void addMainMenuItems (juce::PopupMenu& menu, const MainMenuIds& ids);
// Shows the menu at the mouse without a blocking loop (the page keeps serving
// its timer and events meanwhile); the choice reaches choose once the menu
// closes.
void showMenuAsync (juce::PopupMenu menu, juce::Component& page, std::function<void (int)> choose);

// The sign-in a check from the menu waits for; one under way reports for
// this check too.
void startSignInForCheck();
// The question of the "Log out" item.
std::unique_ptr<PellamarDialogWindow> makeLogOutQuestion();
// Asks for the preset folder. Once one is chosen the configuration is saved;
// a new folder becomes pageFolder (the page's member) and goes to
// showNewFolder, which points the page's preset box at it.
void choosePresetFolder (juce::Component& page, MainTreatment& treatment, VandrelProcess& processor,
                         juce::String& pageFolder, std::function<void (const juce::String&)> showNewFolder);
// The processor's folder chooser and log save block: no page change meanwhile.
void chooseUserImpulseFolder (VandrelProcess& processor);
void saveLogFileAs (VandrelProcess& processor);

//==============================================================================
// The window that refuses to save a preset holding a store cabinet.
std::unique_ptr<PellamarMessageWindow> makeSaveRefusalWindow (const juce::String& text);
// Asks where to save the preset; onSaved runs once it was saved.
void savePresetAs (juce::Component& page, MainTreatment& treatment, std::function<void()> onSaved);

//==============================================================================
// The store and Arcade pages check the connection and the updates the same
// way, through their members mpProcessor, miConnectionCheckReason (-1 none
// asked, 0 an update check from the menu), mbConnectionCheckPending and
// mbUpdateCheckPending. The store page's update panel shows what the Arcade
// page, which has none (updatePanel null), leaves to the connection window
// and the log. The once-per-process offers are flags of the page's own.

// The window of a pending processor command, on a page that knows only the
// store's access error; false while a dialog of the page is modal (the
// command waits in the processor).
template <typename Page>
bool showStoreCommandWindow (Page& page, int code, const char* pageName)
{
    if (page.isDialogModal())
        return false;
    page.mpProcessor->miPendingCommand = 0;
    if (code == VandrelProcess::kCommandStoreNeedsNewerVersion)
        page.showDialog (std::make_unique<PellamarMessageWindow> ("Error!", "Vendaria access error!",
                                                                  SimulationInterface::storeAccessErrorText(), "Close",
                                                                  juce::Justification::centred),
                         Page::kWindowPlain);
    else
        writeLog (gsLogText, 1, "%s: no window for command %d", pageName, code);
    return true;
}

// A sign-in status that means the store answered: a refused sign-in still does.
inline bool isStoreAnswer (int status)
{
    return status == ConnectThread::kStatusRefused || status == ConnectThread::kStatusSignedIn;
}

// The sign-in's new state. A failure the page asked about ends the update
// panel's contacting state and shows why; an answer starts the update check
// the menu asked for. showOnline (bool) shows whether the store is reachable.
template <typename Page, typename ShowOnline>
void showConnectionState (Page& page, UpdateDialogComponent* updatePanel, bool& updatePromptShown,
                          ShowOnline&& showOnline)
{
    const int status = gConnectThread.miStatus.load();
    if (status == ConnectThread::kStatusNoReply || status == ConnectThread::kStatusUnexpectedReply)
    {
        if (page.miConnectionCheckReason != -1)
        {
            if (page.miConnectionCheckReason == 0 && updatePanel != nullptr)
            {
                updatePanel->exitModalState (0);
                updatePanel->setVisible (false);
            }
            showConnectionWindow (page, status);
        }
        showOnline (false);
        return;
    }
    if (!isStoreAnswer (status))
        return;

    showOnline (true);
    if (!page.mbConnectionCheckPending)
        return;
    page.mbConnectionCheckPending = false;
    if (page.miConnectionCheckReason != 0)
        return;
    gDownloadUpdateThread.requestPluginUpdateCheck();
    gDownloadUpdateThread.requestCabinetUpdateCheck();
    page.hideCurrentWindow();
    page.mbUpdateCheckPending = true;
    updatePromptShown = false;
    gDownloadUpdateThread.launch();
}

// The end of a synchronous connection test with that status: true when the
// store answered, otherwise false and the connection window says why.
template <typename Page, typename ShowOnline>
bool answerConnectionTest (Page& page, int status, ShowOnline&& showOnline)
{
    if (isStoreAnswer (status))
    {
        showOnline (true);
        return true;
    }
    showConnectionWindow (page,
                          status == ConnectThread::kStatusUnexpectedReply ? status : ConnectThread::kStatusNoReply);
    showOnline (false);
    return false;
}

// What an update check that ended shows, none while cabinet notices wait:
// the plug-in update once per process, else the missing cabinets once per
// process when no other window is modal, else "no update" when the check
// came from the menu.
template <typename Page>
void showUpdateOrMissingCabinets (Page& page, UpdateDialogComponent* updatePanel, bool& updatePromptShown,
                                  bool& missingCabinetsShown)
{
    {
        const juce::ScopedLock lock (page.mpProcessor->mCabinetNoticesLock);
        if (!page.mpProcessor->mCabinetNotices.isEmpty())
            return;
    }
    const int pluginState = gDownloadUpdateThread.mPluginUpdate.state;
    if ((pluginState == UpdateInfo::kAvailable || pluginState == UpdateInfo::kDownloaded) && !page.isDialogVisible() &&
        !updatePromptShown)
    {
        updatePromptShown = true;
        if (updatePanel != nullptr)
            updatePanel->showUpdateAvailable();
        else
            writeLogAlways (gsLogText, "Plug-in update available");
        page.mbUpdateCheckPending = false;
        return;
    }
    if (!gDownloadUpdateThread.mCabUpdateList.isEmpty() && !page.isDialogVisible() && !missingCabinetsShown &&
        juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
    {
        missingCabinetsShown = true;
        if (updatePanel != nullptr)
            updatePanel->setVisible (false);
        page.showDownloadMissingCabWindow();
        page.mbUpdateCheckPending = false;
        return;
    }
    if (page.mbUpdateCheckPending)
    {
        if (updatePanel != nullptr)
            updatePanel->showNoUpdate();
        else
            writeLogAlways (gsLogText, "No update available");
        page.mbUpdateCheckPending = false;
    }
}
} // namespace pagecommon
