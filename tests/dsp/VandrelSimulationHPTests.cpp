// The channel convolution engine against independent references: the wet
// path against direct time-domain convolution (with the x^2 and x^3 kernels
// under Overload), kernel switches against an input-side kernel change with a
// one-block crossfade, the delayed dry path sample for sample, and the
// parameter, cabinet and impulse-delivery rules; and the locks it shares with
// other threads: picking its cabinet waits for a catalogue replacement, and
// the input transforms wait for a prepare in progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/ImpulseThread.h"
#include "core/SharedHelpers.h"
#include "core/VandrelProcess.h"
#include "dsp/FFT_Real_Lib.h"
#include "dsp/FftSetBySize.h"
#include "dsp/SpectrumProducts.h"
#include "dsp/VandrelSimulationHP.h"
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedSseLevel.h"
#include "support/TestSignals.h"

namespace
{
using Kernel = std::vector<float>;
using TestSignals::maxAbs;
constexpr int kTaps = VandrelSimulationHP::kImpulseLength;

// A cabinet-like kernel: noise under an exponential decay.
Kernel decayingKernel (unsigned seed, float gain, float decaySamples)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> dist (0.0f, 1.0f);
    Kernel h (kTaps);
    for (int t = 0; t < kTaps; ++t)
        h[(size_t)t] = gain * dist (rng) * std::exp (-(float)t / decaySamples) * 0.2f;
    return h;
}

Kernel dirac (float gain, int position = 0)
{
    Kernel h (kTaps, 0.0f);
    h[(size_t)position] = gain;
    return h;
}

std::vector<float> noise (int length, unsigned seed, float amplitude = 0.8f)
{
    return TestSignals::randomSignal (length, seed, amplitude);
}

std::vector<float> sine (int length, double frequency, double rate, float amplitude)
{
    std::vector<float> x ((size_t)length);
    for (int t = 0; t < length; ++t)
        x[(size_t)t] = amplitude * (float)std::sin (2.0 * M_PI * frequency * t / rate);
    return x;
}

// The message an impulse thread prepared for fftSize would deliver: every
// kernel's spectrum at every size 2048 .. fftSize.
std::unique_ptr<ImpulseReadyMessage> makeMessage (int fftSize, const Kernel& k0, const Kernel& k1 = {},
                                                  const Kernel& k2 = {}, bool loadFailed = false)
{
    auto message = std::make_unique<ImpulseReadyMessage> (fftSize, CabinetDescription(), loadFailed);
    message->mImpulse = k0;
    const Kernel* kernels[3] = {&k0, &k1, &k2};
    for (int size = 2048; size <= fftSize; size <<= 1)
    {
        FFT_Real_Lib::FFT_float fft (size);
        for (int k = 0; k < 3; ++k)
        {
            std::vector<float> padded ((size_t)size, 0.0f);
            std::copy (kernels[k]->begin(), kernels[k]->end(), padded.begin());
            std::vector<float> spectrum ((size_t)size);
            fft.forwardTransform (padded.data(), spectrum.data());
            message->mKernelSpectra[k].push_back (std::move (spectrum));
        }
    }
    return message;
}

struct BlockShape
{
    int n, d, sizeIndex;
};

BlockShape blockOf (int n)
{
    const int d = FftSetBySize::fftSizeFor (n + kTaps);
    return {n, d, FftSetBySize::sizeIndexOf (d)};
}

std::vector<int> randomBlockSizes (int count, int maxSize, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> dist (1, maxSize);
    std::vector<int> sizes ((size_t)count);
    for (auto& n : sizes)
        n = dist (rng);
    // Always include the edges.
    sizes[1] = 1;
    sizes[3] = maxSize;
    return sizes;
}

// y[t] = sum over input samples tau <= t of kernel (tau)[t - tau] * x[tau]
// (+ the x^2 and x^3 terms), where kernelOf (tau) names the kernel set an
// input sample goes through (null: silent).
struct KernelSet
{
    Kernel k[3];
};

template <typename KernelOf>
double referenceSample (const std::vector<float>& x, int t, bool overload, KernelOf kernelOf)
{
    double sum = 0.0;
    for (int j = 0; j < kTaps && j <= t; ++j)
    {
        const int tau = t - j;
        const KernelSet* set = kernelOf (tau);
        if (set == nullptr)
            continue;
        const double v = x[(size_t)tau];
        sum += set->k[0][(size_t)j] * v;
        if (overload)
        {
            if (!set->k[1].empty())
                sum += set->k[1][(size_t)j] * v * v;
            if (!set->k[2].empty())
                sum += set->k[2][(size_t)j] * v * v * v;
        }
    }
    return sum;
}

//==============================================================================
// One processor for the whole suite; each test builds its own engines on it.
class VandrelSimulationHPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gProcessor = new VandrelProcess(); }
    static void TearDownTestSuite()
    {
        delete gProcessor;
        gProcessor = nullptr;
    }

    static constexpr int kChannel = 5;

    VandrelProcess& processor() { return *gProcessor; }
    RelaxedFloat* row (int channel = kChannel) { return gProcessor->mfVandrelParam + kParamsPerChannel * channel; }

    // An engine on channel c prepared for a host block and rate, Miking
    // on, with the given Dry/wet and Overload.
    std::unique_ptr<VandrelSimulationHP> makeEngine (int hostBlock, double rate, float wet, float overload,
                                                     int channel = kChannel)
    {
        processor().setRateAndBufferSizeDetails (rate, hostBlock);
        RelaxedFloat* values = row (channel);
        values[kDescMikingOnOff] = 1.0f;
        values[kDescMikingDryWet] = wet;
        values[kDescMikingOverload] = overload;
        auto engine = std::make_unique<VandrelSimulationHP> (&processor(), values, channel);
        engine->parameterChanged (kDescMikingDryWet);
        engine->parameterChanged (kDescMikingOverload);
        engine->setBlockSizeAndRate (hostBlock, rate);
        engine->prepare();
        settleImpulseThread (*engine);
        return engine;
    }

    // The engine's own impulse thread answers prepare's request; the channel
    // has no cabinet here, so the answer is a failed load with silent
    // kernels. These tests hand their impulses over themselves: wait for that
    // answer, stop the thread so that nothing else arrives, and start again
    // from the freshly prepared state.
    void settleImpulseThread (VandrelSimulationHP& engine)
    {
        ImpulseThread& thread = *engine.getImpulseThread();
        EXPECT_TRUE (thread.isThreadRunning());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (!engine.mbNewImpulseReady && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        EXPECT_TRUE (engine.mbNewImpulseReady) << "the impulse thread answers prepare";
        thread.stop();
        // The answer's bank goes back unheard.
        const int answer = engine.miPublishedBank.exchange (-1);
        if (answer >= 0)
            engine.miFreeBanks.fetch_or (1u << answer);
        engine.mbNewImpulseReady = false;
        engine.mImpulse.clear();
    }

    // Runs x through the engine in blocks; before block b, deliveries[b]
    // (if any) is handed over. Returns the output and each block's start.
    struct Run
    {
        std::vector<float> y;
        std::vector<int> starts;
    };

    Run run (VandrelSimulationHP& engine, const std::vector<float>& x, const std::vector<int>& sizes,
             const std::vector<std::pair<int, const ImpulseReadyMessage*>>& deliveries = {})
    {
        Run r;
        r.y = x;
        int start = 0;
        for (size_t b = 0; b < sizes.size() && start < (int)x.size(); ++b)
        {
            for (const auto& delivery : deliveries)
                if (delivery.first == (int)b)
                    engine.handleMessage (*delivery.second);
            const int n = std::min (sizes[b], (int)x.size() - start);
            const BlockShape shape = blockOf (n);
            r.starts.push_back (start);
            engine.process (r.y.data() + start, n, shape.d, shape.sizeIndex);
            start += n;
        }
        r.starts.push_back (start);
        r.y.resize ((size_t)start);
        return r;
    }

    static VandrelProcess* gProcessor;
};

