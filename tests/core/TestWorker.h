// A worker for tests: its body is given by the test and runs in the worker
// frame (registered, entered, left on every path).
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
        if (!EventLoopCaller::threadStarted (this))
        {
            refused = true;
            return;
        }
        try
        {
            mBody (*this);
        }
        catch (const EventLoopCaller::Exception& e)
        {
            caught = e.what();
        }
        EventLoopCaller::threadFinished (this);
        finished = true;
    }

    std::atomic<bool> refused{false};
    std::atomic<bool> finished{false};
    std::string caught;
    AsyncTaskQueue queue;

private:
    std::function<void (TestWorker&)> mBody;
};
} // namespace testhelpers
