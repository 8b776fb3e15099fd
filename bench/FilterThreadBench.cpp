// The cabinet browser's worker over 2,000 cabinets (1,200 installed, 1,000 in
// the store, 200 of them both) and a user impulse folder of 5,000 files in 50
// folders: a full rescan (the folder walk, the sort, the master list and the
// filtering) and a refilter with and without search words, each from the
// command to the published lists.
#include <benchmark/benchmark.h>

#include "cabinets/FilterThread.h"
#include "core/EventLoopCaller.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>

namespace
{
// Builds a temporary impulse folder and two overlapping cabinet lists, starts a worker on them,
// and times single passes for the two benchmarks below. The constructor hands over all the input
// before it starts the thread. Each pass then sends a command, spins until the worker waits for
// the message thread, and dispatches messages until the listener count rises. It must therefore
// run on the message thread.
struct BenchBrowser : public FilterThread::Listener
{
    BenchBrowser()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vandrel-bench-browser-" + juce::String (juce::Time::currentTimeMillis()));
        for (int f = 0; f < 50; ++f)
        {
            // Ten set folders hold five takes each: f = 23 gives "set 3/take 23". In each take 34
            // files are .wav (i = 0, 3, ... 99) and 66 are .vur.
            const auto sub = folder.getChildFile ("set " + juce::String (f % 10) + "/take " + juce::String (f));
            sub.createDirectory();
            for (int i = 0; i < 100; ++i)
                sub.getChildFile ("impulse " + juce::String (i) + (i % 3 == 0 ? ".wav" : ".vur")).create();
        }

        juce::Array<CabinetDescription> local, store;
        for (int i = 0; i < 1200; ++i)
            local.add (record ("Cabinet " + juce::String (i), i));
        // Indices 1000 to 1199 are in the local list too, under the same names; only the store's
        // copies carry a size text and a microphone.
        for (int i = 1000; i < 2000; ++i)
        {
            auto cabinet = record ("Cabinet " + juce::String (i), i);
            cabinet.CabSizeText = juce::String (1 + i % 4) + "x12";
            cabinet.CabMics.add ("Dyn " + juce::String (i % 7));
            store.add (cabinet);
        }
        thread.setUserImpulseFolder (folder.getFullPathName());
        thread.setLocalCabinets (local);
        thread.setOnlineCabinets (store);
        thread.addListener (this);
        thread.startThread();
    }

    ~BenchBrowser() override
    {
        // The worker stops first, since a pass still running could walk the folder while it is
        // deleted.
        thread.stop();
        thread.removeListener (this);
        folder.deleteRecursively();
    }

    static CabinetDescription record (const juce::String& name, int i)
    {
        CabinetDescription cabinet;
        cabinet.CabName = name;
        cabinet.CabType = i % 2;
        cabinet.CabSize = i % 30;
        cabinet.CabDsc = "A cabinet recorded in room " + juce::String (i % 13);
        cabinet.Studio = "Studio " + juce::String (i % 5);
        cabinet.CabCatgs.add (i % 2 == 0 ? "Rock" : "Jazz");
        return cabinet;
    }

    void filterThreadUpdated (FilterThread*) override { ++calls; }

    // From the command to the published lists; the listener call on the
    // message thread is waited for outside the time.
    double timedPass (bool filterOnly)
    {
        // Read before the request, so that this pass's callback cannot be missed.
        const int before = calls;
        const auto start = std::chrono::steady_clock::now();
        thread.requestUpdate (filterOnly);
        while (!EventLoopCaller::isWaitingForMessageThread (&thread))
            std::this_thread::yield();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        while (calls == before)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        // Without this wait, the next pass could take this pass's waiting state for its own and
        // stop its clock at once.
        while (EventLoopCaller::isWaitingForMessageThread (&thread))
            std::this_thread::yield();
        return took.count();
    }

    juce::File folder;
    FilterThread thread;
    std::atomic<int> calls{0};
};

void BM_FilterThreadFullScan (benchmark::State& state)
{
    BenchBrowser browser;
    // An untimed first pass, so that the worker's first scan is not counted.
    browser.timedPass (false);
    for (auto _ : state)
        state.SetIterationTime (browser.timedPass (false));
    const auto view = browser.thread.lockResults();
    state.counters["master"] = view.mpAllItems->size();
}
BENCHMARK (BM_FilterThreadFullScan)->UseManualTime()->Unit (benchmark::kMillisecond);

void BM_FilterThreadFilterPass (benchmark::State& state)
{
    BenchBrowser browser;
    // Cabinet 14, for one, has all three words: room 14 % 13 = 1, and Rock because 14 is even.
    browser.thread.setSearchText (state.range (0) != 0 ? "room 1 rock" : "");
    // The full scan gives the filter-only passes a master list to work on.
    browser.timedPass (false);
    for (auto _ : state)
        state.SetIterationTime (browser.timedPass (true));
    const auto view = browser.thread.lockResults();
    state.counters["master"] = view.mpAllItems->size();
    state.counters["shown"] = view.mpFilteredItems->size();
}
BENCHMARK (BM_FilterThreadFilterPass)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace
