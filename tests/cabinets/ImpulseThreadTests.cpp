// The channel impulse thread: the newest request wins, a stop ends a
// computation without a result, a distance change remixes the loaded bank, a
// forced reload reads the cabinet on every computation, results never outlive
// their FFT size, and an engine installs what its own thread computes.
//
// Every result is checked against an independent ImpulseComputation run on
// the same request, so "the last request was delivered" means its kernels,
// not merely some message.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cabinets/ImpulseComputation.h"
#include "cabinets/ImpulseThread.h"
#include "cabinets/SharedBankCache.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "dsp/VandrelSimulationHP.h"
#include "support/CabinetFixtures.h"
#include "support/ImpulseSettings.h"

namespace
{
using namespace CabinetFixtures;
using Form = ImpulseBankWriter::CheckForm;

constexpr double kRate = 96000.0;
constexpr int kLength = ImpulseReadyMessage::kImpulseLength;
const auto kPatience = std::chrono::seconds (10); // against hangs only

double fixedRate()
{
    return kRate;
}

template <typename Condition>
bool waitUntil (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// A second bank, different in every sample from the identifiable one.
double otherSample (int block, int i)
{
    return -0.5 * identifiableSample (block, (i + 37) % ImpulseBank::kBlockSamples);
}

// The built-in cabinets with a count of bank reads and a gate: while it is
// closed, a bank read waits on the impulse thread, so the thread is busy for
// as long as a test wants.
class GatedBuiltIns : public BuiltInStub
{
public:
    mutable std::atomic<int> reads{0};

    const juce::uint8* getBuiltInBank (int index) const override
    {
        {
            std::unique_lock<std::mutex> lock (mMutex);
            ++miEntered;
            mCondition.notify_all();
            mCondition.wait (lock, [this] { return mbOpen; });
        }
        ++reads;
        return BuiltInStub::getBuiltInBank (index);
    }

    void close()
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mbOpen = false;
    }
    void open()
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mbOpen = true;
        mCondition.notify_all();
    }
    // Waits until the number of bank reads begun reaches count.
    bool waitUntilEntered (int count)
    {
        std::unique_lock<std::mutex> lock (mMutex);
        return mCondition.wait_for (lock, kPatience, [this, count] { return miEntered >= count; });
    }

private:
    mutable std::mutex mMutex;
    mutable std::condition_variable mCondition;
    mutable int miEntered = 0;
    bool mbOpen = true;
};

// What a receiver keeps of each delivered message.
struct Delivery
{
    int fftSize = 0;
    std::vector<float> impulse;
    std::vector<std::vector<float>> spectra[ImpulseReadyMessage::kNumKernels];
    juce::String cabinet;
    bool loadFailed = false;
    int bankReads = 0; // of the gated built-ins, when the message arrived
};

class Receiver : public juce::MessageListener
{
public:
    explicit Receiver (const GatedBuiltIns& builtIns) : mBuiltIns (builtIns) {}

    void handleMessage (const juce::Message& message) override
    {
        const auto* ready = dynamic_cast<const ImpulseReadyMessage*> (&message);
        ASSERT_NE (ready, nullptr);
        Delivery d;
        d.fftSize = ready->miFftSize;
        d.impulse = ready->mImpulse;
        for (int k = 0; k < ImpulseReadyMessage::kNumKernels; ++k)
            d.spectra[k] = ready->mKernelSpectra[k];
        d.cabinet = ready->mCabinet.CabName;
        d.loadFailed = ready->mbLoadFailed;
        d.bankReads = mBuiltIns.reads;
        const std::lock_guard<std::mutex> lock (mMutex);
        mDeliveries.push_back (std::move (d));
    }

    std::vector<Delivery> deliveries() const
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        return mDeliveries;
    }
    size_t count() const { return deliveries().size(); }
    bool waitForCount (size_t n) const
    {
        return waitUntil ([this, n] { return count() >= n; });
    }

private:
    const GatedBuiltIns& mBuiltIns;
    mutable std::mutex mMutex;
    std::vector<Delivery> mDeliveries;
};

