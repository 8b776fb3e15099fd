// The processor's side of a sign-in: its callback logs the status, starts the
// store information worker when the store answered, and tells the editors
// (event 3), except while the store information is still being fetched.
#include "support/ProcessorFixture.h"
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"

#include "core/EventHandlers.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using testhelpers::LogMark;

// The fixture registers itself as a listener on the processor's event handler and collects the
// event types in mEvents. The sign-in and store information workers are process-wide, so each test
// must leave them stopped and the two flags as it found them.
class ProcessorSignIn : public processortest::ProcessorTest, public AsyncEventHandler::Listener
{
protected:
    void SetUp() override
    {
        // Saved before the base creates the processor, whose own sign-in can change both flags.
        mSavedReachable = gbServerReachable.load();
        mSavedSignedIn = gbSignedIn.load();
        ProcessorTest::SetUp();
        // A fatal failure in the base only returns from the base, so without this the code below
        // could use a processor that was never made.
        if (HasFatalFailure())
            return;
        // The processor's own first sign-in (no server yet) ends first.
        ASSERT_TRUE (testhelpers::pumpUntil ([] { return !gConnectThread.isThreadRunning(); }, 10000));
        // Lets messages still queued from the first sign-in arrive before the listener is added;
        // otherwise told() could be true before a test has done anything.
        testhelpers::pumpFor (50);
        processor().mEventHandler.addListener (this);
        mpServer = std::make_unique<storetest::LocalStoreServer>();
        ASSERT_TRUE (mpServer->isRunning());
    }

    void TearDown() override
    {
        // The workers stop first, while the server and the processor they work with still exist.
        gConnectThread.stop (2000);
        gInternetInfosThread.stopAndReset();
        gInternetInfosThread.clearActionList();
        // The processor can be missing here, because TearDown also runs after a SetUp that failed.
        if (mpProcessor != nullptr)
            processor().mEventHandler.removeListener (this);
        mpServer.reset();
        ProcessorTest::TearDown();
        // Restored last, when neither the workers nor the processor are left to change them.
        gbServerReachable = mSavedReachable;
        gbSignedIn = mSavedSignedIn;
    }

    void eventReceived (const juce::Message& message) override
    {
        if (const auto* event = dynamic_cast<const EventMessage*> (&message))
            mEvents.push_back (event->type);
    }

    bool told (int type) const { return std::find (mEvents.begin(), mEvents.end(), type) != mEvents.end(); }

    std::unique_ptr<storetest::LocalStoreServer> mpServer;
    std::vector<int> mEvents;
    bool mSavedReachable = false, mSavedSignedIn = false;
};

TEST_F (ProcessorSignIn, ASignedInAccountStartsTheStoreInformationAndTellsTheEditors)
{
    mpServer->setAccount ("someone@example.com", "right password");
    const LogMark mark;
    gConnectThread.setCredentials ("someone@example.com", "right password");
    gConnectThread.startSignIn();
    // The event is delivered through the message loop, so the wait has to pump messages and not
    // just sleep.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return told (kEventConnectionChanged); }, 10000));

    EXPECT_EQ (gConnectThread.miStatus.load(), ConnectThread::kStatusSignedIn);
    EXPECT_TRUE (gbSignedIn.load());
    EXPECT_TRUE (mark.lines().contains ("CT status Arg1 = 3"));
    // The worker runs alongside the test and may be in a later state by now, so the check is only
    // that it has left kStateNone.
    EXPECT_NE (gInternetInfosThread.giStoreInfoState.load(), InternetInfosThread::kStateNone);
    // Neither the password nor the account name may appear in the log.
    EXPECT_FALSE (mark.since().contains ("right password"));
    EXPECT_FALSE (mark.since().contains ("someone@example.com"));
}

TEST_F (ProcessorSignIn, TheCallbackStartsNothingWhenTheStoreIsUnreachableAndTellsNothingWhileItLoads)
{
    struct Case
    {
        const char* label;
        bool reachable;
        int state;
        bool event;
    };
    // Unreachable: the editors are told, but no worker starts. Loading: no event, and the running
    // state stays as it is. The state is set by hand, so no thread is running in either case.
    const Case cases[] = {
        {"unreachable", false, InternetInfosThread::kStateNone, true},
        {"reachable while the store information loads", true, InternetInfosThread::kStateRunning, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Events from the case before would otherwise count for this one.
        mEvents.clear();
        gInternetInfosThread.clearActionList();
        gConnectThread.miStatus = ConnectThread::kStatusRefused;
        gbServerReachable = c.reachable;
        gInternetInfosThread.giStoreInfoState = c.state;

        const LogMark mark;
        // Calls the callback directly, with no sign-in, so the status, flag and state set above
        // are its whole input.
        processor().connectionStatusChanged();
        // The loading case expects no event, so there is nothing to wait for and a fixed time has
        // to do.
        testhelpers::pumpFor (100);
        EXPECT_TRUE (mark.lines().contains ("CT status Arg1 = 2"));
        EXPECT_EQ (told (kEventConnectionChanged), c.event);
        EXPECT_TRUE (gInternetInfosThread.getQueuedActions().isEmpty());
        EXPECT_EQ (gInternetInfosThread.giStoreInfoState.load(), c.state);
        EXPECT_FALSE (gInternetInfosThread.isThreadRunning());
        // Leaves no made-up running state behind for later tests.
        gInternetInfosThread.giStoreInfoState = InternetInfosThread::kStateNone;
    }
}
} // namespace
