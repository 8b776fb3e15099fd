/*
 * Checks how an open store page reacts to what happens around it: queued cabinet notices, pending
 * commands, key presses, connection states and the end of an update check. A test changes the
 * processor or a worker thread directly, posts an event or calls the page, pumps messages and then
 * looks at the modal window on top. Much of it rests on one rule: while a dialog is open, notices
 * and commands wait and stay stored. The connection and update workers are global and outlive a
 * test, so tests that alter their requests or lists put them back.
 */
#include "ui/store/VendariaEditorActionsFixture.h"

#include "ui/editor/MissingCabinetWindow.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/VandrelAnimButton.h"

#include <gtest/gtest.h>

using namespace storeactionstest;

namespace
{
// Searches depth first, because a dialog may nest its labels in other components. A label that is
// absent and one that is empty both give an empty text.
juce::String labelOf (juce::Component& window, const juce::String& name)
{
    for (auto* child : window.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == name)
            return label->getText();
        // An empty result from one branch means the search goes on with the next child.
        if (auto text = labelOf (*child, name); text.isNotEmpty())
            return text;
    }
    return {};
}

// All three modifiers belong to the shortcut; the command test also presses L with Ctrl alone and
// expects it to be ignored.
const juce::KeyPress
    logKey ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier,
            'l');
} // namespace

class VendariaEditorEventsTest : public StorePageTest
{
protected:
    // The two categories differ in size, so the number of cabinets shown tells which one is
    // selected: one for row 0, two for row 1.
    void SetUp() override
    {
        StorePageTest::SetUp();
        mCabs.add (cabinet (21, "North", 10.0f));
        mCabs.add (cabinet (22, "South", 12.0f));
        mCategories.add (category ("One", {21}));
        mCategories.add (category ("Both", {21, 22}));
        loadStore (mCabs, mCategories);
    }

    // The list is guarded by the processor's lock, so it is held for the add and released on
    // return, before any messages are pumped.
    void queueNotice (const juce::String& name, int code)
    {
        const juce::ScopedLock lock (processor().mCabinetNoticesLock);
        processor().mCabinetNotices.add ({name, code});
    }

    // Reads the size under the same lock, so the page's own handling of the list cannot interfere.
    int noticeCount()
    {
        const juce::ScopedLock lock (processor().mCabinetNoticesLock);
        return processor().mCabinetNotices.size();
    }

    juce::Array<StoreCabItem> mCabs;
    juce::Array<StoreCategory> mCategories;
};

TEST_F (VendariaEditorEventsTest, CabinetNoticesComeOneAfterAnother)
{
    auto& p = open();
    // Both are queued before any message is pumped, so the page finds two at its first look and
    // has to keep their order.
    queueNotice ("Lost.vur", CabinetNotice::kUserImpulseMissing);
    queueNotice ("Gone Cab", CabinetNotice::kCabinetMissing);

    const char* const texts[] = {
        "The \"Lost.vur\" user impulse file cannot be found on your computer.\n\nA default Pellamar cabinet has "
        "been loaded instead.\n",
        "The \"Gone Cab\" Pellamar cabinet cannot be found on your computer.\n\nA default Pellamar cabinet has been "
        "loaded instead.\n"};
    for (int i = 0; i < 2; ++i)
    {
        auto* window = waitForModal<PellamarMessageWindow>();
        ASSERT_NE (window, nullptr) << i;
        EXPECT_EQ (window->getName(), "Warning");
        EXPECT_EQ (labelOf (*window, "Label"), texts[i]);
        ASSERT_NE (window->getButton(), nullptr);
        EXPECT_EQ (window->getButton()->getButtonText(), "OK");
        // This flag marks the page's own notice window and must be down again once the last one is
        // answered.
        EXPECT_TRUE (p.mbNoticeWindowShown);
        // Only one at a time: the second waits while the first is open.
        pumpMessages (120);
        EXPECT_EQ (topModal(), window);
        // The notice on show stays in the list until it is answered. The count is 2 while the
        // first window is open, 1 after its answer, and 0 after the second.
        EXPECT_EQ (noticeCount(), 2 - i);
        answerModal (0);
        pumpMessages (10);
        EXPECT_EQ (noticeCount(), 1 - i);
    }
    // Gives the page time to show a window once more, which would happen if an answered notice
    // were still queued.
    pumpMessages (120);
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_FALSE (p.mbNoticeWindowShown);
}