// The settings these tests start from: the front position, every other one
// away from its neutral value.
struct Settings : ImpulseSettings
{
    Settings()
    {
        microphone = 2;
        distance = 0.4f;
        centre = 0.3f;
        phasmir = 0.1f;
        overload = 0.25f;
    }
};

CabinetDescription builtInCabinet (const juce::String& name = "Caldora")
{
    CabinetDescription cabinet;
    cabinet.CabName = name;
    cabinet.CabType = kCabTypeGuitar;
    return cabinet;
}

void applySettings (ImpulseThread& thread, const Settings& s)
{
    thread.setMicrophone (s.microphone);
    thread.setFrontBack (s.position);
    thread.setDistance (s.distance);
    thread.setCenter (s.centre);
    thread.setPhasmir (s.phasmir);
    thread.setOverload (s.overload);
    thread.setChanged (true);
}

// The result an independent computation gives for the settings on a bank.
struct Expected
{
    std::vector<float> impulse;
    std::vector<std::vector<float>> spectra[ImpulseReadyMessage::kNumKernels];
};

Expected expectedFor (const std::vector<uint8_t>& bank, const Settings& s, int fftSize,
                      const CabinetDescription& cabinet = builtInCabinet())
{
    BuiltInStub source;
    source.banks[0] = bank;
    ImpulseComputation computation (&source);
    computation.setFftSize (fftSize);
    ImpulseRequest request = makeImpulseRequest (s, cabinet);
    EXPECT_EQ (computation.computeImpulse (request, kRate), ImpulseComputation::Outcome::finished);

    Expected e;
    e.impulse.assign (computation.getFinalKernel (0), computation.getFinalKernel (0) + kLength);
    for (int k = 0; k < ImpulseReadyMessage::kNumKernels; ++k)
        for (int i = 0; i < computation.getNumSpectra(); ++i)
            e.spectra[k].emplace_back (computation.getSpectrum (k, i), computation.getSpectrum (k, i) + (2048 << i));
    return e;
}

void expectResult (const Delivery& d, const Expected& e, int fftSize)
{
    EXPECT_EQ (d.fftSize, fftSize);
    EXPECT_FALSE (d.loadFailed);
    EXPECT_EQ (d.impulse, e.impulse);
    for (int k = 0; k < ImpulseReadyMessage::kNumKernels; ++k)
    {
        ASSERT_EQ (d.spectra[k].size(), e.spectra[k].size()) << "kernel " << k;
        for (size_t i = 0; i < d.spectra[k].size(); ++i)
        {
            EXPECT_EQ (d.spectra[k][i].size(), (size_t)(2048 << i));
            EXPECT_TRUE (d.spectra[k][i] == e.spectra[k][i]) << "kernel " << k << " size index " << i;
        }
    }
}

//==============================================================================
class ImpulseThreadTest : public ::testing::Test
{
protected:
    ImpulseThreadTest()
    {
        mBank = makeIdentifiableBank (Form::running);
        mBuiltIns.banks[0] = mBank;
    }

    void SetUp() override
    {
        mThread.setCabinet (builtInCabinet());
        mThread.requestReload();
    }

    // A failing test must not leave the thread waiting at the gate: its stop
    // never gives up.
    void TearDown() override { mBuiltIns.open(); }

    std::vector<uint8_t> mBank;
    GatedBuiltIns mBuiltIns;
    Receiver mReceiver{mBuiltIns};
    ImpulseThread mThread{mReceiver, fixedRate, "ImpulseThread", &mBuiltIns};
};

