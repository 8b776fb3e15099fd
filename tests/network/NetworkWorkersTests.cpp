// The four network workers in the worker frame: each tells its listeners on
// the message thread and leaves the registry, and a listener removed by
// another during a report is not told (it may be gone by then).
#include "support/TestHelpers.h"

#include "core/EventLoopCaller.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Listens to every kind of worker; each call is logged as "<name>:<status>".
struct RecordingListener : ConnectThread::Listener,
                           InternetInfosThread::Listener,
                           DownloadThread::Listener,
                           DownloadUpdateThread::Listener
{
    RecordingListener (std::vector<juce::String>& logToUse, juce::String listenerName)
        : log (logToUse), name (std::move (listenerName))
    {
    }

    // The sign-in's callback carries no status.
    void connectionStatusChanged() override { record ("-"); }
    void storeInfoChanged() override { record ("told"); }
    void downloadThreadStatusChanged() override { record ("download"); }
    void updateStatusChanged() override { record ("update"); }

    void record (const juce::String& status)
    {
        log.push_back (name + ":" + status);
        if (onCall)
            onCall();
    }

    std::vector<juce::String>& log;
    juce::String name;
    std::function<void()> onCall;
};

// One worker class: how to build it, subscribe to it and start it, and the
// report its run gives.
struct WorkerCase
{
    const char* label;
    std::function<std::unique_ptr<juce::Thread>()> make;
    std::function<void (juce::Thread&, RecordingListener*)> add;
    std::function<void (juce::Thread&, RecordingListener*)> remove;
    std::function<void (juce::Thread&)> start;
    bool lastAddedFirst;
    const char* status;
};

template <typename Worker>
Worker& as (juce::Thread& thread)
{
    return static_cast<Worker&> (thread);
}

void registerAndStart (juce::Thread& thread)
{
    EventLoopCaller::registerThread (&thread);
    thread.startThread();
}

template <typename Worker>
WorkerCase caseOf (const char* label, std::function<std::unique_ptr<juce::Thread>()> make,
                   std::function<void (juce::Thread&)> start, bool lastAddedFirst, const char* status)
{
    return {label,
            std::move (make),
            [] (juce::Thread& t, RecordingListener* l) { as<Worker> (t).addListener (l); },
            [] (juce::Thread& t, RecordingListener* l) { as<Worker> (t).removeListener (l); },
            std::move (start),
            lastAddedFirst,
            status};
}

std::vector<WorkerCase> allWorkers()
{
    return {
        caseOf<ConnectThread> (
            "ConnectThread", [] { return std::make_unique<ConnectThread>(); },
            [] (juce::Thread& t) { as<ConnectThread> (t).startSignIn(); }, true, "-"),
        caseOf<InternetInfosThread> (
            "InternetInfosThread", [] { return std::make_unique<InternetInfosThread>(); }, registerAndStart, true,
            "told"),
        caseOf<DownloadThread> (
            "DownloadThread", [] { return std::make_unique<DownloadThread> ("previewDownloadThread", -1); },
            [] (juce::Thread& t)
            {
                auto& download = as<DownloadThread> (t);
                download.addDownload (juce::URL ("http://127.0.0.1/preview"), "preview", 3);
                download.launch();
            },
            true, "download"),
        caseOf<DownloadUpdateThread> (
            "DownloadUpdateThread", [] { return std::make_unique<DownloadUpdateThread>(); }, registerAndStart, true,
            "update"),
    };
}

// A worker of one class with the listeners First and Second subscribed in
// that order, both writing to one log.
struct TwoListenersOn
{
    explicit TwoListenersOn (const WorkerCase& workerCase) : c (workerCase), worker (c.make())
    {
        c.add (*worker, &first);
        c.add (*worker, &second);
    }

    // Starts one run and waits for its end, the message loop running.
    bool run()
    {
        c.start (*worker);
        const bool ended = testhelpers::pumpUntil ([this] { return !worker->isThreadRunning(); });
        testhelpers::pumpFor (20);
        return ended;
    }

    juce::String told (const char* name) const { return juce::String (name) + ":" + c.status; }

    const WorkerCase& c;
    std::vector<juce::String> log;
    RecordingListener first{log, "First"}, second{log, "Second"};
    std::unique_ptr<juce::Thread> worker;
};
} // namespace

TEST (NetworkWorkers, EachTellsItsListenersInItsOrderAndLeavesTheRegistry)
{
    for (const auto& c : allWorkers())
    {
        SCOPED_TRACE (c.label);
        const int activeBefore = EventLoopCaller::getNumActiveWorkers();
        TwoListenersOn w (c);
        c.add (*w.worker, &w.first); // a duplicate is ignored

        ASSERT_TRUE (w.run());
        const auto expected = c.lastAddedFirst ? std::vector<juce::String>{w.told ("Second"), w.told ("First")}
                                               : std::vector<juce::String>{w.told ("First"), w.told ("Second")};
        EXPECT_EQ (w.log, expected);
        EXPECT_EQ (EventLoopCaller::getNumActiveWorkers(), activeBefore);
    }
}

TEST (NetworkWorkers, AListenerRemovedByAnotherDuringAReportIsNotTold)
{
    for (const auto& c : allWorkers())
    {
        SCOPED_TRACE (c.label);
        TwoListenersOn w (c);
        // Whichever is told first unsubscribes the other.
        w.first.onCall = [&] { c.remove (*w.worker, &w.second); };
        w.second.onCall = [&] { c.remove (*w.worker, &w.first); };

        ASSERT_TRUE (w.run());
        EXPECT_EQ (w.log, (std::vector<juce::String>{w.told (c.lastAddedFirst ? "Second" : "First")}));
    }
}
