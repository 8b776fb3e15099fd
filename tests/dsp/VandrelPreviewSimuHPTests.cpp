// The store preview's convolution engine: a new impulse runs beside the old
// one for a whole transform's worth of blocks before its crossfade, each
// output keeps its own overlap and dry delay line, both outputs switch in the
// same block, a failed load through the preview thread is heard as silence
// (and a good one is heard), and the block path never allocates.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "ImpulseBankWriter.h"
#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/PreviewImpulseThread.h"
#include "core/ParameterTables.h"
#include "dsp/FFT_Real_Lib.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "support/AllocationGuard.h"
#include "support/TestSignals.h"

namespace
{
using Kernel = std::vector<float>;
using TestSignals::maxAbs;
// Every test kernel has this length. It must not exceed 2048, the smallest transform size below,
// because makeMessage copies the whole kernel into a buffer of that size.
constexpr int kTaps = VandrelSimulationHP::kImpulseLength;

// A kernel with one non-zero tap, so convolving with it gives gain * x (t - position) and each
// test can compute its expected output from the input. The position must lie in 0 .. kTaps - 1,
// since it indexes the kernel unchecked.
Kernel dirac (float gain, int position = 0)
{
    Kernel h (kTaps, 0.0f);
    h[(size_t)position] = gain;
    return h;
}

// What the preview thread prepared for fftSize delivers: kernel 0's spectrum
// at every size 2048 .. fftSize, kernels 1 and 2 silent.
std::unique_ptr<ImpulseReadyMessage> makeMessage (int fftSize, const Kernel& k0)
{
    auto message = std::make_unique<ImpulseReadyMessage> (fftSize, CabinetDescription(), false);
    // Doubling from 2048 puts the spectrum for size 2048 << j at index j: 4096 gives two entries,
    // 2048 at index 0 and 4096 at index 1. A fftSize below 2048 would leave the lists empty.
    for (int size = 2048; size <= fftSize; size <<= 1)
    {
        FFT_Real_Lib::FFT_float fft (size);
        std::vector<float> padded ((size_t)size, 0.0f);
        // The zeros after the taps give the circular convolution room for the tail: a block of
        // 1024 samples and a kernel of up to 2048 reach at most 3071 samples, which fits in 4096
        // without wrapping round.
        std::copy (k0.begin(), k0.end(), padded.begin());
        std::vector<float> spectrum ((size_t)size);
        fft.forwardTransform (padded.data(), spectrum.data());
        message->mKernelSpectra[0].push_back (spectrum);
        // The silent kernels get an entry at every size too, so that the three lists stay equally
        // long and one size index serves all of them.
        for (int k = 1; k < 3; ++k)
            message->mKernelSpectra[k].push_back (std::vector<float> ((size_t)size, 0.0f));
    }
    return message;
}

class VandrelPreviewSimuHPTest : public ::testing::Test
{
protected:
    // Starts from the defaults, then sets full wet and no overload. With the dry signal out of the
    // way a silent bank gives true silence, and the expected outputs are linear in the input.
    void SetUp() override
    {
        for (int i = 0; i < 18; ++i)
            values[i] = gParameterDescriptors[i].normalisedDefault;
        values[kDescMikingOnOff] = 1.0f;
        values[kDescMikingDryWet] = 1.0f;
        values[kDescMikingOverload] = 0.0f;
    }

    // The engine reads the fixture's values, so a test changes a setting by writing the array and
    // then calling parameterChanged. Engines made in one test share that array, and what one test
    // section switches off must be switched on again before the next engine is made.
    std::unique_ptr<VandrelPreviewSimuHP> makeEngine (int hostBlock, double rate, int outputs)
    {
        auto engine = std::make_unique<VandrelPreviewSimuHP> (values);
        engine->setBlockSizeAndRate (hostBlock, rate, outputs);
        engine->updateAllParameters();
        return engine;
    }

