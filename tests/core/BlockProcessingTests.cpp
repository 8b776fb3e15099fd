// The processor's audio path: the supported rates with their latencies and a
// transparent path when every stage is off, unsupported rates, odd and
// oversized host blocks, the input and output level ramps, the meters, the
// crossfade ramp, a block path that never allocates, denormals flushed on the
// host's audio thread, and the impulse flags the impulse threads share with
// the blocks.
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
using processortest::bandLimitedSignal;
using processortest::ProcessorTest;

class BlockProcessing : public ProcessorTest
{
};

struct RateCase
{
    double rate;
    int latency;
    bool resampled;
};

const RateCase kRates[] = {{44100.0, 22, true},  {48000.0, 23, true},  {88200.0, 20, false},
                           {96000.0, 22, false}, {176400.0, 64, true}, {192000.0, 68, true}};

// With every channel stage off the processor is a pure delay of the latency
// it reports: exactly at the channel rates, and for everything in the
// resamplers' passband at the others. The two channels of the default pair
// carry the left and the right input.
class BlockProcessingRatesAndLatency : public BlockProcessing,
                                       public ::testing::WithParamInterface<std::tuple<RateCase, bool>>
{
};

TEST_P (BlockProcessingRatesAndLatency, EveryRateReportsItsLatencyAndOtherwisePassesTheSignal)
{
    const auto rate = std::get<0> (GetParam());
    if (std::get<1> (GetParam()))
        useBuiltInCatalogue();
    switchStagesOff();
    processor().prepareToPlay (rate.rate, 512);
    ASSERT_EQ (processor().getLatencySamples(), rate.latency);
    EXPECT_FALSE (processor().isSuspended());

    // The first block fades the channels in; an impulse and a band-limited
    // signal follow.
    const int total = 8192;
    const int impulseAt = 2048;
    std::vector<float> left ((size_t)total, 0.0f), right ((size_t)total, 0.0f);
    left[(size_t)impulseAt] = 1.0f;
    const auto music = bandLimitedSignal (total);
    for (int i = 4096; i < total; ++i)
        right[(size_t)i] = music[(size_t)i];
    const auto out = render ({left, right}, 512);

    const auto peak = std::max_element (out[0].begin() + 1024, out[0].begin() + 4096) - out[0].begin();
    EXPECT_EQ (peak, impulseAt + rate.latency);

    double worst = 0.0;
    for (int i = 4096 + 256 + rate.latency; i < total; ++i)
        worst = std::max (worst, (double)std::fabs (out[1][(size_t)i] - right[(size_t)(i - rate.latency)]));
    if (rate.resampled)
    {
        EXPECT_GT (out[0][(size_t)peak], 0.45f);
        EXPECT_LT (worst, 0.01);
    }
    else
    {
        EXPECT_EQ (out[0][(size_t)peak], 1.0f);
        EXPECT_EQ (worst, 0.0);
    }
    // Nothing leaks from one side to the other.
    for (int i = 1024; i < 4096; ++i)
        ASSERT_EQ (out[1][(size_t)i], 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P (SupportedRates, BlockProcessingRatesAndLatency,
                          ::testing::Combine (::testing::ValuesIn (kRates), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<RateCase, bool>>& p)
                          {
                              return juce::String ((int)std::get<0> (p.param).rate).toStdString() +
                                     (std::get<1> (p.param) ? "WithCabinet" : "WithoutCabinet");
                          });

TEST_F (BlockProcessing, UnsupportedRateDisablesProcessingUntilASupportedRateComes)
{
    auto& p = processor();
    testhelpers::LogMark mark;
    p.prepareToPlay (32000.0, 512);
    EXPECT_TRUE (p.mbRateDisabled);
    EXPECT_TRUE (
        mark.since().contains ("Orbalune processing is disabled because 32 kHz sample rate is not supported.\n "
                               "Supported sample rates are 44.1 kHz, 48 kHz, 88.2 kHz, 96 kHz, 176.4 kHz and "
                               "192 kHz."))
        << mark.since();

    // The audio passes untouched: not suspended, so the framework hands the
    // blocks over, and processing leaves them as they are.
    EXPECT_FALSE (p.isSuspended());
    const auto noise = bandLimitedSignal (512, 1.0);
    const auto out = render ({noise, noise}, 512);
    EXPECT_EQ (out[0], noise);
    EXPECT_EQ (out[1], noise);

    // The same rate again is not logged again; another unsupported one is.
    testhelpers::LogMark again;
    p.prepareToPlay (32000.0, 512);
    EXPECT_FALSE (again.since().contains ("disabled"));
    p.prepareToPlay (22050.0, 512);
    EXPECT_TRUE (again.since().contains ("because 22.05 kHz sample rate"));

    testhelpers::LogMark enabled;
    p.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (p.mbRateDisabled);
    EXPECT_TRUE (enabled.since().contains ("Orbalune has been re-enabled with a sample rate of 48 kHz"));
    EXPECT_TRUE (enabled.since().contains (
        "PrepareToPlay : sampleRate = 48000 samplesPerBlock = 512 numIntputChannels = 2 numOutputChannels = 2"));
    EXPECT_EQ (p.getLatencySamples(), 23);
    EXPECT_EQ (p.mdLastUnsupportedRate, -1.0);
    EXPECT_NE (render ({noise, noise}, 512)[0], noise);

    testhelpers::LogMark once;
    p.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (once.since().contains ("re-enabled"));
}

TEST_F (BlockProcessing, BlocksBeforePreparationAreSilent)
{
    const auto out = renderConstant (0.5f, 0.5f, 256);
    EXPECT_TRUE (std::all_of (out[0].begin(), out[0].end(), [] (float x) { return x == 0.0f; }));
}

// Hosts may send odd blocks, blocks shorter than announced, and blocks longer
// than announced: the output is the same stream as with steady blocks, with
// every sample processed.
class BlockProcessingBlockLengths : public BlockProcessing, public ::testing::WithParamInterface<double>
{
};

TEST_P (BlockProcessingBlockLengths, AnyHostBlockLengthGivesTheSameStream)
{
    const int total = 6000;
    const auto left = bandLimitedSignal (total, 0.3);
    const auto right = bandLimitedSignal (total, 2.0);

    switchStagesOff();
    processor().prepareToPlay (GetParam(), 512);
    const auto steady = render ({left, right}, 512);

    recreateProcessor();
    switchStagesOff();
    processor().prepareToPlay (GetParam(), 512);
    const int lengths[] = {511, 1, 3, 700, 64, 1, 1, 2000, 257, 5, 33};
    const auto uneven = render ({left, right}, [&lengths] (int block) { return lengths[block % 11]; });

    // Both have faded the channels in over their first block; from then on
    // the streams are the same.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1024; i < total; ++i)
            ASSERT_NEAR (uneven[(size_t)ch][(size_t)i], steady[(size_t)ch][(size_t)i], 1.0e-6f)
                << "channel " << ch << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (SupportedRates, BlockProcessingBlockLengths,
                          ::testing::Values (44100.0, 96000.0, 176400.0, 192000.0),
                          [] (const ::testing::TestParamInfo<double>& p)
                          { return juce::String ((int)p.param).toStdString(); });

struct LevelCase
{
    int parameter;
    int delay; // the input level acts before the channels' delay
};

TEST_F (BlockProcessing, LevelChangesRampOverOneBlock)
{
    const LevelCase cases[] = {{1, 0}, {0, 22}};
    for (const auto& c : cases)
    {
        switchStagesOff();
        processor().setParameter (0, 0.5f);
        processor().setParameter (1, 0.5f);
        processor().prepareToPlay (96000.0, 256);
        renderConstant (0.1f, 0.1f, 256);
        renderConstant (0.1f, 0.1f, 256);

        processor().setParameter (c.parameter, 1.0f);
        const float target = (float)std::pow (10.0, 12.0 / 20.0);
        const auto ramp = renderConstant (0.1f, 0.1f, 256);
        for (int j = 0; j < 256; ++j)
        {
            const int k = j - c.delay;
            const float gain = k < 0 ? 1.0f : 1.0f + (float)k * (target - 1.0f) / 256.0f;
            ASSERT_NEAR (ramp[0][(size_t)j], 0.1f * gain, 1.0e-5f) << "parameter " << c.parameter << " sample " << j;
            ASSERT_NEAR (ramp[1][(size_t)j], 0.1f * gain, 1.0e-5f);
        }
        renderConstant (0.1f, 0.1f, 256);
        const auto steady = renderConstant (0.1f, 0.1f, 256);
        EXPECT_NEAR (steady[0][0], 0.1f * target, 1.0e-6f);
        EXPECT_NEAR (steady[0][255], 0.1f * target, 1.0e-6f);
        processor().setParameter (c.parameter, 0.5f);
    }
}

TEST_F (BlockProcessing, MetersKeepPeaksUntilTheyAreTaken)
{
    auto& p = processor();
    juce::AudioBuffer<float> stereo (2, 64);
    stereo.clear();
    stereo.setSample (0, 10, -0.75f);
    stereo.setSample (1, 20, 0.25f);
    p.updateMeterPeaks (1, stereo);
    stereo.setSample (0, 10, 0.5f);
    p.updateMeterPeaks (1, stereo); // a lower peak does not replace a higher one
    EXPECT_EQ (p.takeMeterPeak (0), 0.75f);
    EXPECT_EQ (p.takeMeterPeak (1), 0.25f);
    EXPECT_EQ (p.takeMeterPeak (0), 0.0f);

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 3, 0.6f);
    p.updateMeterPeaks (2, mono);
    EXPECT_EQ (p.takeMeterPeak (2), 0.6f);
    EXPECT_EQ (p.takeMeterPeak (3), 0.6f); // a mono buffer shows the same on both sides

    juce::AudioBuffer<float> cleared (2, 64);
    cleared.clear();
    p.updateMeterPeaks (2, cleared);
    EXPECT_EQ (p.takeMeterPeak (2), 0.0f);

    EXPECT_EQ (p.takeMeterPeak (4), 1.0f);
    EXPECT_EQ (p.takeMeterPeak (5), 0.0f);
    EXPECT_EQ (p.takeMeterPeak (-1), 0.0f);

    // Without an open editor the blocks do not touch the meters, but mark
    // them fresh; preparing clears that mark.
    p.prepareToPlay (48000.0, 128);
    EXPECT_FALSE (p.mbMetersFresh);
    renderConstant (0.9f, 0.9f, 128);
    EXPECT_TRUE (p.mbMetersFresh);
    EXPECT_EQ (p.takeMeterPeak (0), 0.0f);
    EXPECT_EQ (p.takeMeterPeak (2), 0.0f);
}

TEST_F (BlockProcessing, WithAnEditorOpenBlocksFeedTheMeters)
{
    auto& p = processor();
    switchStagesOff();
    p.setParameter (1, 0.75f); // +6 dB out
    p.prepareToPlay (96000.0, 128);
    int frame = 0; // stands for the editor frame; only its presence counts
    p.mpMainInterface = reinterpret_cast<MainInterface*> (&frame);
    renderConstant (0.5f, -0.25f, 128);
    for (int i = 0; i < 5; ++i)
        p.takeMeterPeak (i);

    renderConstant (0.5f, -0.25f, 128);
    const float gain = (float)std::pow (10.0, 6.0 / 20.0);
    EXPECT_FLOAT_EQ (p.takeMeterPeak (0), 0.5f);
    EXPECT_FLOAT_EQ (p.takeMeterPeak (1), 0.25f);
    EXPECT_FLOAT_EQ (p.takeMeterPeak (2), 0.5f * gain);
    EXPECT_FLOAT_EQ (p.takeMeterPeak (3), 0.25f * gain);
    EXPECT_EQ (p.takeMeterPeak (4), 1.0f); // no gain reduction
    p.mpMainInterface = nullptr;
}

TEST_F (BlockProcessing, CrossfadeRampRunsFromZeroToOneOverTheInternalBlock)
{
    auto& p = processor();
    switchStagesOff();
    p.prepareToPlay (44100.0, 256);
    renderConstant (0.0f, 0.0f, 256);
    ASSERT_EQ (p.miCrossfadeLength, 512); // doubled at 44.1 kHz
    EXPECT_EQ (p.mpCrossfadeRamp[0], 0.0f);
    EXPECT_EQ (p.mpCrossfadeRamp[511], 1.0f);
    EXPECT_FLOAT_EQ (p.mpCrossfadeRamp[100], 100.0f / 511.0f);

    float samples[2] = {};
    p.processChannel (samples, 2, 0);
    EXPECT_EQ (p.miCrossfadeLength, 2);
    EXPECT_EQ (p.mpCrossfadeRamp[0], 0.0f);
    EXPECT_EQ (p.mpCrossfadeRamp[1], 1.0f);
    p.processChannel (samples, 1, 0);
    EXPECT_EQ (p.mpCrossfadeRamp[0], 1.0f);
}

TEST_F (BlockProcessing, MonoInputFeedsBothOutputs)
{
    auto& p = processor();
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    switchStagesOff();
    p.prepareToPlay (96000.0, 256);
    renderConstant (0.3f, 0.0f, 256);
    const auto out = renderConstant (0.3f, 0.0f, 256);
    EXPECT_FLOAT_EQ (out[0][100], 0.3f);
    EXPECT_FLOAT_EQ (out[1][100], 0.3f);

    // Bypassed, the mono input is still heard on both sides.
    juce::AudioBuffer<float> bypassed (2, 16);
    bypassed.clear();
    bypassed.setSample (0, 4, 0.5f);
    juce::MidiBuffer midi;
    p.processBlockBypassed (bypassed, midi);
    EXPECT_EQ (bypassed.getSample (1, 4), 0.5f);
}

// The whole block path at every rate, with odd, short and oversized blocks,
// level ramps, mute and solo changes and a removed pair, allocates and frees
// nothing on the audio thread.
class BlockProcessingNoAllocation : public BlockProcessing,
                                    public ::testing::WithParamInterface<std::tuple<double, bool>>
{
};

TEST_P (BlockProcessingNoAllocation, BlockPathNeverAllocates)
{
    auto& p = processor();
    const bool withCabinet = std::get<1> (GetParam());
    if (withCabinet)
        useBuiltInCatalogue();
    else
        switchStagesOff();
    setChannelCount (4);
    p.prepareToPlay (std::get<0> (GetParam()), 512);

    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    const auto noise = bandLimitedSignal (2048);
    auto block = [&] (int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise.data(), 2048);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        AllocationGuard guard;
        p.processBlock (view, midi);
        EXPECT_EQ (guard.getNumAllocations(), 0) << "block of " << n;
        EXPECT_EQ (guard.getNumDeallocations(), 0) << "block of " << n;
    };

    block (512);
    block (512);
    p.setParameter (0, 0.8f);
    p.setParameter (1, 0.2f);
    block (511);
    block (1);
    p.mfVandrelParam[hostIndexOf (1, kDescChannelMute)] = 1.0f;
    block (300);
    p.mfVandrelParam[hostIndexOf (2, kDescChannelSolo)] = 1.0f;
    block (2048); // longer than announced
    p.mfVandrelParam[hostIndexOf (0, kDescChannelOnOff)] = 0.0f;
    block (512);
    setChannelCount (2); // the last pair fades out
    block (512);
    block (7);
    EXPECT_EQ (p.miMixedChannelCount, 2);
}

// Every stage of every channel on, then each switched off and on again and
// its table-indexed settings moved (tube model, equaliser mode and band types,
// reverb room) between blocks of changing lengths: the blocks allocate and
// free nothing, while the stages fade, crossfade coefficients and ramp.
TEST_P (BlockProcessingNoAllocation, EveryStageOnAndSwitchingNeverAllocates)
{
    auto& p = processor();
    const bool withCabinet = std::get<1> (GetParam());
    if (withCabinet)
        useBuiltInCatalogue();
    constexpr int kChannels = 4;
    setChannelCount (kChannels);
    auto setAll = [&] (int d, float value)
    {
        for (int c = 0; c < kChannels; ++c)
            p.setParameter (hostIndexOf (c, d), value);
    };
    const int stages[] = {kDescPowerAmpOnOff, kDescMikingOnOff, kDescEqOnOff,
                          kDescExciterOnOff,  kDescCompOnOff,   kDescReverbOnOff};
    for (int d : stages)
        setAll (d, d == kDescMikingOnOff && !withCabinet ? 0.0f : 1.0f);
    setAll (kDescMikingOverload, withCabinet ? 0.6f : 0.0f);
    setAll (kDescPowerAmpVolume, 0.7f);
    setAll (kDescEqMode, 1.0f);
    for (int b = 0; b < kNumEqBands; ++b)
    {
        setAll (kDescEqBandOn0 + b, 1.0f);
        setAll (kDescEqGain0 + b, b % 2 == 0 ? 0.8f : 0.3f);
    }
    setAll (kDescExciterHighGain, 0.7f);
    setAll (kDescExciterLowGain, 0.6f);
    setAll (kDescCompThreshold, 0.2f);
    setAll (kDescCompRatio, 0.8f);
    setAll (kDescReverbRoom, 1.0f);
    setAll (kDescReverbDryWet, 0.5f);
    p.prepareToPlay (std::get<0> (GetParam()), 512);

    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    const auto noise = bandLimitedSignal (2048);
    int lengthIndex = 0;
    auto block = [&] (const char* what)
    {
        static constexpr int kLengths[] = {512, 511, 1, 300, 2048, 64, 7};
        const int n = kLengths[lengthIndex++ % (int)std::size (kLengths)];
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise.data(), 2048);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        AllocationGuard guard;
        p.processBlock (view, midi);
        EXPECT_EQ (guard.getNumAllocations(), 0) << what << ", block of " << n;
        EXPECT_EQ (guard.getNumDeallocations(), 0) << what << ", block of " << n;
    };

    for (int i = 0; i < 4; ++i)
        block ("every stage on");
    for (int d : stages)
    {
        const float on = p.getParameter (hostIndexOf (0, d));
        setAll (d, 1.0f - on);
        block ("switching");
        block ("switched");
        setAll (d, on);
        block ("switching back");
    }
    struct Move
    {
        int descriptor;
        float value;
    };
    for (const Move m : {Move{kDescPowerAmpModel, 0.9f}, Move{kDescPowerAmpModel, 0.1f}, Move{kDescEqMode, 0.0f},
                         Move{kDescEqMode, 0.5f}, Move{kDescEqLowType, 1.0f}, Move{kDescEqHighType, 0.0f},
                         Move{kDescEqFreq0 + 2, 0.9f}, Move{kDescEqQ1 + 1, 0.1f}, Move{kDescReverbRoom, 0.0f},
                         Move{kDescReverbRoom, 0.5f}, Move{kDescCompAttack, 0.9f}, Move{kDescExciterHighGain, 0.0f}})
    {
        setAll (m.descriptor, m.value);
        block ("a setting moved");
        block ("after the move");
    }
}

