// The mixer of the cabinet channels: solo over mute, one-block fades for
// switching, muting and removing channels, the sine pan law, the level table,
// mono processing, and removed channels' engines going on the message thread.
// Then channels switched and added again with every stage running: a "Channel
// On/Off" value below 0.5 is off for every part of the processing alike, and a
// channel added again while it still fades out changes only between blocks,
// under the callback lock.
#include "support/ProcessorFixture.h"

#include "cabinets/ImpulseThread.h"
#include "core/ChannelMixer.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelSimulationHP.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using processortest::bandLimitedSignal;
using processortest::ProcessorTest;

// At 96 kHz with every stage off, so each channel passes its input delayed;
// constant inputs make the gains visible sample by sample.
class ChannelMixerTest : public ProcessorTest
{
protected:
    static constexpr int kBlock = 256;

    void SetUp() override
    {
        ProcessorTest::SetUp();
        switchStagesOff (4);
    }

    void prepare() { processor().prepareToPlay (96000.0, kBlock); }

    // Renders blocks until the fades and the channels' delay have passed.
    std::vector<std::vector<float>> settle (float left, float right)
    {
        renderConstant (left, right, kBlock);
        return renderConstant (left, right, kBlock);
    }

    void set (int channel, int d, float value) { processor().setParameter (hostIndexOf (channel, d), value); }

    // Builds the engines of a channel as the channel management does.
    void buildEngines (int c)
    {
        auto& p = processor();
        const RelaxedFloat* row = p.mfVandrelParam + kParamsPerChannel * c;
        const auto slot = (size_t)c;
        p.mpPowerAmp[slot] = std::make_unique<PowerAmpSimulation> (&p, row);
        p.mpSimulation[slot] = createChannelSimulation (&p, row, c);
        p.mpEqualizer[slot] = std::make_unique<SixBandEqualizer> (&p, row);
        p.mpExciter[slot] = std::make_unique<ExciterFilter> (&p);
        p.mpCompressor[slot] = std::make_unique<Compressor> (&p, row);
        p.mpReverb[slot] = std::make_unique<ReverbSimulation> (&p, row);
    }

    bool hasEngines (int c)
    {
        const auto slot = (size_t)c;
        auto& p = processor();
        return p.mpPowerAmp[slot] != nullptr && p.mpSimulation[slot] != nullptr && p.mpEqualizer[slot] != nullptr &&
               p.mpExciter[slot] != nullptr && p.mpCompressor[slot] != nullptr && p.mpReverb[slot] != nullptr;
    }

    bool hasNoEngines (int c)
    {
        const auto slot = (size_t)c;
        auto& p = processor();
        return p.mpPowerAmp[slot] == nullptr && p.mpSimulation[slot] == nullptr && p.mpEqualizer[slot] == nullptr &&
               p.mpExciter[slot] == nullptr && p.mpCompressor[slot] == nullptr && p.mpReverb[slot] == nullptr;
    }
};

void expectConstant (const std::vector<float>& block, float value, const char* what)
{
    for (size_t j = 0; j < block.size(); ++j)
        ASSERT_FLOAT_EQ (block[j], value) << what << ", sample " << j;
}

struct AudibilityCase
{
    float mute0, solo0, mute1, solo1;
    bool leftHeard, rightHeard;
};

TEST_F (ChannelMixerTest, SoloBeatsMute)
{
    const AudibilityCase cases[] = {
        {0, 0, 0, 0, true, true},    {1, 0, 0, 0, false, true},     {1, 1, 0, 0, true, false},
        {0, 0, 1, 1, false, true},   {0, 1, 0, 1, true, true},      {0.4f, 0, 0, 0, false, true},
        {0, 0, 0.4f, 0, true, true}, {0, 0, 0, 0.4f, false, false},
    };
    prepare();
    for (const auto& c : cases)
    {
        set (0, 69, c.mute0);
        set (0, 70, c.solo0);
        set (1, 69, c.mute1);
        set (1, 70, c.solo1);
        const auto out = settle (0.25f, 0.5f);
        const auto what =
            juce::String::formatted ("mute %g solo %g | mute %g solo %g", c.mute0, c.solo0, c.mute1, c.solo1);
        expectConstant (out[0], c.leftHeard ? 0.25f : 0.0f, what.toRawUTF8());
        expectConstant (out[1], c.rightHeard ? 0.5f : 0.0f, what.toRawUTF8());
    }
}

struct FadeCase
{
    int d;
    float silent;
    float heard;
};