TEST_F (ImpulseThreadTest, TenPostsDuringAComputationRunOneMoreComputationAndDeliverOnlyTheLast)
{
    // Every computation reads the bank, so the reads count the computations.
    mThread.forceReload();
    mThread.setFftSize (2048);

    Settings s;
    applySettings (mThread, s);
    mBuiltIns.close();
    mThread.postRequest();
    ASSERT_TRUE (mBuiltIns.waitUntilEntered (1));

    for (int i = 1; i <= 10; ++i)
    {
        s.distance = 0.1f * (float)i;
        mThread.setDistance (s.distance);
        mThread.postRequest();
    }
    mBuiltIns.open();

    ASSERT_TRUE (mReceiver.waitForCount (1));
    EXPECT_TRUE (mThread.stop());
    const auto deliveries = mReceiver.deliveries();
    ASSERT_EQ (deliveries.size(), 1u);
    EXPECT_EQ (deliveries[0].bankReads, 2) << "the busy computation and one for the last post";
    EXPECT_EQ (mBuiltIns.reads, 2);
    EXPECT_EQ (deliveries[0].cabinet, juce::String ("Caldora"));
    expectResult (deliveries[0], expectedFor (mBank, s, 2048), 2048);
}

TEST_F (ImpulseThreadTest, AStopDuringAComputationEndsWithoutResultAndWaitsForAThreadThatMissesItsTimeOut)
{
    const int previousLevel = giLogLevel.exchange (1);
    struct Case
    {
        const char* name;
        int timeoutMs;
        bool inTime;
    };
    // The thread that ends in time gets a wide margin: on a loaded machine (or
    // under a sanitizer) leaving the computation can take longer than the
    // product's own time-out, which is not what this case is about.
    for (const Case& c : {Case{"in time", 10000, true}, Case{"too late", 20, false}})
    {
        SCOPED_TRACE (c.name);
        ImpulseThread thread (mReceiver, fixedRate, c.inTime ? "ImpulseThread" : "SlowImpulseThread", &mBuiltIns);
        thread.setCabinet (builtInCabinet());
        thread.requestReload();
        thread.forceReload();
        applySettings (thread, {});
        thread.setFftSize (2048);

        const int entered = mBuiltIns.reads + 1;
        mBuiltIns.close();
        thread.postRequest();
        ASSERT_TRUE (mBuiltIns.waitUntilEntered (entered));

        bool endedInTime = !c.inTime;
        std::thread stopper ([&] { endedInTime = thread.stop (c.timeoutMs); });
        if (c.inTime)
            ASSERT_TRUE (waitUntil ([&] { return thread.threadShouldExit(); }));
        else // held at the gate until the stop has given up waiting
            ASSERT_TRUE (waitUntil ([] { return getLogTextCopy().contains ("Killed thread: SlowImpulseThread"); }));
        mBuiltIns.open();
        stopper.join();

        EXPECT_EQ (endedInTime, c.inTime);
        EXPECT_FALSE (thread.isThreadRunning()) << "stop returns once the thread has left";
        EXPECT_EQ (mReceiver.count(), 0u);
    }
    EXPECT_FALSE (getLogTextCopy().contains ("Killed thread: ImpulseThread\n"));
    EXPECT_TRUE (getLogTextCopy().contains ("ImpulseThread :: run\n"));
    EXPECT_TRUE (getLogTextCopy().contains ("exit ImpulseThread :: run\n"));
    giLogLevel = previousLevel;

    // A request posted while the thread is stopped waits for its next start.
    applySettings (mThread, {});
    mThread.postRequest();
    mThread.setFftSize (2048);
    ASSERT_TRUE (mReceiver.waitForCount (1));
    expectResult (mReceiver.deliveries()[0], expectedFor (mBank, {}, 2048), 2048);
}

TEST_F (ImpulseThreadTest, ADistanceOnlyChangeRemixesTheLoadedBankWithoutReadingItAgain)
{
    mThread.setFftSize (2048);
    Settings s;
    applySettings (mThread, s);
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (1));

    s.distance = 0.85f;
    mThread.setDistance (s.distance);
    mThread.setChanged (true);
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (2));

    EXPECT_EQ (mBuiltIns.reads, 1);
    const auto deliveries = mReceiver.deliveries();
    EXPECT_NE (deliveries[0].impulse, deliveries[1].impulse);
    expectResult (deliveries[1], expectedFor (mBank, s, 2048), 2048);
}