VandrelProcess* VandrelSimulationHPTest::gProcessor = nullptr;

//==============================================================================
TEST_F (VandrelSimulationHPTest, FftSizeFollowsTheInternalBlock)
{
    struct Case
    {
        int hostBlock, rate, internal, fftSize;
    };
    const Case cases[] = {
        {512, 44100, 1024, 4096},   {512, 48000, 1024, 4096},     {512, 96000, 512, 4096},
        {128, 96000, 128, 2048},    {256, 192000, 128, 2048},     {256, 88200, 256, 2048},
        {257, 88200, 257, 4096},    {2304, 96000, 2304, 4096},    {2305, 96000, 2305, 8192},
        {6400, 96000, 6400, 8192},  {14592, 96000, 14592, 16384}, {14593, 96000, 14593, 32768},
        {4096, 176400, 2048, 4096}, {100, 22050, 100, 2048},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hostBlock << " at " << c.rate);
        EXPECT_EQ (VandrelSimulationHP::internalBlockSize (c.hostBlock, c.rate), c.internal);
        EXPECT_EQ (VandrelSimulationHP::fftSizeForBlock (c.hostBlock, c.rate), c.fftSize);
    }

    // prepare builds one kernel set per size 2048 .. N, all silent.
    auto engine = makeEngine (512, 44100, 1.0f, 0.0f);
    EXPECT_EQ (engine->getFftSize(), 4096);
    ASSERT_EQ (engine->mKernelSets.size(), 2u);
    EXPECT_EQ (engine->mKernelSets[0].miSize, 2048);
    EXPECT_EQ (engine->mKernelSets[1].miSize, 4096);
    EXPECT_FALSE (engine->mbNewImpulseReady);
    EXPECT_EQ (engine->getImpulseThread()->getFftSize(), 4096);
}

TEST_F (VandrelSimulationHPTest, KernelsAreSilentUntilTheFirstImpulse)
{
    auto engine = makeEngine (1024, 96000, 1.0f, 0.0f);
    const auto x = noise (20000, 1);
    const auto r = run (*engine, x, randomBlockSizes (60, 1024, 2));
    EXPECT_EQ (maxAbs (r.y), 0.0);
}

TEST_F (VandrelSimulationHPTest, WetOutputIsTheDirectConvolutionOverRandomBlockSizes)
{
    // Dry/wet 1; kernel 0 alone, then all three kernels under Overload.
    for (float overload : {0.0f, 0.35f})
    {
        SCOPED_TRACE (overload);
        auto engine = makeEngine (1024, 96000, 1.0f, overload);
        const KernelSet kernels{
            {decayingKernel (3, 1.0f, 200.0f), decayingKernel (4, 0.6f, 80.0f), decayingKernel (5, 0.4f, 40.0f)}};
        const auto message = makeMessage (4096, kernels.k[0], kernels.k[1], kernels.k[2]);
        const auto x = noise (40000, 6);
        const auto sizes = randomBlockSizes (120, 1024, 7);
        const auto r = run (*engine, x, sizes, {{0, message.get()}});

        // Block 0 convolves the new kernels beside the silent ones, block 1
        // fades them in; the input counts from block 0 on.
        const int t0 = r.starts[0];
        auto kernelOf = [&] (int tau) -> const KernelSet* { return tau >= t0 ? &kernels : nullptr; };
        double worst = 0.0;
        for (size_t b = 0; b + 1 < r.starts.size(); ++b)
        {
            const int n = r.starts[b + 1] - r.starts[b];
            for (int i = 0; i < n; ++i)
            {
                const int t = r.starts[b] + i;
                const double full = referenceSample (x, t, overload != 0.0f, kernelOf);
                const double expected = b == 0 ? 0.0 : b == 1 ? (double)i / n * full : full;
                worst = std::max (worst, std::fabs (r.y[(size_t)t] - expected));
            }
        }
        EXPECT_LT (worst, 2e-4);
    }
}

TEST_F (VandrelSimulationHPTest, NewImpulseIsHeardFromTheSecondBlockWithALinearFade)
{
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f);
    const auto unity = makeMessage (4096, dirac (1.0f));
    const auto twice = makeMessage (4096, dirac (2.0f));
    const int n = 200;
    const BlockShape shape = blockOf (n);
    const auto x = noise (n, 9);

    engine->handleMessage (*unity);
    EXPECT_TRUE (engine->mbNewImpulseReady);
    auto block = x;
    engine->process (block.data(), n, shape.d, shape.sizeIndex);
    EXPECT_LT (maxAbs (block), 1e-6) << "the first block still hears the silent bank";
    EXPECT_EQ (engine->miSwitchWait, 0);

    // A newer impulse before the switch replaces the pending one without
    // restarting the count: the switch happens in this very block.
    engine->handleMessage (*twice);
    const int twiceBank = engine->miPublishedBank.load();
    ASSERT_GE (twiceBank, 0);
    block = x;
    engine->process (block.data(), n, shape.d, shape.sizeIndex);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (block[(size_t)i], (float)i / n * 2.0f * x[(size_t)i], 1e-5) << i;
    EXPECT_FALSE (engine->mbNewImpulseReady);
    EXPECT_EQ (engine->miSwitchWait, -1);
    EXPECT_EQ (engine->miActiveSlot, 1);
    EXPECT_EQ (engine->miActiveBank, twiceBank);
    EXPECT_EQ (engine->miIncomingBank, -1);

    block = x;
    engine->process (block.data(), n, shape.d, shape.sizeIndex);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (block[(size_t)i], 2.0f * x[(size_t)i], 1e-5) << i;
}

