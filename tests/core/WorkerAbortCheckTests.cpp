// A worker's abort check against a stop held up by a running message-thread
// call. The stop waits for the call's mutex while holding the registry's
// locks; a worker that checks for abort while holding a lock the call wants
// must not wait for that stop, or the three threads wait on each other for
// ever. Every wait here is bounded, so the fault fails the test, never hangs.
#include "TestHelpers.h"
#include "TestWorker.h"

#include "cabinets/CabinetDescription.h"
#include "cabinets/FilterThread.h"
#include "core/EventLoopCaller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
using testhelpers::TestWorker;

// Runs inside a message-thread call of a worker: starts stopThread of that
// worker on another thread and returns once the stop waits for the call.
std::thread startStopBehindThisCall (TestWorker& waitingWorker)
{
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
} // namespace

TEST (WorkerAbortCheck, DoesNotWaitForAStopHeldUpByARunningCall)
{
    std::recursive_mutex workerLock;
    std::atomic<int> checks{0};
    TestWorker checker (
        [&] (TestWorker& self)
        {
            while (!self.threadShouldExit())
            {
                {
                    const std::lock_guard<std::recursive_mutex> lock (workerLock);
                    EventLoopCaller::checkAborted();
                    ++checks;
                }
                juce::Thread::sleep (1);
            }
        });
    checker.launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return checks.load() > 0; }));

    std::thread stopper;
    bool callGotTheLock = false;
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
                    while (!(callGotTheLock = workerLock.try_lock()) && juce::Time::getMillisecondCounter() < end)
                        juce::Thread::sleep (1);
                    if (callGotTheLock)
                        workerLock.unlock();
                });
        });
    pWaiting = &waiting;
    waiting.launch();

    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return waiting.finished.load(); }));
    stopper.join();
    EXPECT_TRUE (callGotTheLock);
    EXPECT_FALSE (EventLoopCaller::isRegistered (&waiting));

    // The stop still reaches the worker at its next check.
    EventLoopCaller::stopThread (&checker);
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return checker.finished.load(); }, 2000));
}

TEST (WorkerAbortCheck, FilterThreadRefiltersWhileAStopWaitsBehindACallThatReadsItsResults)
{
    juce::Array<CabinetDescription> cabinets;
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
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return filter.getState() == 0 && filter.getPassState() == 2; }));

    std::thread stopper;
    bool refiltered = false;
    int filteredCount = -1;
    TestWorker* pWaiting = nullptr;
    TestWorker waiting (
        [&] (TestWorker&)
        {
            EventLoopCaller::callOnMessageThread (
                [&]
                {
                    filter.setTypeFilter (kCabTypeBass, false);
                    filter.requestUpdate (true);
                    stopper = startStopBehindThisCall (*pWaiting);

                    const auto end = juce::Time::getMillisecondCounter() + 3000;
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

    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return waiting.finished.load(); }));
    stopper.join();
    EXPECT_TRUE (refiltered);
    EXPECT_EQ (filteredCount, 1000);
}
