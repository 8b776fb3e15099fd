/*
 * Runs a function on its own std::async thread while the caller waits in short steps, checking for
 * an abort between them. The caller holds mMutex throughout, so calls run one at a time and a
 * function must not call back into the same queue.
 */
#include "core/AsyncTaskQueue.h"

#include "core/EventLoopCaller.h"

AsyncTaskQueue::~AsyncTaskQueue()
{
    const std::lock_guard<std::mutex> lock (mMutex);
    // Destroying the futures of std::async waits for tasks still running.
    mTasks.clear();
}

template <typename Result>
Result AsyncTaskQueue::runTask (std::function<Result()> function)
{
    const std::lock_guard<std::mutex> lock (mMutex);

    // The result lives beside the task, so that an abandoned task can finish
    // writing it after the worker has gone.
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();

    mTasks.push_back (std::async (std::launch::async,
                                  [outcome, fn = std::move (function)]
                                  {
                                      try
                                      {
                                          // Either the value is set or the catch below stores the
                                          // error, so exactly one is there once the future is
                                          // ready.
                                          outcome->value.emplace (fn());
                                      }
                                      catch (...)
                                      {
                                          outcome->error = std::current_exception();
                                      }
                                  }));
    auto task = std::prev (mTasks.end());

    while (task->wait_for (std::chrono::microseconds (5)) != std::future_status::ready)
        EventLoopCaller::checkAborted(); // leaves the task listed for waitForAll

    task->get();
    // The entry is removed before the error is rethrown, so a failed task does not stay listed.
    mTasks.erase (task);

    if (outcome->error)
        std::rethrow_exception (outcome->error);
    return std::move (*outcome->value);
}

std::unique_ptr<juce::InputStream>
AsyncTaskQueue::runInputStreamTask (std::function<std::unique_ptr<juce::InputStream>()> function)
{
    return runTask (std::move (function));
}

juce::String AsyncTaskQueue::runStringTask (std::function<juce::String()> function)
{
    return runTask (std::move (function));
}

juce::Array<juce::File> AsyncTaskQueue::runFileListTask (std::function<juce::Array<juce::File>()> function)
{
    return runTask (std::move (function));
}

void AsyncTaskQueue::waitForAll()
{
    const std::lock_guard<std::mutex> lock (mMutex);
    while (!mTasks.empty())
    {
        // Waits without reading the outcome: results and errors of abandoned tasks are dropped.
        mTasks.front().wait();
        mTasks.pop_front();
    }
}

int AsyncTaskQueue::getNumPendingTasks()
{
    const std::lock_guard<std::mutex> lock (mMutex);
    // Includes abandoned tasks that have already finished, until waitForAll removes them.
    return (int)mTasks.size();
}
