/*
 * Checks who is told of an event, in what order and on which thread, when listeners come and go.
 * The asynchronous handler queues an event from whichever thread posts it and delivers it once the
 * test pumps the message loop. The synchronous one calls a list shared by the whole process
 * directly. Recording listeners append to a common log, so an expected vector shows both who was
 * told and in which order.
 */
#include "support/TestHelpers.h"

#include "core/EventHandlers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RecordingEditor : AsyncEventHandler::Listener
{
    RecordingEditor (std::vector<juce::String>& logToUse, juce::String editorName)
        : log (logToUse), name (std::move (editorName))
    {
    }

    // Each entry reads name:type/argument, so "C:5/7" is editor C receiving type 5 with argument
    // 7. The entry is written before the hook runs, so a hook that unsubscribes its own editor
    // still leaves a trace of that delivery.
    void eventReceived (const juce::Message& message) override
    {
        const auto* event = dynamic_cast<const EventMessage*> (&message);
        ASSERT_NE (event, nullptr);
        log.push_back (name + ":" + juce::String (event->type) + "/" + juce::String (event->argument));
        if (onEvent)
            onEvent();
    }

    std::vector<juce::String>& log;
    juce::String name;
    std::function<void()> onEvent;
};

struct RecordingProcessor : SyncEventHandler::Listener
{
    RecordingProcessor (std::vector<juce::String>& logToUse, juce::String processorName)
        : log (logToUse), name (std::move (processorName))
    {
    }
    void handleSyncEvent() override { log.push_back (name); }

    std::vector<juce::String>& log;
    juce::String name;
};

// A handler with the editors A, B and C subscribed in that order, all writing
// to one log.
struct ThreeSubscribedEditors
{
    ThreeSubscribedEditors()
    {
        handler.addListener (&a);
        handler.addListener (&b);
        handler.addListener (&c);
    }

    // Members are built in this order, so the log exists before the editors bind their references
    // to it.
    AsyncEventHandler handler;
    std::vector<juce::String> log;
    RecordingEditor a{log, "A"}, b{log, "B"}, c{log, "C"};
};
} // namespace

TEST (AsyncEventHandler, DeliversOnTheMessageThreadLastSubscribedFirst)
{
    ThreeSubscribedEditors e;

    bool onMessageThread = false;
    e.c.onEvent = [&] { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };

    // Posting from a worker thread never waits for delivery.
    std::thread poster ([&e] { e.handler.postEvent (kEventCabinetDataReceived, 7); });
    poster.join();
    // The worker has ended but this thread has not pumped its message loop since, so the event can
    // only be queued.
    EXPECT_TRUE (e.log.empty());

    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return e.log.size() == 3; }));
    EXPECT_EQ (e.log, (std::vector<juce::String>{"C:5/7", "B:5/7", "A:5/7"}));
    EXPECT_TRUE (onMessageThread);
}

TEST (AsyncEventHandler, AListenerThatUnsubscribesItselfDoesNotStopTheOthers)
{
    ThreeSubscribedEditors e;
    e.c.onEvent = [&] { e.handler.removeListener (&e.c); };

    e.handler.postEvent (kEventConnectionChanged, -1);
    e.handler.postEvent (kEventStoreInfoLoaded, -1);
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return e.log.size() == 5; }));
    // Three entries for the first event and two for the second: C leaves while being told of type
    // 3, B and A still get it, and only they get type 4.
    EXPECT_EQ (e.log, (std::vector<juce::String>{"C:3/-1", "B:3/-1", "A:3/-1", "B:4/-1", "A:4/-1"}));
}

TEST (AsyncEventHandler, AListenerThatUnsubscribesAnotherKeepsItFromBeingToldAndNobodyIsToldTwice)
{
    ThreeSubscribedEditors e;
    e.c.onEvent = [&] { e.handler.removeListener (&e.a); };

    e.handler.postEvent (kEventMicSlotsChanged, 2);
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return e.log.size() >= 2; }));
    // The extra pumping gives a wrong third entry, or a repeated one, time to show up before the
    // log is compared.
    testhelpers::pumpFor (20);
    EXPECT_EQ (e.log, (std::vector<juce::String>{"C:6/2", "B:6/2"}));
    EXPECT_EQ (e.handler.getNumListeners(), 2);
}

