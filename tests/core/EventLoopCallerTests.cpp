// The worker call registry: registration, message-thread calls, stopping
// and aborting workers, the worker body frame, and the asynchronous tasks.
#include "support/TestHelpers.h"
#include "support/TestWorker.h"

#include "cabinets/CabinetDescription.h"
#include "cabinets/FilterThread.h"
#include "core/AsyncTaskQueue.h"
#include "core/EventLoopCaller.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
using testhelpers::TestWorker;

// Returns the text of the registry's own exception, or an empty string when f returns normally. An
// exception of another type passes through to the caller.
std::string abortMessageOf (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const EventLoopCaller::Exception& e)
    {
        return e.what();
    }
    return {};
}

TEST (EventLoopCaller, AThreadThatIsNotAStartedWorkerIsAborted)
{
    EXPECT_EQ (abortMessageOf ([] { EventLoopCaller::checkAborted(); }), "Current processing aborted");

    std::string fromThread;
    // The message thread sits in join and pumps nothing, so the call has to be refused at once. If
    // it waited for delivery, neither thread could go on.
    std::thread unregistered ([&]
                              { fromThread = abortMessageOf ([] { EventLoopCaller::callOnMessageThread ([] {}); }); });
    unregistered.join();
    EXPECT_EQ (fromThread, "Current processing aborted");
}

TEST (EventLoopCaller, RunsAWorkersCallOnTheMessageThreadAndWaitsForIt)
{
    std::atomic<bool> ranOnMessageThread{false};
    std::atomic<bool> returnedAfterCall{false};
    TestWorker worker (
        [&] (TestWorker&)
        {
            EventLoopCaller::checkAborted();
            EventLoopCaller::callOnMessageThread (
                [&] { ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });
            // Copies the flag straight after the call returns. It can only be true here if the
            // worker was held until the function had run.
            returnedAfterCall = ranOnMessageThread.load();
        });
    worker.launch();

    // Pumping is what lets the worker go on: its call is delivered by this loop, and a plain wait
    // for the thread would block both.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return worker.finished.load(); }));
    EXPECT_TRUE (ranOnMessageThread);
    EXPECT_TRUE (returnedAfterCall);
    EXPECT_EQ (worker.caught, "");
}

TEST (EventLoopCaller, StoppingAWaitingWorkerKillsItsCallWithoutRunningIt)
{
    std::atomic<bool> functionRan{false};
    TestWorker worker ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread ([&] { functionRan = true; }); });
    worker.launch();
    // Nothing is pumped during this wait, so the call stays undelivered and the stop is sure to
    // meet a worker that is waiting for the message thread.
    while (!EventLoopCaller::isWaitingForMessageThread (&worker))
        juce::Thread::sleep (1);

    EventLoopCaller::stopThread (&worker);
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
    // A worker stopped inside a waiting call gets this text. One stopped elsewhere, such as during
    // a queued task, gets "Current processing aborted".
    EXPECT_EQ (worker.caught, "Thread properly killed");

    // The delivery that was already posted finds nothing to run.
    testhelpers::pumpFor (50);
    EXPECT_FALSE (functionRan);
    EXPECT_FALSE (EventLoopCaller::isRegistered (&worker));
}

TEST (EventLoopCaller, AWorkerStartedAfterItsStopDoesNothing)
{
    std::atomic<bool> bodyRan{false};
    TestWorker worker ([&] (TestWorker&) { bodyRan = true; });
    // Registered and stopped before the thread exists, so the start that follows finds a worker no
    // longer in the registry. The worker must notice this by itself, set refused and skip its
    // body.
    EventLoopCaller::registerThread (&worker);
    EventLoopCaller::stopThread (&worker);
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
    EXPECT_TRUE (worker.refused);
    EXPECT_FALSE (bodyRan);
}

