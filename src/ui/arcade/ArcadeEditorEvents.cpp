// The Arcade page's timer, the processor's events and commands, the keys and
// the results of the page's dialogs.
#include "ui/arcade/ArcadeEditor.h"

#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/InternetInfosThread.h"
#include "ui/editor/MissingCabinetWindow.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/PellamarDialogWindow.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelRotaryVuMeter.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
// Once per process: the automatic update offer and the missing-cabinet window.
bool gbUpdatePromptShown = false;
bool gbMissingCabinetsShown = false;

const char* const kDownloadFailedText = "Download failed!";

// The knobs that follow their host value: descriptor and the range the
// normalised value spans on the knob.
struct KnobRange
{
    int descriptor;
    double range;
};
// The descriptor doubles as the index into maParamWidgets for a side. The position is the knob's
// minimum plus value times range: a host value of 0.5 for kDescInputLevel puts that knob 12 above
// its minimum.
constexpr KnobRange kFollowedKnobs[] = {
    {kDescInputLevel, 24.0},        {kDescArcadePowerAmp, 30.0}, {kDescArcadeDistance, 44.0},
    {kDescArcadeTone, 44.0},        {kDescArcadeContour, 40.0},  {kDescArcadeHarmonics, 44.0},
    {kDescArcadeCompression, 35.0}, {kDescArcadeLevel, 95.0},    {kDescChannelPan, 126.0}};

// Whether a knob's value is at least half a step away from the wanted one.
bool isOff (const juce::Slider& knob, double wanted)
{
    // With an interval of 1, a difference of 0.5 counts as off and 0.4 does not, so rounding to
    // the knob's steps causes no endless updates. An interval of 0 makes this true for every
    // value.
    return std::abs (knob.getValue() - wanted) >= knob.getInterval() * 0.5;
}
} // namespace

// Both flags live outside the editor, so closing and reopening the page does not bring the offers
// back. Clearing them here lets both appear once more in the same process.
void ArcadeEditor::resetOncePerProcessOffers()
{
    gbUpdatePromptShown = false;
    gbMissingCabinetsShown = false;
}

//==============================================================================
void ArcadeEditor::timerCallback()
{
    auto& p = *mpProcessor;
    // Zero means no command is pending. The code is handed on as it is and is not cleared here.
    if (p.miPendingCommand != 0)
        showCommandWindow (p.miPendingCommand);

    showNextCabinetNotice();

    if (mpWaitIcon != nullptr)
    {
        auto& filter = p.mFilterThread;
        // The second half covers the time when the online information is still being fetched and
        // the filter thread has not yet been given its online items.
        const bool busy =
            filter.getPassState() == 1 || (gInternetInfosThread.isThreadRunning() && !filter.mbOnlineItemsSet.load());
        mpWaitIcon->setVisible (busy);
    }

    if (!followHostParameters())
        return; // "Arcade Mode" went off: this page is on its way out

    updateStoreButtonImages();

    // The exchange reads and clears the flag in one step, so a block finishing after it marks the
    // meters fresh again for the next tick instead of being lost.
    if (p.mbMetersFresh.exchange (false))
    {
        const float inL = p.takeMeterPeak (0), inR = p.takeMeterPeak (1);
        const float outL = p.takeMeterPeak (2), outR = p.takeMeterPeak (3);
        mpInputLedMeter[0]->setLevel (inL);
        mpInputLedMeter[1]->setLevel (inR);
        mpOutputVuMeter[0]->setLevel (outL);
        mpOutputVuMeter[1]->setLevel (outR);
    }
    else
    {
        // No block since the last tick: the meters fall.
        for (int s = 0; s < 2; ++s)
        {
            mpInputLedMeter[s]->setLevel (0.0f);
            mpOutputVuMeter[s]->setLevel (0.0f);
        }
    }

    // Comparing the preset is done on every tenth tick that gets this far. Ticks that returned
    // early above are not counted.
    if (++miTimerTicks >= 10)
    {
        updatePresetModifiedMark();
        miTimerTicks = 0;
    }

    // A microphone picture can become valid after the last layout, which leaves its component with
    // no height and so invisible. Laying the page out again gives it its bounds; one pass serves
    // both sides, hence the break.
    for (int s = 0; s < 2; ++s)
        if (p.getCabSelected (s).isCabinet && mpMicAndStand[s]->getImage().isValid() &&
            mpMicAndStand[s]->getHeight() == 0)
        {
            resized();
            break;
        }
}

