// The registry of running workers (the filter threads and the network
// workers) and of the message-thread calls they wait on.
//
// The contract of a worker:
//  1. its owner calls registerThread, then starts the thread;
//  2. the body begins with threadStarted and returns at once when it says no;
//  3. the work runs inside a handler that ends it quietly on
//     EventLoopCaller::Exception, logs any other exception, and falls
//     through to 5;
//  4. between steps it calls checkAborted; it reaches shared state only
//     through callOnMessageThread;
//  5. it ends, on every path, with threadFinished.
// runWorkerBody is 2, 3 and 5 in one: every worker's run() is a call of it.
// To stop it, the owner calls stopThread, drains the worker's AsyncTaskQueue
// and then stops the thread with stopWorkerThread.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class EventLoopCaller
{
public:
    // Raised inside a worker that is being stopped: "Current processing
    // aborted" at an abort check, "Thread properly killed" when a call it
    // waited on was cancelled.
    class Exception : public std::exception
    {
    public:
        explicit Exception (std::string message) : msMessage (std::move (message)) {}
        const char* what() const noexcept override { return msMessage.c_str(); }

    private:
        std::string msMessage;
    };

    static constexpr const char* kAbortedMessage = "Current processing aborted";
    static constexpr const char* kKilledMessage = "Thread properly killed";

    using ThreadId = juce::Thread::ThreadID;

    // One waiting call of a worker.
    struct PendingCall
    {
        ThreadId threadId = nullptr;
        std::function<void()> function;
        std::mutex mutex;
        std::condition_variable signal;
        int state = 0; // 0 waiting, 1 done, 2 killed
    };

    // Sets gpEventLoopCaller; the destructor nulls it.
    EventLoopCaller();
    ~EventLoopCaller();

    // The operations below work on the process-wide registry (gpEventLoopCaller).
    static void registerThread (juce::Thread* worker);
    static bool threadStarted (juce::Thread* worker);
    static void threadFinished (juce::Thread* worker);
    static void checkAborted();
    static void stopThread (juce::Thread* worker);

    // Runs function on the message thread and returns when it has run. Throws
    // Exception when the calling worker is stopped before or while it waits.
    // Called on the message thread itself it runs the function directly, as
    // waiting for itself would never end.
    static void callOnMessageThread (std::function<void()> function);

    // The message-thread side of a call, run by its delivery message.
    void runPendingCall (ThreadId threadId);

    // The frame of a worker's body, on the worker's thread: enters, runs
    // body (), and leaves on every path. An abort ends the body quietly; any
    // other exception is logged with the worker's thread name ("Unexpected
    // exception in worker <name>: <what>") and ends it the same way, so nothing
    // escapes the thread. Returns false, without running body, when the worker
    // may not start (not registered, or stopped before it started).
    template <typename Body>
    static bool runWorkerBody (juce::Thread& worker, Body&& body);

    // Whether the worker is registered (started or not), and whether it is
    // waiting for a call on the message thread; for owners and diagnostics.
    static bool isRegistered (juce::Thread* worker);
    static bool isWaitingForMessageThread (juce::Thread* worker);

    // Workers that have entered and not yet left; for owners and diagnostics.
    static int getNumActiveWorkers();

private:
    // The log line of runWorkerBody for an exception other than an abort;
    // what is null when it is not a std::exception.
    static void logUnexpectedException (juce::Thread& worker, const char* what) noexcept;

    // A started worker. Its flag is shared with the worker thread, which reads
    // it in checkAborted without taking a lock; it is only ever cleared, under
    // mStateMutex, when the entry leaves mActiveThreads.
    struct ActiveWorker
    {
        juce::Thread* pWorker = nullptr;
        std::shared_ptr<std::atomic<bool>> pActive;
    };

    // Lock order: mStateMutex, then mRegistryMutex, then a call's own mutex.
    // checkAborted takes none of them, so a worker may check while holding its
    // own locks (a filter thread holds its results lock) although a call run
    // on the message thread may take those locks under the call's mutex.
    std::mutex mStateMutex;
    std::mutex mRegistryMutex;
    std::map<ThreadId, std::shared_ptr<PendingCall>> mPendingCalls; // guarded by mRegistryMutex
    std::map<juce::Thread*, ThreadId> mThreads;                     // guarded by mStateMutex
    std::map<ThreadId, ActiveWorker> mActiveThreads;                // guarded by mStateMutex

    JUCE_DECLARE_NON_COPYABLE (EventLoopCaller)
};

extern EventLoopCaller* gpEventLoopCaller;

template <typename Body>
bool EventLoopCaller::runWorkerBody (juce::Thread& worker, Body&& body)
{
    if (!threadStarted (&worker))
        return false;

    try
    {
        body();
    }
    catch (const Exception&)
    {
        // Stopped: "Current processing aborted" or "Thread properly killed".
    }
    catch (const std::exception& e)
    {
        logUnexpectedException (worker, e.what());
    }
    catch (...)
    {
        logUnexpectedException (worker, nullptr);
    }

    threadFinished (&worker);
    return true;
}

// Asks a worker thread to end and waits for it. When it has not ended within
// timeoutMs, "Killed thread: <name>" is logged (and, with logStackTrace,
// "Stack: \n<the calling thread's stack>") and the wait goes on without limit:
// a worker is never cancelled by force, it leaves at its next abort check.
// Returns whether it ended in time.
bool stopWorkerThread (juce::Thread& worker, int timeoutMs, bool logStackTrace = false);