TEST (EventLoopCaller, AFinishedWorkerStaysRegisteredAndCanStartAgain)
{
    std::atomic<int> runs{0};
    TestWorker worker ([&] (TestWorker&) { ++runs; });
    worker.launch();
    // A plain wait is enough, because this body makes no message-thread call that would need the
    // loop pumped.
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
    EXPECT_TRUE (EventLoopCaller::isRegistered (&worker));

    // Started again without a new registration, its body runs once more.
    worker.finished = false;
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
    EXPECT_EQ (runs.load(), 2);
    EXPECT_FALSE (worker.refused);
}

TEST (EventLoopCaller, TwoWaitingWorkersEachGetTheirOwnCallRun)
{
    // Needs no lock: both functions that append to it run on the message thread, one after the
    // other.
    std::vector<int> order;
    TestWorker first ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread ([&] { order.push_back (1); }); });
    TestWorker second ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread ([&] { order.push_back (2); }); });
    first.launch();
    second.launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return first.finished && second.finished; }));
    // Either worker may post first, so only the presence of both calls is checked, not their
    // order.
    std::sort (order.begin(), order.end());
    EXPECT_EQ (order, (std::vector<int>{1, 2}));
}

TEST (EventLoopCaller, ACallThatThrowsOnTheMessageThreadDoesNotLeaveItsWorkerWaiting)
{
    const testhelpers::LogMark mark;
    // Calling an empty std::function throws std::bad_function_call, so the fault arises on the
    // message thread, outside the worker's own body.
    TestWorker worker ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread (std::function<void()>()); });
    worker.launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return worker.finished.load(); }));
    EXPECT_TRUE (mark.since().contains ("Exception in a worker's message-thread call"));
}

TEST (EventLoopCaller, AWorkerBodyThatThrowsIsLoggedUnlessAbortedAndAlwaysLeavesTheRegistry)
{
    // The first two faults are real errors and must be logged, with the text of what() where there
    // is one. The third is the exception by which an aborted worker unwinds, a normal end that
    // must leave no error line.
    struct Case
    {
        const char* label;
        std::function<void()> fault;
        const char* expectedLog; // null: nothing logged
    };
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error ("disk gone"); },
         "Unexpected exception in worker Faulty Worker: disk gone"},
        {"other type", [] { throw 42; }, "Unexpected exception in worker Faulty Worker (not a std::exception)"},
        {"abort", [] { throw EventLoopCaller::Exception (EventLoopCaller::kAbortedMessage); }, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The count is compared with its value before the launch, so workers registered elsewhere
        // in the process do not disturb it.
        const int activeBefore = EventLoopCaller::getNumActiveWorkers();
        const testhelpers::LogMark mark;
        // Shows that the body was really entered and threw. A refused worker would also end
        // without an error line and could pass the abort case by mistake.
        std::atomic<bool> entered{false};
        TestWorker worker (
            [&] (TestWorker&)
            {
                entered = true;
                c.fault();
            },
            "Faulty Worker");
        worker.launch();

        ASSERT_TRUE (worker.waitForThreadToExit (2000));
        EXPECT_TRUE (entered);
        EXPECT_TRUE (worker.finished);
        EXPECT_EQ (EventLoopCaller::getNumActiveWorkers(), activeBefore);
        if (c.expectedLog != nullptr)
            EXPECT_TRUE (mark.since().contains (c.expectedLog)) << mark.since();
        else
            EXPECT_FALSE (mark.since().contains ("Unexpected exception")) << mark.since();

        // The worker has left: stopping it finds nothing to wait for.
        EventLoopCaller::stopThread (&worker);
        // With a time-out of 0 this succeeds only if the worker has already ended.
        EXPECT_TRUE (stopWorkerThread (worker, 0));
        EXPECT_FALSE (mark.since().contains ("Killed thread"));
    }
}

