#include "core/EventLoopCaller.h"

#include "core/Logging.h"
#include "platform/StackTrace.h"

#include <juce_events/juce_events.h>

EventLoopCaller* gpEventLoopCaller = nullptr;

namespace
{
// The worker started on this thread: its registry and its abort flag, set by
// threadStarted and read by checkAborted without a lock.
struct CurrentWorker
{
    const EventLoopCaller* pCaller = nullptr;
    std::shared_ptr<std::atomic<bool>> pActive;
};

thread_local CurrentWorker gCurrentWorker;
} // namespace

EventLoopCaller::EventLoopCaller()
{
    gpEventLoopCaller = this;
}

EventLoopCaller::~EventLoopCaller()
{
    if (gpEventLoopCaller == this)
        gpEventLoopCaller = nullptr;

    // A worker still running leaves at its next abort check.
    const std::lock_guard<std::mutex> lock (mStateMutex);
    for (auto& active : mActiveThreads)
        active.second.pActive->store (false);
}

void EventLoopCaller::registerThread (juce::Thread* worker)
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr || worker == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (caller->mStateMutex);
    caller->mThreads.emplace (worker, nullptr);
}

bool EventLoopCaller::threadStarted (juce::Thread* worker)
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr)
        return false;
    const std::lock_guard<std::mutex> lock (caller->mStateMutex);
    auto entry = caller->mThreads.find (worker);
    if (entry == caller->mThreads.end())
        return false;
    const auto id = juce::Thread::getCurrentThreadId();
    entry->second = id;
    auto& active = caller->mActiveThreads[id];
    if (active.pActive != nullptr)
        active.pActive->store (false); // a stale entry of an ended thread with the same id
    active = ActiveWorker{worker, std::make_shared<std::atomic<bool>> (true)};
    gCurrentWorker = CurrentWorker{caller, active.pActive};
    return true;
}

void EventLoopCaller::threadFinished (juce::Thread* worker)
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr)
        return;
    const std::lock_guard<std::mutex> lock (caller->mStateMutex);
    auto entry = caller->mThreads.find (worker);
    if (entry == caller->mThreads.end())
        return;
    const auto id = entry->second;
    entry->second = nullptr;
    auto active = caller->mActiveThreads.find (id);
    if (active == caller->mActiveThreads.end())
        return;
    active->second.pActive->store (false);
    if (gCurrentWorker.pActive == active->second.pActive)
        gCurrentWorker = CurrentWorker();
    caller->mActiveThreads.erase (active);
}

void EventLoopCaller::checkAborted()
{
    // Lock-free: the flag is cleared under mStateMutex before stopThread or
    // threadFinished returns, so a check made after that always throws.
    const auto* caller = gpEventLoopCaller;
    const auto& current = gCurrentWorker;
    if (caller == nullptr || current.pCaller != caller || current.pActive == nullptr || !current.pActive->load())
        throw Exception (kAbortedMessage);
}

void EventLoopCaller::stopThread (juce::Thread* worker)
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr)
        return;

    std::shared_ptr<PendingCall> call;
    {
        const std::lock_guard<std::mutex> stateLock (caller->mStateMutex);
        auto entry = caller->mThreads.find (worker);
        if (entry == caller->mThreads.end())
            return;
        const auto id = entry->second;
        caller->mThreads.erase (entry);
        if (id == nullptr)
            return;
        auto active = caller->mActiveThreads.find (id);
        if (active != caller->mActiveThreads.end())
        {
            active->second.pActive->store (false);
            caller->mActiveThreads.erase (active);
        }

        const std::lock_guard<std::mutex> registryLock (caller->mRegistryMutex);
        auto pending = caller->mPendingCalls.find (id);
        if (pending != caller->mPendingCalls.end())
            call = pending->second;
    }

    // The call's own lock is taken with no other held: a call running on the
    // message thread holds it while it may register or stop workers itself.
    if (call != nullptr)
    {
        const std::lock_guard<std::mutex> callLock (call->mutex);
        call->state = 2;
        call->signal.notify_all();
    }
}

bool EventLoopCaller::isRegistered (juce::Thread* worker)
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr)
        return false;
    const std::lock_guard<std::mutex> lock (caller->mStateMutex);
    return caller->mThreads.find (worker) != caller->mThreads.end();
}

