// The processor's 1403 host parameters: names, defaults and value texts, the
// pair and power-amp links, the Arcade mode's effect on what reaches the
// channel objects, the store preview's values, clamping of bad host values,
// and the parameter dump; and the calls hosts make from their audio threads,
// which allocate nothing and leave the log lines and the impulse requests to
// the message thread.
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include "core/Logging.h"
#include "dsp/VandrelSimulationHP.h"

#include <regex>
#include <set>
#include <thread>

namespace
{
using processortest::ProcessorTest;

class HostParameters : public ProcessorTest
{
};

struct NameCase
{
    int p;
    const char* name;
};

TEST_F (HostParameters, NamesCarryTheChannelNumber)
{
    // Three global parameters come first, then 70 for each of 20 channels: 3 + 20 * 70 = 1403.
    // Descriptor d of channel c sits at d + 70 * c, so 75 is descriptor 5 of channel 1, 1333 is
    // descriptor 3 of channel 19 and 1402 its descriptor 72. One step past either end gives an
    // empty name.
    const NameCase cases[] = {
        {0, "InVolume"},
        {1, "OutVolume"},
        {2, "Arcade Mode"},
        {3, "PwAmp OnOff 0"},
        {75, "PwAmp Volume 1"},
        {72, "Channel Pan 0"},
        {73, "PwAmp OnOff 1"},
        {142, "Channel Pan 1"},
        {1333, "PwAmp OnOff 19"},
        {1402, "Channel Pan 19"},
        {1403, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor().getParameterName (c.p), juce::String (c.name)) << "index " << c.p;

    // Every one of the 1403 names is distinct, so a host can tell them apart.
    std::set<juce::String> names;
    for (int p = 0; p < kNumHostParams; ++p)
        names.insert (processor().getParameterName (p));
    EXPECT_EQ ((int)names.size(), kNumHostParams);
    EXPECT_EQ (processor().getNumParameters(), 1403);
}

TEST_F (HostParameters, DefaultsFollowTheDescriptorsAndPanAlternates)
{
    auto& p = processor();
    EXPECT_EQ (p.getParameterDefaultValue (0), 0.5f);
    EXPECT_EQ (p.getParameterDefaultValue (2), 1.0f);
    EXPECT_EQ (p.getParameterDefaultValue (72), 0.0f);
    EXPECT_EQ (p.getParameterDefaultValue (142), 1.0f);
    EXPECT_EQ (p.getParameterDefaultValue (71), 90.0f / 127.0f);
    EXPECT_EQ (p.getParameterDefaultValue (1403), 0.0f);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        // Pan starts at one end on even channels and at the other on odd ones, so a pair of
        // channels is spread left and right. Its default depends on the channel and not on the
        // descriptor table, which is why the loop below stops at 71.
        EXPECT_EQ (p.getParameterDefaultValue (hostIndexOf (c, 72)), c % 2 == 0 ? 0.0f : 1.0f) << "channel " << c;
        for (int d = 3; d < 72; ++d)
            ASSERT_EQ (p.getParameterDefaultValue (hostIndexOf (c, d)), gParameterDescriptors[d].normalisedDefault);
        // A fresh processor starts at its defaults.
        for (int d = 3; d <= 72; ++d)
            ASSERT_EQ (p.getParameter (hostIndexOf (c, d)), p.getParameterDefaultValue (hostIndexOf (c, d)));
    }
}

struct TextCase
{
    int p;
    float value;
    const char* text;
};

TEST_F (HostParameters, ValueTextsFollowEachDescriptorsRule)
{
    // Values are normalised from 0 to 1. Levels 0 and 1 map to -12 + 24 * value dB, so 0.495 is
    // -0.12 dB and shows as -0.2, the nearest step. Lists pick by value times the last index: with
    // ten rooms 7/9 is room 7. Switches count as on only above 0.5, so 0.5 itself reads Off.
    const TextCase cases[] = {
        {0, 0.5f, "0.0 dB"},
        {0, 1.0f, "12.0 dB"},
        {0, 0.0f, "-12.0 dB"},
        {1, 0.51f, "0.2 dB"}, // 0.24 dB to the nearest step of 0.2
        {1, 0.495f, "-0.2 dB"},
        {2, 1.0f, "Arcade"},
        {2, 0.5f, "Simu"},
        {3, 0.6f, "On"},
        {3, 0.5f, "Off"},
        {hostIndexOf (4, 70), 1.0f, "On"},
        {4, 1.0f, "PP KT88"},
        {4, 0.0f, "SE 6L6"},
        {4, 0.5f, "PP 6L6"},
        {4, 0.124f, "SE 6L6"},
        {5, 0.5f, "15 dB"},
        {hostIndexOf (5, 5), 0.5f, "15 dB"}, // the same range on every channel
        {30, 51.0f / 63.0f, "-12 dB"},
        {hostIndexOf (0, 21), 0.25f, "-10 dB"},
        {8, 1.0f, "Pentode"},
        {8, 0.0f, "Triode"},
        {14, 1.0f, "Back"},
        {14, 0.5f, "Front"},
        {19, 0.0f, "Guitar"},
        {19, 0.5f, "Bass"},
        {19, 1.0f, "Parametric"},
        {31, 40.0f / 127.0f, "5.0 :1"},
        {31, 5.0f / 127.0f, "1.5 :1"},
        {41, 40.0f / 127.0f, "50.0 Hz"},
        {71, 90.0f / 127.0f, "0.0 dB"},
        {71, 81.0f / 127.0f, "-3.6 dB"},
        {71, 1.0f, "12.0 dB"},
        {36, 1.0f, "Custom"},
        {36, 0.0f, "Studio A"},
        {36, 0.5f, "Hall A"}, // 4.5 rounds to the even 4
        {36, 7.0f / 9.0f, "Cathedral"},
        {72, 0.5f, "0 L"},
        {72, 1.0f, "63 R"},
        {72, 0.0f, "-63 L"},
        {72, 0.75f, "32 R"}, // 31.5 rounds to the even 32
        {12, 0.5f, "50 %"},
        {12, 0.125f, "12 %"}, // 12.5 rounds to the even 12
        {20, 0.5f, "50 %"},
        {67, 90.0f / 127.0f, "71 %"},
    };
    for (const auto& c : cases)
    {
        // One processor serves the whole table, so the text is read back directly after its value
        // is set. Several rows overwrite the same parameter.
        processor().setParameter (c.p, c.value);
        EXPECT_EQ (processor().getParameterText (c.p), juce::String (c.text))
            << processor().getParameterName (c.p) << " at " << c.value;
    }
    EXPECT_EQ (processor().getParameterText (1403), juce::String());
    EXPECT_EQ (processor().getParameterText (-5), juce::String());
}

TEST_F (HostParameters, CabinetAndMicrophoneTextsNameTheChannelsChoice)
{
    useBuiltInCatalogue();
    auto& p = processor();
    // The catalogue has two entries. 0.0014 still rounds to entry 1, while 0.002 asks for entry 2,
    // which does not exist until a user impulse is added, and so gives an empty text.
    const struct
    {
        float value;
        const char* text;
    } cabinets[] = {{0.0f, "Caldora"}, {0.001f, "Morvenna"}, {0.0014f, "Morvenna"}, {0.002f, ""}, {0.5f, ""}};
    for (const auto& c : cabinets)
    {
        p.setParameter (10, c.value);
        EXPECT_EQ (p.getParameterText (10), juce::String (c.text)) << c.value;
    }

    // A user impulse follows the catalogue entries.
    CabinetDescription impulse;
    impulse.CabName = "My Room";
    // User impulses are kept for each channel. This one takes position 2 on channel 1 only, right
    // after the two catalogue entries, which is why the value 0.002 now finds a name there.
    p.mUserImpulses[1].add (impulse);
    p.setParameter (hostIndexOf (1, 10), 0.002f);
    EXPECT_EQ (p.getParameterText (hostIndexOf (1, 10)), "My Room");

    // 1.0 names slot 7 and 0.5 names slot 4, which agrees with value * 7, where 3.5 goes to the
    // even 4.
    p.mMicSlots[0][4].name = "Dyn 57";
    p.mMicSlots[0][7].name = "Ribbon";
    p.setParameter (11, 0.5f);
    EXPECT_EQ (p.getParameterText (11), "Dyn 57");
    p.setParameter (11, 1.0f);
    EXPECT_EQ (p.getParameterText (11), "Ribbon");
}

TEST_F (HostParameters, OutOfRangeIndexesAreIgnoredAndLogged)
{
    auto& p = processor();
    const int savedLevel = giLogLevel.load();
    // Raised so that the out-of-range notes are written, and put back afterwards because the level
    // is global and would carry over into other tests.
    giLogLevel = 2;
    testhelpers::LogMark mark;
    EXPECT_EQ (p.getParameter (1403), 0.0f);
    EXPECT_EQ (p.getParameter (-1), 0.0f);
    p.setParameter (1403, 0.3f);
    p.setParameter (-1, 0.3f);
    giLogLevel = savedLevel;
    EXPECT_TRUE (mark.since().contains ("getParameter out of range"));
    // The last valid index still answers, with the pan default of the odd channel 19, and the two
    // stray writes did not reach it.
    EXPECT_EQ (p.getParameter (1402), 1.0f);
}

TEST_F (HostParameters, BadHostValuesAreClampedBeforeTheyIndexATable)
{
    auto& p = processor();
    // Finite values outside 0 to 1 and both infinities end at the nearer limit. The stored value
    // is checked as well as the text, since that is what the host reads back.
    const struct
    {
        int p;
        float value;
        float stored;
        const char* text;
    } cases[] = {
        {71, 7.0f, 1.0f, "12.0 dB"},    {71, -3.0f, 0.0f, "-97.6 dB"},
        {36, 1.0e30f, 1.0f, "Custom"},  {4, INFINITY, 1.0f, "PP KT88"},
        {4, -INFINITY, 0.0f, "SE 6L6"}, {72, 2.0f, 1.0f, "63 R"},
        {0, 2.0f, 1.0f, "12.0 dB"},     {hostIndexOf (3, 31), 5.0f, 1.0f, "20.0 :1"},
    };
    for (const auto& c : cases)
    {
        p.setParameter (c.p, c.value);
        EXPECT_EQ (p.getParameter (c.p), c.stored) << c.p;
        EXPECT_EQ (p.getParameterText (c.p), juce::String (c.text)) << c.p;
    }
    // The last write to parameter 0 was 2.0, stored as 1.0, so the gain target follows the clamped
    // +12 dB, a factor of about 3.98.
    EXPECT_FLOAT_EQ (p.mfInputGainTarget, (float)std::pow (10.0, 12.0 / 20.0));

    // A value that is not a number changes nothing.
    p.setParameter (71, 0.25f);
    p.setParameter (71, std::nanf (""));
    // Clamping cannot repair a NaN, because comparisons with it are false, so the earlier value
    // has to survive. The two calls below check the same rule on the other ways in,
    // applyParameterValue and the preview.
    EXPECT_EQ (p.getParameter (71), 0.25f);
    p.applyParameterValue (0, std::nanf (""));
    EXPECT_EQ (p.getParameter (0), 1.0f);
    p.setPreviewParam (5, std::nanf (""));
    EXPECT_FALSE (std::isnan (p.mfPreviewParam[5]));
}

TEST_F (HostParameters, GlobalLevelsSetTheGainTargets)
{
    auto& p = processor();
    // 0.25 gives -12 + 24 * 0.25 = -6 dB, a factor of about 0.5, and 0.75 below gives +6 dB, a
    // factor of about 2.
    p.setParameter (0, 0.25f);
    EXPECT_FLOAT_EQ (p.mfInputLevelDb, -6.0f);
    EXPECT_FLOAT_EQ (p.mfInputGainTarget, (float)std::pow (10.0, -6.0 / 20.0));
    p.setParameter (1, 0.75f);
    EXPECT_FLOAT_EQ (p.mfOutputLevelDb, 6.0f);
    EXPECT_FLOAT_EQ (p.mfOutputGainTarget, (float)std::pow (10.0, 6.0 / 20.0));
    p.setParameter (2, 0.0f);
    EXPECT_FALSE (p.mbArcadeMode);
    p.setParameter (2, 0.7f);
    EXPECT_TRUE (p.mbArcadeMode);
}

TEST_F (HostParameters, LinkedPairRepeatsChangesOnThePartnerExceptTheMixerControls)
{
    auto& p = processor();
    // Pair 0 is channels 0 and 1, whose indexes lie 70 apart, so 15 is repeated at 85.
    p.mbPairLinked[0] = true;
    p.setParameter (15, 0.3f); // Miking Phasmir 0
    EXPECT_EQ (p.getParameter (85), 0.3f);
    p.setParameter (hostIndexOf (1, 12), 0.6f); // from the odd channel back to the even one
    EXPECT_EQ (p.getParameter (12), 0.6f);
    p.setParameter (71, 0.3f); // Channel Vol
    // Volume and pan are left out of the link. The partner keeps its own defaults, 90/127 and 1.0.
    EXPECT_EQ (p.getParameter (141), 90.0f / 127.0f);
    p.setParameter (72, 0.4f); // Channel Pan
    EXPECT_EQ (p.getParameter (142), 1.0f);

    p.mbPairLinked[0] = false;
    p.setParameter (15, 0.9f);
    // Unlinking stops further copies but does not undo the earlier one, so the partner still holds
    // 0.3.
    EXPECT_EQ (p.getParameter (85), 0.3f);
}

TEST_F (HostParameters, LinkedPowerAmplifiersShareTheirSettings)
{
    auto& p = processor();
    p.mbPowerAmpLinked = true;
    // Of the channels 0 to 4 looked at here, 0 to 3 are in use. Descriptor 5 lies at 75, 145 and
    // 215 on the other three and at 285 on channel 4, which stays at its default.
    p.miNumChannels = 4;
    p.setParameter (5, 0.7f);
    for (int index : {75, 145, 215})
        EXPECT_EQ (p.getParameter (index), 0.7f) << index;
    EXPECT_EQ (p.getParameter (285), 0.0f); // channel 4 is not in use
    p.setParameter (9, 0.0f);               // not a power-amplifier setting
    EXPECT_EQ (p.getParameter (79), 1.0f);
}

struct ModeCase
{
    bool arcade;
    int d;
    bool reachesChannel;
};

// In Arcade mode the simulation's own controls are only stored; in the full
// simulation the Arcade controls are. Parameters of both modes always act.
TEST_F (HostParameters, OnlyParametersActiveInTheModeReachTheChannel)
{
    // Descriptor 34 reaches the channel in both modes and 60 in neither, while 5 does so only in
    // the full simulation.
    const ModeCase cases[] = {
        {true, 5, false},  {false, 5, true},   {true, 34, true}, {false, 34, true},
        {true, 60, false}, {false, 60, false}, {true, 71, true}, {false, 68, true},
    };
    for (const auto& c : cases)
    {
        auto& p = processor();
        p.setParameter (2, c.arcade ? 1.0f : 0.0f);
        const float before = p.mfAudioParam[0][c.d];
        // Picks a value that differs from the present one. Otherwise a parameter that was wrongly
        // held back could pass, because old and new would be equal.
        const float value = before == 0.7f ? 0.2f : 0.7f;
        p.setParameter (c.d, value);
        // The host's value changes in either mode. Only the copy in mfAudioParam depends on the
        // mode.
        EXPECT_EQ (p.getParameter (c.d), value) << c.d;
        EXPECT_EQ (p.mfAudioParam[0][c.d], c.reachesChannel ? value : before)
            << "descriptor " << c.d << (c.arcade ? " in Arcade mode" : " in the simulation");
    }
}

TEST_F (HostParameters, ChannelsBeyondTheCountKeepOnlyTheirHostValue)
{
    auto& p = processor();
    // Descriptor 5 acts only in the full simulation, so Arcade mode is switched off first. The
    // channel count is then the sole reason why channel 5 receives nothing.
    p.setParameter (2, 0.0f);
    p.setParameter (hostIndexOf (5, 5), 0.4f);
    EXPECT_EQ (p.getParameter (hostIndexOf (5, 5)), 0.4f);
    EXPECT_EQ (p.mfAudioParam[5][5], gParameterDescriptors[5].normalisedDefault);
    // Addresses a parameter by channel and descriptor instead of by host index. Channel 1 is in
    // use, so the value arrives in both places.
    p.setChannelParameter (1, 5, 0.9f);
    EXPECT_EQ (p.getChannelParameter (1, 5), 0.9f);
    EXPECT_EQ (p.mfAudioParam[1][5], 0.9f);
}

TEST_F (HostParameters, ChoosingAPresetRoomShowsItsValues)
{
    auto& p = processor();
    // The room is value * 9, so these are rooms 0, 2 and 7. Choosing one overwrites descriptors 37
    // to 39 of the same channel, and the host reads the new values back.
    const struct
    {
        float room;
        float delay, feedback, lowpass;
    } cases[] = {{0.0f, 0.35f, 0.30f, 0.57f}, {2.0f / 9.0f, 0.64f, 0.26f, 0.50f}, {7.0f / 9.0f, 0.78f, 0.81f, 0.42f}};
    for (const auto& c : cases)
    {
        p.setParameter (hostIndexOf (1, 36), c.room);
        EXPECT_FLOAT_EQ (p.getParameter (hostIndexOf (1, 37)), c.delay);
        EXPECT_FLOAT_EQ (p.getParameter (hostIndexOf (1, 38)), c.feedback);
        EXPECT_FLOAT_EQ (p.getParameter (hostIndexOf (1, 39)), c.lowpass);
    }
}

TEST_F (HostParameters, PreviewValuesAreTheirOwnButShareTheGlobalLevels)
{
    auto& p = processor();
    p.setPreviewParam (5, 0.3f);
    EXPECT_EQ (p.mfPreviewParam[5], 0.3f);
    // The preview's value for descriptor 5 does not leak into channel 0, whose host value is still
    // its default.
    EXPECT_EQ (p.getParameter (5), 0.0f);

    p.setPreviewParam (0, 1.0f);
    EXPECT_EQ (p.getParameter (0), 1.0f);
    EXPECT_FLOAT_EQ (p.mfInputGainTarget, (float)std::pow (10.0, 12.0 / 20.0));

    p.setPreviewParam (2, 0.0f);
    EXPECT_EQ (p.getParameter (2), 0.0f);
    // The host value of parameter 2 went to 0, but the mode flag did not follow. A plain
    // setParameter (2, 0.0f) would have switched the mode.
    EXPECT_TRUE (p.mbArcadeMode);

    // A copy of the whole table, so that a write landing in some other entry is noticed too.
    float before[kNumPreviewParams];
    std::copy (std::begin (p.mfPreviewParam), std::end (p.mfPreviewParam), before);
    p.setPreviewParam (18, 0.9f);
    p.setPreviewParam (-1, 0.9f);
    EXPECT_TRUE (std::equal (std::begin (before), std::end (before), std::begin (p.mfPreviewParam)));
}

TEST_F (HostParameters, SimpleOverridesAnswerAsAnEffectWithoutPrograms)
{
    auto& p = processor();
    EXPECT_EQ (p.getName(), "Vandrel Orbalune");
    EXPECT_EQ (p.getNumPrograms(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    // JUCE marks these index-based queries as deprecated, so the warning is silenced for just
    // these calls.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_TRUE (p.isParameterAutomatable (700));
    EXPECT_TRUE (p.isMetaParameter (3));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (HostParameters, ParameterTracesAreWrittenForTheFirstFourChannels)
{
    auto& p = processor();
    const int savedLevel = giLogLevel.load();
    giLogLevel = 2;
    testhelpers::LogMark mark;
    p.setParameter (5, 0.7f);
    // 283 is 3 + 4 * 70, the first parameter of channel 4 and so the first index that must leave
    // no trace.
    p.setParameter (283, 0.7f);
    giLogLevel = savedLevel;
    // Read without pumping, since on the message thread the trace is written during the call
    // itself.
    const auto log = mark.since();
    EXPECT_TRUE (log.contains ("    ~setParameter 5 0.7")) << log;
    EXPECT_FALSE (log.contains ("~setParameter 283"));
}

TEST_F (HostParameters, ParameterDumpListsTheChannelsInUse)
{
    auto& p = processor();
    p.setParameter (2, 0.0f);
    p.setParameter (75, 0.25f);
    testhelpers::LogMark mark;
    p.logParameters();
    // The dump's own lines (other threads may write between them).
    const std::regex dumpLine (R"(^(\*+(Params\*+)?|\d+ - .+ : -?\d+\.\d{6} \| -?\d+\.\d{6})$)");
    // Keeps only whole lines of the dump's form: a row of stars, with or without the title, or a
    // number, a name and two values of six decimals.
    juce::StringArray lines;
    for (const auto& line : mark.lines())
        if (std::regex_match (line.toStdString(), dumpLine))
            lines.add (line);

    ASSERT_EQ (lines.size(), 1 + 3 + 2 * 70 + 1);
    EXPECT_EQ (lines[0], "**********************Params**********************");
    EXPECT_EQ (lines[1], "0 - InVolume : 0.500000 | 0.500000");
    EXPECT_EQ (lines[1 + 75], "1 - PwAmp Volume : 0.250000 | 0.250000");
    EXPECT_EQ (lines[lines.size() - 1], juce::String::repeatedString ("*", 50));
}

struct SourceCase
{
    const char* what;
    int count;
    std::vector<int> onChannels;
    std::vector<int> powerAmpOn;
    bool linked;
    int evenSource;
    int oddSource;
};

TEST_F (HostParameters, SpectraSourcesPreferSwitchedOnChannelsWithoutPowerAmplifier)
{
    // Even and odd channels are searched separately. In the second case channel 4 is on but has
    // its power amplifier on, so the choice moves to 6, which has none, although it is not
    // switched on. In the third the linked amplifiers make that no obstacle and 4 stays, while the
    // odd side has nothing on and falls back to its last channel, 7.
    const SourceCase cases[] = {
        {"first on, power amp off", 8, {4, 5}, {}, false, 4, 5},
        {"power amp on moves to the next without", 8, {4, 5}, {4}, false, 6, 5},
        {"linked power amps keep the first on", 8, {4}, {4}, true, 4, 7},
        {"nothing on: the last of the side", 8, {}, {}, false, 6, 7},
    };
    for (const auto& c : cases)
    {
        auto& p = processor();
        p.miNumChannels = c.count;
        p.mbPowerAmpLinked = c.linked;
        for (int ch = 0; ch < c.count; ++ch)
        {
            // Written straight into the host values, so neither links nor modes interfere. Both
            // switches are cleared for each case because the processor keeps its state from one to
            // the next.
            p.mfVandrelParam[hostIndexOf (ch, 68)] = 0.0f;
            p.mfVandrelParam[hostIndexOf (ch, 3)] = 0.0f;
        }
        for (int ch : c.onChannels)
            p.mfVandrelParam[hostIndexOf (ch, 68)] = 1.0f;
        for (int ch : c.powerAmpOn)
            p.mfVandrelParam[hostIndexOf (ch, 3)] = 1.0f;
        p.updateSpectraSourceChannels();
        EXPECT_EQ (p.miSpectraSourceChannel[0], c.evenSource) << c.what;
        EXPECT_EQ (p.miSpectraSourceChannel[1], c.oddSource) << c.what;
    }
    processor().miNumChannels = 2;
}

//==============================================================================
// Parameter calls on a host's audio thread (not the message thread): the
// traces and the out-of-range note are queued and written by the message
// thread, and a miking change leaves its impulse request (which copies the
// cabinet record and takes the impulse thread's lock) to the message thread,
// so the calling thread never allocates nor waits on the impulse thread.
using HostParametersOffTheMessageThread = ProcessorTest;

TEST_F (HostParametersOffTheMessageThread, ParameterCallsFromAnotherThreadAreTracedByTheMessageThread)
{
    auto& p = processor();
    const int savedLevel = giLogLevel.load();
    giLogLevel = 2;
    // The host's processing thread, then automation from a second audio
    // thread that never ran processBlock.
    std::thread ([this] { renderConstant (0.1f, 0.1f, 64); }).join();
    const testhelpers::LogMark mark;
    // Starts at -1 so that a thread body that never got as far as counting cannot pass for one
    // that allocated nothing.
    long allocations = -1;
    std::thread (
        [&p, &allocations]
        {
            AllocationGuard guard;
            p.setParameter (5, 0.7f);
            EXPECT_EQ (p.getParameter (-1), 0.0f);
            EXPECT_EQ (p.getParameter (1403), 0.0f);
            allocations = guard.getNumAllocations();
        })
        .join();
    EXPECT_EQ (allocations, 0);
    // The message thread has not been pumped since the calls, so the lines can only be queued. The
    // parameter itself must already have changed, as the check of 0.7 shows.
    const auto onTheCallingThread = mark.since();
    EXPECT_FALSE (onTheCallingThread.contains ("~setParameter")) << onTheCallingThread;
    EXPECT_FALSE (onTheCallingThread.contains ("getParameter out of range")) << onTheCallingThread;
    EXPECT_EQ (p.getParameter (5), 0.7f);

    // The message thread writes them, in the order they came.
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return mark.since().contains ("getParameter out of range"); }));
    const auto log = mark.since();
    giLogLevel = savedLevel;
    EXPECT_TRUE (testhelpers::containsInOrder (
        juce::StringArray::fromLines (log),
        {"    ~setParameter 5 0.7", "getParameter out of range", "getParameter out of range"}))
        << log;
}

TEST_F (HostParametersOffTheMessageThread, TracesBeyondTheQueueAreCountedNotLost)
{
    auto& p = processor();
    const int savedLevel = giLogLevel.load();
    giLogLevel = 2;
    const testhelpers::LogMark mark;
    // The message thread is held in join throughout, so nothing empties the queue while it fills
    // up.
    std::thread (
        [&p]
        {
            for (int i = 0; i < 600; ++i)
                p.setParameter (5, (float)(i % 100) / 100.0f);
        })
        .join();
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return mark.since().contains ("parameter traces were dropped"); }));
    const auto log = mark.since();
    giLogLevel = savedLevel;
    // 600 calls less 512 that found room in the queue leave 88 to be counted.
    EXPECT_TRUE (log.contains ("88 parameter traces were dropped")) << log;
}

