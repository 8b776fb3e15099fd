// What reaches the simulation page without a click on its own controls: the
// processor's events and impulse notifications, its pending command, the
// cabinet notices, the 50 ms timer, and the results of the page's dialogs.
#include "ui/editor/SimulationInterface.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "ui/editor/MissingCabinetWindow.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/editor/VandrelMixerEditor.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/AboutWindow.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/ConvertArcadeWindow.h"
#include "ui/toolkit/HotkeysWindow.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelViewport.h"

#include <utility>

const char* const SimulationInterface::kUserManualUrl = "https://www.pellamar.com/vandrel-orbalune/user-manual";
const char* const SimulationInterface::kDownloadPageAddress = "www.pellamar.com/vandrel-orbalune/download";
const char* const SimulationInterface::kSupportAddress = "support@pellamar.com";

namespace
{
// Process-wide: the update result was shown once for this check; the
// missing-cabinet offer is made once per process.
bool gbUpdateResultShown = false;
bool gbMissingCabinetsShown = false;

SimulationInterface::ConnectionTest& connectionTest()
{
    static SimulationInterface::ConnectionTest test;
    return test;
}

// The sign-in worker has no synchronous request yet: the test takes the
// result of its last sign-in, and one never tried counts as no reply.
int builtInConnectionTest()
{
    const int status = gConnectThread.miStatus.load();
    writeLogAlways (gsLogText, "Connection test: last sign-in status %d", status);
    return status == ConnectThread::kStatusNotTried ? ConnectThread::kStatusNoReply : status;
}
} // namespace

void SimulationInterface::justifyMessageText (PellamarDialogWindow& window)
{
    for (auto* c : window.getMainComponent().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c); label != nullptr && label->getName() == "Label")
            label->setJustificationType (juce::Justification::horizontallyJustified);
}

void SimulationInterface::setConnectionTest (ConnectionTest test)
{
    connectionTest() = std::move (test);
}

//==============================================================================
juce::String SimulationInterface::cabinetNoticeText (const CabinetNotice& notice)
{
    const juce::String quoted = "The \"" + notice.cabinetName + "\"";
    if (notice.code == CabinetNotice::kUserImpulseMissing)
        return quoted + " user impulse file cannot be found on your computer.\n\nA default Pellamar cabinet has been "
                        "loaded instead.\n";
    if (notice.code == CabinetNotice::kCabinetMissing)
        return quoted + " Pellamar cabinet cannot be found on your computer.\n\nA default Pellamar cabinet has been "
                        "loaded instead.\n";
    return {};
}

juce::String SimulationInterface::storeAccessErrorText()
{
    return juce::String ("Your plugin's version requires an update to access the vendaria.\t\t\t\n\n Go to "
                         "\"Menu\"->\"Check for updates\" to update to the latest version or download the latest "
                         "version from \n\t\t\t//") +
           kDownloadPageAddress + ".";
}

juce::String SimulationInterface::connectionErrorText()
{
    return juce::String ("The Pellamar website is not available now.\nPlease try later or contact support at ") +
           kSupportAddress;
}

//==============================================================================
void SimulationInterface::showDialog (std::unique_ptr<PellamarDialogWindow> window, int windowType)
{
    if (window != nullptr)
        forgetUnansweredWindow();
    showEditorDialog (*this, *this, std::move (window), windowType);
}

void SimulationInterface::forgetUnansweredWindow()
{
    // A notice taken off screen before its answer stays queued and comes
    // again at a later tick.
    mbNoticeShown = false;
    // A size question taken away counts as "No".
    if (pagecommon::cancelUnansweredWindow (*this) == kWindowSizeQuestion)
        answerGuiSizeQuestion (0);
}

void SimulationInterface::hideCurrentWindow()
{
    pagecommon::hideCurrentWindow (*this, [this] { forgetUnansweredWindow(); });
}

bool SimulationInterface::isDialogModal() const
{
    return pagecommon::isDialogModal (*this);
}