TEST_F (ImpulseThreadTest, AForcedReloadReadsTheCabinetOnceAndOnceMoreWhenForcedDuringThatRead)
{
    mThread.setFftSize (2048);
    const Settings s;
    applySettings (mThread, s);
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (1));

    // The cabinet's data change under the same name: unseen without a reload.
    const auto otherBank = ImpulseBankWriter::encodeBank (otherSample, Form::running);
    mBuiltIns.banks[0] = otherBank;
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (2));
    EXPECT_EQ (mBuiltIns.reads, 1);
    expectResult (mReceiver.deliveries()[1], expectedFor (mBank, s, 2048), 2048);

    // One read for the reload; later microphone moves use the data read.
    mThread.forceReload();
    for (int computation = 1; computation <= 2; ++computation)
    {
        SCOPED_TRACE (computation);
        mThread.postRequest();
        ASSERT_TRUE (mReceiver.waitForCount (2 + (size_t)computation));
        EXPECT_EQ (mBuiltIns.reads, 2);
        expectResult (mReceiver.deliveries().back(), expectedFor (otherBank, s, 2048), 2048);
        EXPECT_FALSE (mThread.isReloadForced());
    }

    // A reload forced while the reading computation runs is not lost with it.
    mThread.forceReload();
    mBuiltIns.close();
    mThread.postRequest();
    ASSERT_TRUE (mBuiltIns.waitUntilEntered (3));
    mThread.forceReload();
    mBuiltIns.open();
    ASSERT_TRUE (mReceiver.waitForCount (5));
    EXPECT_TRUE (mThread.isReloadForced());
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (6));
    EXPECT_EQ (mBuiltIns.reads, 4);
    EXPECT_FALSE (mThread.isReloadForced());
}

TEST_F (ImpulseThreadTest, AComputationForAnOldFftSizeIsNeverDelivered)
{
    mThread.setFftSize (2048);
    const Settings s;
    applySettings (mThread, s);
    mBuiltIns.close();
    mThread.postRequest();
    ASSERT_TRUE (mBuiltIns.waitUntilEntered (1));

    std::thread resizer ([this] { mThread.setFftSize (4096); });
    ASSERT_TRUE (waitUntil ([this] { return mThread.threadShouldExit(); }));
    mBuiltIns.open();
    resizer.join();
    EXPECT_EQ (mThread.getFftSize(), 4096);
    EXPECT_TRUE (mThread.isThreadRunning());

    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (1));
    mThread.stop();
    const auto deliveries = mReceiver.deliveries();
    ASSERT_EQ (deliveries.size(), 1u);
    expectResult (deliveries[0], expectedFor (mBank, s, 4096), 4096);
}

TEST_F (ImpulseThreadTest, RequestFieldsStartAsAFreshChannelAndOverloadSetsTheKernelGains)
{
    ImpulseThread thread (mReceiver, fixedRate, "ImpulseThread", &mBuiltIns);
    EXPECT_EQ (thread.getMicrophone(), 0);
    EXPECT_EQ (thread.getFrontBack(), 0);
    EXPECT_EQ (thread.getDistance(), 0.0f);
    EXPECT_EQ (thread.getKernelGain (0), 0.0f);
    EXPECT_TRUE (thread.isChanged());
    EXPECT_TRUE (thread.isCabinetChanged());
    EXPECT_FALSE (thread.isReloadForced());
    EXPECT_TRUE (thread.getCabinetName().isEmpty());
    EXPECT_TRUE (thread.isLoadFailed());
    EXPECT_FALSE (thread.isThreadRunning()) << "built, not started";

    thread.setOverload (0.3f);
    EXPECT_EQ (thread.getOverload(), 0.3f);
    EXPECT_EQ (thread.getKernelGain (0), 1.0f);
    EXPECT_EQ (thread.getKernelGain (1), 0.6f);
    EXPECT_EQ (thread.getKernelGain (2), 0.6f);
    EXPECT_EQ (thread.getKernelGain (3), 0.0f);
}