TEST_F (VandrelSimulationHPTest, KernelSwitchesFollowAnInputSideKernelChangeWithoutStaleTails)
{
    // Three impulses in a row under a steady signal, in short blocks. Each
    // switch must behave like changing the kernel on the input side at the
    // start of the block that first convolves the new impulse (the input before
    // it keeps ringing through the old kernel), crossfaded over the next
    // block. A bank that carried its own stale tail from an earlier switch
    // into the crossfade would add an echo of the signal from back then.
    for (float overload : {0.0f, 0.5f})
    {
        SCOPED_TRACE (overload);
        auto engine = makeEngine (512, 96000, 1.0f, overload);
        const KernelSet a{
            {decayingKernel (11, 1.0f, 300.0f), decayingKernel (12, 0.5f, 100.0f), decayingKernel (13, 0.3f, 60.0f)}};
        const KernelSet b{
            {decayingKernel (21, 0.8f, 500.0f), decayingKernel (22, 0.4f, 150.0f), decayingKernel (23, 0.2f, 90.0f)}};
        const auto messageA = makeMessage (4096, a.k[0], a.k[1], a.k[2]);
        const auto messageB = makeMessage (4096, b.k[0], b.k[1], b.k[2]);

        std::vector<float> x = sine (30000, 440.0, 96000.0, 0.6f);
        const auto extra = noise ((int)x.size(), 31, 0.2f);
        for (size_t t = 0; t < x.size(); ++t)
            x[t] += extra[t];
        const auto sizes = randomBlockSizes (400, 96, 32);
        const std::vector<int> deliveryBlocks{2, 40, 60};
        const KernelSet* order[] = {&a, &b, &a};
        const auto r = run (*engine, x, sizes,
                            {{deliveryBlocks[0], messageA.get()},
                             {deliveryBlocks[1], messageB.get()},
                             {deliveryBlocks[2], messageA.get()}});

        // Segment k starts at the block that first convolves impulse k.
        std::vector<int> segmentStart;
        for (int block : deliveryBlocks)
            segmentStart.push_back (r.starts[(size_t)block]);
        auto kernelOfUpTo = [&] (int lastSegment)
        {
            return [&, lastSegment] (int tau) -> const KernelSet*
            {
                const KernelSet* set = nullptr;
                for (int k = 0; k <= lastSegment && k < (int)segmentStart.size(); ++k)
                    if (tau >= segmentStart[(size_t)k])
                        set = order[k];
                return set;
            };
        };

        double worst = 0.0;
        for (size_t blk = 0; blk + 1 < r.starts.size(); ++blk)
        {
            const int n = r.starts[blk + 1] - r.starts[blk];
            // Which delivery, if any, this block crossfades in.
            int fading = -1;
            for (size_t k = 0; k < deliveryBlocks.size(); ++k)
                if ((int)blk == deliveryBlocks[k] + 1)
                    fading = (int)k;
            int known = -1;
            for (size_t k = 0; k < deliveryBlocks.size(); ++k)
                if ((int)blk > deliveryBlocks[k] + 1)
                    known = (int)k;
            for (int i = 0; i < n; ++i)
            {
                const int t = r.starts[blk] + i;
                double expected;
                if (fading >= 0)
                {
                    const double r1 = (double)i / n;
                    const double oldBank = referenceSample (x, t, overload != 0.0f, kernelOfUpTo (fading - 1));
                    const double newBank = referenceSample (x, t, overload != 0.0f, kernelOfUpTo (fading));
                    expected = (1.0 - r1) * oldBank + r1 * newBank;
                }
                else
                {
                    // Before the first switch the silent bank is heard.
                    expected = known < 0 ? 0.0 : referenceSample (x, t, overload != 0.0f, kernelOfUpTo (known));
                }
                worst = std::max (worst, std::fabs (r.y[(size_t)t] - expected));
            }
        }
        EXPECT_LT (worst, 3e-4);
    }
}

TEST_F (VandrelSimulationHPTest, ASwitchAfterSilenceBringsBackNothingOfTheEarlierSignal)
{
    // Loud while the first impulse is switched in, then silence for longer
    // than the kernel, then a second impulse: the output must stay silent.
    // A bank that still held its tail from the earlier switch would play an
    // echo of the loud part out of the silence.
    const int n = 64;
    for (int switchBlockSize : {64, 300, 1000})
    {
        SCOPED_TRACE (switchBlockSize);
        auto engine = makeEngine (1024, 96000, 1.0f, 0.0f);
        const auto a = makeMessage (4096, decayingKernel (131, 1.0f, 400.0f));
        const auto b = makeMessage (4096, decayingKernel (132, 1.0f, 400.0f));
        std::vector<float> x = noise (200000, 133);
        // Loud up to and through the first switch, silent from then on.
        std::vector<int> sizes{n, switchBlockSize, switchBlockSize, n};
        int loudEnd = 0;
        for (int size : sizes)
            loudEnd += size;
        for (int i = 0; i < 100; ++i)
            sizes.push_back (i % 2 == 0 ? n : 16);
        std::fill (x.begin() + loudEnd, x.end(), 0.0f);
        const auto r = run (*engine, x, sizes, {{1, a.get()}, {80, b.get()}});

        const int quietFrom = loudEnd + kTaps + 22;
        double afterSecondSwitch = 0.0;
        for (int t = r.starts[80]; t < (int)r.y.size(); ++t)
            afterSecondSwitch = std::max (afterSecondSwitch, (double)std::fabs (r.y[(size_t)t]));
        ASSERT_GT (r.starts[80], quietFrom);
        EXPECT_EQ (afterSecondSwitch, 0.0);
    }
}