// Pulls the host's values into the widgets, writing only where they differ. The widgets are set
// without notification, so a value coming from the host is not sent back to it as if the user had
// moved the control. Returns false once Arcade mode is off, and the caller must then leave the
// page alone.
bool ArcadeEditor::followHostParameters()
{
    for (int s = 0; s < 2; ++s)
    {
        for (const auto& knob : kFollowedKnobs)
            if (auto* w = dynamic_cast<juce::Slider*> (maParamWidgets[s][knob.descriptor]))
            {
                const double wanted = getChannelParameter (s, knob.descriptor) * knob.range + w->getMinimum();
                if (isOff (*w, wanted))
                    w->setValue (wanted, juce::dontSendNotification);
            }

        if (auto* w = dynamic_cast<juce::Slider*> (maParamWidgets[s][kDescCompMakeUp]))
        {
            // Unlike the knobs in the table, this one has no minimum added: a host value of 0.5
            // gives 31.5.
            const double wanted = 63.0 * getChannelParameter (s, kDescCompMakeUp);
            if (isOff (*w, wanted))
                w->setValue (wanted, juce::dontSendNotification);
        }

        // The mode is read from side 0 alone, and a value that rounds to 0 counts as off. Side 1
        // is then not visited at all.
        if (s == 0 && juce::roundToInt (getChannelParameter (0, kDescArcadeMode)) == 0)
        {
            mpProcessor->setArcadeMode (false, true);
            return false;
        }

        updateCabinetDisplay (s);

        if (auto* box = mpMicBox[s]; box != nullptr)
        {
            // Maps the value to item ids 1 to 8: 0.0 gives 1, 0.5 gives 5, and 1.0 would give 9,
            // which the limit brings back to 8.
            const int wanted = juce::jmin ((int)(getChannelParameter (s, kDescMikingMicrophone) * 8.0f + 1.0f), 8);
            // Id 0 means the box has no selection, and such a box is left as it is.
            if (box->getSelectedId() != 0 && box->getSelectedId() != wanted)
                box->setSelectedId (wanted, juce::dontSendNotification);
        }

        if (auto* destroy = mpDestroyButton[s]; destroy != nullptr)
        {
            const bool on = getChannelParameter (s, kDescArcadeDestroy) > 0.5f;
            if (destroy->getToggleState() != on)
            {
                destroy->setToggleState (on, juce::dontSendNotification);
                // The knob's scale depends on this switch, so it is exchanged only when the switch
                // really changes, not on every tick.
                mpHarmonicsSlider[s]->setOverlayStrip (on ? mHarmonicsDestroyScale : mHarmonicsScale, 45, false);
                mpHarmonicsSlider[s]->repaint();
            }
        }

        if (auto* mute = mpMuteButton[s]; mute != nullptr)
        {
            const bool on = getChannelParameter (s, kDescChannelMute) > 0.5f;
            if (mute->getToggleState() != on)
            {
                mute->setToggleState (on, juce::dontSendNotification);
                updateOutputMeterFaces();
            }
        }
    }
    return true;
}

// Runs for each side on every timer tick, so it has to be cheap when nothing has changed. The host
// value is corrected first, even while the menu is open; the wait label comes next, because a
// download can progress while the entry stays the same; the rest runs only for a new entry.
void ArcadeEditor::updateCabinetDisplay (int side)
{
    const int s = side & 1;
    auto& p = *mpProcessor;
    const auto e = p.getCabSelected (s);

    // A user impulse chosen on the simulation page: the Arcade side has no
    // such entry and plays the first cabinet. An entry not yet known (the
    // browser still filling) changes nothing.
    if (e.valid && !e.isCabinet && getChannelParameter (s, kDescMikingCabinet) != 0.0f)
        writeHostParameter (hostIndexFor (s, kDescMikingCabinet), 0.0f);

    auto* box = mpCabBox[s];
    // While the user is choosing from the open menu, the box and its surroundings must not change
    // underneath it.
    if (box->isPopupShowing())
        return;

    updateWaitLabel (s, e);

    // The text in the box serves as the change detector: when it already matches the selected
    // entry, the remaining work is skipped. An empty list or an entry that is no cabinet also ends
    // here.
    if (box->getText() == e.name || box->getNumItems() == 0 || !e.isCabinet)
        return;
    auto clearTooltips = [&]
    {
        box->setTooltip ({});
        mpArrows[s][2]->setTooltip ({});
        mpArrows[s][3]->setTooltip ({});
    };
    auto showMicrophoneBox = [&] (bool shown)
    {
        mpMicBox[s]->setVisible (shown);
        mpArrows[s][4]->setVisible (shown);
        mpArrows[s][5]->setVisible (shown);
    };
    if (e.location == 1)
    {
        // This branch does not touch the wait label, since updateWaitLabel has just decided it for
        // an entry with location 1. The other two branches hide it.
        showMicrophoneBox (true);
        updateCartButtons (s);
        clearTooltips();
    }
    else if (juce::roundToInt (getChannelParameter (s, kDescMikingCabinet) * 1000.0f) == 1000)
    {
        // The side refresh shows the microphones of a cabinet; this value
        // names none, so they are hidden after it.
        updateCartButtons (s);
        showMicrophoneBox (false);
        mpWaitLabel[s]->setVisible (false);
    }
    else
    {
        showMicrophoneBox (true);
        updateCartButtons (s);
        clearTooltips();
        mpWaitLabel[s]->setVisible (false);
    }
    // Set last, because clearTooltips may have emptied it. A name of 13 characters or more gets a
    // tooltip with its full text; a shorter one gets an empty string, which removes the tooltip of
    // the previous entry.
    box->setTooltip (e.name.length() > 12 ? e.name : juce::String());
    repaint();
}