TEST_F (VendariaEditorEventsTest, ANoticeWaitsForTheDialogOnShowAndForAPendingCommand)
{
    auto& p = open();
    // A dialog that has nothing to do with notices; it must hold them back just the same.
    p.showDialog (
        std::make_unique<PellamarMessageWindow> ("Other", "Other", "text", "OK", juce::Justification::centred),
        VendariaEditor::kWindowPlain);
    queueNotice ("Lost.vur", CabinetNotice::kUserImpulseMissing);
    pumpMessages (150);
    EXPECT_EQ (topModal()->getName(), "Other");
    // Still queued and not dropped, so it can appear once the other dialog is answered.
    EXPECT_EQ (noticeCount(), 1);
    answerModal (0);
    auto* window = waitForModal<PellamarMessageWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Warning");
    answerModal (0);
    pumpMessages (20);
    EXPECT_EQ (noticeCount(), 0);
}

TEST_F (VendariaEditorEventsTest, ACommandWaitsForTheModalDialog)
{
    auto& p = open();
    // True means the page used up the key.
    EXPECT_TRUE (p.keyPressed (logKey, &p));
    auto* log = waitForModal<PellamarLogWindow>();
    ASSERT_NE (log, nullptr);
    EXPECT_EQ (log->getName(), "Log Window");

    // While the log is the modal dialog: the code stays, the key does nothing more.
    processor().miPendingCommand = VandrelProcess::kCommandStoreNeedsNewerVersion;
    // False reports that nothing was shown, which is why the code must stay pending.
    EXPECT_FALSE (p.showCommandWindow (processor().miPendingCommand));
    pumpMessages (150);
    EXPECT_EQ (processor().miPendingCommand, VandrelProcess::kCommandStoreNeedsNewerVersion);
    // The key still counts as handled while the log is open, but the same window stays on top and
    // no second one is made.
    EXPECT_TRUE (p.keyPressed (logKey, &p));
    EXPECT_EQ (topModal(), log);

    answerModal (0);
    auto* error = waitForModal<PellamarMessageWindow>();
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (error->getName(), "Error!");
    EXPECT_EQ (labelOf (*error, "Title"), "Vendaria access error!");
    // Cleared when its window appears, not when it is answered; otherwise the same error would
    // come back after closing.
    EXPECT_EQ (processor().miPendingCommand, 0);
    answerModal (0);

    // Other keys are not the page's; an unknown code is consumed silently.
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 'l'), &p));
    EXPECT_FALSE (p.keyStateChanged (true, &p));
    // A code without a window must still be reset to 0, or it would remain pending for good.
    processor().miPendingCommand = 99;
    pumpMessages (120);
    EXPECT_EQ (processor().miPendingCommand, 0);
    EXPECT_EQ (topModal(), nullptr);
}