    // One block of n samples per channel through the engine; the channels'
    // inputs are given, the outputs returned.
    static std::vector<std::vector<float>> block (VandrelPreviewSimuHP& engine,
                                                  const std::vector<std::vector<float>>& inputs)
    {
        // The first channel sets the block length, so the other channels must hold at least that
        // many samples.
        const int n = (int)inputs[0].size();
        juce::AudioBuffer<float> buffer ((int)inputs.size(), n);
        for (int c = 0; c < (int)inputs.size(); ++c)
            buffer.copyFrom (c, 0, inputs[(size_t)c].data(), n);
        // The engine works in place: the same buffer carries the inputs in and the outputs back.
        engine.process (buffer, n);
        std::vector<std::vector<float>> out;
        for (int c = 0; c < (int)inputs.size(); ++c)
            out.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
        return out;
    }

    // Polls the delivery counter for up to 20 seconds. The caller must read the counter before it
    // makes the request, or a quick delivery would already be counted in it and the wait would
    // time out. The final comparison still accepts a delivery that arrives right at the deadline.
    static bool waitForDeliveryAfter (const VandrelPreviewSimuHP& engine, unsigned before)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (engine.getNumDeliveries() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return engine.getNumDeliveries() != before;
    }

    // Must outlive the engines built on it; they are locals of the test bodies, so they are gone
    // before the fixture is.
    RelaxedFloat values[18];
};

// The new engine starts on a silent bank, so anything heard comes from the delivered impulse. With
// a gain of 1 at position 0 the three stages are easy to tell apart: silence, a ramp on the input,
// then the input itself.
TEST_F (VandrelPreviewSimuHPTest, ANewImpulseRunsBesideTheOldForAWholeTransformBeforeItsCrossfade)
{
    const struct
    {
        int hostBlock;
        double rate;
        // n is the block length really played, which may differ from the host's announced one. The
        // wait is fftSize / n blocks: 4096 / 1024 = 4, 2048 / 256 = 8, 2048 / 128 = 16 and 4096 /
        // 512 = 8.
        int n, fftSize, parallelBlocks;
    } cases[] = {
        {512, 44100.0, 1024, 4096, 4}, // crossfaded in the fifth block after the delivery
        {256, 96000.0, 256, 2048, 8},
        {64, 48000.0, 128, 2048, 16},
        {1024, 192000.0, 512, 4096, 8},
    };
    for (const auto& k : cases)
    {
        auto engine = makeEngine (k.hostBlock, k.rate, 1);
        ASSERT_EQ (engine->getFftSize(), k.fftSize) << k.rate;
        engine->handleMessage (*makeMessage (k.fftSize, dirac (1.0f)));
        const auto x = TestSignals::randomSignal (k.n, 7, 0.8f);
        for (int b = 1; b <= k.parallelBlocks; ++b)
            EXPECT_LT (maxAbs (block (*engine, {x})[0]), 1e-6) << k.rate << ": block " << b << " hears the old bank";
        const auto fade = block (*engine, {x})[0];
        // The old bank adds nothing, so the linear crossfade shows as the new bank's weight i / n
        // alone: 0 at the first sample and one half at sample 512 of 1024.
        for (int i = 0; i < k.n; i += 17)
            ASSERT_NEAR (fade[(size_t)i], (float)i / (float)k.n * x[(size_t)i], 1e-5) << k.rate << ", sample " << i;
        const auto after = block (*engine, {x})[0];
        for (int i = 0; i < k.n; i += 17)
            ASSERT_NEAR (after[(size_t)i], x[(size_t)i], 1e-5) << k.rate << ", sample " << i;
    }
}

// A newer impulse that comes during the wait keeps the count going, but runs
// beside the old one for at least the impulse's length (two blocks of 1024)
// before the crossfade, its tail started again from the heard one.
TEST_F (VandrelPreviewSimuHPTest, ANewerImpulseDuringTheWaitRunsAtLeastAnImpulseLengthBeforeItsCrossfade)
{
    // The second wait is the larger of what is left of the four blocks and the minimum of two:
    // after 1 block 3 are left, after 2 blocks 2, and after 3 or 4 blocks the 1 or 0 left is
    // raised to 2.
    const struct
    {
        int blocksBefore; // blocks played between the two deliveries
        int silentAfter;  // blocks still on the old (silent) bank after the second
    } cases[] = {{1, 3}, {2, 2}, {3, 2}, {4, 2}};
    const auto x = TestSignals::randomSignal (1024, 8, 0.8f);
    for (const auto& k : cases)
    {
        auto engine = makeEngine (512, 44100.0, 1); // n 1024, four blocks beside the old bank
        engine->handleMessage (*makeMessage (4096, dirac (1.0f)));
        for (int b = 0; b < k.blocksBefore; ++b)
            block (*engine, {x});
        // Another gain and another position than the first impulse, so the output shows which of
        // the two is playing.
        engine->handleMessage (*makeMessage (4096, dirac (2.0f, 3)));
        for (int b = 1; b <= k.silentAfter; ++b)
            EXPECT_LT (maxAbs (block (*engine, {x})[0]), 1e-6) << k.blocksBefore << ": block " << b;
        const auto fade = block (*engine, {x})[0];
        // Sample 1000 has the weight 1000 / 1024 and comes from input 997, three samples earlier.
        // Any share of the first impulse, which was never heard, would break the equality.
        EXPECT_NEAR (fade[1000], 1000.0f / 1024.0f * 2.0f * x[997], 1e-5) << k.blocksBefore;
        const auto after = block (*engine, {x})[0];
        // Starts at 3 because the first three outputs belong to the end of the previous block's
        // input.
        for (int i = 3; i < 1024; i += 31)
            ASSERT_NEAR (after[(size_t)i], 2.0f * x[(size_t)(i - 3)], 1e-5) << k.blocksBefore << ", sample " << i;
    }
}

TEST_F (VandrelPreviewSimuHPTest, EachOutputKeepsItsOwnTailsAndDryDelayAndBothSwitchTogether)
{
    auto engine = makeEngine (512, 44100.0, 2);
    ASSERT_EQ (engine->getNumOutputs(), 2);
    const int n = 1024;
    // With the tap at 700, input sample 324 and later of each block of 1024 come out in the
    // following block, so an overlap shared or mixed up between the outputs would be heard.
    const auto message = makeMessage (4096, dirac (0.5f, 700)); // reaches into the next block

    engine->handleMessage (*message);
    const auto same = TestSignals::randomSignal (n, 9, 0.8f);
    // Four blocks beside the silent bank, one of crossfade and one wholly on the new bank, so the
    // check below starts in the settled state.
    for (int b = 0; b < 6; ++b)
        block (*engine, {same, same});

    // Different signals: y = 0.5 x (t - 700) on each side, across blocks.
    std::vector<float> left (3 * n), right (3 * n), outLeft, outRight;
    left = TestSignals::randomSignal (3 * n, 10, 0.8f);
    right = TestSignals::randomSignal (3 * n, 11, 0.8f);
    for (int b = 0; b < 3; ++b)
    {
        const auto out = block (*engine, {std::vector<float> (left.begin() + b * n, left.begin() + (b + 1) * n),
                                          std::vector<float> (right.begin() + b * n, right.begin() + (b + 1) * n)});
        outLeft.insert (outLeft.end(), out[0].begin(), out[0].end());
        outRight.insert (outRight.end(), out[1].begin(), out[1].end());
    }
    // The first 700 outputs still carry the tail of the earlier signal and are skipped. From there
    // on the check crosses block borders: output 1100, in the second block, must come from input
    // 400 in the first.
    for (int t = 700; t < 3 * n; t += 13)
    {
        ASSERT_NEAR (outLeft[(size_t)t], 0.5f * left[(size_t)(t - 700)], 1e-5) << t;
        ASSERT_NEAR (outRight[(size_t)t], 0.5f * right[(size_t)(t - 700)], 1e-5) << t;
    }

    // Miking off: each side is its own input 20 samples later (44.1 kHz).
    values[kDescMikingOnOff] = 0.0f;
    engine->parameterChanged (kDescMikingOnOff);
    block (*engine, {left, right}); // the fade out
    std::vector<float> a (left.begin(), left.begin() + n), b (right.begin(), right.begin() + n);
    // Fills each side's delay line with its own signal. Only the next block is checked, because
    // this one can still begin with samples from before it.
    const auto first = block (*engine, {a, b});
    const auto second = block (*engine, {a, b});
    for (int t = 20; t < n; ++t)
    {
        ASSERT_EQ (second[0][(size_t)t], a[(size_t)(t - 20)]) << t;
        ASSERT_EQ (second[1][(size_t)t], b[(size_t)(t - 20)]) << t;
    }
    // The first 20 samples come out of the delay line: sample 0 is a[1004] of the previous block,
    // and sample 19 is a[1023].
    for (int t = 0; t < 20; ++t)
    {
        ASSERT_EQ (second[0][(size_t)t], a[(size_t)(n - 20 + t)]) << t;
        ASSERT_EQ (second[1][(size_t)t], b[(size_t)(n - 20 + t)]) << t;
    }

    // A block longer than prepared finds no kernels and passes unchanged.
    values[kDescMikingOnOff] = 1.0f;
    engine->parameterChanged (kDescMikingOnOff);
    block (*engine, {a, b});
    const std::vector<float> longer (3000, 0.25f);
    const auto passed = block (*engine, {longer, longer});
    EXPECT_EQ (passed[0], longer);
    EXPECT_EQ (passed[1], longer);
}

// The second output object exists in mono as well, but reports a transform size of 0. Preparing
// again for two outputs must give it the same size as the engine.
TEST_F (VandrelPreviewSimuHPTest, MonoPreviewLeavesNoSecondOutputPrepared)
{
    auto engine = makeEngine (256, 48000.0, 1);
    EXPECT_EQ (engine->getNumOutputs(), 1);
    EXPECT_EQ (engine->getOutput (1)->getFftSize(), 0);
    engine->setBlockSizeAndRate (256, 48000.0, 2);
    engine->prepare();
    EXPECT_EQ (engine->getOutput (1)->getFftSize(), engine->getFftSize());
}

// Runs the block path through two deliveries, their crossfades, Miking going off and on again, and
// both full and short blocks, and counts heap traffic in process alone.
TEST_F (VandrelPreviewSimuHPTest, BlocksNeverAllocate)
{
    auto engine = makeEngine (512, 48000.0, 2);
    const auto message = makeMessage (engine->getFftSize(), dirac (0.7f, 3));
    const auto x = TestSignals::randomSignal (1024, 12, 0.8f);
    long allocations = 0;
    for (int b = 0; b < 40; ++b)
    {
        if (b == 2 || b == 5)
            engine->handleMessage (*message);
        if (b == 20 || b == 25)
        {
            values[kDescMikingOnOff] = b == 20 ? 0.0f : 1.0f;
            engine->parameterChanged (kDescMikingOnOff);
        }
        juce::AudioBuffer<float> buffer (2, 1024);
        buffer.copyFrom (0, 0, x.data(), 1024);
        buffer.copyFrom (1, 0, x.data(), 1024);
        const int n = b % 3 == 0 ? 1024 : 333;
        // Constructed after the buffer and read before the buffer is destroyed, so the test's own
        // allocations stay out of the count. Frees are counted like allocations.
        AllocationGuard guard;
        engine->process (buffer, n);
        allocations += guard.getNumAllocations() + guard.getNumDeallocations();
    }
    EXPECT_EQ (allocations, 0);
}

// The two outputs get the same input, so they may differ only if one has switched banks and the
// other has not. The delivery is stopped half-way to hold that moment open for several blocks.
TEST_F (VandrelPreviewSimuHPTest, BothOutputsSwitchInTheSameBlockWhileANewerDeliveryIsUnderWay)
{
    auto engine = makeEngine (512, 44100.0, 2);
    const auto x = TestSignals::randomSignal (1024, 15, 0.8f);
    engine->handleMessage (*makeMessage (4096, dirac (1.0f)));

    // The next delivery has written output 0 and is held before output 1.
    std::promise<void> release;
    std::atomic<bool> held{false};
    // A shared future can be waited on repeatedly, so the hook returns at once if it runs again
    // after the release.
    auto releasedFuture = release.get_future().share();
    engine->getOutput (1)->mOnBankWritten = [&]
    {
        held = true;
        releasedFuture.wait();
    };
    std::thread delivery ([&] { engine->handleMessage (*makeMessage (4096, dirac (2.0f))); });
    // Without this wait the blocks below could all play before the delivery has reached the hook,
    // and the test would prove nothing.
    while (!held)
        std::this_thread::yield();
    // Seven blocks take in the first impulse's four-block wait and its crossfade in the fifth, all
    // while the second delivery stands still. The block path must not wait for the delivery,
    // because it is released only after this loop.
    for (int b = 0; b < 7; ++b)
    {
        const auto out = block (*engine, {x, x});
        ASSERT_EQ (out[0], out[1]) << "block " << b << " while the delivery is held";
    }
    release.set_value();
    delivery.join();
    // Cleared only after the join, when the delivery thread can no longer be calling it. The hook
    // refers to locals that are destroyed before the engine.
    engine->getOutput (1)->mOnBankWritten = nullptr;
    for (int b = 0; b < 12; ++b)
    {
        const auto out = block (*engine, {x, x});
        ASSERT_EQ (out[0], out[1]) << "block " << b << " after the delivery";
    }
    // Equal outputs alone would also pass if the held impulse were lost; the gain of 2 shows that
    // it arrived.
    EXPECT_NEAR (block (*engine, {x, x})[1][500], 2.0f * x[500], 1e-5);
}

TEST_F (VandrelPreviewSimuHPTest, AnImpulseDeliveredWhileABlockCannotTakeItIsHeardLater)
{
    const auto x = TestSignals::randomSignal (256, 16, 0.8f);
    // At 96 kHz with blocks of 256 a switch takes eight blocks and a crossfade, so 12 leave some
    // room. One sample of the block after them then has to match the input.
    auto heardWithin = [&] (VandrelPreviewSimuHP& engine, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            block (engine, {x});
        return std::abs (block (engine, {x})[0][200] - x[200]) < 1e-5f;
    };

    // Miking off while it comes: heard once Miking is on again.
    auto off = makeEngine (256, 96000.0, 1);
    values[kDescMikingOnOff] = 0.0f;
    off->parameterChanged (kDescMikingOnOff);
    // Takes the engine through the change to Miking off before the impulse is delivered.
    block (*off, {x});
    off->handleMessage (*makeMessage (off->getFftSize(), dirac (1.0f)));
    for (int b = 0; b < 3; ++b)
        block (*off, {x});
    values[kDescMikingOnOff] = 1.0f;
    off->parameterChanged (kDescMikingOnOff);
    EXPECT_TRUE (heardWithin (*off, 12)) << "delivered while Miking was off";

    // The block after it is longer than prepared and passes unchanged.
    auto longer = makeEngine (256, 96000.0, 1);
    longer->handleMessage (*makeMessage (longer->getFftSize(), dirac (1.0f)));
    const std::vector<float> tooLong (1000, 0.5f);
    EXPECT_EQ (block (*longer, {tooLong})[0], tooLong);
    EXPECT_TRUE (heardWithin (*longer, 12)) << "delivered before an overlong block";

    // The buffer of that block had fewer channels than the outputs.
    auto narrow = makeEngine (256, 96000.0, 2);
    narrow->handleMessage (*makeMessage (narrow->getFftSize(), dirac (1.0f)));
    block (*narrow, {x});
    for (int b = 0; b < 12; ++b)
        block (*narrow, {x, x});
    // Looks at the second output, the one that had no channel in the first block.
    EXPECT_NEAR (block (*narrow, {x, x})[1][200], x[200], 1e-5) << "delivered before a one-channel block";
}

TEST_F (VandrelPreviewSimuHPTest, PrepareDoesNotWaitForADeliveryThatDoesNotLetGo)
{
    auto engine = makeEngine (256, 96000.0, 1);
    std::promise<void> release;
    auto releasedFuture = release.get_future().share();
    std::atomic<bool> held{false};
    engine->getOutput (0)->mOnBankWritten = [&]
    {
        held = true;
        releasedFuture.wait();
    };
    std::thread delivery ([&] { engine->handleMessage (*makeMessage (engine->getFftSize(), dirac (1.0f))); });
    // The delivery thread also reads the transform size for its message, so the settings may
    // change only once it has reached the hook.
    while (!held)
        std::this_thread::yield();

    engine->setBlockSizeAndRate (1024, 96000.0, 1);
    // Runs on a thread of its own, so that a prepare that waits for the delivery fails the check
    // after ten seconds instead of hanging the test for good.
    auto prepared = std::async (std::launch::async, [&] { engine->prepare(); });
    const bool returned = prepared.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    EXPECT_TRUE (returned) << "prepare waits for the held delivery";
    EXPECT_EQ (engine->getFftSize(), 0) << "left unprepared, passing blocks unchanged";
    // Must come before the join and the wait below, since the delivery thread stays in the hook
    // until then.
    release.set_value();
    delivery.join();
    prepared.wait();
    engine->getOutput (0)->mOnBankWritten = nullptr;

    // With the delivery gone the same call now succeeds and takes up the settings made while it
    // was held.
    engine->prepare();
    EXPECT_EQ (engine->getFftSize(), 4096);
    const std::vector<float> x (1024, 0.25f);
    block (*engine, {x}); // silent kernels until the next delivery: nothing crashes
}

//==============================================================================
// Through the preview thread: store cabinets held in memory.
class VandrelPreviewSimuHPLoading : public VandrelPreviewSimuHPTest
{
protected:
    using Writer = ImpulseBankWriter;