// Chooses between three states: connecting, failed or hidden. A side is waiting while its selected
// cabinet has location 1 and the cabinet loaded in the processor still bears another name.
void ArcadeEditor::updateWaitLabel (int side, const CabinetListItem& e)
{
    const int s = side & 1;
    auto* label = mpWaitLabel[s];
    auto* download = mpProcessor->mpPreviewDownloadThread.get();
    const auto loadedName = mpProcessor->getChannelCabinet (s).CabName;
    const bool waiting = e.valid && e.isCabinet && e.location == 1 && loadedName != e.name;
    // One download thread serves both sides, so its channel is compared too; otherwise a download
    // for one side would show the message on the other.
    if (waiting && download != nullptr && download->isThreadRunning() && download->miChannel.load() == s)
    {
        label->setText ("Connecting to server...", juce::dontSendNotification);
        label->setVisible (true);
        return;
    }

    // A download that ended without the cabinet says so, until the entry changes.
    if (mbDownloadWatched[s])
    {
        // Cleared before the outcome is judged, so the end of a download is handled once and the
        // failure is logged once rather than on every tick.
        mbDownloadWatched[s] = false;
        if (waiting && (download == nullptr || !download->isDownloadOk()))
        {
            msFailedDownload[s] = e.name;
            writeLogAlways (gsLogText, "ArcadeEditor: download of %s failed", e.name.toRawUTF8());
            juce::MouseCursor::hideWaitCursor();
        }
    }
    // The failed name is remembered so the message survives later ticks. Selecting another cabinet
    // makes the names differ and falls through to the clearing below, so returning to the first
    // one later does not revive the old message.
    if (waiting && msFailedDownload[s].isNotEmpty() && msFailedDownload[s] == e.name)
    {
        label->setText (kDownloadFailedText, juce::dontSendNotification);
        label->setVisible (true);
        return;
    }
    msFailedDownload[s].clear();
    label->setVisible (false);
}

//==============================================================================
void ArcadeEditor::handleAsyncEvent (int type, int argument)
{
    switch (type)
    {
        case kEventBrowserListsRebuilt:
            syncSideWithLists (0);
            syncSideWithLists (1);
            break;
        case kEventConnectionChanged:
            showConnectionState();
            break;
        case kEventStoreInfoLoaded:
            onStoreInfoLoaded();
            break;
        case kEventCabinetDataReceived:
            // The argument is used as a side index into the arrays below, so any other value is
            // ignored.
            if (argument != 0 && argument != 1)
                break;
            mpWaitLabel[argument]->setVisible (false);
            // The watch ends here because the data has arrived; left set, the next tick could
            // still examine the finished download and take it for a failure.
            mbDownloadWatched[argument] = false;
            msFailedDownload[argument].clear();
            showCabinetPicture (argument, false);
            updateCartButtons (argument);
            buildCabinetMenu (argument);
            repaint();
            break;
        case kEventMicSlotsChanged:
            updateCartButtons (0);
            updateCartButtons (1);
            break;
        case kEventUpdateCheckFinished:
            showUpdateOrMissingCabinets();
            break;
        default:
            break;
    }
}

//==============================================================================
bool ArcadeEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // The comparison is exact within the keyboard modifiers, so Ctrl+Shift+F does not match. Mouse
    // button flags are masked out and have no influence.
    const bool onlyCtrl =
        (mods.getRawFlags() & juce::ModifierKeys::allKeyboardModifiers) == juce::ModifierKeys::ctrlModifier;
    // Accepts both cases: 'F' is 70 and becomes 102 when lowered. The range check keeps larger
    // codes for special keys out of the character conversion.
    const bool isF = code == 102 ||
                     (code >= 0 && code < 256 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)code) == 'f');
    if (onlyCtrl && isF)
    {
        // Both panels are switched before the focus is requested, as JUCE gives keyboard focus
        // only to a component that is showing.
        showBrowserPanel (0, 2);
        showBrowserPanel (1, 2);
        if (mpSearchField != nullptr)
        {
            mpSearchField->selectAll();
            mpSearchField->grabKeyboardFocus();
        }
        return true;
    }

    if (!pagecommon::isLogWindowKey (key))
        return false;
    // With a modal dialog open no log window is added, yet the key still counts as handled and is
    // not passed on.
    if (!isDialogModal())
        showDialog (PellamarLogWindow::createForPluginLog(), kWindowPlain);
    return true;
}