TEST_F (ImpulseThreadTest, AFailedLoadIsDeliveredWithItsFlagAndTheKernelsOfThePreviousResult)
{
    mThread.setFftSize (2048);
    const Settings s;
    applySettings (mThread, s);
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (1));
    EXPECT_FALSE (mThread.isLoadFailed());

    CabinetDescription missing;
    missing.CabName = "Gone";
    missing.CabType = kCabTypeGuitar;
    missing.CabPath = "/nonexistent/Gone.obl";
    mThread.setCabinet (missing);
    mThread.postRequest();
    ASSERT_TRUE (mReceiver.waitForCount (2));

    const auto deliveries = mReceiver.deliveries();
    EXPECT_TRUE (deliveries[1].loadFailed);
    EXPECT_TRUE (mThread.isLoadFailed());
    EXPECT_EQ (deliveries[1].cabinet, juce::String ("Gone"));
    EXPECT_EQ (deliveries[1].impulse, deliveries[0].impulse);
    EXPECT_TRUE (deliveries[1].spectra[0] == deliveries[0].spectra[0]);
}

//==============================================================================
// Impulse threads of several channels on one cabinet: held at the bank read
// until all have reached it, so that they meet in the cache at once.
class ImpulseThreadSharing : public ::testing::Test
{
protected:
    static constexpr int kThreads = 4;

    ImpulseThreadSharing()
    {
        mBuiltIns.banks[0] = makeIdentifiableBank (Form::running);
        mBuiltIns.banks[1] = ImpulseBankWriter::encodeBank (otherSample, Form::running);
        for (int t = 0; t < kThreads; ++t)
        {
            mReceivers.push_back (std::make_unique<Receiver> (mBuiltIns));
            mThreads.push_back (
                std::make_unique<ImpulseThread> (*mReceivers.back(), fixedRate, "ImpulseThread", &mBuiltIns, &mCache));
            mThreads.back()->setFftSize (2048);
        }
    }

    void TearDown() override { mBuiltIns.open(); }

    // Posts the cabinet to the given threads at once and waits for each to
    // deliver one more result.
    void playOnAll (const CabinetDescription& cabinet, const Settings& s, std::vector<int> threads)
    {
        std::vector<size_t> before;
        mBuiltIns.close();
        const int entered = mBuiltIns.reads;
        for (int t : threads)
        {
            before.push_back (mReceivers[(size_t)t]->count());
            mThreads[(size_t)t]->setCabinet (cabinet);
            applySettings (*mThreads[(size_t)t], s);
            mThreads[(size_t)t]->requestReload();
            mThreads[(size_t)t]->postRequest();
        }
        ASSERT_TRUE (mBuiltIns.waitUntilEntered (entered + (int)threads.size()));
        mBuiltIns.open();
        for (size_t i = 0; i < threads.size(); ++i)
            ASSERT_TRUE (mReceivers[(size_t)threads[i]]->waitForCount (before[i] + 1));
    }

    // The bank each thread computes from, read while all are stopped.
    std::vector<const SharedImpulseBank*> banksInUse()
    {
        std::vector<const SharedImpulseBank*> banks;
        for (auto& thread : mThreads)
        {
            thread->stop();
            banks.push_back (thread->getSharedBank());
        }
        for (auto& thread : mThreads)
            thread->setFftSize (2048);
        return banks;
    }

    SharedBankCache mCache;
    GatedBuiltIns mBuiltIns;
    std::vector<std::unique_ptr<Receiver>> mReceivers;
    std::vector<std::unique_ptr<ImpulseThread>> mThreads;
};

TEST_F (ImpulseThreadSharing, ThreadsOnOneCabinetComputeFromOneCopyUntilTheLastMovesOn)
{
    const Settings s;
    playOnAll (builtInCabinet ("Caldora"), s, {0, 1, 2, 3});
    const auto caldora = banksInUse();
    ASSERT_NE (caldora[0], nullptr);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ (caldora[(size_t)t], caldora[0]) << "thread " << t;
    EXPECT_EQ (mCache.getStats().liveEntries, 1);

    // Each result is the one a computation of its own gives.
    const auto expected = expectedFor (mBuiltIns.banks[0], s, 2048);
    for (auto& receiver : mReceivers)
        expectResult (receiver->deliveries().back(), expected, 2048);

    // Two threads move on to another cabinet: it gets its own copy.
    playOnAll (builtInCabinet ("Morvenna"), s, {0, 1});
    auto banks = banksInUse();
    EXPECT_EQ (banks[0], banks[1]);
    EXPECT_NE (banks[0], caldora[0]);
    EXPECT_EQ (banks[2], caldora[0]);
    EXPECT_EQ (mCache.getStats().liveEntries, 2);
    // (The expectation is computed from the same data under the stand-in's first name.)
    expectResult (mReceivers[0]->deliveries().back(), expectedFor (mBuiltIns.banks[1], s, 2048), 2048);

    // The last two follow, and the first copy goes.
    playOnAll (builtInCabinet ("Morvenna"), s, {2, 3});
    banks = banksInUse();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ (banks[(size_t)t], banks[0]) << "thread " << t;
    EXPECT_EQ (mCache.getStats().liveEntries, 1);
}

