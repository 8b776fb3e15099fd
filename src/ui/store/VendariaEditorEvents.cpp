// What reaches the store page without a click on its own controls: the
// processor's events, its pending command, the cabinet notices, the
// connection state, the end of an update check, the keys, and the results of
// the page's dialogs.
#include "ui/store/VendariaEditor.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "ui/editor/MissingCabinetWindow.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/store/CheckOutWindow.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/VandrelAnimButton.h"

#include <utility>

namespace
{
// Process-wide: the automatic update offer and the missing-cabinet window
// come once per process (a check from the menu allows the offer again).
bool gbUpdatePromptShown = false;
bool gbMissingCabinetsShown = false;

VendariaEditor::ConnectionTest& connectionTest()
{
    static VendariaEditor::ConnectionTest test;
    return test;
}

// The synchronous sign-in with the stored account, on the message thread:
// bounded by the quick check's time-out, so the host's window never freezes
// for a whole request.
int builtInConnectionTest()
{
    return gConnectThread.verifyPrestashopInfosSync (gsRequestLogin.get(), gsRequestPassword.get(),
                                                     ConnectThread::kQuickCheckTimeoutMs);
}

juce::Component* findByName (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findByName (*child, name))
            return found;
    }
    return nullptr;
}
} // namespace

void VendariaEditor::setConnectionTest (ConnectionTest test)
{
    connectionTest() = std::move (test);
}

void VendariaEditor::resetOncePerProcessOffers()
{
    gbUpdatePromptShown = false;
    gbMissingCabinetsShown = false;
}

//==============================================================================
void VendariaEditor::showDialog (std::unique_ptr<PellamarDialogWindow> window, int windowType)
{
    if (window != nullptr)
        forgetUnansweredWindow();
    showEditorDialog (*this, *this, std::move (window), windowType);
}

void VendariaEditor::forgetUnansweredWindow()
{
    // A notice taken off screen before its answer stays queued and comes
    // again at a later tick.
    mbNoticeWindowShown = false;
    if (pagecommon::cancelUnansweredWindow (*this) == kWindowSizeWarning)
        answerGuiSizeWarning (0);
}

void VendariaEditor::hideCurrentWindow()
{
    pagecommon::hideCurrentWindow (*this, [this] { forgetUnansweredWindow(); });
}

bool VendariaEditor::isDialogModal() const
{
    return pagecommon::isDialogModal (*this);
}

bool VendariaEditor::isDialogVisible() const
{
    return pagecommon::isDialogVisible (*this);
}

void VendariaEditor::showCheckOutWindow()
{
    showDialog (std::make_unique<CheckOutWindow>(), kWindowCheckOut);
}

void VendariaEditor::showDownloadMissingCabWindow()
{
    showDialog (std::make_unique<DownloadMissingCabWindow>(), kWindowMissingCabinets);
}

void VendariaEditor::setOnlineImage (bool online)
{
    if (mpOnlineIndicator != nullptr)
        mpOnlineIndicator->setImage (online ? mOnlineImage : mOfflineImage);
}

//==============================================================================
bool VendariaEditor::showCommandWindow (int code)
{
    return pagecommon::showStoreCommandWindow (*this, code, "VendariaEditor");
}

void VendariaEditor::modalResult (int windowType, int result)
{
    // A window that ended itself (the connection window does) answers nothing.
    if (result == -1)
        return;
    if (mpCurrentWindow != nullptr)
        mpCurrentWindow->setVisible (false);

    switch (windowType)
    {
        case kWindowLogOut:
            if (result == 1)
                logOutUser();
            break;
        case kWindowWelcome:
        {
            auto* toggle = mpCurrentWindow != nullptr
                               ? dynamic_cast<juce::Button*> (findByName (*mpCurrentWindow, "Don't Show again"))
                               : nullptr;
            if (toggle != nullptr && toggle->getToggleState())
            {
                mpProcessor->mbShowWelcomeVendariaWindow = false;
                mpProcessor->saveConfig();
            }
            break;
        }
        case kWindowCabinetNotice:
            mpProcessor->popCabinetNotice();
            mbNoticeWindowShown = false;
            break;
        case kWindowSizeWarning:
            answerGuiSizeWarning (result);
            break;
        default:
            break;
    }
}

//==============================================================================
void VendariaEditor::eventReceived (const juce::Message& message)
{
    if (auto* event = dynamic_cast<const EventMessage*> (&message))
        handleAsyncEvent (event->type, event->argument);
}