TEST_F (VandrelSimulationHPTest, KernelSwitchesUnderASteadySineDoNotClick)
{
    // Two smooth kernels of equal gain and a steady sine, blocks of varying
    // length, four switches: the largest step between output samples during
    // and after each switch stays within the steady signal's own steps.
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f);
    Kernel a (kTaps), b (kTaps);
    for (int t = 0; t < kTaps; ++t)
    {
        a[(size_t)t] = std::exp (-(float)t / 60.0f) / 60.0f;
        b[(size_t)t] = std::exp (-(float)t / 90.0f) / 90.0f;
    }
    const auto messageA = makeMessage (4096, a);
    const auto messageB = makeMessage (4096, b);
    const auto x = sine (40000, 300.0, 96000.0, 0.9f);
    std::vector<int> sizes;
    for (int i = 0; i < 600; ++i)
        sizes.push_back (i % 3 == 0 ? 40 : i % 3 == 1 ? 64 : 96);
    const std::vector<int> deliveries{30, 90, 150, 210, 270};
    const auto r = run (*engine, x, sizes,
                        {{deliveries[0], messageA.get()},
                         {deliveries[1], messageB.get()},
                         {deliveries[2], messageA.get()},
                         {deliveries[3], messageB.get()},
                         {deliveries[4], messageA.get()}});

    // Steady steps: well after the first switch and away from the others.
    double steady = 0.0, atSwitch = 0.0;
    for (size_t blk = (size_t)deliveries[0] + 40; blk + 1 < r.starts.size(); ++blk)
    {
        bool near = false;
        for (int d : deliveries)
            near = near || ((int)blk >= d && (int)blk < d + 30);
        for (int t = r.starts[blk]; t < r.starts[blk + 1]; ++t)
        {
            const double step = std::fabs (r.y[(size_t)t] - r.y[(size_t)t - 1]);
            (near ? atSwitch : steady) = std::max (near ? atSwitch : steady, step);
        }
    }
    EXPECT_GT (steady, 0.0);
    EXPECT_LT (atSwitch, 1.25 * steady);
}

TEST_F (VandrelSimulationHPTest, MikingOffGivesTheInputDelayedBy20Or22Samples)
{
    struct Case
    {
        double rate;
        int delay;
    };
    for (const Case& c :
         {Case{44100, 20}, Case{88200, 20}, Case{176400, 20}, Case{48000, 22}, Case{96000, 22}, Case{192000, 22}})
    {
        SCOPED_TRACE (c.rate);
        auto engine = makeEngine (256, c.rate, 0.7f, 0.2f);
        engine->handleMessage (*makeMessage (engine->getFftSize(), decayingKernel (41, 1.0f, 100.0f)));

        // Switch off: one fade-out block, then the bypass.
        row()[kDescMikingOnOff] = 0.0f;
        engine->parameterChanged (kDescMikingOnOff);
        EXPECT_FALSE (engine->mbInputSpectraValid);
        auto fade = noise (64, 42);
        engine->process (fade.data(), 64, 2048, 0);

        // Blocks of every kind of length, including ones shorter than the
        // delay and one longer than the prepared size (the bypass takes it).
        const std::vector<int> sizes{1, 5, 21, 22, 23, 300, 64, 7, 9000, 128, 2};
        const auto x = noise (12000, 43);
        std::vector<float> y = x;
        int start = 0;
        for (int n : sizes)
        {
            const BlockShape shape = blockOf (n);
            engine->process (y.data() + start, n, shape.d, shape.sizeIndex);
            start += n;
        }
        // The fade-out block's input (before its own processing) precedes x.
        const auto fadeInput = noise (64, 42);
        for (int t = 0; t < start; ++t)
        {
            const int source = t - c.delay;
            const float expected = source >= 0 ? x[(size_t)source] : fadeInput[(size_t)(64 + source)];
            ASSERT_EQ (y[(size_t)t], expected) << "sample " << t;
        }
        // The fade-out block convolved the new impulse; its switch waits.
        EXPECT_EQ (engine->miSwitchWait, 1);
        EXPECT_TRUE (engine->mbNewImpulseReady);
    }
}

TEST_F (VandrelSimulationHPTest, SwitchingOnAndOffFadesBetweenTheDelayedDryAndTheMix)
{
    // Dry/wet 1 with a Dirac kernel of gain 3: the mix is 3 x, the dry x[t - 22].
    auto engine = makeEngine (256, 96000, 1.0f, 0.0f);
    engine->handleMessage (*makeMessage (2048, dirac (3.0f)));
    const int n = 100;
    const auto x = noise (n * 8, 51);
    std::vector<float> y = x;
    for (int b = 0; b < 3; ++b) // switch in, settle
        engine->process (y.data() + b * n, n, 2048, 0);

    auto delayed = [&] (int t) { return t >= 22 ? x[(size_t)(t - 22)] : 0.0f; };

    row()[kDescMikingOnOff] = 0.0f;
    engine->parameterChanged (kDescMikingOnOff);
    engine->process (y.data() + 3 * n, n, 2048, 0); // fade out
    engine->process (y.data() + 4 * n, n, 2048, 0); // bypass
    row()[kDescMikingOnOff] = 1.0f;
    engine->parameterChanged (kDescMikingOnOff);
    engine->process (y.data() + 5 * n, n, 2048, 0); // fade in
    engine->process (y.data() + 6 * n, n, 2048, 0);

    for (int i = 0; i < n; ++i)
    {
        const float r = (float)i / n;
        int t = 3 * n + i;
        EXPECT_NEAR (y[(size_t)t], (1 - r) * 3.0f * x[(size_t)t] + r * delayed (t), 1e-5) << "fade out " << i;
        t = 4 * n + i;
        EXPECT_EQ (y[(size_t)t], delayed (t)) << "bypass " << i;
        t = 5 * n + i;
        EXPECT_NEAR (y[(size_t)t], r * 3.0f * x[(size_t)t] + (1 - r) * delayed (t), 1e-5) << "fade in " << i;
        t = 6 * n + i;
        EXPECT_NEAR (y[(size_t)t], 3.0f * x[(size_t)t], 1e-5) << "on " << i;
    }
    // The last sample of the fade-in still carries 1/n of the dry signal.
    const int last = 6 * n - 1;
    EXPECT_NEAR (y[(size_t)last] - 3.0f * x[(size_t)last] * (n - 1) / n, delayed (last) / n, 1e-5);
}