    // Every impulse of the bank a decaying click 100 samples in.
    static std::vector<uint8_t> bank()
    {
        // The first argument is ignored, so all impulses of the bank are alike and a change of
        // microphone does not change the expected result. The click starts at 0.5 at sample 100
        // and falls to about 0.18 at sample 140.
        return Writer::encodeBank ([] (int, int i) { return i >= 100 ? 0.5 * std::exp (-(i - 100) / 40.0) : 0.0; },
                                   Writer::CheckForm::running);
    }

    // Gives a complete, loadable record, which the failure cases then spoil in one respect each.
    static CabinetDescription storeCabinet (const juce::String& name, const std::vector<uint8_t>& bankBytes)
    {
        Writer::HeaderFields fields;
        fields.name = name.toStdString();
        const auto data = Writer::makeDataFile (Writer::makeHeader (fields), bankBytes);
        CabinetDescription record;
        record.CabName = name;
        record.CabType = kCabTypeGuitar;
        record.CabInMemory = true;
        record.CabData.append (data.data(), data.size());
        return record;
    }

    // Sets the cabinet, waits for the thread's delivery, plays the blocks of
    // the switch and gives the loudest sample of the block after it.
    double loudnessAfter (VandrelPreviewSimuHP& engine, const CabinetDescription& record)
    {
        // Read before setCabinet, so that even an immediate delivery counts as new.
        const unsigned before = engine.getNumDeliveries();
        engine.setCabinet (record);
        EXPECT_TRUE (waitForDeliveryAfter (engine, before)) << record.CabName << " was delivered";
        const auto x = TestSignals::randomSignal (256, 13, 0.8f);
        // The fixed count suits only blocks of 256 at a transform size of 2048: 2048 / 256 = 8,
        // one crossfade and one to spare.
        for (int b = 0; b < 10; ++b) // eight beside the old bank, then the crossfade
            block (engine, {x});
        return maxAbs (block (engine, {x})[0]);
    }
};

// Before each failure a good cabinet is playing, so silence shows that the old impulse was
// replaced and not simply kept. After each failure a good one must be heard again, so that no
// failure blocks later loads.
TEST_F (VandrelPreviewSimuHPLoading, AFailedLoadIsSilenceAndAGoodOneIsHeard)
{
    auto engine = makeEngine (256, 96000.0, 1);
    EXPECT_GT (loudnessAfter (*engine, storeCabinet ("Store 1", bank())), 0.01);

    auto damaged = bank();
    damaged[(size_t)(37 * Writer::kBlockBytes + 100)] ^= 0x55; // fails both check forms
    auto wav = storeCabinet ("User file", bank());
    wav.CabType = kCabTypeWav;
    auto onDisk = storeCabinet ("On disk", bank());
    onDisk.CabInMemory = false;
    auto shortData = storeCabinet ("Short", bank());
    shortData.CabData.setSize (shortData.CabData.getSize() - 1);
    const struct
    {
        const char* what;
        CabinetDescription record;
    } failures[] = {
        {"a damaged block", storeCabinet ("Damaged", damaged)},
        {"a user impulse record", wav},
        {"a cabinet not held in memory", onDisk},
        {"data one byte short", shortData},
        {"no name", storeCabinet ("", bank())},
    };
    // Gives each good cabinet a name of its own, Store 2 to Store 6, so no round asks for one that
    // was set before.
    int good = 2;
    for (const auto& k : failures)
    {
        EXPECT_LT (loudnessAfter (*engine, k.record), 1e-6) << k.what;
        // Changing only the microphone keeps it silent: nothing was loaded.
        values[kDescMikingMicrophone] = 0.5f;
        engine->parameterChanged (kDescMikingMicrophone);
        const unsigned before = engine->getNumDeliveries();
        engine->requestImpulse();
        EXPECT_TRUE (waitForDeliveryAfter (*engine, before)) << k.what << ", microphone changed";
        const auto x = TestSignals::randomSignal (256, 14, 0.8f);
        for (int b = 0; b < 10; ++b)
            block (*engine, {x});
        EXPECT_LT (maxAbs (block (*engine, {x})[0]), 1e-6) << k.what << ", microphone changed";
        // Back to the first microphone, so that the next round's 0.5 is a real change again.
        values[kDescMikingMicrophone] = 0.0f;
        engine->parameterChanged (kDescMikingMicrophone);
        EXPECT_GT (loudnessAfter (*engine, storeCabinet ("Store " + juce::String (good++), bank())), 0.01)
            << "a good cabinet after " << k.what;
    }
}

// Set-up calls from the message thread beside a host thread's preparations.
TEST_F (VandrelPreviewSimuHPLoading, RequestsAndCabinetsBesidePreparations)
{
    auto engine = makeEngine (256, 96000.0, 2);
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 30; ++i)
            {
                // Changes the block size, rate and output count together: even rounds ask for 512
                // samples and one output, odd ones for 128 and two, and every third round uses
                // 44.1 kHz.
                engine->setBlockSizeAndRate (i % 2 == 0 ? 512 : 128, i % 3 == 0 ? 44100.0 : 96000.0, 1 + i % 2);
                engine->updateAllParameters();
            }
            done = true;
        });
    int i = 0;
    while (!done)
    {
        engine->setCabinet (storeCabinet ("Store " + juce::String (i % 3), bank()));
        values[kDescMikingDistance] = (float)(i % 10) / 10.0f;
        engine->parameterChanged (kDescMikingDistance);
        engine->requestImpulse();
        ++i;
    }
    host.join();
    // A preparation that met a delivery may have left the engine unprepared with size 0. Once the
    // host thread has ended, one more call must make it usable.
    engine->prepare();
    EXPECT_GT (engine->getFftSize(), 0);
}

} // namespace
