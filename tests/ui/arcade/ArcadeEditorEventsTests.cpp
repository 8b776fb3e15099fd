// What reaches the Arcade page from outside its controls: host automation
// within one tick, "Arcade Mode" off, the meters, the processor's events,
// command codes, the sign-in's state and the end of an update check, the keys
// and the store wait window's answer.
#include "ArcadeBrowserFixture.h"

#include "core/ParameterTables.h"
#include "network/DownloadUpdateThread.h"
#include "ui/editor/MissingCabinetWindow.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/VandrelRotaryVuMeter.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <functional>

namespace
{
using arcadetest::ArcadeBrowserTest;

// Drives the page as a host does, through the processor, and then lets the message loop run so
// that the page's timer can pick the change up. The tests pair setHost with a tick or a pumpUntil
// before they look at the result.
class ArcadeEventsTest : public ArcadeBrowserTest
{
protected:
    // The value is the host's normalised one, 0 to 1. The index covers both sides: descriptor d is
    // index d on side A and d + 70 on side B, so 137 is descriptor 67 of side B. Unlike plain
    // setParameter, this call also tells the host's listeners.
    void setHost (int index, float value)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        processor().setParameterNotifyingHost (index, value);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    // Two ticks and a little more.
    void tick() { pumpMessages (120); }
};

// Each case has a page of its own that is opened before the host writes, so the value has to
// arrive through the tick and not through the page's start-up.
TEST_F (ArcadeEventsTest, HostAutomationShowsOnTheControlsWithinATick)
{
    struct Case
    {
        const char* name;
        int index;
        float value;
        std::function<void (ArcadeEditor&)> check;
    };
    // The cast gives null for a widget that is not a slider and the checks dereference the result
    // at once, so pass slider descriptors alone.
    auto knob = [] (ArcadeEditor& p, int side, int d)
    { return dynamic_cast<juce::Slider*> (p.getParamWidget (side, d)); };
    // The expected numbers are the control's range times the host value. The level spans 95, so
    // 0.5 shows 47.5. The make-up spans 63 but its knob stops at 36, so 1.0 shows 36 while 0.25
    // shows 63 x 0.25 = 15.75.
    const Case cases[] = {
        {"level of side B", 137, 0.5f, [&] (ArcadeEditor& p) { EXPECT_NEAR (knob (p, 1, 67)->getValue(), 47.5, 1.0); }},
        {"input boost shows parameter 0 on both sides", 0, 0.5f,
         [&] (ArcadeEditor& p)
         {
             // Parameter 0 is one global input level without a twin at index 70, so a single write
             // has to move both knobs, here to 24 x 0.5 = 12.
             EXPECT_NEAR (knob (p, 0, 0)->getValue(), 12.0, 0.2);
             EXPECT_NEAR (knob (p, 1, 0)->getValue(), 12.0, 0.2);
         }},
        {"make-up at the top", 34, 1.0f,
         [&] (ArcadeEditor& p) { EXPECT_NEAR (knob (p, 0, 34)->getValue(), 36.0, 1e-6); }},
        {"make-up part way", 104, 0.25f,
         [&] (ArcadeEditor& p) { EXPECT_NEAR (knob (p, 1, 34)->getValue(), 15.75, 0.5); }},
        {"tone of side A", 62, 1.0f,
         [&] (ArcadeEditor& p)
         { EXPECT_NEAR (knob (p, 0, 62)->getValue(), 44.0 + knob (p, 0, 62)->getMinimum(), 0.5); }},
        {"destroy on", 65, 1.0f, [] (ArcadeEditor& p) { EXPECT_TRUE (p.mpDestroyButton[0]->getToggleState()); }},
        {"mute of side B", 139, 1.0f,
         [] (ArcadeEditor& p)
         {
             // Index 139 is descriptor 69 of side B: the button and the meter's face change
             // together there, while side A's button stays off.
             EXPECT_TRUE (p.mpMuteButton[1]->getToggleState());
             EXPECT_TRUE (p.mpOutputVuMeterImage[1]->getImage() ==
                          getInterfacePicture ("arcade_output_meter_face_muted.png"));
             EXPECT_FALSE (p.mpMuteButton[0]->getToggleState());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& page = open (0.5f);
        setHost (c.index, c.value);
        tick();
        c.check (page);
        // The editor has to go before the next open(), because JUCE's createEditorIfNeeded hands
        // back an editor that is still active. The short pump then runs what closing left in the
        // queue.
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEventsTest, TheMicrophoneBoxFollowsItsParameterOnlyWhileItHasASelection)
{
    struct Case
    {
        float value;
        int selectedBefore;
        int expected;
    };
    // Ids 1 to 8 spread over the host's 0 to 1: 0.0 gives the first, 0.5 the fifth and 1.0 the
    // last. In the last case the box starts at id 0, JUCE's value for no selection, and has to
    // stay there.
    for (const auto& c : {Case{1.0f, 1, 8}, Case{0.5f, 1, 5}, Case{0.0f, 4, 1}, Case{0.5f, 0, 0}})
    {
        SCOPED_TRACE (juce::String (c.value) + " " + juce::String (c.selectedBefore));
        auto& page = open (0.5f);
        auto* box = page.mpMicBox[1];
        // Whatever the box held is replaced by eight known ids. Nothing is notified, so the refill
        // is not taken for a choice by the user. The box is side B's, which is why the host index
        // below is 11 + 70 = 81.
        box->clear (juce::dontSendNotification);
        for (int id = 1; id <= 8; ++id)
            box->addItem ("Mic " + juce::String (id), id);
        box->setSelectedId (c.selectedBefore, juce::dontSendNotification);
        setHost (81, c.value);
        tick();
        EXPECT_EQ (box->getSelectedId(), c.expected);
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEventsTest, ArcadeModeOffFromTheHostSwitchesToTheSimulationPage)
{
    // The returned page is not kept, because the switch replaces the frame's content and a
    // reference to the old page would dangle. The condition below asks frame() again at each poll
    // for the same reason.
    open (0.5f);
    setHost (kDescArcadeMode, 0.0f);
    ASSERT_TRUE (pumpUntil (
        [this] { return frame() != nullptr && dynamic_cast<SimulationInterface*> (frame()->getContent()) != nullptr; },
        3000));
    EXPECT_FALSE (processor().isArcadeMode());
}

TEST_F (ArcadeEventsTest, WithoutAudioTheMetersShowNothing)
{
    auto& page = open (0.5f);
    // The LED meter's resting level is read from the page before any meter is raised, so the test
    // does not depend on its number. The needle meter rests at frame 0.
    const int silentLed = page.mpInputLedMeter[1]->getShownLevel();
    page.mpInputLedMeter[0]->setLevel (0.9f);
    page.mpOutputVuMeter[1]->setLevel (0.9f);
    processor().mbMetersFresh = false;
    // The meters fall back to rest within their release.
    pumpMessages (2500);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (page.mpInputLedMeter[s]->getShownLevel(), silentLed) << s;
        EXPECT_EQ (page.mpOutputVuMeter[s]->getShownFrame(), 0) << s;
    }
}

// A user impulse is not a cabinet of the list, so the page has to move side A's cabinet parameter,
// index 10, back to 0, and do it by a host write that automation can record.
TEST_F (ArcadeEventsTest, AUserImpulseOnTheSimulationPagePutsTheSideOnTheFirstCabinetThroughTheHost)
{
    auto& page = open (0.5f);
    CabinetListItem impulse;
    impulse.valid = true;
    impulse.isCabinet = false;
    impulse.name = "room.wav";
    impulse.instrumentType = 2;
    impulse.location = 0;
    // Starting away from 0 makes the correction visible. The host's record is cleared straight
    // afterwards, so that this write is not counted as one of the page's.
    setHost (10, 0.004f);
    host().clear();
    processor().setCabSelected (impulse, 0);
    tick();
    EXPECT_EQ (hostValue (10), 0.0f);
    EXPECT_FALSE (host().eventsOf (10).empty());
    // And no further writes once it is there.
    host().clear();
    // The impulse is still selected at this tick, so a page that wrote without comparing first
    // would send the host an event again and again for a value that is already 0.
    tick();
    EXPECT_TRUE (host().eventsOf (10).empty());
    (void)page;
}

TEST_F (ArcadeEventsTest, CtrlFOpensBothCabinetListsAndSelectsTheSearchText)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int key;
        bool used;
    };
    // Both letter cases count because the key code can arrive as either. Control has to be the one
    // modifier: with Shift added, or with no modifier at all, the key is left for others.
    const Case cases[] = {
        {juce::ModifierKeys::ctrlModifier, 'f', true},
        {juce::ModifierKeys::ctrlModifier, 'F', true},
        {juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'F', false},
        {juce::ModifierKeys::noModifiers, 'f', false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& page = open (0.5f);
        page.mpSearchField->setText ("vintage", false);
        // The handler is called directly, so keyboard focus plays no part, and its return value
        // tells whether the page used the key up. A used key leaves both panels in state 2, an
        // unused one leaves them in state 0.
        const bool used = page.keyPressed (juce::KeyPress (c.key, c.mods, 0), &page);
        EXPECT_EQ (used, c.used);
        EXPECT_EQ (page.getPanelState (0), c.used ? 2 : 0);
        EXPECT_EQ (page.getPanelState (1), c.used ? 2 : 0);
        if (c.used)
        {
            // The search text "vintage" has seven letters, so a full selection is the range 0 to
            // 7.
            EXPECT_EQ (page.mpSearchField->getHighlightedRegion(), juce::Range<int> (0, 7));
        }
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEventsTest, TheEventsRefreshOnlyTheirChannelsSide)
{
    auto& page = open (0.5f);
    for (int s = 0; s < 2; ++s)
    {
        // Both labels are shown by hand, so a label that disappears later proves that its side was
        // refreshed.
        page.getWaitLabel (s)->setText ("Connecting to server...", juce::dontSendNotification);
        page.getWaitLabel (s)->setVisible (true);
    }
    // A channel the page does not show changes nothing.
    page.handleAsyncEvent (kEventCabinetDataReceived, 7);
    page.handleAsyncEvent (kEventCabinetDataReceived, 20);
    EXPECT_TRUE (page.getWaitLabel (0)->isVisible());
    EXPECT_TRUE (page.getWaitLabel (1)->isVisible());
    // Channel 1 is side B, so its label alone goes. The events are passed straight to the page,
    // which is why no messages are pumped before the checks.
    page.handleAsyncEvent (kEventCabinetDataReceived, 1);
    EXPECT_TRUE (page.getWaitLabel (0)->isVisible());
    EXPECT_FALSE (page.getWaitLabel (1)->isVisible());
    // An event code the page does not know leaves nothing to check; the call just has to return.
    page.handleAsyncEvent (99, 0);
}

TEST_F (ArcadeEventsTest, TheStoreCommandShowsItsMessageAndOtherCodesAreConsumed)
{
    auto& page = open (0.5f);
    // The page has no action for code 9, yet it sets the slot back to 0, which frees it for the
    // next command.
    processor().miPendingCommand = 9;
    tick();
    EXPECT_EQ (processor().miPendingCommand, 0);
    EXPECT_EQ (page.mpCurrentWindow, nullptr);

    processor().miPendingCommand = VandrelProcess::kCommandStoreNeedsNewerVersion;
    tick();
    EXPECT_EQ (processor().miPendingCommand, 0);
    // This has to be an ASSERT, as the next line dereferences the window.
    ASSERT_NE (page.mpCurrentWindow, nullptr);
    EXPECT_TRUE (page.mpCurrentWindow->isVisible());
    // While it is modal a new code waits.
    processor().miPendingCommand = VandrelProcess::kCommandStoreNeedsNewerVersion;
    tick();
    EXPECT_EQ (processor().miPendingCommand, VandrelProcess::kCommandStoreNeedsNewerVersion);
    answerModal (0);
    pumpMessages (20);
    // The waiting code is withdrawn, or a later tick could open the message again.
    processor().miPendingCommand = 0;
}

TEST_F (ArcadeEventsTest, ACancelledWaitWindowLeavesALaterStoreEventAloneWithTheNextDialog)
{
    auto& page = open (0.5f);
    // The store starts as not loaded, so the change to loaded further down is what the event
    // reports.
    gInternetInfosThread.giStoreInfoState = 0;
    gInternetInfosThread.mbStoreInfoLoaded = false;
    processor().mbStorePageRequested = false;

    auto wait = std::make_unique<PellamarMessageWindow> ("Wait", "Please wait", "Loading the store", "Cancel",
                                                         juce::Justification::centred);
    // The raw pointer has to be taken before the move below, which leaves wait empty. The page's
    // record of the window and its open flag are set by hand here, in place of a click on the
    // store button.
    page.mWaitWindow = wait.get();
    page.mbWaitWindowOpen = true;
    page.showDialog (std::move (wait), ArcadeEditor::kWindowStoreWait);
    answerModal (0);
    pumpMessages (20);
    EXPECT_FALSE (page.mbWaitWindowOpen);
    EXPECT_FALSE (page.mpVendariaButton->getToggleState());

    // Another dialog; then the store's lists arrive.
    page.showDialog (std::make_unique<PellamarMessageWindow> ("Other", "Other", "Something else", "Close",
                                                              juce::Justification::centred),
                     ArcadeEditor::kWindowPlain);
    // Kept so that the check after the event can tell this very dialog from a replacement.
    auto* other = page.mpCurrentWindow.get();
    gInternetInfosThread.giStoreInfoState = 2;
    gInternetInfosThread.mbStoreInfoLoaded = true;
    page.handleAsyncEvent (kEventStoreInfoLoaded, -1);
    pumpMessages (150);
    EXPECT_EQ (page.mpCurrentWindow.get(), other);
    // With false, JUCE looks through its whole stack of modal components and not just at the top
    // one.
    EXPECT_TRUE (other->isCurrentlyModal (false));
    EXPECT_FALSE (processor().mbStorePageRequested.load());
    answerModal (0);
    pumpMessages (20);
}

TEST_F (ArcadeEventsTest, AWaitWindowEndedByTheStoreOpensTheStorePage)
{
    auto& page = open (0.5f);
    gInternetInfosThread.giStoreInfoState = 0;
    gInternetInfosThread.mbStoreInfoLoaded = false;
    processor().mbStorePageRequested = false;
    auto wait = std::make_unique<PellamarMessageWindow> ("Wait", "Please wait", "Loading the store", "Cancel",
                                                         juce::Justification::centred);
    page.mWaitWindow = wait.get();
    page.mbWaitWindowOpen = true;
    page.showDialog (std::move (wait), ArcadeEditor::kWindowStoreWait);
    gInternetInfosThread.giStoreInfoState = 2;
    gInternetInfosThread.mbStoreInfoLoaded = true;
    // Here the event comes while the wait window is still open and nobody has answered it, so the
    // lists' arrival leads on to the store page.
    page.handleAsyncEvent (kEventStoreInfoLoaded, -1);
    pumpMessages (50);
    EXPECT_TRUE (processor().mbStorePageRequested.load());
    // The page is closed before the request is withdrawn, so the messages pumped last find no
    // editor.
    mpEditor.reset();
    processor().mbStorePageRequested = false;
    pumpMessages (150);
}

// The page has no update panel: a failure it asked about shows the
// connection window, and the sign-in's answer ends the page's own checks
// without starting an update check.
TEST_F (ArcadeEventsTest, TheSignInsStateShowsAWindowOnlyForACheckThePageAsked)
{
    auto& page = open (0.5f);
    // The sign-in's status belongs to the process, so it is saved here and put back after the last
    // case.
    const int savedStatus = gConnectThread.miStatus.load();
    struct Case
    {
        int status, reason;
        bool pending;
        int windowType; // -1 none
        bool pendingAfter;
    };
    // A missing or unexpected reply shows its window only if a check was pending, and the check
    // then stays pending. A refusal ends it without a window, and a sign-in not yet tried changes
    // nothing.
    const Case cases[] = {
        {ConnectThread::kStatusNoReply, -1, false, -1, false},
        {ConnectThread::kStatusUnexpectedReply, -1, false, -1, false},
        {ConnectThread::kStatusNoReply, 0, true, ArcadeEditor::kWindowNoConnection, true},
        {ConnectThread::kStatusUnexpectedReply, 1, true, ArcadeEditor::kWindowConnectionError, true},
        {ConnectThread::kStatusNotTried, 0, true, -1, true},
        {ConnectThread::kStatusRefused, 1, true, -1, false},
        {ConnectThread::kStatusSignedIn, -1, false, -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.status) + " " + juce::String (c.reason));
        page.miConnectionCheckReason = c.reason;
        page.mbConnectionCheckPending = c.pending;
        page.mbUpdateCheckPending = false;
        gConnectThread.miStatus = c.status;
        // This goes through the processor's event queue and not straight to the page, so it
        // arrives during the pump that follows.
        processor().mEventHandler.postEvent (kEventConnectionChanged, -1);
        pumpMessages (30);
        const int type =
            topModal() != nullptr && page.mpModalManager != nullptr ? page.mpModalManager->miWindowType : -1;
        EXPECT_EQ (type, c.windowType);
        EXPECT_EQ (page.mbConnectionCheckPending, c.pendingAfter);
        EXPECT_FALSE (page.mbUpdateCheckPending);
        EXPECT_FALSE (gDownloadUpdateThread.isThreadRunning());
        // Any window is answered before the next case, or it would be read as that case's result.
        if (topModal() != nullptr)
            answerModal (0);
        pumpMessages (20);
    }
    gConnectThread.miStatus = savedStatus;
    page.miConnectionCheckReason = -1;
}

TEST_F (ArcadeEventsTest, TheEndOfAnUpdateCheckShowsMissingCabinetsOncePerProcessAndNothingElse)
{
    auto& page = open (0.5f);
    // The marks for offers already made outlive a page, so they are reset both here and at the
    // end; the result then does not depend on which tests ran before.
    ArcadeEditor::resetOncePerProcessOffers();
    // Nothing found: the check ends without a window (the log says so).
    page.mbUpdateCheckPending = true;
    processor().mEventHandler.postEvent (kEventUpdateCheckFinished, -1);
    pumpMessages (30);
    EXPECT_FALSE (page.mbUpdateCheckPending);
    EXPECT_EQ (topModal(), nullptr);

    UpdateInfo missing;
    missing.kind = 1;
    missing.name = "Owned Cab";
    gDownloadUpdateThread.mCabUpdateList.add (missing);
    // The first event cleared the flag, so it is raised again for the second run.
    page.mbUpdateCheckPending = true;
    processor().mEventHandler.postEvent (kEventUpdateCheckFinished, -1);
    ASSERT_TRUE (pumpUntil ([] { return dynamic_cast<DownloadMissingCabWindow*> (topModal()) != nullptr; }));
    EXPECT_EQ (page.mpModalManager != nullptr ? page.mpModalManager->miWindowType : -1,
               ArcadeEditor::kWindowMissingCabinets);
    EXPECT_FALSE (page.mbUpdateCheckPending);
    answerModal (0);
    pumpMessages (20);

    // Once per process: the next end shows nothing more.
    page.showUpdateOrMissingCabinets();
    // The list still holds the missing cabinet at this point, so it is the once-per-process mark
    // alone that keeps the window away.
    EXPECT_EQ (topModal(), nullptr);
    gDownloadUpdateThread.mCabUpdateList.clear();
    ArcadeEditor::resetOncePerProcessOffers();
}
} // namespace