TEST_F (VandrelSimulationHPTest, SwitchingBackOnDoesNotReplayTheTailFromSwitchingOff)
{
    // Loud input into a long kernel, switched off mid-signal, silence while
    // off, switched on again: the wet path must start from silence.
    auto engine = makeEngine (256, 96000, 1.0f, 0.0f);
    engine->handleMessage (*makeMessage (2048, decayingKernel (61, 1.0f, 600.0f)));
    const int n = 128;
    auto loud = noise (n * 10, 62);
    for (int b = 0; b < 10; ++b)
        engine->process (loud.data() + b * n, n, 2048, 0);

    row()[kDescMikingOnOff] = 0.0f;
    engine->parameterChanged (kDescMikingOnOff);
    std::vector<float> silence ((size_t)n * 40, 0.0f);
    engine->process (silence.data(), n, 2048, 0); // fade out (the tail is heard here)
    for (int b = 1; b < 20; ++b)                  // bypass, long enough to flush the dry delay
        engine->process (silence.data() + b * n, n, 2048, 0);
    row()[kDescMikingOnOff] = 1.0f;
    engine->parameterChanged (kDescMikingOnOff);
    for (int b = 20; b < 40; ++b)
        engine->process (silence.data() + b * n, n, 2048, 0);
    EXPECT_EQ (maxAbs (std::vector<float> (silence.begin() + 20 * n, silence.end())), 0.0);
}

TEST_F (VandrelSimulationHPTest, DryWetMixesTheConvolutionWithTheDelayedDry)
{
    for (float wet : {0.0f, 1.0f, 0.25f})
    {
        SCOPED_TRACE (wet);
        auto engine = makeEngine (512, 48000, wet, 0.0f);
        const KernelSet kernels{{decayingKernel (71, 1.0f, 150.0f), {}, {}}};
        const auto message = makeMessage (engine->getFftSize(), kernels.k[0]);
        const auto x = noise (12000, 72);
        const auto r = run (*engine, x, randomBlockSizes (40, 1024, 73), {{0, message.get()}});
        const int t1 = r.starts[2]; // after the switch
        auto kernelOf = [&] (int tau) -> const KernelSet* { return tau >= r.starts[0] ? &kernels : nullptr; };
        for (int t = t1; t < (int)r.y.size(); t += 7)
        {
            const double dry = t >= 22 ? x[(size_t)(t - 22)] : 0.0;
            const double expected = wet * referenceSample (x, t, false, kernelOf) + (1.0 - wet) * dry;
            if (wet == 0.0f)
                ASSERT_EQ (r.y[(size_t)t], (float)dry) << t;
            else
                ASSERT_NEAR (r.y[(size_t)t], expected, 2e-4) << t;
        }
    }
}

TEST_F (VandrelSimulationHPTest, ResultsForAnotherFftSizeAreDropped)
{
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f); // N = 4096
    processor().mbImpulseUnavailable[kChannel] = false;
    for (int size : {2048, 8192})
    {
        engine->handleMessage (*makeMessage (size, dirac (1.0f), {}, {}, true));
        EXPECT_FALSE (engine->mbNewImpulseReady) << size;
        EXPECT_FALSE (processor().mbImpulseUnavailable[kChannel]) << size;
        EXPECT_TRUE (engine->getImpulse().empty());
    }
    auto block = noise (300, 81);
    engine->process (block.data(), 300, 4096, 1);
    engine->process (block.data(), 300, 4096, 1);
    EXPECT_EQ (maxAbs (block), 0.0);

    // Any other kind of message is ignored as well.
    engine->handleMessage (juce::Message());
    EXPECT_FALSE (engine->mbNewImpulseReady);
}

TEST_F (VandrelSimulationHPTest, AFailedLoadStillInstallsItsKernelsAndMarksTheChannel)
{
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f);
    processor().mbImpulseUnavailable[kChannel] = false;
    engine->handleMessage (*makeMessage (4096, dirac (0.5f), {}, {}, true));
    EXPECT_TRUE (engine->mbNewImpulseReady);
    EXPECT_TRUE (processor().mbImpulseUnavailable[kChannel]);
    ASSERT_EQ (engine->getImpulse().size(), (size_t)kTaps);
    EXPECT_EQ (engine->getImpulse()[0], 0.5f);

    engine->handleMessage (*makeMessage (4096, dirac (0.5f)));
    EXPECT_FALSE (processor().mbImpulseUnavailable[kChannel]);
}

TEST_F (VandrelSimulationHPTest, BlocksWithoutKernelsOrBeforePreparePassUnchanged)
{
    // Not prepared: every block unchanged, Miking on or off.
    {
        VandrelSimulationHP engine (&processor(), row(), kChannel);
        auto block = noise (256, 91);
        const auto original = block;
        engine.process (block.data(), 256, 2048, 0);
        row()[kDescMikingOnOff] = 0.0f;
        engine.parameterChanged (kDescMikingOnOff);
        engine.process (block.data(), 256, 2048, 0);
        engine.process (block.data(), 256, 2048, 0);
        EXPECT_EQ (block, original);
    }
    // Prepared for N = 2048: a longer block, or a size that does not match
    // its block, passes without convolution and without the dry delay.
    auto engine = makeEngine (128, 96000, 0.5f, 0.0f);
    engine->handleMessage (*makeMessage (2048, dirac (1.0f)));
    const auto original = noise (1000, 92);
    auto block = original;
    engine->process (block.data(), 1000, 4096, 1);
    EXPECT_EQ (block, original);
    engine->process (block.data(), 300, 2048, 0); // 300 + 1792 > 2048
    EXPECT_EQ (block, original);
    engine->process (block.data(), 100, 4096, 0); // size and index disagree
    EXPECT_EQ (block, original);
    EXPECT_TRUE (engine->mbNewImpulseReady) << "no block ran, so no switch";
}

