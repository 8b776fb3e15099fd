// Impulse deliveries against running blocks: a delivery never makes the audio
// thread wait (a writer held inside a delivery leaves the engine lock free and
// the blocks running), and thousands of deliveries racing the blocks from
// another thread never mix or lose a kernel bank, end with the last impulse
// heard exactly as an engine fed only that impulse plays it, and allocate
// nothing on the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/ImpulseThread.h"
#include "core/ParameterTables.h"
#include "dsp/FFT_Real_Lib.h"
#include "dsp/VandrelSimulationHP.h"
#include "support/AllocationGuard.h"

namespace
{
constexpr int kTaps = VandrelSimulationHP::kImpulseLength;
constexpr int kRate = 96000;
constexpr int kHostBlock = 512; // N = 4096
constexpr int kBlock = 256;     // convolved at 2048, size index 0
constexpr int kBlockFft = 2048;

using Kernel = std::vector<float>;

Kernel decayingKernel (unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> dist (0.0f, 1.0f);
    Kernel h (kTaps);
    for (int t = 0; t < kTaps; ++t)
        h[(size_t)t] = 0.2f * dist (rng) * std::exp (-(float)t / 300.0f);
    return h;
}

Kernel dirac (float gain)
{
    Kernel h (kTaps, 0.0f);
    h[0] = gain;
    return h;
}

// What an impulse thread prepared for fftSize delivers: kernel 0's spectrum
// at every size 2048 .. fftSize, kernels 1 and 2 silent.
std::unique_ptr<ImpulseReadyMessage> makeMessage (int fftSize, const Kernel& k0)
{
    auto message = std::make_unique<ImpulseReadyMessage> (fftSize, CabinetDescription(), false);
    message->mImpulse = k0;
    for (int size = 2048; size <= fftSize; size <<= 1)
    {
        FFT_Real_Lib::FFT_float fft (size);
        std::vector<float> padded ((size_t)size, 0.0f), spectrum ((size_t)size);
        std::copy (k0.begin(), k0.end(), padded.begin());
        fft.forwardTransform (padded.data(), spectrum.data());
        message->mKernelSpectra[0].push_back (spectrum);
        std::fill (padded.begin(), padded.end(), 0.0f);
        for (int k = 1; k < 3; ++k)
        {
            fft.forwardTransform (padded.data(), spectrum.data());
            message->mKernelSpectra[k].push_back (spectrum);
        }
    }
    return message;
}

// Input samples of magnitude 0.2 .. 0.8 and random sign, so that the ratio
// of output to input is well defined.
std::vector<float> input (int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> magnitude (0.2f, 0.8f);
    std::bernoulli_distribution negative (0.5);
    std::vector<float> x ((size_t)length);
    for (auto& v : x)
        v = negative (rng) ? -magnitude (rng) : magnitude (rng);
    return x;
}

// Every bank held by exactly one owner: the free mask, the active, incoming
// and published roles. Only to be called with no delivery under way.
bool banksAccountedFor (const VandrelSimulationHP& engine)
{
    unsigned held = 0;
    for (int bank : {engine.miActiveBank, engine.miIncomingBank, engine.miPublishedBank.load()})
    {
        if (bank < 0)
            continue;
        if (bank >= VandrelSimulationHP::kNumBanks || (held & (1u << bank)) != 0)
            return false;
        held |= 1u << bank;
    }
    const unsigned free = engine.miFreeBanks.load();
    return engine.miActiveBank >= 0 && (free & held) == 0 &&
           (free | held) == (1u << VandrelSimulationHP::kNumBanks) - 1u;
}

// Engines without a processor (dry delay from their own rate, no requests),
// Miking on, prepared for N = 4096.
class ImpulseDelivery : public ::testing::Test
{
protected:
    struct Channel
    {
        RelaxedFloat values[kNumDescriptors] = {};
        std::unique_ptr<VandrelSimulationHP> engine;
    };

