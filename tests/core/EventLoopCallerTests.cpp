#include "TestHelpers.h"
#include "TestWorker.h"

#include "core/AsyncTaskQueue.h"
#include "core/EventLoopCaller.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using testhelpers::TestWorker;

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
} // namespace

TEST (EventLoopCaller, AThreadThatIsNotAStartedWorkerIsAborted)
{
    EXPECT_EQ (abortMessageOf ([] { EventLoopCaller::checkAborted(); }), "Current processing aborted");

    std::string fromThread;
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
            returnedAfterCall = ranOnMessageThread.load();
        });
    worker.launch();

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
    while (!EventLoopCaller::isWaitingForMessageThread (&worker))
        juce::Thread::sleep (1);

    EventLoopCaller::stopThread (&worker);
    ASSERT_TRUE (worker.waitForThreadToExit (2000));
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
    std::vector<int> order;
    TestWorker first ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread ([&] { order.push_back (1); }); });
    TestWorker second ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread ([&] { order.push_back (2); }); });
    first.launch();
    second.launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return first.finished && second.finished; }));
    std::sort (order.begin(), order.end());
    EXPECT_EQ (order, (std::vector<int>{1, 2}));
}

TEST (EventLoopCaller, ACallThatThrowsOnTheMessageThreadDoesNotLeaveItsWorkerWaiting)
{
    const testhelpers::LogMark mark;
    TestWorker worker ([&] (TestWorker&) { EventLoopCaller::callOnMessageThread (std::function<void()>()); });
    worker.launch();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return worker.finished.load(); }));
    EXPECT_TRUE (mark.since().contains ("Exception in a worker's message-thread call"));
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
    juce::Thread::sleep (20);

    const testhelpers::LogMark mark;
    EXPECT_FALSE (stopWorkerThread (worker, 50, true));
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
    while (!taskStarted)
        juce::Thread::sleep (1);

    EventLoopCaller::stopThread (&worker);
    ASSERT_TRUE (worker.waitForThreadToExit (500));
    EXPECT_EQ (worker.caught, "Current processing aborted");
    EXPECT_FALSE (taskEnded);

    worker.queue.waitForAll();
    EXPECT_TRUE (taskEnded);
    EXPECT_EQ (worker.queue.getNumPendingTasks(), 0);
}

TEST (AsyncTaskQueue, PassesOnAnExceptionOfTheTask)
{
    std::string error;
    TestWorker worker (
        [&] (TestWorker& self)
        {
            try
            {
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
