// The channel engine against a recording ChannelHost: everything it needs
// from the plug-in around it (the host's rate and block size, the cabinet
// records, Overload anywhere) it asks the host, and everything that became of
// its cabinet and impulse it tells the host, for its own channel. And the
// processor as that host: impulse updates from any thread reach its listeners
// on the message thread, and none once it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/ImpulseThread.h"
#include "core/ParameterTables.h"
#include "dsp/ChannelHost.h"
#include "dsp/VandrelSimulationHP.h"
#include "support/ProcessorFixture.h"

namespace
{
constexpr int kChannel = 3;

CabinetDescription namedRecord (const char* name)
{
    CabinetDescription record;
    record.CabName = name;
    record.CabType = kCabTypeGuitar;
    return record;
}

// Answers from its fields and writes down every call; the impulse thread's
// calls may come while a test reads, hence the lock.
class RecordingHost : public ChannelHost
{
public:
    double getHostRate() const noexcept override { return mdRate; }
    int getHostBlockSize() const noexcept override { return miBlockSize; }

    bool copyCabinetRecord (int channel, int index, CabinetDescription& record) const override
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mCopiesAsked.emplace_back (channel, index);
        if (!juce::isPositiveAndBelow (index, mRecords.size()))
            return false;
        record = mRecords.getReference (index);
        return true;
    }

    void cabinetSelected (int channel, const CabinetDescription& record) override
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mEvents.push_back ("selected " + std::to_string (channel) + " " + record.CabName.toStdString());
    }

    void cabinetNotFound (int channel) override
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mEvents.push_back ("not found " + std::to_string (channel));
    }

    void setImpulseUnavailable (int channel, bool unavailable) noexcept override
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mEvents.push_back ((unavailable ? "unavailable " : "available ") + std::to_string (channel));
    }

    bool isOverloadOnInAnyChannel() override { return mbOverload; }
    const float* getCrossfadeRamp() const noexcept override { return nullptr; }

    void channelImpulseUpdated (int channel) override
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mEvents.push_back ("impulse updated " + std::to_string (channel));
    }

    // The calls so far, and none from then on.
    std::vector<std::string> takeEvents()
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mCopiesAsked.clear();
        return std::exchange (mEvents, {});
    }

    std::vector<std::pair<int, int>> copiesAsked() const
    {
        const std::lock_guard<std::mutex> lock (mLock);
        return mCopiesAsked;
    }

    double mdRate = 96000.0;
    int miBlockSize = 512;
    bool mbOverload = false;
    juce::Array<CabinetDescription> mRecords;

private:
    mutable std::mutex mLock;
    mutable std::vector<std::pair<int, int>> mCopiesAsked;
    std::vector<std::string> mEvents;
};

class ChannelHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHost.mRecords.add (namedRecord ("First"));
        mHost.mRecords.add (namedRecord ("Second"));
        mValues[kDescMikingOnOff] = 1.0f;
        mValues[kDescMikingDryWet] = 1.0f;
    }

    RecordingHost mHost;
    RelaxedFloat mValues[kNumDescriptors] = {};
};

//==============================================================================
TEST_F (ChannelHostTest, TheCabinetValueIsLookedUpThroughTheHostAndItsOutcomeReported)
{
    struct Case
    {
        float value;
        int index;
        bool found;
        const char* selected;
    } const cases[] = {
        {0.0f, 0, true, "First"},
        {0.001f, 1, true, "Second"},
        {0.002f, 2, false, ""},   // one past the host's records
        {0.0125f, 12, false, ""}, // 12.5 rounds to the even 12
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        VandrelSimulationHP engine (&mHost, mValues, kChannel);
        mValues[kDescMikingCabinet] = c.value;
        mHost.takeEvents();

        EXPECT_EQ (engine.selectCabinetFromParameter(), c.found);

        EXPECT_EQ (mHost.copiesAsked(), (std::vector<std::pair<int, int>>{{kChannel, c.index}}));
        const auto events = mHost.takeEvents();
        if (c.found)
        {
            EXPECT_EQ (events, (std::vector<std::string>{std::string ("selected 3 ") + c.selected, "available 3"}));
            EXPECT_EQ (engine.getCabinet().CabName, c.selected);
        }
        else
        {
            EXPECT_EQ (events, (std::vector<std::string>{"not found 3", "unavailable 3"}));
            EXPECT_EQ (engine.getCabinet().CabType, kCabTypeNone);
        }
    }
}