TEST_F (ImpulseThreadSharing, AForcedReloadOfChangedDataLeavesTheOtherThreadsTheirCopy)
{
    const Settings s;
    playOnAll (builtInCabinet ("Caldora"), s, {0, 1, 2, 3});
    const auto before = banksInUse();

    // The data change under the same name; thread 0 alone is made to read again.
    const auto changed = ImpulseBankWriter::encodeBank (otherSample, Form::running);
    mBuiltIns.banks[0] = changed;
    mThreads[0]->forceReload();
    playOnAll (builtInCabinet ("Caldora"), s, {0});
    const auto after = banksInUse();
    EXPECT_NE (after[0], before[0]);
    EXPECT_EQ (after[1], before[1]);
    EXPECT_EQ (mCache.getStats().liveEntries, 2);
    expectResult (mReceivers[0]->deliveries().back(), expectedFor (changed, s, 2048), 2048);

    // The others still sound like the data they read.
    mThreads[1]->setDistance (0.9f);
    mThreads[1]->setChanged (true);
    const size_t delivered = mReceivers[1]->count();
    mThreads[1]->postRequest();
    ASSERT_TRUE (mReceivers[1]->waitForCount (delivered + 1));
    Settings moved;
    moved.distance = 0.9f;
    expectResult (mReceivers[1]->deliveries().back(), expectedFor (makeIdentifiableBank (Form::running), moved, 2048),
                  2048);
}

//==============================================================================
// An engine and its own impulse thread: prepare's request is computed from the
// engine's settings, installed through handleMessage and heard after the bank
// switch. The engine runs without a processor, so it posts only from prepare.
class ImpulseThreadChannelPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousBuiltIns = gpBuiltInCabinetSource.exchange (&mBuiltIns);
        mBuiltIns.banks[0] = makeIdentifiableBank (Form::running);
        std::fill (std::begin (mValues), std::end (mValues), 0.0f);
        mValues[kDescMikingOnOff] = 1.0f;
        mValues[kDescMikingDryWet] = 1.0f;
        mValues[kDescMikingMicrophone] = 0.4f; // slot 3
        mValues[kDescMikingFrontBack] = 0.0f;  // front
        mValues[kDescMikingDistance] = 0.7f;
        mValues[kDescMikingCenter] = 0.2f;
        mValues[kDescMikingPhasmir] = 0.05f;
        mEngine = std::make_unique<VandrelSimulationHP> (nullptr, mValues, 0);
        for (int d = kDescMikingMicrophone; d <= kDescMikingDryWet; ++d)
            mEngine->parameterChanged (d);
    }

    void TearDown() override
    {
        mBuiltIns.open();
        mEngine.reset();
        gpBuiltInCabinetSource = mPreviousBuiltIns;
    }

    Settings engineSettings() const
    {
        Settings s;
        s.microphone = 3;
        s.position = 1;
        s.distance = 0.7f;
        s.centre = 0.2f;
        s.phasmir = 0.05f;
        s.overload = 0.0f;
        return s;
    }

    const BuiltInCabinetSource* mPreviousBuiltIns = nullptr;
    GatedBuiltIns mBuiltIns;
    RelaxedFloat mValues[kNumDescriptors] = {}; // a channel's row: element d is descriptor d
    std::unique_ptr<VandrelSimulationHP> mEngine;
};