    VandrelSimulationHP& makeEngine (float wet)
    {
        auto channel = std::make_unique<Channel>();
        channel->values[kDescMikingOnOff] = 1.0f;
        channel->values[kDescMikingDryWet] = wet;
        channel->engine = std::make_unique<VandrelSimulationHP> (nullptr, channel->values, 0);
        auto& engine = *channel->engine;
        engine.parameterChanged (kDescMikingDryWet);
        engine.setBlockSizeAndRate (kHostBlock, kRate);
        engine.prepare();
        // The tests deliver their impulses themselves: the thread's answer to
        // prepare (silent kernels of a failed load), if it came, goes back unheard.
        engine.getImpulseThread()->stop();
        const int answer = engine.miPublishedBank.exchange (-1);
        if (answer >= 0)
            engine.miFreeBanks.fetch_or (1u << answer);
        engine.mbNewImpulseReady = false;
        mChannels.push_back (std::move (channel));
        return engine;
    }

    std::vector<std::unique_ptr<Channel>> mChannels;
};

// Block b of x through an engine, in place in a copy.
std::vector<float> processBlock (VandrelSimulationHP& engine, const std::vector<float>& x, int b)
{
    std::vector<float> block (x.begin() + b * kBlock, x.begin() + (b + 1) * kBlock);
    engine.process (block.data(), kBlock, kBlockFft, 0);
    return block;
}
} // namespace

//==============================================================================
TEST_F (ImpulseDelivery, AWriterHeldInsideADeliveryNeverMakesABlockWait)
{
    // The writer is held after writing its bank and before publishing it. The
    // engine lock stays free and blocks keep running (counted while the writer
    // is still held), hearing the previous impulse exactly as an engine that
    // never got the new one; once published, the next block takes it as after
    // any delivery.
    auto& engine = makeEngine (1.0f);
    auto& reference = makeEngine (1.0f);
    const auto first = makeMessage (4096, decayingKernel (1));
    const auto second = makeMessage (4096, decayingKernel (2));
    constexpr int kBlocksWhileHeld = 40;
    const auto x = input (kBlock * (kBlocksWhileHeld + 20), 3);

    int b = 0;
    engine.handleMessage (*first);
    reference.handleMessage (*first);
    for (; b < 5; ++b)
        ASSERT_EQ (processBlock (engine, x, b), processBlock (reference, x, b)) << b;

    std::mutex mutex;
    std::condition_variable condition;
    bool held = false, released = false, releasedByBlocks = false;
    std::atomic<bool> writerResumed{false};
    engine.mOnBankWritten = [&]
    {
        std::unique_lock<std::mutex> lock (mutex);
        held = true;
        condition.notify_all();
        // Bounded only so that an engine whose blocks do wait cannot hang the run.
        releasedByBlocks = condition.wait_for (lock, std::chrono::seconds (30), [&] { return released; });
        writerResumed = true;
    };
    std::thread writer ([&] { engine.handleMessage (*second); });
    bool writerHeld = false;
    {
        std::unique_lock<std::mutex> lock (mutex);
        writerHeld = condition.wait_for (lock, std::chrono::seconds (30), [&] { return held; });
    }

    bool engineLockFree = false;
    {
        std::unique_lock<std::mutex> probe (engine.mEngineLock, std::try_to_lock);
        engineLockFree = probe.owns_lock();
    }
    int blocksWhileHeld = 0;
    bool heardOnlyTheFirst = true;
    if (writerHeld && engineLockFree)
    {
        for (int i = 0; i < kBlocksWhileHeld; ++i, ++b)
        {
            const auto y = processBlock (engine, x, b);
            if (!writerResumed)
                ++blocksWhileHeld;
            heardOnlyTheFirst = heardOnlyTheFirst && y == processBlock (reference, x, b);
        }
    }
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
    }
    condition.notify_all();
    writer.join();

    ASSERT_TRUE (writerHeld);
    EXPECT_TRUE (engineLockFree) << "the writer holds the lock every block takes";
    EXPECT_EQ (blocksWhileHeld, kBlocksWhileHeld);
    EXPECT_TRUE (releasedByBlocks);
    EXPECT_TRUE (heardOnlyTheFirst) << "an unpublished bank was heard";
    EXPECT_TRUE (engine.mbNewImpulseReady);
    EXPECT_TRUE (banksAccountedFor (engine));

    reference.handleMessage (*second);
    const int end = b + 10;
    for (; b < end; ++b)
        ASSERT_EQ (processBlock (engine, x, b), processBlock (reference, x, b)) << b;
    EXPECT_FALSE (engine.mbNewImpulseReady);
    EXPECT_TRUE (banksAccountedFor (engine));
}