bool SimulationInterface::isDialogVisible() const
{
    return pagecommon::isDialogVisible (*this);
}

void SimulationInterface::showCommandWindow (int code)
{
    // A command while a dialog of the page is modal waits in the processor.
    if (isDialogModal())
        return;
    processor->miPendingCommand = 0;
    switch (code)
    {
        case kCommandStoreAccessError:
            showDialog (std::make_unique<PellamarMessageWindow> ("Error!", "Vendaria access error!",
                                                                 storeAccessErrorText(), "Close",
                                                                 juce::Justification::centred),
                        kWindowPlain);
            break;
        case kCommandAbout:
            showDialog (std::make_unique<AboutWindow>(), kWindowPlain);
            break;
        case kCommandHotkeys:
            showDialog (std::make_unique<HotkeysWindow>(), kWindowPlain);
            break;
        case kCommandLogOut:
            showDialog (pagecommon::makeLogOutQuestion(), kWindowLogOut);
            break;
        case kCommandConvertArcade:
            showDialog (std::make_unique<ConvertArcadeWindow>(), kWindowConvertArcade);
            break;
        default:
            writeLog (gsLogText, 1, "SimulationInterface: no window for command %d", code);
            break;
    }
}

void SimulationInterface::modalResult (int windowType, int result)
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
        case kWindowCabinetNotice:
            processor->popCabinetNotice();
            mbNoticeShown = false;
            break;
        case kWindowStoreWait:
            if (result != 0)
                processor->requestEditorPage (true);
            else
                mpVendariaButton->setToggleState (false, juce::dontSendNotification);
            break;
        case kWindowConvertArcade:
            if (result == ConvertArcadeWindow::kResultConvert ||
                result == ConvertArcadeWindow::kResultConvertAndStopAsking)
            {
                processor->mbConvertArcadeAlerts = result == ConvertArcadeWindow::kResultConvertAndStopAsking;
                processor->saveConfig();
                processor->setArcadeMode (true, false);
            }
            break;
        case kWindowSizeQuestion:
            answerGuiSizeQuestion (result);
            break;
        default:
            break;
    }
}

//==============================================================================
void SimulationInterface::eventReceived (const juce::Message& message)
{
    if (auto* event = dynamic_cast<const EventMessage*> (&message))
        handleAsyncEvent (event->type, event->argument);
}

void SimulationInterface::handleAsyncEvent (int type, int argument)
{
    switch (type)
    {
        case kEventBrowserListsRebuilt:
            mpChannelEditor->refreshCabinetMenus();
            break;
        case kEventConnectionChanged:
            showConnectionState();
            break;
        case kEventStoreInfoLoaded:
            onOnlineInfoLoaded();
            break;
        case kEventCabinetDataReceived:
            if (argument == processor->miSelectedChannel.load())
            {
                if (mpChannelEditor->mpWaitLabel != nullptr)
                    mpChannelEditor->mpWaitLabel->setVisible (false);
                mpChannelEditor->updateCabinetImages();
                mpChannelEditor->updateCabInfo();
                mpChannelEditor->initVsrCabListAndDisplayCab();
                mpChannelEditor->repaint();
            }
            break;
        case kEventMicSlotsChanged:
            mpChannelEditor->setNewCabInfoToLoad (true);
            break;
        case kEventChannelCountChanged:
            mpMixerEditor->setLineCount (processor->miNumChannels);
            break;
        case kEventUpdateCheckFinished:
            showUpdateOrMissingCabinets();
            break;
        default:
            break;
    }
}

void SimulationInterface::impulseUpdated (int channel)
{
    if (channel == processor->miSelectedChannel.load())
        mpChannelEditor->setNewCabInfoToLoad (true);
}

//==============================================================================
void SimulationInterface::setOnlinePicture (bool online)
{
    mbShowingOnline = online;
    mpOnlineIcon->setImage (online ? mOnlinePicture : mOfflinePicture);
}

