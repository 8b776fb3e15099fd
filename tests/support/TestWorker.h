// A worker for tests: its body is given by the test and runs in the worker
// frame of EventLoopCaller::runWorkerBody (registered, entered, left on every
// path).
#pragma once

#include "core/AsyncTaskQueue.h"
#include "core/EventLoopCaller.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

namespace testhelpers
{
class TestWorker : public juce::Thread
{
public:
    explicit TestWorker (std::function<void (TestWorker&)> body, juce::String name = "TestWorker")
        : juce::Thread (name), mBody (std::move (body))
    {
    }

    ~TestWorker() override
    {
        EventLoopCaller::stopThread (this);
        stopWorkerThread (*this, -1);
    }

    void launch()
    {
        EventLoopCaller::registerThread (this);
        startThread();
    }

    void run() override
    {
        const bool entered = EventLoopCaller::runWorkerBody (*this, [this] { runBody(); });
        refused = !entered;
        finished = entered;
    }

    std::atomic<bool> refused{false};
    std::atomic<bool> finished{false};
    std::string caught;
    AsyncTaskQueue queue;

private:
    // The abort message is kept for the test and passed on to the frame.
    void runBody()
    {
        try
        {
            mBody (*this);
        }
        catch (const EventLoopCaller::Exception& e)
        {
            caught = e.what();
            throw;
        }
    }

    std::function<void (TestWorker&)> mBody;
};
} // namespace testhelpers