TEST_F (ChannelHostTest, EveryDeliveredImpulseIsReportedWithItsAvailability)
{
    VandrelSimulationHP engine (&mHost, mValues, kChannel);
    engine.setBlockSizeAndRate (mHost.miBlockSize, mHost.mdRate);
    engine.prepare();

    // The impulse thread answers prepare; the channel has no cabinet, so the
    // answer is a failed load, reported from that thread.
    const std::vector<std::string> failed{"unavailable 3", "impulse updated 3"};
    std::vector<std::string> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (events.size() < failed.size() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        for (auto& e : mHost.takeEvents())
            events.push_back (e);
    }
    EXPECT_EQ (events, failed);
    engine.getImpulseThread()->stop();
    mHost.takeEvents();

    for (const bool loadFailed : {false, true})
    {
        SCOPED_TRACE (loadFailed);
        // Kernels the message lacks are silence.
        engine.handleMessage (ImpulseReadyMessage (engine.getFftSize(), namedRecord ("First"), loadFailed));
        EXPECT_EQ (mHost.takeEvents(),
                   (std::vector<std::string>{loadFailed ? "unavailable 3" : "available 3", "impulse updated 3"}));
    }

    // A result for another FFT size is dropped, and nobody is told.
    engine.handleMessage (ImpulseReadyMessage (engine.getFftSize() * 2, namedRecord ("First"), false));
    EXPECT_TRUE (mHost.takeEvents().empty());
}

TEST_F (ChannelHostTest, TheHostsRateSetsTheDryDelayAndItsOverloadTheInputPowers)
{
    // The engine's own rate (44.1 kHz: 20 samples) gives way to the host's.
    struct Case
    {
        double hostRate;
        int delay;
    } const cases[] = {{48000.0, 22}, {88200.0, 20}, {96000.0, 22}, {50000.0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        mHost.mdRate = c.hostRate;
        mValues[kDescMikingDryWet] = 0.0f; // the delayed dry signal only
        VandrelSimulationHP engine (&mHost, mValues, kChannel);
        engine.parameterChanged (kDescMikingDryWet);
        engine.setBlockSizeAndRate (512, 44100.0);
        engine.prepare();
        engine.getImpulseThread()->stop();

        std::vector<float> block (64, 0.0f);
        block[0] = 1.0f;
        engine.process (block.data(), (int)block.size(), 2048, 0);
        for (int k = 0; k < (int)block.size(); ++k)
            EXPECT_EQ (block[(size_t)k], k == c.delay ? 1.0f : 0.0f) << k;
    }

    // The powers of the input are transformed only while the host has
    // Overload on in some channel.
    mHost.mdRate = 96000.0;
    for (const bool overload : {false, true})
    {
        SCOPED_TRACE (overload);
        mHost.mbOverload = overload;
        VandrelSimulationHP engine (&mHost, mValues, kChannel);
        engine.setBlockSizeAndRate (512, 96000.0);
        engine.prepare();
        engine.getImpulseThread()->stop();

        std::vector<float> block (256, 0.5f);
        engine.computeInputSpectra (block.data(), (int)block.size(), 0);
        ASSERT_TRUE (engine.mbInputSpectraValid);
        float squares = 0.0f;
        for (int i = 0; i < 2048; ++i)
            squares += std::abs (engine.mpInputSpectra[1][i]);
        EXPECT_EQ (squares > 0.0f, overload);
    }
}

//==============================================================================
class ProcessorAsChannelHost : public processortest::FreshDataTreeTest
{
protected:
    struct Listener : ImpulseUpdatedListener
    {
        void impulseUpdated (int channel) override
        {
            EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
            channels.push_back (channel);
        }
        std::vector<int> channels;
    };

    // Each channel's update from a thread of its own, all at once, as the
    // channels' impulse threads deliver.
    static void updateFromThreads (ChannelHost& host, std::initializer_list<int> channels)
    {
        std::vector<std::thread> threads;
        for (int c : channels)
            threads.emplace_back ([&host, c] { host.channelImpulseUpdated (c); });
        for (auto& t : threads)
            t.join();
    }
};

TEST_F (ProcessorAsChannelHost, ImpulseUpdatesReachTheListenersOnTheMessageThreadOnlyWhileItLives)
{
    Listener listener;
    auto processor = std::make_unique<VandrelProcess>();
    processor->addImpulseUpdatedListener (&listener);

    updateFromThreads (*processor, {0, 1, 2, 3});
    EXPECT_TRUE (listener.channels.empty()) << "told later, on the message thread";
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return listener.channels.size() == 4; }));
    std::sort (listener.channels.begin(), listener.channels.end());
    EXPECT_EQ (listener.channels, (std::vector<int>{0, 1, 2, 3}));

    // Updates still queued when the processor goes are dropped.
    updateFromThreads (*processor, {5, 6});
    processor.reset();
    testhelpers::pumpFor (50);
    EXPECT_EQ (listener.channels.size(), 4u);
}
} // namespace
