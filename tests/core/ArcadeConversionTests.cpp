// The Arcade face of the processor: each Arcade control mapped live onto the
// simulation parameters of its channel, the overload, make-up and level rules,
// and the conversion of channels 0 and 1 into Arcade controls and back.
#include "support/ProcessorFixture.h"

#include <initializer_list>
#include <utility>

namespace
{
using processortest::BuiltInCatalogueTest;

// Every test starts in Arcade mode and looks at a parameter from two sides: host() gives what the
// host reads back, audio() the value held for the processing. The two can differ on purpose, for
// instance when a control is only stored or when the conversion leaves the reverb untold, so a
// test has to pick the side its rule is about.
class ArcadeConversion : public BuiltInCatalogueTest
{
protected:
    void SetUp() override
    {
        BuiltInCatalogueTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the processor is used.
        if (!HasFatalFailure())
            processor().setParameter (kDescArcadeMode, 1.0f);
    }

    void set (int c, int d, float value) { processor().setParameter (hostIndexOf (c, d), value); }
    float host (int c, int d) { return processor().getParameter (hostIndexOf (c, d)); }
    float audio (int c, int d) { return processor().mfAudioParam[c][d]; }

    // Simulation values set in the full simulation, then Arcade mode on as a
    // restored state turns it on.
    void convertFrom (std::initializer_list<std::pair<int, float>> simulation, int c = 0)
    {
        // Arcade mode goes off first because simulation values set while it is on do not reach the
        // audio side. The conversion is then called explicitly, after the mode is on again; its
        // argument is true on the way into Arcade mode and false on the way out.
        auto& p = processor();
        p.setParameter (kDescArcadeMode, 0.0f);
        for (const auto& [d, value] : simulation)
            set (c, d, value);
        p.setParameter (kDescArcadeMode, 1.0f);
        p.convertChannelsForArcadeMode (true);
    }
};

struct Effect
{
    int d;
    float value;
};

struct LiveCase
{
    int control;
    float x;
    std::vector<Effect> effects; // audio values of the same channel afterwards
};

TEST_F (ArcadeConversion, LiveControlsSetTheirSimulationParameters)
{
    // Tone is mirrored: 0.25 gives a centre of 1 - 0.25 = 0.75. The low exciter gain is 0.67 of
    // Harmonics, so 0.5 gives 0.335. Compression x puts the threshold at (42 - 35x)/63 and the
    // attack at (57 - 20x)/127, which gives 7/63 and 37/127 at full. Make-up ends at 36/63, about
    // 0.571, and not at the 0.67 that its slope near zero would reach.
    const LiveCase cases[] = {
        {kDescArcadeInstrument, 0.0f, {{kDescPowerAmpModel, 0.625f}, {kDescEqMode, 0.0f}}},
        {kDescArcadeInstrument, 1.0f, {{kDescPowerAmpModel, 0.5f}, {kDescEqMode, 0.5f}}},
        {kDescArcadePowerAmp, 0.4f, {{kDescPowerAmpOnOff, 1.0f}, {kDescPowerAmpVolume, 0.4f}}},
        {kDescArcadePowerAmp, 0.0f, {{kDescPowerAmpOnOff, 0.0f}, {kDescPowerAmpVolume, 0.0f}}},
        {kDescArcadeDistance, 0.3f, {{kDescMikingDistance, 0.3f}, {kDescReverbOnOff, 1.0f}, {kDescReverbDryWet, 0.3f}}},
        {kDescArcadeTone, 0.25f, {{kDescMikingCenter, 0.75f}}},
        {kDescArcadeContour, 0.8f, {{kDescEqGain0 + 1, 0.8f}, {kDescEqGain0 + 5, 0.8f}}},
        {kDescArcadeHarmonics,
         0.5f,
         {{kDescExciterOnOff, 1.0f}, {kDescExciterHighGain, 0.5f}, {kDescExciterLowGain, 0.335f}}},
        {kDescArcadeCompression,
         1.0f,
         {{kDescCompOnOff, 1.0f},
          {kDescCompThreshold, 7.0f / 63.0f},
          {kDescCompRatio, 1.0f},
          {kDescCompAttack, 37.0f / 127.0f},
          {kDescCompMakeUp, 36.0f / 63.0f}}},
        {kDescArcadeCompression,
         0.0f,
         {{kDescCompOnOff, 0.0f},
          {kDescCompThreshold, 42.0f / 63.0f},
          {kDescCompRatio, 10.0f / 127.0f},
          {kDescCompAttack, 57.0f / 127.0f}}},
    };
    for (const int c : {0, 1})
    {
        for (const auto& k : cases)
        {
            // A new processor for each case keeps the effects of one control out of the next. It
            // also loses the catalogue and the mode, so both are set up again.
            recreateProcessor();
            useBuiltInCatalogue();
            processor().setParameter (kDescArcadeMode, 1.0f);
            // Going through full compression first means that the expected values at 0 come from a
            // real move of the control and not from values that were there before.
            if (k.control == kDescArcadeCompression && k.x == 0.0f)
                set (c, k.control, 1.0f); // from on to off
            set (c, k.control, k.x);
            for (const auto& e : k.effects)
                EXPECT_FLOAT_EQ (audio (c, e.d), e.value)
                    << "control " << k.control << " at " << k.x << ", descriptor " << e.d << ", channel " << c;
            // The other channel is left alone.
            EXPECT_EQ (audio (1 - c, kDescPowerAmpModel), gParameterDescriptors[kDescPowerAmpModel].normalisedDefault);
        }
    }
}

TEST_F (ArcadeConversion, OutsideArcadeModeTheControlsAreOnlyStored)
{
    processor().setParameter (kDescArcadeMode, 0.0f);
    const float before = audio (0, kDescMikingCenter);
    set (0, kDescArcadeTone, 0.1f);
    // The host reads back exactly what it set, while the miking centre on the audio side keeps its
    // earlier value.
    EXPECT_EQ (host (0, kDescArcadeTone), 0.1f);
    EXPECT_EQ (audio (0, kDescMikingCenter), before);
}

TEST_F (ArcadeConversion, OverloadFollowsHarmonicsAndTheDestroySwitchOfEachChannel)
{
    // With the switch off, overload is harmonics * 25/127; with it on, it is 25/127 + harmonics *
    // 102/127. The two ranges meet at 25/127, so harmonics 0.5 gives 12.5/127 with the switch off
    // and 76/127 with it on.
    const struct
    {
        float harmonics, destroy;
        double overload;
    } cases[] = {
        {1.0f, 1.0f, 1.0},
        {1.0f, 0.0f, 25.0 / 127.0},
        {0.0f, 1.0f, 25.0 / 127.0},
        {0.5f, 1.0f, 0.5 * 102.0 / 127.0 + 25.0 / 127.0},
        {0.5f, 0.0f, 0.5 * 25.0 / 127.0},
        {0.0f, 0.0f, 0.0},
    };
    for (const auto& k : cases)
    {
        // Channel 1 carries the opposite switch: it must not leak into channel 0.
        set (1, kDescArcadeDestroy, 1.0f - k.destroy);
        set (1, kDescArcadeHarmonics, 1.0f - k.harmonics);
        // The cases share one processor and both controls feed the same overload, so both are set
        // each time; the check then sees the result of the pair.
        set (0, kDescArcadeDestroy, k.destroy);
        set (0, kDescArcadeHarmonics, k.harmonics);
        EXPECT_FLOAT_EQ (audio (0, kDescMikingOverload), (float)k.overload)
            << "harmonics " << k.harmonics << ", destroy " << k.destroy;
    }
}

TEST_F (ArcadeConversion, MakeUpMovesOnlyWithTwoStepsOfCompression)
{
    auto makeUp = [this] { return audio (0, kDescCompMakeUp); };
    // One step of the control moves the threshold by 1/63, since the full travel covers 35 of
    // them, from 42/63 down to 7/63. The make-up compares the control with a remembered position,
    // which moves on only when the make-up does; small turns therefore add up until they are two
    // steps away from it.
    const float step = 1.0f / 35.0f;

    set (0, kDescArcadeCompression, 1.5f * step); // under two steps from 0
    EXPECT_EQ (makeUp(), 0.0f);
    set (0, kDescArcadeCompression, 2.5f * step); // measured from 0 again: moves
    EXPECT_FLOAT_EQ (makeUp(), 0.67f * 2.5f * step);
    EXPECT_FLOAT_EQ (host (0, kDescCompMakeUp), makeUp()); // a host-visible change
    set (0, kDescArcadeCompression, 1.0f * step);          // back by 1.5 steps: stays
    EXPECT_FLOAT_EQ (makeUp(), 0.67f * 2.5f * step);
    set (0, kDescArcadeCompression, 0.0f); // back by 2.5 from the remembered value
    EXPECT_NEAR (makeUp(), 0.0f, 1e-6f);

    // Loading only remembers where the control stands.
    {
        // The flag lasts to the end of this block, so the next call outside it is an ordinary turn
        // of the control again.
        const ScopedLoadingFlag loading (processor());
        set (0, kDescArcadeCompression, 1.0f);
    }
    EXPECT_NEAR (makeUp(), 0.0f, 1e-6f);
    // This is 1.5 steps from the remembered 1.0, so nothing moves. Had loading left the memory at
    // 0, the distance would be 33.5 steps and the make-up would jump.
    set (0, kDescArcadeCompression, 1.0f - 1.5f * step);
    EXPECT_NEAR (makeUp(), 0.0f, 1e-6f);
    EXPECT_NEAR (audio (1, kDescCompMakeUp), 0.0f, 1e-6f);
}

TEST_F (ArcadeConversion, FaderCompensatesAmplifierAndContour)
{
    // Step 90 is 0 dB: the fader drops by 6p + 6(t - 0.5) dB and 2 dB more
    // with the amplifier on.
    const struct
    {
        // A contour below the middle turns the drop into a lift: with power 0 and contour 0 it is
        // 6 * -0.5 = -3 dB, so a level of 12 dB asks for 15 dB and is held at the last step.
        float power, contour, level;
        int faderStep;
    } cases[] = {
        {0.0f, 0.5f, 90.0f / 127.0f, 90}, // no compensation
        {0.5f, 0.5f, 90.0f / 127.0f, 78}, // -5 dB: -4.90 is nearer than -5.34
        {0.0f, 1.0f, 90.0f / 127.0f, 82}, // -3 dB: -3.19 is nearer than -2.78
        {1.0f, 1.0f, 1.0f, 93},           // 12 - 11 = 1 dB
        {1.0f, 0.5f, 0.0f, 0},            // below the table
        {0.0f, 0.0f, 1.0f, 127},          // 15 dB: above the table
    };
    for (const int c : {0, 1})
    {
        for (const auto& k : cases)
        {
            // All three controls are set for every case because the processor is kept between
            // them, and a value left from the row before would shift the expected step.
            set (c, kDescArcadePowerAmp, k.power);
            set (c, kDescArcadeContour, k.contour);
            set (c, kDescArcadeLevel, k.level);
            EXPECT_FLOAT_EQ (host (c, kDescChannelVolume), (float)k.faderStep / 127.0f)
                << "channel " << c << ", power " << k.power << ", contour " << k.contour << ", level " << k.level;
        }
    }
}

TEST_F (ArcadeConversion, SwitchingOnTurnsTheSimulationIntoArcadeControls)
{
    // The Instrument control is expected to follow from the cabinet, so the built-in cabinets have
    // to be in the browser before the conversion.
    ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (processor()));
    convertFrom ({{kDescPowerAmpOnOff, 1.0f},
                  {kDescPowerAmpVolume, 0.5f},
                  {kDescMikingDistance, 0.2f},
                  {kDescMikingCenter, 0.3f},
                  {kDescEqOnOff, 1.0f},
                  {kDescEqGain0 + 5, 0.75f},
                  {kDescExciterOnOff, 1.0f},
                  {kDescExciterHighGain, 0.4f},
                  {kDescMikingOverload, 0.5f},
                  {kDescCompOnOff, 1.0f},
                  {kDescCompThreshold, 31.0f / 63.0f},
                  {kDescCompMakeUp, 50.0f / 63.0f},
                  {kDescChannelVolume, 90.0f / 127.0f},
                  {kDescReverbRoom, 1.0f},
                  {kDescMikingFrontBack, 1.0f}});
    auto& p = processor();
    EXPECT_EQ (p.miNumChannels, 2);