TEST (StopWorkerThread, AWorkerThatMissesItsTimeOutIsLoggedAndWaitedForNeverKilled)
{
    std::atomic<bool> leftNormally{false};
    TestWorker worker (
        [&] (TestWorker&)
        {
            // Deaf to every stop request for a while, then leaves by itself.
            juce::Thread::sleep (400);
            leftNormally = true;
        },
        "Hung Worker");
    worker.launch();
    // Lets the body begin its sleep. The stop then gives up after 50 ms, about 70 ms into a sleep
    // of 400, so the time-out is certain to be missed and the rest of the wait is what the next
    // checks measure.
    juce::Thread::sleep (20);

    const testhelpers::LogMark mark;
    EXPECT_FALSE (stopWorkerThread (worker, 50, true));
    // Set only by the last statement of the body, so it proves that the call returned after a
    // normal end and not after a forced one. The false result above reports the missed time-out,
    // not a thread still running.
    EXPECT_TRUE (leftNormally);
    EXPECT_FALSE (worker.isThreadRunning());
    const auto lines = mark.lines();
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "Killed thread: Hung Worker");
    EXPECT_EQ (lines[1], "Stack: ");
}

TEST (StopWorkerThread, AWorkerThatEndsInTimeIsNotLogged)
{
    TestWorker worker (
        [&] (TestWorker& self)
        {
            // Polls about once a millisecond, far inside the time-out of 1000 ms.
            while (!self.threadShouldExit())
                juce::Thread::sleep (1);
        });
    worker.launch();
    const testhelpers::LogMark mark;
    EXPECT_TRUE (stopWorkerThread (worker, 1000));
    EXPECT_EQ (mark.since(), "");
}

TEST (AsyncTaskQueue, ReturnsTheResultOfATaskThatEndsInTime)
{
    juce::String result;
    TestWorker worker ([&] (TestWorker& self)
                       { result = self.queue.runStringTask ([] { return juce::String ("reply"); }); });
    worker.launch();
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
    EXPECT_EQ (result, "reply");
    EXPECT_EQ (worker.caught, "");
    // A task whose result was collected must no longer count as pending, or the owner would later
    // wait for it again.
    EXPECT_EQ (worker.queue.getNumPendingTasks(), 0);
}

TEST (AsyncTaskQueue, AStoppedWorkerLeavesAtOnceAndItsOwnerWaitsForTheTask)
{
    std::atomic<bool> taskStarted{false};
    std::atomic<bool> taskEnded{false};
    TestWorker worker (
        [&] (TestWorker& self)
        {
            self.queue.runStringTask (
                [&]
                {
                    taskStarted = true;
                    juce::Thread::sleep (300);
                    taskEnded = true;
                    return juce::String ("late");
                });
        });
    worker.launch();
    // The stop must find the worker waiting for a running task. Stopped earlier, it could leave
    // before the task was even queued.
    while (!taskStarted)
        juce::Thread::sleep (1);

    EventLoopCaller::stopThread (&worker);
    // The limit of 500 ms is longer than the task, so this alone does not prove a prompt exit. The
    // check that the task has not ended does.
    ASSERT_TRUE (worker.waitForThreadToExit (500));
    EXPECT_EQ (worker.caught, "Current processing aborted");
    EXPECT_FALSE (taskEnded);

    // The abandoned task still writes to locals of this test through references, so it has to end
    // before they go out of scope.
    worker.queue.waitForAll();
    EXPECT_TRUE (taskEnded);
    EXPECT_EQ (worker.queue.getNumPendingTasks(), 0);
}