TEST_F (VendariaEditorEventsTest, ConnectionStatesShowTheirWindowAndPicture)
{
    auto& p = open();
    struct Case
    {
        int status;
        // Why the check was made: with -1 no window appears for any of the four states, with 0 a
        // failed connection gets one.
        int reason;
        bool online;
        int windowType; // -1 none
    };
    // The picture follows the status alone, the window also needs the reason. A refused sign-in
    // counts as online, since the store did answer. No reply and an unexpected reply are both
    // offline but lead to different windows.
    const Case cases[] = {
        {ConnectThread::kStatusNoReply, -1, false, -1},
        {ConnectThread::kStatusUnexpectedReply, -1, false, -1},
        {ConnectThread::kStatusRefused, -1, true, -1},
        {ConnectThread::kStatusSignedIn, -1, true, -1},
        {ConnectThread::kStatusNoReply, 0, false, VendariaEditor::kWindowNoConnection},
        {ConnectThread::kStatusUnexpectedReply, 0, false, VendariaEditor::kWindowConnectionError},
        {ConnectThread::kStatusRefused, 0, true, -1},
        {ConnectThread::kStatusSignedIn, 0, true, -1},
    };
    for (const auto& c : cases)
    {
        // Removes the window of the previous case, which would otherwise be taken for this one's.
        closeModals();
        p.miConnectionCheckReason = c.reason;
        // With a check pending, the answering states would go on to start an update check, which
        // is not wanted here.
        p.mbConnectionCheckPending = false;
        gConnectThread.miStatus = c.status;
        processor().mEventHandler.postEvent (kEventConnectionChanged, -1);
        pumpMessages (30);
        const auto& shown = p.getOnlineIndicator()->getImage();
        EXPECT_TRUE (shown.isValid());
        // Comparing two juce::Image objects asks whether they share the same pixel data, so this
        // tells which of the page's two pictures is in use.
        EXPECT_EQ (shown == p.mOnlineImage, c.online) << c.status << " " << c.reason;
        EXPECT_EQ (shown == p.mOfflineImage, !c.online) << c.status << " " << c.reason;
        const int type = topModal() != nullptr && p.mpModalManager != nullptr ? p.mpModalManager->miWindowType : -1;
        EXPECT_EQ (type, c.windowType) << c.status << " " << c.reason;
        if (c.windowType == VendariaEditor::kWindowNoConnection)
        {
            EXPECT_NE (dynamic_cast<CheckInternetWindow*> (topModal()), nullptr);
        }
        if (c.windowType == VendariaEditor::kWindowConnectionError)
        {
            EXPECT_EQ (topModal()->getName(), "Connection Error Window");
        }
    }
    closeModals();
}

TEST_F (VendariaEditorEventsTest, AnAnsweringStateGoesOnWithTheUpdateCheckAskedFor)
{
    auto& p = open();
    // Counts the passes of the update check, so a start shows even though nothing is found.
    UpdatePasses passes;
    p.miConnectionCheckReason = 0;
    p.mbConnectionCheckPending = true;
    // No answer: the window says so and the check stays pending.
    gConnectThread.miStatus = ConnectThread::kStatusNoReply;
    // Called directly instead of through an event, so the flag and the window can be checked at
    // once.
    p.showConnectionState();
    EXPECT_TRUE (p.mbConnectionCheckPending);
    EXPECT_NE (dynamic_cast<CheckInternetWindow*> (topModal()), nullptr);
    // Time for a wrongly started check to make a pass before the zero is tested.
    pumpMessages (200);
    EXPECT_EQ (passes.count, 0);
    closeModals();

    // The next answer starts it and hides the window shown.
    gConnectThread.miStatus = ConnectThread::kStatusRefused;
    p.showConnectionState();
    EXPECT_FALSE (p.mbConnectionCheckPending);
    EXPECT_TRUE (p.mbUpdateCheckPending);
    EXPECT_TRUE (pumpUntil ([&passes] { return passes.count > 0; }, 8000));
    // The first pass may be counted before the thread ends. Its end has to be awaited and messages
    // pumped after it, or the display would still be pending.
    pumpUntil ([] { return !gDownloadUpdateThread.isThreadRunning(); }, 8000);
    pumpMessages (50);
    // The update check found nothing: the pending display is cleared.
    EXPECT_FALSE (p.mbUpdateCheckPending);
}