    // In the level sum, 3 dB is 6 * 0.5 for the amplifier and 1.5 dB is 6 * (0.75 - 0.5) for the
    // contour. These and the 2 dB for the running amplifier are the amounts the fader rule takes
    // off, so the conversion adds them to the level. Tone is again the mirror of the centre, 1 -
    // 0.3.
    const Effect hostValues[] = {
        {kDescArcadePowerAmp, 0.5f},
        {kDescArcadeDistance, 0.2f},
        {kDescArcadeTone, 0.7f},
        {kDescArcadeContour, 0.75f},
        {kDescArcadeHarmonics, 0.4f},
        {kDescArcadeDestroy, 1.0f},
        {kDescArcadeCompression, 20.0f / 63.0f},
        {kDescCompMakeUp, 36.0f / 63.0f},
        {kDescReverbDryWet, 0.2f},
        {kDescReverbRoom, 0.0f}, // the custom room stands down
        // 0 dB + 3 + 1.5 + 2 (amplifier) + 1 (destroy) + 1.2 (harmonics) = 8.7 dB
        {kDescArcadeLevel, 116.0f / 127.0f},
        {kDescArcadeInstrument, 0.0f}, // Caldora is a guitar cabinet
    };
    for (const auto& e : hostValues)
        EXPECT_FLOAT_EQ (host (0, e.d), e.value) << "host value of " << e.d;

