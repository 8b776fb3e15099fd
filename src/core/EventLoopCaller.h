// The registry of running workers (the filter threads and the network
// workers) and of the message-thread calls they wait on.
//
// The contract of a worker:
//  1. its owner calls registerThread, then starts the thread;
//  2. the body begins with threadStarted and returns at once when it says no;
//  3. the work runs inside a handler that catches EventLoopCaller::Exception
//     (and anything else) and falls through to 5;
//  4. between steps it calls checkAborted; it reaches shared state only
//     through callOnMessageThread;
//  5. it ends, on every path, with threadFinished.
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

    // Whether the worker is registered (started or not), and whether it is
    // waiting for a call on the message thread; for owners and diagnostics.
    static bool isRegistered (juce::Thread* worker);
    static bool isWaitingForMessageThread (juce::Thread* worker);

private:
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

// Asks a worker thread to end and waits for it. When it has not ended within
// timeoutMs, "Killed thread: <name>" is logged (and, with logStackTrace,
// "Stack: \n<the calling thread's stack>") and the wait goes on without limit:
// a worker is never cancelled by force, it leaves at its next abort check.
// Returns whether it ended in time.
bool stopWorkerThread (juce::Thread& worker, int timeoutMs, bool logStackTrace = false);
