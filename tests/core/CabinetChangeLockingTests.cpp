// A "Miking Cabinet" change looks up the browser item to show while the
// filter thread may hold its results for a whole rescan: the change waits for
// them outside the callback lock, so blocks go on being processed. A change
// that is made where it arrives (the message thread, or a state load on a
// host thread) is the one that waits; the host thread here loads state.
#include "ProcessorFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using processortest::ProcessorTest;

constexpr int kArcadeMode = 2;
constexpr int kDescMikingCabinet = 10;

using CabinetChangeLocking = ProcessorTest;

TEST_F (CabinetChangeLocking, TheCallbackLockIsFreeWhileTheChangeWaitsForTheBrowser)
{
    auto& p = processor();
    p.setParameter (kArcadeMode, 0.0f);
    ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (p));
    ASSERT_EQ (p.getCabSelected (0).catalogueIndex, 0);

    std::atomic<bool> rescanning{false}, rescanOver{false}, changed{false};
    std::thread filter (
        [&]
        {
            auto view = p.mFilterThread.lockResults();
            rescanning = true;
            while (!rescanOver)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
    while (!rescanning)
        std::this_thread::yield();

    std::thread host (
        [&]
        {
            const ScopedLoadingFlag loading (p);
            p.setParameter (hostIndexOf (0, kDescMikingCabinet), 0.001f); // the second built-in cabinet
            changed = true;
        });
    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    // The audio thread's turn: the lock is free within a block's time.
    bool lockFree = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
    while (!lockFree && std::chrono::steady_clock::now() < until)
    {
        if (p.getCallbackLock().tryEnter())
        {
            lockFree = true;
            p.getCallbackLock().exit();
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
    EXPECT_TRUE (lockFree);
    EXPECT_FALSE (changed.load());

    rescanOver = true;
    filter.join();
    host.join();
    EXPECT_TRUE (changed.load());
    EXPECT_EQ (p.getCabSelected (0).catalogueIndex, 1);
}
} // namespace