TEST_F (VendariaEditorEventsTest, TheConnectionCheckAnswersByStatus)
{
    auto& p = open();
    struct Case
    {
        int status;
        bool answer, online;
        int windowType;
    };
    // The answer is true as soon as the store replies, even with a refusal. A connection that was
    // never tried is treated like one without a reply and gets the same window.
    const Case cases[] = {
        {ConnectThread::kStatusNoReply, false, false, VendariaEditor::kWindowNoConnection},
        {ConnectThread::kStatusUnexpectedReply, false, false, VendariaEditor::kWindowConnectionError},
        {ConnectThread::kStatusRefused, true, true, -1},
        {ConnectThread::kStatusSignedIn, true, true, -1},
        {ConnectThread::kStatusNotTried, false, false, VendariaEditor::kWindowNoConnection},
    };
    for (const auto& c : cases)
    {
        closeModals();
        // This is the fixture's setting for what the check will find, unlike the earlier tests,
        // which write the worker's status themselves.
        miConnectionStatus = c.status;
        EXPECT_EQ (p.checkConnection(), c.answer) << c.status;
        EXPECT_EQ (p.getOnlineIndicator()->getImage() == p.mOnlineImage, c.online) << c.status;
        pumpMessages (10);
        const int type = topModal() != nullptr && p.mpModalManager != nullptr ? p.mpModalManager->miWindowType : -1;
        EXPECT_EQ (type, c.windowType) << c.status;
    }
    closeModals();
}

TEST_F (VendariaEditorEventsTest, EventsReachTheirParts)
{
    letBrowserShow (mCabs);
    auto& p = open();

    // Lists rebuilt: the selected category stays selected and is rebuilt.
    p.getCategoryListBox()->selectRow (1);
    // Emptied so that the two cabinets found afterwards must come from the rebuild and not from
    // the selection above.
    p.maCabItems.clear();
    processor().mEventHandler.postEvent (kEventBrowserListsRebuilt, -1);
    pumpMessages (30);
    EXPECT_EQ (p.getCategoryListBox()->getSelectedRow(), 1);
    EXPECT_EQ (p.maCabItems.size(), 2);

    // Cabinet data for another channel in the cabinet view: the try button
    // stops following the download.
    p.showCabinet (0, false);
    // Started by hand in place of a running download, so the event has a timer to stop.
    p.getDownloadButton()->startTimer (50);
    processor().mEventHandler.postEvent (kEventCabinetDataReceived, 3);
    pumpMessages (30);
    EXPECT_FALSE (p.getDownloadButton()->isTimerRunning());

    // The preview channel's data: a try whose cabinet did not load is shown
    // as not finished, so that it can be tried again.
    auto* worker = processor().mpPreviewDownloadThread.get();
    p.msTriedCabName = "North";
    worker->mdProgress = 1.0;
    processor().mEventHandler.postEvent (kEventCabinetDataReceived, kPreviewChannel);
    pumpMessages (30);
    // The tried name is "North" but the preview cabinet does not carry it, so the finished
    // progress of 1.0 falls back to 0.0.
    EXPECT_EQ (worker->mdProgress.load(), 0.0);
    // Now both names agree, the try counts as loaded, and the same event must leave the progress
    // at 1.0.
    processor().mPreviewCabinet.CabName = "North";
    worker->mdProgress = 1.0;
    processor().mEventHandler.postEvent (kEventCabinetDataReceived, kPreviewChannel);
    pumpMessages (30);
    EXPECT_EQ (worker->mdProgress.load(), 1.0);
    processor().mPreviewCabinet.CabName = {};
}

TEST_F (VendariaEditorEventsTest, TheWelcomesToggleStopsItForGood)
{
    // The unticked round comes first and must leave the welcome switched on; the ticked round then
    // switches it off.
    for (bool dontShow : {false, true})
    {
        auto& p = open();
        processor().mbShowWelcomeVendariaWindow = true;
        p.showWelcome();
        auto* window = waitForModal<PellamarDialogWindow>();
        ASSERT_NE (window, nullptr);
        auto* toggle = findChild<juce::Button> (*window, "Don't Show again");
        ASSERT_NE (toggle, nullptr);
        // Sets the state without telling listeners, so the flag has to follow from the toggle's
        // state when the window is answered.
        toggle->setToggleState (dontShow, juce::dontSendNotification);
        answerModal (0);
        pumpMessages (20);
        EXPECT_EQ (processor().mbShowWelcomeVendariaWindow, !dontShow);
        EXPECT_FALSE (window->isVisible());
    }
}

