// The channels' cabinet choices, which a host makes from several threads at
// once: a GUI thread reads display texts while automation or a state load
// changes the cabinets on others, and the framework's own message thread runs
// the processor's timers beside them. A choice made off the message thread is
// left to it; one made where it arrives (the message thread, or a state load
// on a host thread) waits for the browser's results outside the callback lock,
// so blocks go on being processed. Nothing of it may corrupt memory or race;
// these tests are run under ThreadSanitizer and AddressSanitizer in CI, where
// a race is a failure even when the plain build happens to survive it.
#include "support/ProcessorFixture.h"

#include "dsp/VandrelSimulationHP.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kRounds = 60;

// The two built-in cabinets in the catalogue and the browser, the full
// simulation, prepared for playback.
class CabinetChoice : public processortest::BuiltInCatalogueTest
{
protected:
    void SetUp() override
    {
        BuiltInCatalogueTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (processor()));
        auto& p = processor();
        p.setParameter (kDescArcadeMode, 0.0f);
        p.setRateAndBufferSizeDetails (kRate, kBlock);
        p.prepareToPlay (kRate, kBlock);
    }

    void TearDown() override
    {
        mStop = true;
        for (auto& t : mThreads)
            if (t.joinable())
                t.join();
        BuiltInCatalogueTest::TearDown();
    }

    // A state chunk of the processor with both channels on one built-in cabinet.
    juce::MemoryBlock chunkWithCabinet (float cabinetValue)
    {
        auto& p = processor();
        for (int c = 0; c < 2; ++c)
            p.setParameter (hostIndexOf (c, kDescMikingCabinet), cabinetValue);
        for (int c = 0; c < 2; ++c)
            p.findCabSelectedToLoad (c);
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    // A host's GUI thread: the display texts of the channels' miking values,
    // over and over until the test ends.
    void startReadingTexts()
    {
        mThreads.emplace_back (
            [this]
            {
                auto& p = processor();
                while (!mStop)
                    for (int c = 0; c < 2; ++c)
                        for (int d = kDescMikingCabinet; d <= kDescMikingDistance; ++d)
                            mTextsRead += p.getParameterText (hostIndexOf (c, d)).isNotEmpty() ? 1 : 0;
            });
    }

    // Runs work on a host thread while this (the message) thread pumps the
    // processor's timers, until the work is done.
    void runOnHostThreadWhilePumping (std::function<void()> work)
    {
        std::atomic<bool> done{false};
        std::thread host (
            [&]
            {
                work();
                done = true;
            });
        while (!done)
            testhelpers::pumpFor (1);
        host.join();
    }

    std::vector<std::thread> mThreads;
    std::atomic<bool> mStop{false};
    std::atomic<long> mTextsRead{0};
};

TEST_F (CabinetChoice, DisplayTextsCanBeReadWhileStateLoadsChangeTheCabinets)
{
    const auto caldora = chunkWithCabinet (0.0f);
    const auto morvenna = chunkWithCabinet (0.001f);
    startReadingTexts();

    runOnHostThreadWhilePumping (
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                const auto& chunk = round % 2 == 0 ? morvenna : caldora;
                processor().setStateInformation (chunk.getData(), (int)chunk.getSize());
            }
        });

    EXPECT_GT (mTextsRead.load(), 0);
    // The last load chose Caldora again, synchronously on the loading thread.
    EXPECT_EQ (processor().mpSimulation[0]->getCabinet().CabName, "Caldora");
    EXPECT_EQ (processor().getParameterText (hostIndexOf (0, kDescMikingCabinet)), "Caldora");
}