TEST_F (VandrelSimulationHPTest, LinkedPairSharesTheInputSpectraOfItsSource)
{
    // Channels 0 and 1 (the processor's channels in use), one of them with
    // Overload: the source computes all three spectra once.
    auto source = makeEngine (512, 96000, 1.0f, 0.0f, 0);
    auto partner = makeEngine (512, 96000, 1.0f, 0.4f, 1);
    auto alone = makeEngine (512, 96000, 1.0f, 0.4f, 1);
    const KernelSet kernels{
        {decayingKernel (101, 1.0f, 200.0f), decayingKernel (102, 0.5f, 50.0f), decayingKernel (103, 0.5f, 50.0f)}};
    const auto message = makeMessage (4096, kernels.k[0], kernels.k[1], kernels.k[2]);
    partner->handleMessage (*message);
    alone->handleMessage (*message);

    const auto x = noise (8000, 104);
    std::vector<float> shared = x, own = x;
    int start = 0;
    for (int n : randomBlockSizes (30, 512, 105))
    {
        n = std::min (n, (int)x.size() - start);
        if (n <= 0)
            break;
        const BlockShape shape = blockOf (n);
        std::vector<float> sourceBlock (shared.begin() + start, shared.begin() + start + n);
        source->computeInputSpectra (sourceBlock.data(), n, shape.sizeIndex);
        ASSERT_TRUE (source->mbInputSpectraValid);
        partner->processConvolution (shared.data() + start, n, shape.d, shape.sizeIndex, source->mpInputSpectra);
        alone->process (own.data() + start, n, shape.d, shape.sizeIndex);
        start += n;
    }
    for (int t = 0; t < start; ++t)
        ASSERT_NEAR (shared[(size_t)t], own[(size_t)t], 1e-6) << t;
    EXPECT_GT (maxAbs (own), 0.1);

    // Miking off on the source: its spectra are no longer valid.
    row (0)[kDescMikingOnOff] = 0.0f;
    source->parameterChanged (kDescMikingOnOff);
    std::vector<float> block (256, 0.1f);
    source->process (block.data(), 256, 2048, 0);
    source->computeInputSpectra (block.data(), 256, 0);
    EXPECT_FALSE (source->mbInputSpectraValid);
    row (0)[kDescMikingOnOff] = 1.0f;
    row (0)[kDescMikingOverload] = 0.0f;
    row (1)[kDescMikingOverload] = 0.0f;
}

TEST_F (VandrelSimulationHPTest, VectorisedAndPlainPathsGiveTheSameOutput)
{
    const KernelSet kernels{
        {decayingKernel (111, 1.0f, 200.0f), decayingKernel (112, 0.5f, 50.0f), decayingKernel (113, 0.5f, 50.0f)}};
    const auto message = makeMessage (4096, kernels.k[0], kernels.k[1], kernels.k[2]);
    const auto x = noise (10000, 114);
    const auto sizes = randomBlockSizes (40, 512, 115);
    // Plain, four wide, and eight wide where the processor has AVX.
    struct Form
    {
        int sseLevel;
        bool avx;
    };
    const Form forms[] = {{0, false}, {2, false}, {2, true}};
    std::vector<float> outputs[3];
    for (int f = 0; f < 3; ++f)
    {
        const ScopedSseLevel sse (forms[f].sseLevel);
        const ScopedAvx avx (forms[f].avx);
        auto engine = makeEngine (512, 96000, 0.8f, 0.3f);
        outputs[f] = run (*engine, x, sizes, {{0, message.get()}, {10, message.get()}}).y;
    }
    for (int f = 1; f < 3; ++f)
    {
        SCOPED_TRACE (f);
        ASSERT_EQ (outputs[0].size(), outputs[f].size());
        for (size_t t = 0; t < outputs[0].size(); ++t)
            ASSERT_EQ (outputs[0][t], outputs[f][t]) << t;
    }
}

// Two engines that share the host's transforms and inverse buffers, run block
// by block in turn as the mixer runs its channels, each sound bit for bit as
// an engine with its own: nothing of one engine's block stays in the scratch
// for the other.
TEST_F (VandrelSimulationHPTest, EnginesSharingTheHostsScratchSoundAsEnginesWithTheirOwn)
{
    const KernelSet kernels[2] = {
        {{decayingKernel (121, 1.0f, 200.0f), decayingKernel (122, 0.5f, 50.0f), decayingKernel (123, 0.5f, 50.0f)}},
        {{decayingKernel (124, 0.8f, 300.0f), decayingKernel (125, 0.3f, 80.0f), decayingKernel (126, 0.4f, 40.0f)}}};
    std::unique_ptr<ImpulseReadyMessage> messages[2];
    for (int e = 0; e < 2; ++e)
        messages[e] = makeMessage (4096, kernels[e].k[0], kernels[e].k[1], kernels[e].k[2]);
    const std::vector<float> inputs[2] = {noise (12000, 127), noise (12000, 128)};
    const auto sizes = randomBlockSizes (40, 512, 129);
    const float overloads[2] = {0.3f, 0.0f};

    // Alone, each with buffers of its own.
    ASSERT_EQ (processor().getConvolutionScratch(), nullptr);
    std::vector<float> alone[2];
    for (int e = 0; e < 2; ++e)
    {
        auto engine = makeEngine (512, 96000, 0.8f, overloads[e], kChannel + e);
        ASSERT_NE (engine->mpFftSet, nullptr);
        alone[e] = run (*engine, inputs[e], sizes, {{0, messages[e].get()}, {12, messages[1 - e].get()}}).y;
    }

    // Together on the host's scratch, in turn.
    processor().ensureConvolutionScratch (4096);
    ASSERT_NE (processor().getConvolutionScratch(), nullptr);
    std::unique_ptr<VandrelSimulationHP> engines[2];
    std::vector<float> together[2] = {inputs[0], inputs[1]};
    for (int e = 0; e < 2; ++e)
    {
        engines[e] = makeEngine (512, 96000, 0.8f, overloads[e], kChannel + e);
        EXPECT_EQ (engines[e]->mpFftSet, nullptr) << "no transforms of its own";
    }
    int start = 0;
    for (size_t b = 0; b < sizes.size() && start < (int)inputs[0].size(); ++b)
    {
        const int n = std::min (sizes[b], (int)inputs[0].size() - start);
        const BlockShape shape = blockOf (n);
        for (int e = 0; e < 2; ++e)
        {
            if (b == 0)
                engines[e]->handleMessage (*messages[e]);
            if (b == 12)
                engines[e]->handleMessage (*messages[1 - e]);
            engines[e]->process (together[e].data() + start, n, shape.d, shape.sizeIndex);
        }
        start += n;
    }
    processor().mpConvolutionScratch = nullptr; // later tests: engines with their own buffers

    for (int e = 0; e < 2; ++e)
    {
        SCOPED_TRACE (e);
        together[e].resize (alone[e].size());
        for (size_t t = 0; t < alone[e].size(); ++t)
            ASSERT_EQ (together[e][t], alone[e][t]) << t;
    }
}