void SimulationInterface::showConnectionState()
{
    const int status = gConnectThread.miStatus.load();
    if (status == ConnectThread::kStatusNoReply || status == ConnectThread::kStatusUnexpectedReply)
    {
        if (miUpdateCheckMode != -1)
        {
            if (miUpdateCheckMode == 0 && mpUpdateDialog != nullptr && mpUpdateDialog->isVisible())
            {
                mpUpdateDialog->exitModalState (0);
                mpUpdateDialog->setVisible (false);
            }
            pagecommon::showConnectionWindow (*this, status);
        }
        setOnlinePicture (false);
        return;
    }

    setOnlinePicture (true);
    if (mbUpdateCheckRequested)
    {
        mbUpdateCheckRequested = false;
        if (miUpdateCheckMode == 0)
        {
            gDownloadUpdateThread.requestPluginUpdateCheck();
            gDownloadUpdateThread.requestCabinetUpdateCheck();
            hideCurrentWindow();
            mbShowNoUpdate = true;
            gbUpdateResultShown = false;
            gDownloadUpdateThread.launch();
        }
    }
    mpChannelEditor->updateOnlineCabinetText();
}

bool SimulationInterface::checkConnection()
{
    juce::MouseCursor::showWaitCursor();
    const int status = connectionTest() ? connectionTest()() : builtInConnectionTest();
    juce::MouseCursor::hideWaitCursor();
    if (status == ConnectThread::kStatusNoReply || status == ConnectThread::kStatusUnexpectedReply)
    {
        pagecommon::showConnectionWindow (*this, status);
        setOnlinePicture (false);
        return false;
    }
    setOnlinePicture (true);
    return true;
}

void SimulationInterface::onOnlineInfoLoaded()
{
    if (gInternetInfosThread.giStoreInfoState.load() != 2 || !gInternetInfosThread.mbStoreInfoLoaded)
        return;
    if (mbWaitingForStore)
    {
        // The store wait window does not exist yet: the page waited without
        // one and opens the store now.
        mbWaitingForStore = false;
        processor->requestEditorPage (true);
    }
    setOnlinePicture (gbServerReachable.load());
    mpChannelEditor->updateOnlineCabinetText();
}

void SimulationInterface::showUpdateOrMissingCabinets()
{
    {
        const juce::ScopedLock lock (processor->mCabinetNoticesLock);
        if (!processor->mCabinetNotices.isEmpty())
            return;
    }
    const int pluginState = gDownloadUpdateThread.mPluginUpdate.state;
    if ((pluginState == UpdateInfo::kAvailable || pluginState == UpdateInfo::kDownloaded) && !isDialogVisible() &&
        !gbUpdateResultShown && mpUpdateDialog != nullptr)
    {
        gbUpdateResultShown = true;
        mpUpdateDialog->showUpdateAvailable();
        mbShowNoUpdate = false;
        return;
    }
    // The update dialog's own "contacting" state does not count as a modal
    // component in the way: it belongs to this check and gives way.
    auto* modals = juce::ModalComponentManager::getInstance();
    const bool noOtherModal =
        modals->getNumModalComponents() == 0 || (modals->getNumModalComponents() == 1 && mpUpdateDialog != nullptr &&
                                                 modals->getModalComponent (0) == mpUpdateDialog);
    if (!gDownloadUpdateThread.mCabUpdateList.isEmpty() && !isDialogVisible() && !gbMissingCabinetsShown &&
        noOtherModal)
    {
        gbMissingCabinetsShown = true;
        mbShowNoUpdate = false;
        writeLogAlways (gsLogText, "Cabinet updates available: %d", gDownloadUpdateThread.mCabUpdateList.size());
        if (mpUpdateDialog != nullptr)
        {
            mpUpdateDialog->exitModalState (0);
            mpUpdateDialog->setVisible (false);
        }
        showDialog (std::make_unique<DownloadMissingCabWindow>(), kWindowMissingCabinets);
        return;
    }
    if (mbShowNoUpdate)
    {
        writeLogAlways (gsLogText, "No update available");
        gbUpdateResultShown = true;
        mbShowNoUpdate = false;
        if (mpUpdateDialog != nullptr)
            mpUpdateDialog->showNoUpdate();
    }
}