TEST_F (ImpulseDelivery, DeliveriesRacingBlocksEndWithTheLastImpulseHeardAndNeverMixABank)
{
    // Dirac kernels of gain 1, 2 and 3 delivered from another thread, about
    // two per block, then one of gain 0.5. Every block must be a steady gain
    // or a linear crossfade between two of them (a bank half overwritten
    // while heard would be neither); at the end the engine plays exactly what
    // an engine fed only the last impulse plays, every bank is accounted for,
    // and no block allocated.
    auto& engine = makeEngine (1.0f);
    auto& reference = makeEngine (1.0f);
    const float gains[] = {1.0f, 2.0f, 3.0f};
    const std::unique_ptr<ImpulseReadyMessage> cycle[] = {makeMessage (4096, dirac (gains[0])),
                                                          makeMessage (4096, dirac (gains[1])),
                                                          makeMessage (4096, dirac (gains[2]))};
    const auto last = makeMessage (4096, dirac (0.5f));
    constexpr int kDeliveries = 4000;
    constexpr int kSettleBlocks = 24; // beyond the switch and the kernel length
    engine.handleMessage (*cycle[0]);
    reference.handleMessage (*last);

    std::atomic<int> blocksDone{0};
    std::atomic<bool> deliveriesDone{false};
    std::thread deliverer (
        [&]
        {
            for (int i = 0; i < kDeliveries; ++i)
            {
                while (blocksDone.load() * 2 < i)
                    std::this_thread::yield();
                engine.handleMessage (i + 1 == kDeliveries ? *last : *cycle[i % 3]);
            }
            deliveriesDone = true;
        });

    // The gains a block can hear: the prepared silence, then the deliveries.
    const double heard[] = {0.0, gains[0], gains[1], gains[2], 0.5};
    auto isHeardGain = [&heard] (double g)
    { return std::any_of (std::begin (heard), std::end (heard), [g] (double h) { return std::fabs (g - h) < 1e-3; }); };

    // The input repeats, so the blocks run for as long as the deliveries take.
    constexpr int kInputBlocks = 509;
    const auto x = input (kBlock * kInputBlocks, 5);
    long allocations = 0, deallocations = 0;
    int badBlocks = 0, crossfades = 0, settleBlocks = 0, differingSettledBlocks = 0;
    for (int b = 0; settleBlocks < kSettleBlocks; ++b)
    {
        if (deliveriesDone)
            ++settleBlocks; // counted from the first block after the last delivery
        const int at = (b % kInputBlocks) * kBlock;
        std::vector<float> y (x.begin() + at, x.begin() + at + kBlock);
        {
            AllocationGuard guard;
            engine.process (y.data(), kBlock, kBlockFft, 0);
            allocations += guard.getNumAllocations();
            deallocations += guard.getNumDeallocations();
        }
        blocksDone = b + 1;
        const auto expected = processBlock (reference, x, b % kInputBlocks);
        if (settleBlocks > kSettleBlocks / 2 && y != expected)
            ++differingSettledBlocks;

        // y[i] / x[i] = g0 + (g1 - g0) i / n, g0 and g1 heard gains.
        const double r0 = y[0] / x[(size_t)at];
        const double step = (y[kBlock - 1] / x[(size_t)(at + kBlock - 1)] - r0) / (kBlock - 1);
        bool fits = isHeardGain (r0) && isHeardGain (r0 + step * kBlock);
        for (int i = 0; i < kBlock && fits; ++i)
            fits = std::fabs (y[(size_t)i] / x[(size_t)(at + i)] - (r0 + step * i)) < 1e-3;
        badBlocks += fits ? 0 : 1;
        crossfades += std::fabs (step * kBlock) > 0.25 ? 1 : 0;
    }
    deliverer.join();

    EXPECT_EQ (badBlocks, 0);
    EXPECT_GT (crossfades, 1) << "the deliveries did not race the blocks";
    EXPECT_EQ (differingSettledBlocks, 0) << "the last impulse is not what is heard";
    EXPECT_FALSE (engine.mbNewImpulseReady);
    EXPECT_EQ (engine.miPublishedBank.load(), -1);
    EXPECT_EQ (engine.miIncomingBank, -1);
    EXPECT_TRUE (banksAccountedFor (engine));
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (deallocations, 0);
}