bool ArcadeEditor::keyStateChanged (bool, juce::Component*)
{
    return false;
}

//==============================================================================
bool ArcadeEditor::isDialogModal() const
{
    return pagecommon::isDialogModal (*this);
}

bool ArcadeEditor::isDialogVisible() const
{
    return pagecommon::isDialogVisible (*this);
}

void ArcadeEditor::forgetUnansweredWindow()
{
    // A notice taken off screen before its answer stays queued and comes
    // again at a later tick; a wait window taken off is no longer open.
    mbNoticeWindowShown = false;
    // The returned type tells which window was cancelled, so that only the state belonging to it
    // is undone. An abandoned size question is settled as if answered with 0.
    const int type = pagecommon::cancelUnansweredWindow (*this);
    if (type == kWindowStoreWait)
    {
        mbWaitWindowOpen = false;
        mWaitWindow = nullptr;
    }
    else if (type == kWindowSizeQuestion)
        answerGuiSizeWarning (0);
}

void ArcadeEditor::hideCurrentWindow()
{
    pagecommon::hideCurrentWindow (*this, [this] { forgetUnansweredWindow(); });
}

bool ArcadeEditor::showCommandWindow (int code)
{
    return pagecommon::showStoreCommandWindow (*this, code, "ArcadeEditor");
}

void ArcadeEditor::showNextCabinetNotice()
{
    pagecommon::showNextCabinetNotice (*this, *mpProcessor, mbNoticeWindowShown, "Close");
}

void ArcadeEditor::modalResult (int windowType, int result)
{
    // The GUI-size warning belongs to the controls.
    if (windowType == kWindowSizeQuestion)
        return answerGuiSizeWarning (result);

    // Whatever ends it, the wait window is no longer open: a later store
    // event must not end a dialog opened since.
    if (windowType == kWindowStoreWait)
    {
        mbWaitWindowOpen = false;
        mWaitWindow = nullptr;
    }
    // A result of -1 carries no answer: the current window is not hidden here and a cabinet notice
    // stays in the queue. The wait window's state has already been reset above, as that must
    // happen for every result.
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
            // The answered notice leaves the queue before the flag is cleared, so the next tick
            // can show the following notice and not the same one again.
            mpProcessor->popCabinetNotice();
            mbNoticeWindowShown = false;
            break;
        case kWindowStoreWait:
            // Any result but 0 asks for the other editor page. With 0 the user stays here, so the
            // button is released, without notification to keep its click handling from running.
            if (result != 0)
                mpProcessor->requestEditorPage (true);
            else if (mpVendariaButton != nullptr)
                mpVendariaButton->setToggleState (false, juce::dontSendNotification);
            break;
        default:
            break;
    }
}

//==============================================================================
void ArcadeEditor::showConnectionWindow (int status)
{
    pagecommon::showConnectionWindow (*this, status);
}

void ArcadeEditor::showConnectionState()
{
    // The page has no update panel nor online indicator.
    pagecommon::showConnectionState (*this, nullptr, gbUpdatePromptShown, [] (bool) {});
}

bool ArcadeEditor::checkConnection()
{
    // The check is synchronous and holds up the calling thread until it answers or times out,
    // hence the wait cursor. It is taken away before the answer is handled, which may open a
    // window.
    juce::MouseCursor::showWaitCursor();
    const int status = gConnectThread.verifyPrestashopInfosSync (gsRequestLogin.get(), gsRequestPassword.get(),
                                                                 ConnectThread::kQuickCheckTimeoutMs);
    juce::MouseCursor::hideWaitCursor();
    return pagecommon::answerConnectionTest (*this, status, [] (bool) {});
}

void ArcadeEditor::showUpdateOrMissingCabinets()
{
    // The page has no update panel: the offer and "no update" go to the log.
    pagecommon::showUpdateOrMissingCabinets (*this, nullptr, gbUpdatePromptShown, gbMissingCabinetsShown);
}

void ArcadeEditor::showCheckOutWindow()
{
    // makeStoreWindow can return nothing, and then no dialog opens. Otherwise ownership passes to
    // showDialog.
    if (auto window = makeStoreWindow (2))
        showDialog (std::move (window), kWindowCheckOut);
}

void ArcadeEditor::showDownloadMissingCabWindow()
{
    showDialog (std::make_unique<DownloadMissingCabWindow>(), kWindowMissingCabinets);
}