//==============================================================================
void SimulationInterface::timerCallback()
{
    if (processor->miPendingCommand != 0)
        showCommandWindow (processor->miPendingCommand);

    showNextCabinetNotice();

    mpChannelEditor->showMeters (true);
    mpChannelEditor->timerCallback();
    mpMixerEditor->refresh();

    snapMixerScroll();
    runCompareLongPress (juce::Time::getMillisecondCounter());
}

void SimulationInterface::showNextCabinetNotice()
{
    pagecommon::showNextCabinetNotice (*this, *processor, mbNoticeShown, "OK");
}

std::unique_ptr<PellamarDialogWindow> SimulationInterface::makeConnectionWindow (int status, int& windowType)
{
    if (status == ConnectThread::kStatusUnexpectedReply)
    {
        windowType = kWindowConnectionError;
        return std::make_unique<PellamarMessageWindow> ("Connection Error Window", "Internet Connection Error",
                                                        connectionErrorText(), "Close", juce::Justification::centred);
    }
    windowType = kWindowNoConnection;
    return std::make_unique<CheckInternetWindow> (CheckInternetWindow::kModeNoConnection);
}

std::unique_ptr<PellamarMessageWindow>
SimulationInterface::makeNextCabinetNoticeWindow (VandrelProcess& processor, const juce::String& closeButton)
{
    CabinetNotice notice;
    {
        const juce::ScopedLock lock (processor.mCabinetNoticesLock);
        if (processor.mCabinetNotices.isEmpty())
            return nullptr;
        notice = processor.mCabinetNotices.getFirst();
    }
    const auto text = cabinetNoticeText (notice);
    if (text.isEmpty())
    {
        // A notice nobody can show would hold back every later one.
        writeLogAlways (gsLogText, "Cabinet notice with code %d dropped", notice.code);
        processor.popCabinetNotice();
        return nullptr;
    }
    auto window =
        std::make_unique<PellamarMessageWindow> ("Warning", "Warning", text, closeButton, juce::Justification::centred);
    justifyMessageText (*window);
    window->addButton ("OK");
    window->hideHelpLinks();
    return window;
}

void SimulationInterface::snapMixerScroll()
{
    auto& bar = mpMixerViewport->getVerticalScrollBar();
    const int step = scaleCoordinate (kMixerRowHeight, mfGuiScale);
    if (step <= 0 || bar.isMouseButtonDown())
        return;
    const int p = juce::roundToInt (bar.getCurrentRangeStart());
    const int rest = p % step;
    if (rest == 0)
        return;
    const int snapped = p - rest + (rest >= step / 2 ? step : 0);
    mpMixerViewport->setViewPosition (mpMixerViewport->getViewPositionX(), snapped);
}

void SimulationInterface::runCompareLongPress (juce::uint32 now)
{
    if (mbCompareOn)
        return;
    auto& button = *mpCompareButton;
    if (button.isDown() && mCompareDownSince.has_value())
    {
        const int t = (int)(now - *mCompareDownSince);
        if (t > 1999)
        {
            button.setToggleState (false, juce::dontSendNotification);
            mbComparePressedLong = true;
        }
        else if (t >= 1000)
        {
            // Blinks: the toggle flips at the first tick 50 ms after the last flip.
            if (miLongPressElapsed < 50)
                miLongPressElapsed = t - miLongPressStamp;
            else
            {
                button.setToggleState (!button.getToggleState(), juce::dontSendNotification);
                miLongPressStamp = t;
                miLongPressElapsed = 0;
            }
            mbComparePressedLong = true;
        }
        else
        {
            miLongPressElapsed = 0;
            miLongPressStamp = 0;
        }
    }
    if (button.getState() == juce::Button::buttonNormal)
        button.setToggleState (false, juce::dontSendNotification);
}