INSTANTIATE_TEST_SUITE_P (
    SupportedRates, BlockProcessingNoAllocation,
    ::testing::Combine (::testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0), ::testing::Bool()),
    [] (const ::testing::TestParamInfo<std::tuple<double, bool>>& p)
    {
        return juce::String ((int)std::get<0> (p.param)).toStdString() +
               (std::get<1> (p.param) ? "WithCabinet" : "StagesOff");
    });

//==============================================================================
// The channels run in groups of four (power amplifiers and equalisers side by
// side in SSE lanes) give the processor's output bit for bit as channels run
// one at a time: 20 channels with every stage on and Overload on, while
// channels switch, mute and solo, ramps and filter crossfades move, the power
// amplifiers are linked and unlinked and the last channels are removed.
struct LaneCase
{
    double rate;
    bool mono;
};

class BlockProcessingLanes : public BlockProcessing, public ::testing::WithParamInterface<LaneCase>
{
protected:
    std::vector<std::vector<float>> renderStrip (bool lanes)
    {
        recreateProcessor();
        useBuiltInCatalogue();
        auto& p = processor();
        if (GetParam().mono)
        {
            auto layout = p.getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            EXPECT_TRUE (p.setBusesLayout (layout));
        }
        constexpr int kChannels = 20;
        p.setNumChannels (kChannels, false);
        auto set = [&p] (int c, int d, float v) { p.setParameter (hostIndexOf (c, d), v); };
        for (int c = 0; c < kChannels; ++c)
        {
            for (int d : {kDescChannelOnOff, kDescPowerAmpOnOff, kDescMikingOnOff, kDescEqOnOff, kDescExciterOnOff,
                          kDescCompOnOff, kDescReverbOnOff})
                set (c, d, 1.0f);
            set (c, kDescMikingOverload, 0.5f);
            set (c, kDescPowerAmpModel, ((float)(c % 8) + 0.5f) / 8.0f);
            set (c, kDescPowerAmpVolume, 0.5f + 0.025f * (float)c);
            set (c, kDescEqMode, 0.5f * (float)(c % 3));
            for (int b = 0; b < kNumEqBands; ++b)
                set (c, kDescEqGain0 + b, (b + c) % 2 == 0 ? 0.8f : 0.3f);
            set (c, kDescCompThreshold, 0.2f);
            set (c, kDescReverbDryWet, 0.3f);
        }
        p.setRateAndBufferSizeDetails (GetParam().rate, 128);
        p.prepareToPlay (GetParam().rate, 128);
        p.mbChannelsInLanes = lanes;
        EXPECT_NE (p.mpLaneBuffer[0], nullptr);

        const int total = 9000;
        std::vector<std::vector<float>> out{bandLimitedSignal (total), bandLimitedSignal (total, 1.3)};
        if (GetParam().mono)
            out.pop_back();
        juce::MidiBuffer midi;
        static constexpr int kLengths[] = {128, 127, 1, 64, 128, 300, 7, 128};
        int at = 0;
        for (int block = 0; at < total; ++block)
        {
            switch (block)
            {
                case 3:
                    set (5, kDescChannelOnOff, 0.0f);
                    set (9, kDescPowerAmpVolume, 0.95f); // a ramp
                    break;
                case 6:
                    set (5, kDescChannelOnOff, 1.0f);
                    set (2, kDescPowerAmpModel, 0.9f); // a ramp and a filter crossfade
                    set (4, kDescEqGain0 + 2, 0.1f);   // a band redesign
                    break;
                case 9:
                    p.mfVandrelParam[hostIndexOf (3, kDescChannelMute)] = 1.0f;
                    set (7, kDescPowerAmpOnOff, 0.0f); // its cabinet may now share input transforms
                    set (8, kDescPowerAmpOnOff, 0.0f);
                    set (10, kDescEqOnOff, 0.0f);
                    break;
                case 12:
                    p.mfVandrelParam[hostIndexOf (6, kDescChannelSolo)] = 1.0f;
                    set (1, kDescChannelPan, 0.2f);
                    set (1, kDescChannelVolume, 0.6f);
                    break;
                case 15:
                    p.mfVandrelParam[hostIndexOf (6, kDescChannelSolo)] = 0.0f;
                    p.setPowerAmpLink (true, false);
                    break;
                case 19:
                    p.setPowerAmpLink (false, false);
                    set (7, kDescPowerAmpOnOff, 1.0f);
                    set (10, kDescEqOnOff, 1.0f);
                    break;
                case 23:
                    setChannelCount (15); // the last channels fade out, and an odd one
                    break;
                default:
                    break;
            }
            const int n = juce::jmin (kLengths[block % (int)std::size (kLengths)], total - at);
            std::vector<float*> pointers;
            for (auto& channel : out)
                pointers.push_back (channel.data() + at);
            juce::AudioBuffer<float> buffer (pointers.data(), (int)out.size(), n);
            p.processBlock (buffer, midi);
            at += n;
        }
        return out;
    }
};

