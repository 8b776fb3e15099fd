// Runs a blocking call (a network request, a folder sort) of a worker as a
// separate task, and lets the worker wait for it in short slices with an abort
// check between them, so that a stopped worker leaves at once. An abandoned
// task runs on to its end; its owner waits for it with waitForAll before it
// destroys the worker. Each worker owns one queue.
#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

class AsyncTaskQueue
{
public:
    AsyncTaskQueue() = default;
    ~AsyncTaskQueue();

    // On the owning worker thread only. Each returns the function's result, or
    // throws EventLoopCaller::Exception when the worker is stopped meanwhile.
    // An exception of the function itself is passed on.
    std::unique_ptr<juce::InputStream>
    runInputStreamTask (std::function<std::unique_ptr<juce::InputStream>()> function);
    juce::String runStringTask (std::function<juce::String()> function);
    juce::Array<juce::File> runFileListTask (std::function<juce::Array<juce::File>()> function);

    // Waits, without a time-out, for every task still listed, oldest first.
    void waitForAll();

    // Tasks started and not yet collected; for owners and tests.
    int getNumPendingTasks();

private:
    template <typename Result>
    Result runTask (std::function<Result()> function);

    std::mutex mMutex;
    std::list<std::future<void>> mTasks; // start order

    JUCE_DECLARE_NON_COPYABLE (AsyncTaskQueue)
};