TEST_F (ChannelMixerTest, FadesLastExactlyOneBlock)
{
    // Switching the channel off and on, and muting and unmuting it.
    const FadeCase cases[] = {{68, 0.0f, 1.0f}, {69, 1.0f, 0.0f}};
    prepare();
    set (1, 68, 0.0f);
    for (const auto& c : cases)
    {
        expectConstant (settle (0.25f, 0.0f)[0], 0.25f, "before");

        set (0, c.d, c.silent);
        const auto fadeOut = renderConstant (0.25f, 0.0f, kBlock)[0];
        for (int j = 0; j < kBlock; ++j)
            ASSERT_NEAR (fadeOut[(size_t)j], 0.25f * (1.0f - (float)j / kBlock), 1.0e-6f) << c.d << " out " << j;
        expectConstant (renderConstant (0.25f, 0.0f, kBlock)[0], 0.0f, "after the fade-out");

        set (0, c.d, c.heard);
        const auto fadeIn = renderConstant (0.25f, 0.0f, kBlock)[0];
        for (int j = 0; j < kBlock; ++j)
            ASSERT_NEAR (fadeIn[(size_t)j], 0.25f * (float)j / kBlock, 1.0e-6f) << c.d << " in " << j;
        expectConstant (renderConstant (0.25f, 0.0f, kBlock)[0], 0.25f, "after the fade-in");
    }
}

TEST_F (ChannelMixerTest, FirstBlockFadesSwitchedOnChannelsInFromSilence)
{
    prepare();
    set (1, 68, 0.0f);
    // The delay of the channel holds back the first samples; from then on
    // both the level and the switch-on ramp rise over the block.
    const auto first = renderConstant (0.25f, 0.0f, kBlock)[0];
    EXPECT_EQ (first[0], 0.0f);
    EXPECT_LT (first[kBlock - 1], 0.25f);
    EXPECT_GT (first[kBlock - 1], 0.2f);
    expectConstant (renderConstant (0.25f, 0.0f, kBlock)[0], 0.25f, "second block");
}

TEST_F (ChannelMixerTest, PanFollowsTheSineLaw)
{
    prepare();
    set (1, 68, 0.0f);
    for (float pan : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        set (0, 72, pan);
        const auto out = settle (0.5f, 0.0f);
        const auto what = juce::String ("pan ") + juce::String (pan);
        expectConstant (out[0], 0.5f * (float)std::sin ((1.0 - pan) * M_PI / 2.0), what.toRawUTF8());
        expectConstant (out[1], 0.5f * (float)std::sin (pan * M_PI / 2.0), what.toRawUTF8());
    }

    float left = 0.0f, right = 0.0f;
    ChannelMixer::panGains (1.0f, 0.5f, left, right);
    EXPECT_NEAR (left, 0.70710678f, 1.0e-7f);
    EXPECT_EQ (left, right);
    ChannelMixer::panGains (2.0f, 0.0f, left, right);
    EXPECT_EQ (left, 2.0f);
    EXPECT_EQ (right, 0.0f);
}

struct LevelCase
{
    float volume;
    double db;
};

TEST_F (ChannelMixerTest, ChannelLevelComesFromTheLevelTable)
{
    const LevelCase cases[] = {
        {90.0f / 127.0f, 0.0},   {1.0f, 12.0},   {0.0f, -97.61},
        {81.0f / 127.0f, -3.61}, {0.5f, -12.11}, {89.5f / 127.0f, -0.38},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ChannelMixer::levelForVolume (c.volume), (float)std::pow (10.0, c.db / 20.0)) << c.volume;
    EXPECT_EQ (ChannelMixer::levelForVolume (90.0f / 127.0f), 1.0f); // exactly unity at the default

    prepare();
    set (1, 68, 0.0f);
    for (const auto& c : cases)
    {
        set (0, 71, c.volume);
        const auto out = settle (0.25f, 0.0f);
        const float expected = 0.25f * (float)std::pow (10.0, c.db / 20.0);
        for (float x : out[0])
            ASSERT_NEAR (x, expected, 1.0e-6f * std::max (1.0f, expected)) << c.volume;
    }
}

TEST_F (ChannelMixerTest, MonoProcessingSumsEveryChannelWithoutPan)
{
    auto& p = processor();
    prepare();
    set (1, 69, 0.4f); // in mono processing any non-zero mute counts
    juce::AudioBuffer<float> mono (1, kBlock);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < kBlock; ++i)
            mono.setSample (0, i, 0.2f);
        p.processChannels (mono, kBlock);
    }
    EXPECT_FLOAT_EQ (mono.getSample (0, 100), 0.2f);

    set (1, 69, 0.0f);
    for (int block = 0; block < 2; ++block)
    {
        for (int i = 0; i < kBlock; ++i)
            mono.setSample (0, i, 0.2f);
        p.processChannels (mono, kBlock);
    }
    EXPECT_FLOAT_EQ (mono.getSample (0, 100), 0.4f); // both channels, neither panned
}