TEST_F (VendariaEditorEventsTest, TheStartUpCheckAsksOnlyAReachableStore)
{
    struct Case
    {
        bool reachable, alerts, owned;
        bool checks;
    };
    // A check needs a reachable store and, besides that, either update alerts or an owned cabinet.
    // The first case has both reasons but no store, the second a store but no reason, and the last
    // two have one reason each.
    const Case cases[] = {
        {false, true, true, false},
        {true, false, false, false},
        {true, true, false, true},
        {true, false, true, true},
    };
    for (const auto& c : cases)
    {
        // Ends whatever the previous round left running and clears its requests, so that a pass or
        // a flag seen below belongs to this case.
        gDownloadUpdateThread.stop (2000);
        gDownloadUpdateThread.resetRequests();
        auto cabs = mCabs;
        cabs.getReference (0).mbBought = c.owned;
        loadStore (cabs, mCategories);
        // Reachability, alerts and owned cabinets are all set before the page opens, because
        // opening it is what triggers the start-up check.
        gbServerReachable = c.reachable;
        processor().mbUpdateAlerts = c.alerts;
        UpdatePasses passes;
        open();
        if (c.checks)
        {
            EXPECT_TRUE (pumpUntil ([&passes] { return passes.count > 0; }, 8000))
                << c.reachable << c.alerts << c.owned;
        }
        else
        {
            pumpMessages (200);
            EXPECT_EQ (passes.count, 0) << c.reachable << c.alerts << c.owned;
            // No pass alone could mean the worker was slow; the two flags show that no check was
            // even requested.
            EXPECT_FALSE (gDownloadUpdateThread.mbCheckPluginUpdate.load());
            EXPECT_FALSE (gDownloadUpdateThread.mbCheckCabinetUpdates.load());
        }
        // The page goes first, then the worker is stopped, so the next round opens a fresh page.
        mpPage.reset();
        gDownloadUpdateThread.stop (2000);
    }
    // A global that later tests also read, so it is put back to unreachable.
    gbServerReachable = false;
}

TEST_F (VendariaEditorEventsTest, TheEndOfAnUpdateCheckShowsMissingCabinetsOncePerProcess)
{
    auto& p = open();
    // The offer is remembered for the whole process, so a test run earlier could already have used
    // it up.
    VendariaEditor::resetOncePerProcessOffers();
    UpdateInfo missing;
    missing.kind = 1;
    missing.name = "Owned Cab";
    // Filled in by hand in place of a real check. The entry stays in the list for all three
    // attempts, so what differs between them is the waiting notice and the earlier showing.
    gDownloadUpdateThread.mCabUpdateList.add (missing);

    // Not while a cabinet notice waits.
    queueNotice ("Lost.vur", CabinetNotice::kUserImpulseMissing);
    p.showUpdateOrMissingCabinets();
    // The cast also gives null when there is no current window, so either outcome passes as long
    // as the missing-cabinets window is not the one shown.
    EXPECT_EQ (dynamic_cast<DownloadMissingCabWindow*> (p.mpCurrentWindow.get()), nullptr);
    {
        // The block releases the lock before closeModals is called.
        const juce::ScopedLock lock (processor().mCabinetNoticesLock);
        processor().mCabinetNotices.clear();
    }
    closeModals();

    // Raised by hand so that the finished event has a pending display to clear.
    p.mbUpdateCheckPending = true;
    processor().mEventHandler.postEvent (kEventUpdateCheckFinished, -1);
    auto* window = waitForModal<DownloadMissingCabWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (p.mpModalManager != nullptr ? p.mpModalManager->miWindowType : -1,
               VendariaEditor::kWindowMissingCabinets);
    EXPECT_FALSE (p.mbUpdateCheckPending);
    closeModals();

    // Once per process: the next check's end shows nothing more.
    p.showUpdateOrMissingCabinets();
    // The missing cabinet is still listed, so the empty screen comes from the once-per-process
    // rule and not from a lack of anything to show.
    EXPECT_EQ (topModal(), nullptr);
    // List and offer are global; left as they are, they would change what later tests see.
    gDownloadUpdateThread.mCabUpdateList.clear();
    VendariaEditor::resetOncePerProcessOffers();
}