bool EventLoopCaller::isWaitingForMessageThread (juce::Thread* worker)
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr)
        return false;
    const std::lock_guard<std::mutex> stateLock (caller->mStateMutex);
    auto entry = caller->mThreads.find (worker);
    if (entry == caller->mThreads.end() || entry->second == nullptr)
        return false;
    const std::lock_guard<std::mutex> registryLock (caller->mRegistryMutex);
    return caller->mPendingCalls.find (entry->second) != caller->mPendingCalls.end();
}

int EventLoopCaller::getNumActiveWorkers()
{
    auto* caller = gpEventLoopCaller;
    if (caller == nullptr)
        return 0;
    const std::lock_guard<std::mutex> lock (caller->mStateMutex);
    return (int)caller->mActiveThreads.size();
}

void EventLoopCaller::logUnexpectedException (juce::Thread& worker, const char* what) noexcept
{
    try
    {
        const auto name = worker.getThreadName();
        if (what != nullptr)
            writeLogAlways (gsLogText, "Unexpected exception in worker %s: %s", name.toRawUTF8(), what);
        else
            writeLogAlways (gsLogText, "Unexpected exception in worker %s (not a std::exception)", name.toRawUTF8());
    }
    catch (...)
    {
        // Out of memory while logging: the worker still leaves.
    }
}

void EventLoopCaller::callOnMessageThread (std::function<void()> function)
{
    auto* caller = gpEventLoopCaller;
    const auto id = juce::Thread::getCurrentThreadId();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        function();
        return;
    }

    auto call = std::make_shared<PendingCall>();
    {
        if (caller == nullptr)
            throw Exception (kAbortedMessage);
        const std::lock_guard<std::mutex> stateLock (caller->mStateMutex);
        const std::lock_guard<std::mutex> registryLock (caller->mRegistryMutex);
        if (caller->mActiveThreads.find (id) == caller->mActiveThreads.end())
            throw Exception (kAbortedMessage);
        call->threadId = id;
        call->function = std::move (function);
        caller->mPendingCalls[id] = call;
    }

    int state = 0;
    {
        std::unique_lock<std::mutex> callLock (call->mutex);
        // A message loop that no longer runs drops the delivery; the worker then
        // waits until its owner stops it.
        juce::MessageManager::callAsync (
            [id]
            {
                if (auto* c = gpEventLoopCaller)
                    c->runPendingCall (id);
            });
        call->signal.wait (callLock, [&call] { return call->state != 0; });
        state = call->state;
    }

    {
        const std::lock_guard<std::mutex> registryLock (caller->mRegistryMutex);
        auto pending = caller->mPendingCalls.find (id);
        if (pending != caller->mPendingCalls.end() && pending->second == call)
            caller->mPendingCalls.erase (pending);
    }

    if (state == 2)
        throw Exception (kKilledMessage);
}

void EventLoopCaller::runPendingCall (ThreadId threadId)
{
    std::shared_ptr<PendingCall> call;
    {
        const std::lock_guard<std::mutex> registryLock (mRegistryMutex);
        auto pending = mPendingCalls.find (threadId);
        if (pending == mPendingCalls.end())
            return; // the worker was stopped and has cleaned up
        call = pending->second;
    }
    // Held while the function runs, so that a stop from another thread waits
    // for it; taken with no other lock held (the function may take them).
    std::unique_lock<std::mutex> callLock (call->mutex);

    // A call killed after its delivery was posted is not run.
    if (call->state != 0)
        return;

    // An exception must not leave the worker waiting for ever: it is logged
    // and the call counts as done.
    try
    {
        call->function();
    }
    catch (const std::exception& e)
    {
        writeLogAlways (gsLogText, "Exception in a worker's message-thread call: %s", e.what());
    }
    catch (...)
    {
        writeLogAlways (gsLogText, "Exception in a worker's message-thread call");
    }

    call->state = 1;
    call->signal.notify_all();
}

bool stopWorkerThread (juce::Thread& worker, int timeoutMs, bool logStackTrace)
{
    if (!worker.isThreadRunning())
        return true;

    worker.signalThreadShouldExit();
    worker.notify();
    if (worker.waitForThreadToExit (timeoutMs))
        return true;

    writeLogAlways (gsLogText, "Killed thread: %s", worker.getThreadName().toRawUTF8());
    if (logStackTrace)
        writeLogAlways (gsLogText, "Stack: \n%s", platform::getStackTrace().toRawUTF8());

    worker.waitForThreadToExit (-1);
    return false;
}