    // The threshold is worked out again from the new compression control: (42 - 35 * 20/63)/63 is
    // about 30.9/63, close to the 31/63 it started from but not equal. Only equaliser bands 1 and
    // 5 carry the contour; band 0 is switched off and band 2 sits at its middle gain.
    const Effect audioValues[] = {
        {kDescMikingOnOff, 1.0f},
        {kDescPowerAmpCharacter, 1.0f},
        {kDescMikingFrontBack, 0.0f},
        {kDescMikingDryWet, 1.0f},
        {kDescEqOnOff, 1.0f},
        {kDescEqFreq0, 0.0f},
        {kDescEqBandOn0, 0.0f},
        {kDescEqBandOn0 + 1, 1.0f},
        {kDescEqBandOn0 + 5, 1.0f},
        {kDescEqGain0 + 1, 0.75f},
        {kDescEqGain0 + 2, 0.5f},
        {kDescExciterLowGain, 0.67f * 0.4f},
        {kDescCompOnOff, 1.0f},
        {kDescCompRelease, 107.0f / 127.0f},
        {kDescCompThreshold, (42.0f - 35.0f * 20.0f / 63.0f) / 63.0f},
        {kDescReverbOnOff, 1.0f},
        {kDescPowerAmpModel, 0.625f},
        {kDescEqMode, 0.0f},
        {kDescReverbRoom, 1.0f}, // the reverb was not told
    };
    for (const auto& e : audioValues)
        EXPECT_FLOAT_EQ (audio (0, e.d), e.value) << "audio value of " << e.d;
    // The conversion also sets the position that the two-step make-up rule measures from, so the
    // next turn of Compression counts from 20/63 and not from an older value.
    EXPECT_FLOAT_EQ (p.mfPrevArcadeCompression[0], 20.0f / 63.0f);
}