TEST_F (VandrelSimulationHPTest, BlockProcessingNeverAllocates)
{
    {
        // The guard sees this thread's allocations, and only while it exists.
        AllocationGuard guard;
        auto probe = std::make_unique<std::vector<float>> (16);
        probe.reset();
        EXPECT_EQ (guard.getNumAllocations(), 2);
        EXPECT_EQ (guard.getNumDeallocations(), 2);
    }

    auto source = makeEngine (1024, 96000, 0.7f, 0.3f, 0);
    auto partner = makeEngine (1024, 96000, 0.7f, 0.3f, 1);
    const auto message = makeMessage (4096, decayingKernel (121, 1.0f, 100.0f), decayingKernel (122, 0.3f, 50.0f),
                                      decayingKernel (123, 0.3f, 50.0f));
    auto x = noise (60000, 124);
    const auto sizes = randomBlockSizes (200, 1024, 125);

    int start = 0;
    long allocations = 0;
    for (size_t b = 0; b < sizes.size() && start + sizes[b] <= (int)x.size(); ++b)
    {
        const int n = sizes[b];
        if (b == 3 || b == 50)
        {
            source->handleMessage (*message);
            partner->handleMessage (*message);
        }
        if (b == 80 || b == 90) // off, then on again: fades and bypass
        {
            row (0)[kDescMikingOnOff] = b == 80 ? 0.0f : 1.0f;
            source->parameterChanged (kDescMikingOnOff);
        }
        const BlockShape shape = blockOf (n);
        std::vector<float> copy (x.begin() + start, x.begin() + start + n);
        {
            AllocationGuard guard;
            source->computeInputSpectra (x.data() + start, n, shape.sizeIndex);
            partner->processConvolution (copy.data(), n, shape.d, shape.sizeIndex,
                                         source->mbInputSpectraValid ? source->mpInputSpectra : nullptr);
            source->process (x.data() + start, n, shape.d, shape.sizeIndex);
            allocations += guard.getNumAllocations();
        }
        start += n;
    }
    EXPECT_EQ (allocations, 0);
    row (0)[kDescMikingOverload] = 0.0f;
    row (1)[kDescMikingOverload] = 0.0f;
}

//==============================================================================
TEST_F (VandrelSimulationHPTest, CabinetIndexRoundsTheSinglePrecisionProductHalvesToEven)
{
    struct Case
    {
        float value;
        int index;
    };
    for (const Case& c : {Case{0.0625f, 62}, Case{0.1875f, 188}, Case{0.03125f, 31}, Case{0.0078125f, 8}, Case{0.0f, 0},
                          Case{0.001f, 1}, Case{0.5f, 500}, Case{1.0f, 1000}, Case{-0.25f, 0}, Case{std::nanf (""), 0}})
        EXPECT_EQ (cabinetIndexFromValue (c.value), c.index) << c.value;
}

TEST_F (VandrelSimulationHPTest, SelectCabinetPicksCatalogueThenUserImpulsesAndMarksAnIndexBeyond)
{
    VandrelProcess& p = processor();
    const auto savedCatalogue = p.mOfficialCabinets;
    const int savedCount = p.miNumOfficialCabinets;
    p.mOfficialCabinets.clear();
    for (const char* name : {"Cat0", "Cat1"})
    {
        CabinetDescription record;
        record.CabName = name;
        record.CabType = kCabTypeGuitar;
        p.mOfficialCabinets.add (record);
    }
    p.miNumOfficialCabinets = 2;
    p.mUserImpulses[kChannel].clear();
    CabinetDescription user;
    user.CabName = "User0";
    user.CabType = kCabTypeWav;
    p.mUserImpulses[kChannel].add (user);

    VandrelSimulationHP engine (&p, row(), kChannel);
    struct Case
    {
        float value;
        bool selected;
        const char* name;
    };
    // 0.0015 x 1000 rounds to 2 (the user impulse), 0.0025 to 2 as well
    // (halves to even), 0.0035 to 4: beyond the list, the record stays.
    for (const Case& c : {Case{0.0f, true, "Cat0"}, Case{0.001f, true, "Cat1"}, Case{0.002f, true, "User0"},
                          Case{0.0025f, true, "User0"}, Case{0.0035f, false, "User0"}, Case{0.9f, false, "User0"},
                          Case{0.001f, true, "Cat1"}})
    {
        SCOPED_TRACE (c.value);
        row()[kDescMikingCabinet] = c.value;
        p.mbImpulseUnavailable[kChannel] = !c.selected;
        EXPECT_EQ (engine.selectCabinetFromParameter(), c.selected);
        EXPECT_EQ (engine.getCabinet().CabName, juce::String (c.name));
        EXPECT_EQ (p.mbImpulseUnavailable[kChannel], !c.selected);
    }

    p.mOfficialCabinets = savedCatalogue;
    p.miNumOfficialCabinets = savedCount;
    p.mUserImpulses[kChannel].clear();
    row()[kDescMikingCabinet] = 0.0f;
}

TEST_F (VandrelSimulationHPTest, MikingParametersReachTheImpulseThreadAsTheTableSays)
{
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f);
    ImpulseThread& thread = *engine->getImpulseThread();
    RelaxedFloat* v = row();

    struct MicCase
    {
        float value;
        int slot;
    };
    for (const MicCase& c :
         {MicCase{0.0f, 0}, MicCase{0.124f, 0}, MicCase{0.125f, 1}, MicCase{0.99f, 7}, MicCase{1.0f, 7}})
    {
        v[kDescMikingMicrophone] = c.value;
        engine->parameterChanged (kDescMikingMicrophone);
        EXPECT_EQ (engine->miMicrophone, c.slot) << c.value;
        EXPECT_EQ (thread.getMicrophone(), c.slot) << c.value;
    }

    v[kDescMikingFrontBack] = 0.5f;
    engine->parameterChanged (kDescMikingFrontBack);
    EXPECT_EQ (thread.getFrontBack(), 1) << "0.5 is Front";
    v[kDescMikingFrontBack] = 0.51f;
    engine->parameterChanged (kDescMikingFrontBack);
    EXPECT_EQ (thread.getFrontBack(), 0);

    v[kDescMikingDistance] = 0.3f;
    engine->parameterChanged (kDescMikingDistance);
    EXPECT_EQ (thread.getDistance(), 0.3f);
    EXPECT_TRUE (thread.isChanged());
    v[kDescMikingCenter] = 0.4f;
    engine->parameterChanged (kDescMikingCenter);
    EXPECT_EQ (thread.getCenter(), 0.4f);
    v[kDescMikingPhasmir] = 0.6f;
    engine->parameterChanged (kDescMikingPhasmir);
    EXPECT_EQ (thread.getPhasmir(), 0.6f);

    // Overload alone is no parameter change, and sets the kernel gains.
    v[kDescMikingOverload] = 0.25f;
    engine->parameterChanged (kDescMikingOverload);
    EXPECT_EQ (thread.getOverload(), 0.25f);
    EXPECT_FALSE (thread.isChanged());
    EXPECT_EQ (thread.getKernelGain (0), 1.0f);
    EXPECT_EQ (thread.getKernelGain (1), 0.5f);
    EXPECT_EQ (thread.getKernelGain (2), 0.5f);
    EXPECT_FALSE (engine->isRequestPending());

    // Dry/wet posts nothing; while suspended nothing reaches the thread until
    // the engine resumes.
    v[kDescMikingDryWet] = 0.5f;
    engine->parameterChanged (kDescMikingDryWet);
    EXPECT_EQ (engine->mfDryWet, 0.5f);
    engine->setSuspended (true);
    v[kDescMikingDistance] = 0.9f;
    engine->parameterChanged (kDescMikingDistance);
    EXPECT_EQ (thread.getDistance(), 0.3f);
    EXPECT_TRUE (engine->isRequestPending());
    engine->setSuspended (false);
    EXPECT_EQ (thread.getDistance(), 0.9f);
    EXPECT_FALSE (engine->isRequestPending());

    // A new cabinet is handed over once, with the cabinet-changed flag.
    CabinetDescription cabinet;
    cabinet.CabName = "Somewhere";
    engine->setCabinet (cabinet);
    EXPECT_EQ (thread.getCabinetName(), juce::String ("Somewhere"));
    EXPECT_TRUE (thread.isCabinetChanged());
    EXPECT_TRUE (thread.isChanged());
    engine->reloadImpulse();
    EXPECT_TRUE (thread.isReloadForced());

    v[kDescMikingOverload] = 0.0f;
    v[kDescMikingDryWet] = 1.0f;
}