TEST_F (ChannelMixerTest, RemovedPairFadesOutAndItsEnginesGoOnTheMessageThread)
{
    auto& p = processor();
    buildEngines (2);
    buildEngines (3);
    setChannelCount (4);
    prepare();
    const auto before = settle (0.25f, 0.5f);
    expectConstant (before[0], 0.5f, "channels 0 and 2");
    expectConstant (before[1], 1.0f, "channels 1 and 3");

    setChannelCount (2);
    const auto fade = renderConstant (0.25f, 0.5f, kBlock);
    for (int j = 0; j < kBlock; ++j)
    {
        ASSERT_NEAR (fade[0][(size_t)j], 0.25f + 0.25f * (1.0f - (float)j / kBlock), 1.0e-6f) << j;
        ASSERT_NEAR (fade[1][(size_t)j], 0.5f + 0.5f * (1.0f - (float)j / kBlock), 1.0e-6f) << j;
    }
    EXPECT_EQ (p.miMixedChannelCount, 2);
    EXPECT_EQ (p.getParameter (hostIndexOf (2, 68)), 0.0f);
    EXPECT_EQ (p.getParameter (hostIndexOf (3, 68)), 0.0f);
    EXPECT_TRUE (hasEngines (2)); // not deleted on the audio thread
    expectConstant (renderConstant (0.25f, 0.5f, kBlock)[0], 0.25f, "after the fade");

    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return hasNoEngines (2) && hasNoEngines (3); }, 3000));
    EXPECT_TRUE (hasEngines (0));
    EXPECT_TRUE (hasEngines (1));
}

TEST_F (ChannelMixerTest, ChannelAddedAgainBeforeItsDeletionKeepsItsEngines)
{
    buildEngines (2);
    buildEngines (3);
    setChannelCount (4);
    prepare();
    settle (0.25f, 0.5f);

    setChannelCount (2);
    renderConstant (0.25f, 0.5f, kBlock);
    setChannelCount (4);
    testhelpers::pumpFor (400);
    EXPECT_TRUE (hasEngines (2));
    EXPECT_TRUE (hasEngines (3));
}

//==============================================================================
// The channel count a state, a preset or an editor asks for becomes whole
// pairs between one and ten.
using ChannelMixerCount = ProcessorTest;

TEST_F (ChannelMixerCount, ACountIsClampedToWholePairs)
{
    struct Case
    {
        int asked, given;
    };
    const Case cases[] = {{-5, 2}, {0, 2}, {1, 2}, {3, 4}, {7, 8}, {20, 20}, {21, 20}, {24, 20}, {6, 6}, {2, 2}};
    for (const auto& c : cases)
    {
        processor().setNumChannels (c.asked, false);
        EXPECT_EQ (processor().miNumChannels, c.given) << "asked for " << c.asked;
    }
}

//==============================================================================
// Channels switched, removed and added again at 48 kHz with their stages as a
// new processor has them.
class ChannelMixerSwitching : public ProcessorTest
{
protected:
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 128;

    // The full simulation with four channels whose power amplifiers are off,
    // so that the channels of each side share the first one's input
    // transforms; all on for a while, then channel 0 gets offValue, and a
    // while longer.
    std::vector<std::vector<float>> playSwitchingChannelZeroTo (float offValue)
    {
        auto& p = processor();
        p.setParameter (kDescArcadeMode, 0.0f);
        p.setNumChannels (4, false);
        for (int c = 0; c < 4; ++c)
        {
            p.setParameter (hostIndexOf (c, kDescChannelOnOff), 1.0f);
            p.setParameter (hostIndexOf (c, kDescPowerAmpOnOff), 0.0f);
        }
        p.setRateAndBufferSizeDetails (kRate, kBlock);
        p.prepareToPlay (kRate, kBlock);

        const int half = 24 * kBlock;
        const auto before = render ({bandLimitedSignal (half), bandLimitedSignal (half, 1.0)}, kBlock);
        p.setParameter (hostIndexOf (0, kDescChannelOnOff), offValue);
        auto after = render ({bandLimitedSignal (half, 2.0), bandLimitedSignal (half, 3.0)}, kBlock);
        for (size_t side = 0; side < 2; ++side)
            after[side].insert (after[side].begin(), before[side].begin(), before[side].end());
        return after;
    }
};