TEST (AsyncEventHandler, AListenerAddedDuringDeliveryIsToldNextTime)
{
    AsyncEventHandler handler;
    std::vector<juce::String> log;
    RecordingEditor a (log, "A"), late (log, "Late");
    handler.addListener (&a);
    a.onEvent = [&] { handler.addListener (&late); };

    handler.postEvent (kEventBrowserListsRebuilt, -1);
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return log.size() == 1; }));
    a.onEvent = nullptr;
    handler.postEvent (kEventChannelCountChanged, -1);
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return log.size() == 3; }));
    // Late joins behind A while event 2 is delivered and misses it. For event 7 it is the newest
    // subscriber and is told before A.
    EXPECT_EQ (log, (std::vector<juce::String>{"A:2/-1", "Late:7/-1", "A:7/-1"}));
}

TEST (AsyncEventHandler, IgnoresNullDuplicatesAndUnknownListeners)
{
    AsyncEventHandler handler;
    std::vector<juce::String> log;
    RecordingEditor a (log, "A"), b (log, "B"), stranger (log, "S");
    handler.addListener (nullptr);
    handler.addListener (&a);
    handler.addListener (&b);
    handler.addListener (&a);
    handler.removeListener (&stranger);

    EXPECT_EQ (handler.getNumListeners(), 2);
    EXPECT_EQ (handler.getListener (0), &a);
    // Adding a second time neither added an entry nor moved it behind b.
    EXPECT_EQ (handler.getListener (1), &b);
    EXPECT_EQ (handler.getListener (2), nullptr);
    EXPECT_EQ (handler.getListener (-1), nullptr);
}

TEST (AsyncEventHandler, AnEventForAHandlerThatIsGoneIsDropped)
{
    std::vector<juce::String> log;
    RecordingEditor a (log, "A");
    auto handler = std::make_unique<AsyncEventHandler>();
    handler->addListener (&a);
    handler->postEvent (kEventUpdateCheckFinished, -1);
    // The event is still queued here, since nothing has pumped the loop between posting and
    // destruction.
    handler.reset();

    testhelpers::pumpFor (50);
    EXPECT_TRUE (log.empty());
}

TEST (SyncEventHandler, CallsEveryProcessorLastRegisteredFirst)
{
    std::vector<juce::String> log;
    RecordingProcessor p1 (log, "P1"), p2 (log, "P2"), p3 (log, "P3");
    // The list is static and may already hold other listeners, so the counts are compared with
    // this starting value.
    const int before = SyncEventHandler::getNumListeners();
    SyncEventHandler::addListener (&p1);
    SyncEventHandler::addListener (&p2);
    SyncEventHandler::addListener (&p3);
    SyncEventHandler::addListener (&p2);
    EXPECT_EQ (SyncEventHandler::getNumListeners(), before + 3);

    SyncEventHandler::callListeners();
    // Unregistered before the assertion below, which may leave the test early and would otherwise
    // leave pointers to these locals in the static list.
    SyncEventHandler::removeListener (&p1);
    SyncEventHandler::removeListener (&p2);
    SyncEventHandler::removeListener (&p3);

    ASSERT_GE (log.size(), 3u);
    EXPECT_EQ (std::vector<juce::String> (log.begin(), log.begin() + 3), (std::vector<juce::String>{"P3", "P2", "P1"}));
    EXPECT_EQ (SyncEventHandler::getNumListeners(), before);
}

TEST (VandrelMessage, CarriesItsArgumentWithTypeZero)
{
    const VandrelMessage message (42);
    EXPECT_EQ (message.type, 0);
    EXPECT_EQ (message.argument, 42);
    EXPECT_EQ (message.value64, 0);
}