// Two runs of one worker, each stopped while its task runs: the owner's
// waitForAll waits for both abandoned tasks, the older first, and the queue
// then holds none.
TEST (AsyncTaskQueue, WaitsForEveryAbandonedTaskOldestFirst)
{
    // Each task runs on a thread of its own and both append to the vector, so the lock guards the
    // writes as well as the final read.
    std::mutex orderLock;
    std::vector<int> ended;
    std::atomic<int> started{0};
    std::atomic<int> run{0};
    TestWorker worker (
        [&] (TestWorker& self)
        {
            // Numbers the runs 1 and 2. The task takes its number by value, because this local is
            // gone once the stopped worker unwinds while the task goes on.
            const int task = ++run;
            self.queue.runStringTask (
                [&, task]
                {
                    ++started;
                    // The older task runs longer, so it ends after the younger one.
                    juce::Thread::sleep (task == 1 ? 400 : 100);
                    const std::lock_guard<std::mutex> lock (orderLock);
                    ended.push_back (task);
                    return juce::String();
                });
        });
    for (int task = 1; task <= 2; ++task)
    {
        // The stop took the worker out of the registry, so the second round goes through launch
        // again rather than a bare startThread.
        worker.launch();
        while (started < task)
            juce::Thread::sleep (1);
        EventLoopCaller::stopThread (&worker);
        ASSERT_TRUE (worker.waitForThreadToExit (500));
        EXPECT_EQ (worker.caught, "Current processing aborted");
    }
    // The second round begins while task 1 is still in its sleep of 400 ms, so both are pending
    // here.
    EXPECT_EQ (worker.queue.getNumPendingTasks(), 2);

    worker.queue.waitForAll();
    EXPECT_EQ (worker.queue.getNumPendingTasks(), 0);
    const std::lock_guard<std::mutex> lock (orderLock);
    // Task 2 sleeps 100 ms and ends well before task 1. Waiting for the older one first does not
    // change the order in which they end, and a wait for only one of them would leave the other
    // pending above.
    EXPECT_EQ (ended, (std::vector<int>{2, 1})) << "both tasks ran to their end";
}

TEST (AsyncTaskQueue, PassesOnAnExceptionOfTheTask)
{
    std::string error;
    TestWorker worker (
        [&] (TestWorker& self)
        {
            try
            {
                // The task throws away from the worker's own code, yet the exception has to
                // surface from this call with its type kept, so that the handler for
                // std::runtime_error catches it.
                self.queue.runFileListTask ([]() -> juce::Array<juce::File>
                                            { throw std::runtime_error ("disk gone"); });
            }
            catch (const std::runtime_error& e)
            {
                error = e.what();
            }
        });
    worker.launch();
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
    EXPECT_EQ (error, "disk gone");
}

//==============================================================================
// A worker's abort check against a stop held up by a running message-thread
// call. The stop waits for the call's mutex while holding the registry's
// locks; a worker that checks for abort while holding a lock the call wants
// must not wait for that stop, or the three threads wait on each other for
// ever. Every wait here is bounded, so the fault fails the test, never hangs.

// Runs inside a message-thread call of a worker: starts stopThread of that
// worker on another thread and returns once the stop waits for the call.
std::thread startStopBehindThisCall (TestWorker& waitingWorker)
{
    // The stopper touches this local once, before it enters stopThread, and the function cannot
    // return until that has happened, so the reference does not outlive it. The caller must not
    // join the returned thread inside the call, since the stop waits for that very call to end.
    std::atomic<bool> started{false};
    std::thread stopper (
        [&started, &waitingWorker]
        {
            started = true;
            EventLoopCaller::stopThread (&waitingWorker);
        });
    while (!started)
        juce::Thread::sleep (1);
    juce::Thread::sleep (50); // the stop now holds the registry's locks and waits for the call's mutex
    return stopper;
}