TEST_F (VandrelSimulationHPTest, AnInstalledImpulseIsAnnouncedOnTheMessageThread)
{
    struct Listener : ImpulseUpdatedListener
    {
        std::vector<int> channels;
        void impulseUpdated (int channel) override { channels.push_back (channel); }
    } listener;
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // announcements of earlier deliveries
    processor().addImpulseUpdatedListener (&listener);

    std::thread impulseThread ([&] { engine->handleMessage (*makeMessage (4096, dirac (1.0f))); });
    impulseThread.join();
    EXPECT_TRUE (listener.channels.empty()) << "not inside the delivery";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (listener.channels, std::vector<int>{kChannel});

    // A dropped result announces nothing.
    engine->handleMessage (*makeMessage (8192, dirac (1.0f)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (listener.channels.size(), 1u);
    processor().removeImpulseUpdatedListener (&listener);
}

TEST_F (VandrelSimulationHPTest, ImpulsesArrivingFromAnotherThreadWhileBlocksRunStayConsistent)
{
    // Deliveries race the blocks; each block sees either the old or the new
    // kernels whole, so the output of Dirac kernels of gain 1 and 2 (a Dirac
    // of gain g gives g x) never leaves [1, 2] x in steady blocks.
    auto engine = makeEngine (512, 96000, 1.0f, 0.0f);
    const auto one = makeMessage (4096, dirac (1.0f));
    const auto two = makeMessage (4096, dirac (2.0f));
    engine->handleMessage (*one);
    const int n = 256;
    const auto x = noise (n, 141);
    std::vector<float> block ((size_t)n);
    for (int b = 0; b < 3; ++b)
    {
        block = x;
        engine->process (block.data(), n, 2048, 0);
    }

    std::atomic<bool> done{false};
    std::thread deliverer (
        [&]
        {
            for (int i = 0; i < 300 && !done; ++i)
            {
                engine->handleMessage (i % 2 == 0 ? *two : *one);
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            }
        });
    bool bounded = true;
    for (int b = 0; b < 2000 && bounded; ++b)
    {
        block = x;
        engine->process (block.data(), n, 2048, 0);
        for (int i = 0; i < n; ++i)
        {
            const float ratio = x[(size_t)i] != 0.0f ? block[(size_t)i] / x[(size_t)i] : 1.0f;
            bounded = bounded && ratio > 0.999f && ratio < 2.001f;
        }
    }
    done = true;
    deliverer.join();
    EXPECT_TRUE (bounded);
}

//==============================================================================
// The engine of a processor in a fresh data tree against another thread that
// holds one of its locks. The engine picks its cabinet record from the
// processor's catalogue copy and the channel's user list, which other threads
// replace under the catalogue lock; the transforms of a block's input are
// written into buffers that prepare replaces under the engine lock, and are
// computed under that lock as the convolution itself is.
using VandrelSimulationHPLocking = processortest::ProcessorTest;

TEST_F (VandrelSimulationHPLocking, ThePickWaitsForACatalogueReplacementInProgress)
{
    auto& p = processor();
    auto* engine = p.mpSimulation[0].get();
    ASSERT_NE (engine, nullptr);
    ASSERT_GT (p.getNumOfficialCabinets(), 0);

    std::atomic<bool> picked{false};
    std::thread picker;
    {
        const juce::ScopedLock replacing (p.mCatalogueLock);
        picker = std::thread (
            [&]
            {
                engine->selectCabinetFromParameter();
                picked = true;
            });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_FALSE (picked.load());
    }
    picker.join();
    EXPECT_TRUE (picked.load());
    EXPECT_EQ (engine->getCabinet().CabName, p.getOfficialCabinets()[0].CabName);
}

TEST_F (VandrelSimulationHPLocking, ComputingTheInputTransformsWaitsForAPrepareInProgress)
{
    constexpr int kBlock = 128;
    auto& p = processor();
    p.setRateAndBufferSizeDetails (48000.0, kBlock);
    p.prepareToPlay (48000.0, kBlock);
    auto* engine = p.mpSimulation[0].get();
    ASSERT_NE (engine, nullptr);
    const int fftSize = FftSetBySize::fftSizeFor (kBlock + VandrelSimulationHP::kImpulseLength);
    const int sizeIndex = juce::roundToInt (std::log2 ((double)fftSize)) - FftSetBySize::kMinSizeLog2;

    std::vector<float> block ((size_t)kBlock, 0.25f);
    std::atomic<bool> computed{false};
    std::thread audio;
    {
        const std::lock_guard<std::mutex> preparing (engine->mEngineLock);
        audio = std::thread (
            [&]
            {
                engine->computeInputSpectra (block.data(), kBlock, sizeIndex);
                computed = true;
            });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_FALSE (computed.load());
    }
    audio.join();
    EXPECT_TRUE (computed.load());
    EXPECT_TRUE (engine->mbInputSpectraValid.load());
}
} // namespace
