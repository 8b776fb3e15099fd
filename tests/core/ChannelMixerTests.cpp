// The mixer of the cabinet channels: solo over mute, one-block fades for
// switching, muting and removing channels, the sine pan law, the level table,
// mono processing, and removed channels' engines going on the message thread.
#include "ProcessorFixture.h"

#include "core/ChannelMixer.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelSimulationHP.h"

using processortest::ProcessorTest;

namespace
{
constexpr int kBlock = 256;

// At 96 kHz with every stage off, so each channel passes its input delayed;
// constant inputs make the gains visible sample by sample.
class ChannelMixing : public ProcessorTest
{
protected:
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

TEST_F (ChannelMixing, SoloBeatsMute)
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

TEST_F (ChannelMixing, FadesLastExactlyOneBlock)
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

TEST_F (ChannelMixing, FirstBlockFadesSwitchedOnChannelsInFromSilence)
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

TEST_F (ChannelMixing, PanFollowsTheSineLaw)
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

TEST_F (ChannelMixing, ChannelLevelComesFromTheLevelTable)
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

TEST_F (ChannelMixing, MonoProcessingSumsEveryChannelWithoutPan)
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

TEST_F (ChannelMixing, RemovedPairFadesOutAndItsEnginesGoOnTheMessageThread)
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

TEST_F (ChannelMixing, ChannelAddedAgainBeforeItsDeletionKeepsItsEngines)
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
} // namespace