TEST_F (CabinetChoice, DisplayTextsCanBeReadWhileAutomationChangesTheCabinets)
{
    startReadingTexts();

    runOnHostThreadWhilePumping (
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                for (int c = 0; c < 2; ++c)
                {
                    processor().setParameter (hostIndexOf (c, kDescMikingCabinet), round % 2 == 0 ? 0.001f : 0.0f);
                    processor().setParameter (hostIndexOf (c, kDescMikingMicrophone), (float)(round % 8) / 8.0f);
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    // The last choice, Caldora, is made by the message thread.
    EXPECT_TRUE (
        testhelpers::pumpUntil ([this] { return processor().mpSimulation[1]->getCabinet().CabName == "Caldora"; }));
    EXPECT_GT (mTextsRead.load(), 0);
}

TEST_F (CabinetChoice, AStateLoadOnAHostThreadRacesNothingWithTheDeferredRequestTimer)
{
    // The loading thread moves the microphone too, which leaves impulse
    // requests for the message thread's timer while the load selects cabinets,
    // and asks for browser passes, whose results the message thread hands to
    // the channels' selections.
    const auto caldora = chunkWithCabinet (0.0f);
    const auto morvenna = chunkWithCabinet (0.001f);

    runOnHostThreadWhilePumping (
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                const auto& chunk = round % 2 == 0 ? morvenna : caldora;
                processor().setStateInformation (chunk.getData(), (int)chunk.getSize());
                processor().setParameter (hostIndexOf (0, kDescMikingDistance), (float)round / (float)kRounds);
                processor().mFilterThread.requestUpdate (true);
            }
        });

    auto& engine = *processor().mpSimulation[0];
    EXPECT_EQ (engine.getCabinet().CabName, "Caldora");
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return !engine.mbImpulseRequestDeferred.load(); }));
    EXPECT_FALSE (engine.isRequestPending());
}

TEST_F (CabinetChoice, ACabinetChoiceOnTheAudioThreadAllocatesNothingAndIsMadeByTheMessageThread)
{
    auto& p = processor();
    auto& engine = *p.mpSimulation[0];
    ASSERT_EQ (engine.getCabinet().CabName, "Caldora");

    EXPECT_EQ (setParameterOnAHostThread (hostIndexOf (0, kDescMikingCabinet), 0.001f), 0);
    // The value is the host's at once; the choice follows on the message thread.
    EXPECT_FLOAT_EQ (p.getParameter (hostIndexOf (0, kDescMikingCabinet)), 0.001f);
    EXPECT_EQ (engine.getCabinet().CabName, "Caldora");
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return engine.getCabinet().CabName == "Morvenna"; }));
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return !engine.isRequestPending(); }));
    EXPECT_EQ (p.getCabSelected (0).name, "Morvenna");
    EXPECT_EQ (p.getMicSlot (0, 0).name, p.mpSimulation[0]->getCabinet().getMicName (0));
}

TEST_F (CabinetChoice, ACabinetChosenOffTheMessageThreadBeforePlaybackIsTheOnePrepared)
{
    // No message loop runs between the choice and the next preparation.
    auto& p = processor();
    std::thread host ([&] { p.setParameter (hostIndexOf (1, kDescMikingCabinet), 0.001f); });
    host.join();
    p.prepareToPlay (kRate, kBlock);
    EXPECT_EQ (p.mpSimulation[1]->getCabinet().CabName, "Morvenna");
}

TEST_F (CabinetChoice, TheCallbackLockIsFreeWhileTheChangeWaitsForTheBrowser)
{
    // The filter thread holds its results for a whole rescan; the host thread
    // loads state.
    auto& p = processor();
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

namespace
{
// Choosing the built-in cabinet a channel already plays, as every preset load
// and state load does, reloads it and the channel goes on sounding, also in a
// processor prepared by a host that never announced its rate and block size.
TEST_F (CabinetChoice, ChoosingTheCabinetAChannelAlreadyPlaysKeepsItSounding)
{
    recreateProcessor();
    useBuiltInCatalogue();
    ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (processor()));
    auto& p = processor();
    p.setParameter (kDescArcadeMode, 0.0f);
    p.prepareToPlay (44100.0, 256);

    const std::vector<float> tone = processortest::bandLimitedSignal (256 * 40);
    auto rmsOfLeft = [&]
    {
        const auto out = render ({tone, tone}, 256);
        double sum = 0.0;
        for (size_t i = tone.size() / 2; i < tone.size(); ++i)
            sum += (double)out[0][i] * out[0][i];
        return std::sqrt (sum / (double)(tone.size() / 2));
    };
    const double before = rmsOfLeft();
    ASSERT_GT (before, 1e-3);

    p.setParameterThroughHost (hostIndexOf (0, kDescMikingCabinet), 0.0f);
    for (int round = 0; round < 10; ++round)
    {
        testhelpers::pumpFor (50);
        rmsOfLeft();
    }
    EXPECT_NEAR (rmsOfLeft(), before, 0.05 * before);
}
} // namespace