TEST (EventLoopCallerAbortCheck, DoesNotWaitForAStopHeldUpByARunningCall)
{
    std::recursive_mutex workerLock;
    std::atomic<int> checks{0};
    TestWorker checker (
        [&] (TestWorker& self)
        {
            while (!self.threadShouldExit())
            {
                {
                    // Checks for abort while holding the lock that the message-thread call will
                    // want. If checkAborted waited for the stop, this lock would never be released
                    // and the call would poll in vain until its time ran out.
                    const std::lock_guard<std::recursive_mutex> lock (workerLock);
                    EventLoopCaller::checkAborted();
                    ++checks;
                }
                // Sleeps outside the lock's scope, which gives the polling call a chance to take
                // it.
                juce::Thread::sleep (1);
            }
        });
    checker.launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return checks.load() > 0; }));

    std::thread stopper;
    bool callGotTheLock = false;
    // The worker's body needs the worker's own address, which is filled in after construction and
    // before launch, so the body never reads it as null.
    TestWorker* pWaiting = nullptr;
    TestWorker waiting (
        [&] (TestWorker&)
        {
            EventLoopCaller::callOnMessageThread (
                [&]
                {
                    stopper = startStopBehindThisCall (*pWaiting);
                    // Polled: ThreadSanitizer does not follow a timed lock.
                    const auto end = juce::Time::getMillisecondCounter() + 2000;
                    // The assignment inside the condition keeps the last result, so after the loop
                    // the flag tells a lock obtained from a wait that ran out after 2000 ms.
                    while (!(callGotTheLock = workerLock.try_lock()) && juce::Time::getMillisecondCounter() < end)
                        juce::Thread::sleep (1);
                    if (callGotTheLock)
                        workerLock.unlock();
                });
        });
    pWaiting = &waiting;
    waiting.launch();

    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return waiting.finished.load(); }));
    // Joined only now that the call has returned and released what the stop was waiting for.
    stopper.join();
    EXPECT_TRUE (callGotTheLock);
    EXPECT_FALSE (EventLoopCaller::isRegistered (&waiting));

    // The stop still reaches the worker at its next check.
    EventLoopCaller::stopThread (&checker);
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return checker.finished.load(); }, 2000));
}

TEST (EventLoopCallerAbortCheck, FilterThreadRefiltersWhileAStopWaitsBehindACallThatReadsItsResults)
{
    juce::Array<CabinetDescription> cabinets;
    // The types alternate, so exactly 1000 of the 2000 records are bass cabinets, the count
    // expected at the end.
    for (int i = 0; i < 2000; ++i)
    {
        CabinetDescription record;
        record.CabName = "Cabinet " + juce::String (i);
        record.CabSize = 0;
        record.CabType = i % 2 == 0 ? kCabTypeGuitar : kCabTypeBass;
        cabinets.add (record);
    }

    FilterThread filter;
    filter.setLocalCabinets (cabinets);
    filter.startThread();
    filter.requestUpdate (false);
    // getState first: a pass state read after it belongs to that command's pass.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return filter.getState() == 0 && filter.getPassState() == 2; }, 20000));

    std::thread stopper;
    bool refiltered = false;
    // Stays at -1 if the results were never read, which sets that apart from a filter that matched
    // nothing.
    int filteredCount = -1;
    TestWorker* pWaiting = nullptr;
    TestWorker waiting (
        [&] (TestWorker&)
        {
            EventLoopCaller::callOnMessageThread (
                [&]
                {
                    filter.setTypeFilter (kCabTypeBass, false);
                    // The answer to this request is told from the first pass by the state: 0 after
                    // requestUpdate (false), 1 after requestUpdate (true).
                    filter.requestUpdate (true);
                    stopper = startStopBehindThisCall (*pWaiting);

                    // The 15 seconds here are shorter than the 20 of the outer wait, so a stuck
                    // pass ends the call first. The stopper can then be joined and the test fails
                    // on its checks instead of leaving with a thread still joinable.
                    const auto end = juce::Time::getMillisecondCounter() + 15000;
                    for (;;)
                    {
                        refiltered = filter.getState() == 1 && filter.getPassState() == 2;
                        if (refiltered || juce::Time::getMillisecondCounter() > end)
                            break;
                        juce::Thread::sleep (1);
                    }
                    // Only a finished pass leaves the results lock free to take.
                    if (refiltered)
                        filteredCount = filter.lockResults().mpFilteredItems->size();
                });
        });
    pWaiting = &waiting;
    waiting.launch();

    // Generous: a loaded machine may take long to schedule the three threads.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return waiting.finished.load(); }, 20000));
    stopper.join();
    EXPECT_TRUE (refiltered);
    EXPECT_EQ (filteredCount, 1000);
}
} // namespace