TEST_P (BlockProcessingLanes, ChannelsInLanesGiveTheOutputOfChannelsOneAtATime)
{
    const auto reference = renderStrip (false);
    const auto lanes = renderStrip (true);
    ASSERT_EQ (reference.size(), lanes.size());
    for (size_t side = 0; side < reference.size(); ++side)
    {
        ASSERT_EQ (reference[side].size(), lanes[side].size());
        EXPECT_EQ (std::memcmp (reference[side].data(), lanes[side].data(), reference[side].size() * sizeof (float)), 0)
            << "side " << side;
        EXPECT_GT (*std::max_element (reference[side].begin(), reference[side].end()), 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates, BlockProcessingLanes,
    ::testing::Values (LaneCase{48000.0, false}, LaneCase{96000.0, true}, LaneCase{192000.0, false}),
    [] (const ::testing::TestParamInfo<LaneCase>& p)
    { return juce::String ((int)p.param.rate).toStdString() + (p.param.mono ? "Mono" : "Stereo"); });

//==============================================================================
// Denormal numbers are flushed on the host's audio thread: processBlock sets
// the mode itself, since the mode is per thread and the constructor runs on
// the message thread.

// From the bits: this thread flushes denormals, and its comparisons see them as zero.
bool isDenormal (float value)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
}

TEST_F (BlockProcessing, ABlockOnAThreadThatKeepsDenormalsGivesNone)
{
    auto& p = processor();
    switchStagesOff (2);
    p.setParameter (0, 0.0f); // input level -12 dB: the smallest normal numbers become denormal
    p.prepareToPlay (44100.0, 256);

    std::vector<std::vector<float>> out;
    // A host thread that keeps denormals (a new thread inherits the mode of
    // its creator, so it is set here).
    std::thread host (
        [&]
        {
            juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
            const std::vector<float> tiny (256 * 8, 1.5e-38f);
            out = render ({tiny, tiny}, 256);
        });
    host.join();

    int denormals = 0;
    for (const auto& side : out)
        for (float v : side)
            denormals += isDenormal (v) ? 1 : 0;
    EXPECT_EQ (denormals, 0);
}

// Whether a channel has an impulse is written by its impulse thread and read
// by the block processing and the wait for impulses without a lock between
// them: every channel's flag is an atomic.
static_assert (std::is_same_v<std::remove_extent_t<decltype (VandrelProcess::mbImpulseUnavailable)>, std::atomic<bool>>,
               "the impulse threads and the audio thread share these flags");
static_assert (std::extent_v<decltype (VandrelProcess::mbImpulseUnavailable)> == kMaxChannels);
} // namespace