void VendariaEditor::handleAsyncEvent (int type, int argument)
{
    switch (type)
    {
        case kEventBrowserListsRebuilt:
            if (mpCategoryListBox != nullptr)
                selectCategory (mpCategoryListBox->getLastRowSelected());
            if (mpCabListBox != nullptr)
                mpCabListBox->updateContent();
            break;
        case kEventConnectionChanged:
            showConnectionState();
            break;
        case kEventStoreInfoLoaded:
            onStoreInfoLoaded();
            break;
        case kEventCabinetDataReceived:
            if (argument == kPreviewChannel)
            {
                if (mpSubVendariaEditor != nullptr)
                    mpSubVendariaEditor->onPreviewChannelEvent();
                // A try whose package did not load is not finished: it shows
                // empty and can be tried again.
                if (mpPreviewDownloadThread != nullptr && !mpPreviewDownloadThread->isThreadRunning() &&
                    msTriedCabName.isNotEmpty() && !isTryFinished (msTriedCabName))
                    mpPreviewDownloadThread->mdProgress = 0.0;
            }
            if (miCurrentCabIndex == -1)
            {
                if (mpCabListBox != nullptr)
                    mpCabListBox->repaint();
            }
            else if (mpDownloadButton != nullptr)
            {
                mpDownloadButton->stopTimer();
                mpDownloadButton->updateFrame();
            }
            break;
        case kEventUpdateCheckFinished:
            showUpdateOrMissingCabinets();
            break;
        default:
            break;
    }
}

//==============================================================================
void VendariaEditor::showConnectionWindow (int status)
{
    pagecommon::showConnectionWindow (*this, status);
}

void VendariaEditor::showConnectionState()
{
    pagecommon::showConnectionState (*this, mpUpdateDialog, gbUpdatePromptShown,
                                     [this] (bool online) { setOnlineImage (online); });
}

bool VendariaEditor::checkConnection()
{
    juce::MouseCursor::showWaitCursor();
    const int status = connectionTest() ? connectionTest()() : builtInConnectionTest();
    juce::MouseCursor::hideWaitCursor();
    return pagecommon::answerConnectionTest (*this, status, [this] (bool online) { setOnlineImage (online); });
}

void VendariaEditor::startUpUpdateCheck()
{
    if (!gbServerReachable.load())
        return;
    bool requested = false;
    if (mpProcessor->mbUpdateAlerts)
    {
        gDownloadUpdateThread.requestPluginUpdateCheck();
        requested = true;
    }
    // The cabinet check looks for updates of the account's cabinets: it needs
    // the store's list loaded and some cabinet of it owned.
    if (gInternetInfosThread.giStoreInfoState.load() == 2 && gInternetInfosThread.mbStoreInfoLoaded)
        for (const auto& item : gInternetInfosThread.gaStoreCabItems)
            if (item.mbBought)
            {
                gDownloadUpdateThread.requestCabinetUpdateCheck();
                requested = true;
                break;
            }
    if (requested)
        gDownloadUpdateThread.launch();
}

void VendariaEditor::showUpdateOrMissingCabinets()
{
    pagecommon::showUpdateOrMissingCabinets (*this, mpUpdateDialog, gbUpdatePromptShown, gbMissingCabinetsShown);
}

//==============================================================================
void VendariaEditor::timerCallback()
{
    if (mpProcessor->miPendingCommand != 0)
        showCommandWindow (mpProcessor->miPendingCommand);

    if (mpPreviewDownloadThread != nullptr && mpPreviewDownloadThread->isThreadRunning() &&
        mpPreviewDownloadThread->mdProgress.load() < 1.0 && miCurrentCabIndex == -1 && mpCabListBox != nullptr)
        mpCabListBox->repaint();

    // The worker loads its package while it still runs, so once it has ended
    // a tried cabinet that is not the preview's failed (no reply, cut short or
    // a package that did not load): it shows empty and can be tried again.
    if (mpPreviewDownloadThread != nullptr && !mpPreviewDownloadThread->isThreadRunning() &&
        mpPreviewDownloadThread->mdProgress.load() > 0.0 && msTriedCabName.isNotEmpty() &&
        !isTryFinished (msTriedCabName))
    {
        mpPreviewDownloadThread->mdProgress = 0.0;
        if (mpDownloadButton != nullptr)
            mpDownloadButton->updateFrame();
        if (mpCabListBox != nullptr)
            mpCabListBox->repaint();
    }

    showNextCabinetNotice();

    if (mpSubVendariaEditor != nullptr)
        mpSubVendariaEditor->syncWithParameters();
}

void VendariaEditor::showNextCabinetNotice()
{
    pagecommon::showNextCabinetNotice (*this, *mpProcessor, mbNoticeWindowShown, "Close");
}

//==============================================================================
bool VendariaEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (!pagecommon::isLogWindowKey (key))
        return false;
    if (!isDialogModal())
        showDialog (PellamarLogWindow::createForPluginLog(), kWindowPlain);
    return true;
}

bool VendariaEditor::keyStateChanged (bool, juce::Component*)
{
    return false;
}