TEST_F (ImpulseThreadChannelPath, TheEngineHearsTheImpulseItsThreadComputesForAFixtureDataFile)
{
    TempFolder folder;
    const auto bank = makeIdentifiableBank (Form::perBlock);
    const juce::File file =
        folder.write ("Fixture.obl", ImpulseBankWriter::makeDataFile (makeHeader ("Fixture"), bank));
    CabinetDescription cabinet;
    cabinet.CabName = "Fixture";
    cabinet.CabType = kCabTypeGuitar;
    cabinet.CabPath = file.getFullPathName();

    const int n = 256;
    mEngine->setCabinet (cabinet);
    mEngine->setBlockSizeAndRate (n, kRate); // N = 2048
    mEngine->prepare();
    ASSERT_TRUE (waitUntil ([this] { return mEngine->mbNewImpulseReady.load(); }));

    const Expected expected = expectedFor (bank, engineSettings(), 2048, cabinet);
    const std::vector<float> impulse = mEngine->getImpulse();
    ASSERT_EQ (impulse, expected.impulse);

    // Block 1 still plays the silent kernels, block 2 crossfades, then the
    // new bank alone: the convolution of the input with the impulse.
    std::vector<float> x ((size_t)n * 4);
    for (size_t t = 0; t < x.size(); ++t)
        x[t] = (float)std::sin (0.37 * (double)t) * (t % 7 == 0 ? 1.0f : 0.3f);
    std::vector<float> y = x;
    EXPECT_EQ (mEngine->miActiveBank, 0);
    const int delivered = mEngine->miPublishedBank.load();
    ASSERT_GE (delivered, 0);
    for (int b = 0; b < 4; ++b)
        mEngine->process (y.data() + b * n, n, 2048, 0);
    EXPECT_EQ (mEngine->miActiveBank, delivered);
    EXPECT_FALSE (mEngine->mbNewImpulseReady);

    for (int t = 0; t < n; ++t)
        EXPECT_EQ (y[(size_t)t], 0.0f) << t;
    for (int t = 2 * n; t < 4 * n; ++t)
    {
        double direct = 0.0;
        for (int j = 0; j <= t && j < kLength; ++j)
            direct += (double)impulse[(size_t)j] * x[(size_t)(t - j)];
        ASSERT_NEAR (y[(size_t)t], direct, 1e-5) << t;
    }
}

TEST_F (ImpulseThreadChannelPath, APreparationForANewFftSizeInstallsOnlyTheResultForThatSize)
{
    mEngine->setCabinet (builtInCabinet());
    mEngine->setBlockSizeAndRate (512, kRate); // N = 4096
    mBuiltIns.close();
    mEngine->prepare();
    ASSERT_TRUE (mBuiltIns.waitUntilEntered (1));

    // The engine grows while its thread still computes for 4096.
    std::thread preparer (
        [this]
        {
            mEngine->setBlockSizeAndRate (4096, kRate); // N = 8192
            mEngine->prepare();
        });
    ImpulseThread& thread = *mEngine->getImpulseThread();
    ASSERT_TRUE (waitUntil ([&thread] { return thread.threadShouldExit(); }));
    mBuiltIns.open();
    preparer.join();

    ASSERT_TRUE (waitUntil ([this] { return mEngine->mbNewImpulseReady.load(); }));
    EXPECT_EQ (mEngine->getFftSize(), 8192);
    EXPECT_EQ (mBuiltIns.reads, 1) << "the bank the stopped computation read is kept";
    ASSERT_EQ (mEngine->mKernelSets.size(), 3u);
    const Expected expected = expectedFor (mBuiltIns.banks[0], engineSettings(), 8192);
    EXPECT_EQ (mEngine->getImpulse(), expected.impulse);
    const int delivered = mEngine->miPublishedBank.load();
    ASSERT_GE (delivered, 0);
    for (size_t i = 0; i < 3; ++i)
    {
        const float* installed = mEngine->mKernelSets[i].get (delivered, 0);
        EXPECT_TRUE (std::equal (installed, installed + (2048 << i), expected.spectra[0][i].begin())) << i;
    }
}
} // namespace