TEST_F (HostParametersOffTheMessageThread, AMikingChangeAllocatesNothingOnTheCallingThreadAndIsPostedByTheMessageThread)
{
    constexpr int kBlock = 128;
    auto& p = processor();
    p.setParameter (kDescArcadeMode, 0.0f); // the miking controls act in the full simulation
    p.setRateAndBufferSizeDetails (48000.0, kBlock);
    p.prepareToPlay (48000.0, kBlock);
    auto& engine = *p.mpSimulation[0];

    // Let the first impulse switch in, so a new one can be seen arriving.
    std::vector<float> silence ((size_t)kBlock, 0.0f);
    juce::MidiBuffer midi;
    // Blocks of silence are enough, because it is the processing that takes over a waiting
    // impulse, not the signal. The assertion after the loop makes sure the flag is clear, or a
    // leftover impulse would look like the new one.
    for (int block = 0; block < 4; ++block)
    {
        float* channels[] = {silence.data(), silence.data()};
        juce::AudioBuffer<float> buffer (channels, 2, kBlock);
        p.processBlock (buffer, midi);
    }
    ASSERT_FALSE (engine.mbNewImpulseReady.load());

    // The helper returns the number of allocations seen on the host's thread, which has to be 0.
    EXPECT_EQ (setParameterOnAHostThread (hostIndexOf (0, kDescMikingDistance), 0.5f), 0);
    // The distance takes effect in the engine at once. Only the impulse request is put off, marked
    // by the deferred flag until the message thread posts it.
    EXPECT_FLOAT_EQ (engine.mfDistance, 0.5f);
    EXPECT_TRUE (engine.mbImpulseRequestDeferred.load());

    // The message thread posts the request and the new impulse arrives.
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return engine.mbNewImpulseReady.load(); }));
    EXPECT_FALSE (engine.mbImpulseRequestDeferred.load());
}
} // namespace