TEST_F (ChannelMixerSwitching, AnOnOffValueBelowHalfPlaysAsOff)
{
    const auto off = playSwitchingChannelZeroTo (0.0f);
    for (const float value : {0.3f, 0.49f})
    {
        SCOPED_TRACE (value);
        recreateProcessor();
        const auto low = playSwitchingChannelZeroTo (value);
        for (size_t side = 0; side < 2; ++side)
        {
            ASSERT_EQ (low[side].size(), off[side].size());
            double difference = 0.0, level = 0.0;
            for (size_t i = 0; i < off[side].size(); ++i)
            {
                difference = std::max (difference, (double)std::fabs (low[side][i] - off[side][i]));
                level = std::max (level, (double)std::fabs (off[side][i]));
            }
            EXPECT_GT (level, 0.01) << "side " << side;
            EXPECT_LE (difference, 1.0e-6) << "side " << side;
        }
    }
}

TEST_F (ChannelMixerSwitching, TheChannelChangesOnlyBetweenBlocks)
{
    auto& p = processor();
    p.setNumChannels (4, false);
    p.setRateAndBufferSizeDetails (kRate, kBlock);
    p.prepareToPlay (kRate, kBlock);
    p.setParameter (hostIndexOf (2, kDescChannelVolume), 0.25f);
    renderConstant (0.1f, 0.1f, kBlock);

    // Removed, and not yet faded out: the mixer runs channels 2 and 3 in the next block.
    p.setNumChannels (2, false);
    ASSERT_EQ (p.miMixedChannelCount, 4);
    auto* const oldEngine = p.mpSimulation[2].get();
    ASSERT_NE (oldEngine, nullptr);

    // A block in progress holds the callback lock while the channel comes back.
    std::atomic<bool> blockStarted{false};
    bool unchangedDuringBlock = false;
    std::thread audio (
        [&]
        {
            const juce::ScopedLock lock (p.getCallbackLock());
            const std::vector<float> row (p.mfVandrelParam + kParamsPerChannel * 2,
                                          p.mfVandrelParam + kParamsPerChannel * 3);
            const int fftSize = oldEngine->getFftSize();
            blockStarted = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            unchangedDuringBlock = std::vector<float> (p.mfVandrelParam + kParamsPerChannel * 2,
                                                       p.mfVandrelParam + kParamsPerChannel * 3) == row &&
                                   p.mpSimulation[2].get() == oldEngine && oldEngine->getFftSize() == fftSize &&
                                   p.miNumChannels == 2;
        });
    while (!blockStarted)
        std::this_thread::yield();
    p.setNumChannels (4, false);
    audio.join();

    EXPECT_TRUE (unchangedDuringBlock);
    EXPECT_EQ (p.miNumChannels, 4);
    EXPECT_NE (p.mpSimulation[2].get(), oldEngine);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (2, kDescChannelVolume)],
               gParameterDescriptors[kDescChannelVolume].normalisedDefault);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (2, 68)], 0.0f);
    EXPECT_GT (p.mpSimulation[2]->getFftSize(), 0);

    // The channel plays again once switched on.
    p.setParameter (hostIndexOf (2, 68), 1.0f);
    for (int block = 0; block < 8; ++block)
        renderConstant (0.1f, 0.1f, kBlock);
    EXPECT_EQ (p.miMixedChannelCount, 4);
}

// From a host thread (a state restore), the engines the channel had are not
// destroyed there: the cleanup timer destroys them on the message thread.
TEST_F (ChannelMixerSwitching, EnginesReplacedOnAHostThreadGoOnTheMessageThread)
{
    auto& p = processor();
    p.setNumChannels (4, false);
    p.setRateAndBufferSizeDetails (kRate, kBlock);
    p.prepareToPlay (kRate, kBlock);
    renderConstant (0.1f, 0.1f, kBlock);
    p.setNumChannels (2, false);
    auto* const oldEngine = p.mpSimulation[2].get();
    ASSERT_NE (oldEngine, nullptr);

    std::thread ([&p] { p.setNumChannels (4, false); }).join();
    EXPECT_NE (p.mpSimulation[2].get(), oldEngine);
    {
        const juce::ScopedLock lock (p.mRetiredEnginesLock);
        ASSERT_EQ (p.mRetiredEngines.size(), 2u);
        EXPECT_EQ (p.mRetiredEngines[0].simulation.get(), oldEngine);
        EXPECT_TRUE (oldEngine->getImpulseThread()->threadShouldExit());
    }
    EXPECT_TRUE (testhelpers::pumpUntil (
        [&p]
        {
            const juce::ScopedLock lock (p.mRetiredEnginesLock);
            return p.mRetiredEngines.empty();
        }));
}
} // namespace