TEST_F (ArcadeConversion, SwitchedOffStagesGiveZeroControls)
{
    // The amplifier volume of 0.8 and the exciter gain of 0.9 must not show, as their stages are
    // off. The overload of 20/127 lies under the 25/127 where the two Destroy ranges meet, so that
    // switch converts to off.
    convertFrom ({{kDescPowerAmpOnOff, 0.0f},
                  {kDescPowerAmpVolume, 0.8f},
                  {kDescCompOnOff, 0.0f},
                  {kDescExciterOnOff, 0.0f},
                  {kDescExciterHighGain, 0.9f},
                  {kDescEqOnOff, 0.0f},
                  {kDescMikingOverload, 20.0f / 127.0f}},
                 1);
    EXPECT_EQ (host (1, kDescArcadePowerAmp), 0.0f);
    EXPECT_EQ (host (1, kDescArcadeCompression), 0.0f);
    EXPECT_EQ (host (1, kDescArcadeHarmonics), 0.0f);
    // Contour rests at 0.5 and not at 0, because the middle is its neutral point: there the fader
    // term 6(t - 0.5) is zero.
    EXPECT_EQ (host (1, kDescArcadeContour), 0.5f);
    EXPECT_EQ (host (1, kDescArcadeDestroy), 0.0f);
    EXPECT_EQ (audio (1, kDescCompOnOff), 0.0f);
    EXPECT_EQ (audio (1, kDescPowerAmpOnOff), 0.0f);
}

TEST_F (ArcadeConversion, SwitchingOffKeepsWhatTheControlsMade)
{
    auto& p = processor();
    p.setParameter (kDescArcadeMode, 0.0f);
    // This model is set to be lost: entering Arcade mode replaces it with 0.625, and the old 0.1
    // must not come back when the mode is left.
    set (0, kDescPowerAmpModel, 0.1f);
    set (0, kDescChannelOnOff, 1.0f);
    p.setParameter (kDescArcadeMode, 1.0f);
    p.convertChannelsForArcadeMode (true);
    set (0, kDescArcadeDistance, 0.9f);
    set (1, kDescArcadeInstrument, 1.0f);
    // Set while Arcade mode is on, a simulation control waits for the conversion.
    set (0, kDescChannelOnOff, 0.0f);
    EXPECT_EQ (audio (0, kDescChannelOnOff), 1.0f);

    p.setParameter (kDescArcadeMode, 0.0f);
    p.convertChannelsForArcadeMode (false);
    // The way back hands the audio side's values to the host. That is why the channel switch reads
    // 1 although the host last set it to 0: that 0 never reached the audio side.
    const struct
    {
        int c, d;
        float value;
    } kept[] = {
        {0, kDescPowerAmpModel, 0.625f}, {0, kDescMikingDistance, 0.9f}, {0, kDescReverbDryWet, 0.9f},
        {1, kDescPowerAmpModel, 0.5f},   {1, kDescEqMode, 0.5f},         {0, kDescChannelOnOff, 1.0f},
    };
    for (const auto& k : kept)
        EXPECT_FLOAT_EQ (host (k.c, k.d), k.value) << "channel " << k.c << ", descriptor " << k.d;
    EXPECT_EQ (p.miNumChannels, 2);
}

} // namespace
