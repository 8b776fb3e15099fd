// The preset manager on live processors: saving, loading, importing, the
// compare slots and the choosers, and what a loaded preset does to the sound.
#include "support/PresetFixtures.h"
#include "support/ProcessorFixture.h"

#include "dsp/VandrelSimulationHP.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"
#include "presets/MainTreatment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <thread>

namespace
{
using presetfixtures::BinaryInstance;

// Adds to the base fixture what the preset manager needs: message boxes collected in mAlerts,
// choosers that are put back afterwards, and helpers that write impulses and preset files below
// the data root.
class MainTreatmentTest : public processortest::ProcessorInstancesTest
{
protected:
    void SetUp() override
    {
        ProcessorInstancesTest::SetUp();
        platform::setMessageBoxPresenter ([this] (const juce::String& title, const juce::String& text)
                                          { mAlerts.add (title + ": " + text); });
    }

    void TearDown() override
    {
        // The processors go first, while the presenter is still in place, so a message during
        // their destruction ends up in mAlerts. The hooks are cleared next, as they refer to this
        // fixture or to a test's locals, and the base fixture is taken down last.
        destroyAll();
        platform::setMessageBoxPresenter ({});
        platform::setAsyncSaveFileChooser ({});
        platform::setAsyncFolderChooser ({});
        ProcessorInstancesTest::TearDown();
    }

    // A short decaying impulse as a WAV file below the data root.
    juce::File writeImpulse (const juce::String& relativePath) const
    {
        auto file = mRoot.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // A file output stream appends to an existing file, so an old one has to go first.
        file.deleteFile();
        juce::AudioBuffer<float> impulse (1, 256);
        // Fades by a factor of e every 24 samples, from 0.8 at the start to about 0.00002 at
        // sample 255, so the cut at 256 leaves no audible edge.
        for (int i = 0; i < 256; ++i)
            impulse.setSample (0, i, (float)std::exp (-i / 24.0) * (i % 3 == 0 ? 0.8f : -0.3f));
        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the file's header when it is destroyed, so the
        // file can be read once this function has returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 96000.0, 1, 24, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (impulse, 0, 256);
        return file;
    }

    // Without data nothing is written, and the result is just a path whose folder exists. Save
    // targets and the missing-file case depend on that.
    juce::File file (const juce::String& name, const juce::MemoryBlock& data = {}) const
    {
        auto f = mRoot.getChildFile (name);
        f.getParentDirectory().createDirectory();
        if (data.getSize() > 0)
            f.replaceWithData (data.getData(), data.getSize());
        return f;
    }

    juce::File copyOf (const juce::File& source, const juce::String& name) const
    {
        auto f = mRoot.getChildFile (name);
        source.copyFileTo (f);
        return f;
    }

    // A snapshot for exact comparison. It holds host parameters and not the channel count or
    // cabinet paths, which tests check separately.
    static std::vector<float> allParameters (VandrelProcess& p)
    {
        std::vector<float> values;
        for (int i = 0; i < kNumHostParams; ++i)
            values.push_back (p.getParameter (i));
        return values;
    }

    // Renders a band-limited signal through a prepared processor.
    static std::vector<std::vector<float>> renderSignal (VandrelProcess& p, int n)
    {
        // The two channels get different signals, so a swap of left and right would show in the
        // output.
        std::vector<std::vector<float>> out{processortest::bandLimitedSignal (n),
                                            processortest::bandLimitedSignal (n, 1.0)};
        juce::MidiBuffer midi;
        for (int at = 0; at < n; at += 512)
        {
            // The buffer points into the vectors, so the processor overwrites the input with its
            // output in place. The last block may be shorter than 512, so the processor must be
            // prepared for blocks of at least that size.
            float* pointers[2] = {out[0].data() + at, out[1].data() + at};
            juce::AudioBuffer<float> buffer (pointers, 2, juce::jmin (512, n - at));
            p.processBlock (buffer, midi);
        }
        return out;
    }

    juce::StringArray mAlerts;
};

// Four channels: Morvenna, a user impulse, pair 1 linked, settings of every kind.
void shapeFourChannels (VandrelProcess& p, const juce::File& impulse)
{
    // The channels have to exist before cabinets, links and values can be given to them, so the
    // count comes first.
    p.setNumChannels (4, false);
    for (int c = 0; c < 4; ++c)
        p.findCabSelectedToLoad (c);
    // Pair 1 is channels 2 and 3.
    p.setPairLinked (1, true);
    p.setParameterThroughHost (kDescInputLevel, 40.0f / 120);
    p.setParameterThroughHost (hostIndexOf (0, kDescMikingCabinet), 0.001f);
    p.restoreChannelCabinets (1, impulse.getFullPathName(), false);
    // The fractions are whole steps over the field's maximum, such as 30 of 127 or 31 of 40, so
    // saving them as integers loses nothing.
    const std::pair<int, float> settings[] = {
        {hostIndexOf (0, kDescMikingDistance), 30.0f / 127},
        {hostIndexOf (0, kDescEqOnOff), 1.0f},
        {hostIndexOf (0, 21), 31.0f / 40},
        {hostIndexOf (1, kDescChannelPan), 100.0f / 127},
        {hostIndexOf (1, kDescCompOnOff), 1.0f},
        {hostIndexOf (2, kDescChannelVolume), 70.0f / 127},
        {hostIndexOf (3, kDescMikingMicrophone), 5.0f / 8},
        {hostIndexOf (3, kDescReverbOnOff), 1.0f},
    };
    for (const auto& [index, value] : settings)
        p.setParameterThroughHost (index, value);
}

//==============================================================================
TEST_F (MainTreatmentTest, APresetSavedByOneInstanceSoundsTheSameInAnother)
{
    const auto impulse = writeImpulse ("IR/Room.wav");
    auto& a = createWithBrowser();
    shapeFourChannels (a, impulse);
    const auto preset = file ("Presets/Four.vdr");
    ASSERT_TRUE (a.mpMainTreatment->saveFile (preset));

    // A second processor that has seen none of the settings, so what matches afterwards must have
    // come through the file.
    auto& b = createWithBrowser();
    ASSERT_TRUE (b.mpMainTreatment->importPresetFile (preset));
    EXPECT_EQ (b.mpMainTreatment->getPresetFile(), preset.getFullPathName());
    EXPECT_EQ (b.miNumChannels, 4);
    EXPECT_TRUE (b.isPairLinked (1));
    EXPECT_FALSE (b.isPairLinked (0));
    EXPECT_EQ (b.getChannelCabinetPath (1), impulse.getFullPathName());
    EXPECT_EQ (b.getCabSelected (0).name, a.getCabSelected (0).name);

    // Every value comes back on its raw step; the cabinet choice exactly.
    const auto expected = allParameters (a);
    const auto actual = allParameters (b);
    // Stops before the fifth channel, as the preset holds four and says nothing about those
    // beyond.
    for (int i = 0; i < hostIndexOf (4, 0); ++i)
    {
        const int d = descriptorOfHostIndex (i);
        const int max = gPresetTags[d].maxRawValue;
        // The file stores integers, so a value between two steps comes back on a step, and the
        // expected value is put through the same conversion. 30/127 becomes raw 30 and again
        // 30/127. The cabinet is left out because it is saved by name.
        const float onStep = d == kDescMikingCabinet ? expected[(size_t)i]
                                                     : Preset::valueOf (Preset::rawOf (expected[(size_t)i], max), max);
        ASSERT_EQ (actual[(size_t)i], onStep) << "host parameter " << i;
    }
    // These compare the processor with the preset it has just loaded. A difference here would show
    // the preset as edited straight after loading.
    EXPECT_FALSE (b.mpMainTreatment->globalParametersDiffer());
    EXPECT_FALSE (b.mpMainTreatment->mixerParametersDiffer());
    EXPECT_FALSE (b.mpMainTreatment->instanceCountDiffers());

    a.prepareToPlay (44100.0, 512);
    b.prepareToPlay (44100.0, 512);
    const auto outA = renderSignal (a, 8192);
    const auto outB = renderSignal (b, 8192);
    // Two silent outputs would also match, so the energy check makes sure there was sound to
    // compare.
    double energy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < outA[(size_t)ch].size(); ++i)
        {
            ASSERT_NEAR (outB[(size_t)ch][i], outA[(size_t)ch][i], 1.0e-6f) << "channel " << ch << " sample " << i;
            energy += outA[(size_t)ch][i] * outA[(size_t)ch][i];
        }
    EXPECT_GT (energy, 1.0);
}

TEST_F (MainTreatmentTest, ThePresetFileNamesCabinetsLinksAndCounts)
{
    const auto impulse = writeImpulse ("IR/Room.wav");
    auto& p = createWithBrowser();
    shapeFourChannels (p, impulse);
    const auto target = file ("Presets/Saved.vdr");
    ASSERT_TRUE (p.mpMainTreatment->saveFile (target));

    const auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("VDR_NB_INST")->getIntAttribute ("value"), 4);
    EXPECT_EQ (xml->getChildByName ("VDR_PRODUCT")->getIntAttribute ("value"), 3);
    EXPECT_EQ (xml->getChildByName ("VDR_VERSION")->getIntAttribute ("value"), 8);
    // The input level was set to 40/120, and the file holds the raw 40.
    EXPECT_EQ (xml->getChildByName ("VDR_GLOBAL_LEVEL_IN")->getIntAttribute ("value"), 40);
    const auto* instances = xml->getChildByName ("INSTANCES");
    ASSERT_EQ (instances->getNumChildElements(), 4);
    // Each pair's link is read from its first instance: instance 0 speaks for pair 0 and instance
    // 2 for pair 1.
    EXPECT_EQ (instances->getChildElement (0)->getChildByName ("VDR_LINK")->getIntAttribute ("value"), 0);
    EXPECT_EQ (instances->getChildElement (2)->getChildByName ("VDR_LINK")->getIntAttribute ("value"), 1);
    const auto* first = instances->getChildElement (0);
    const auto* second = instances->getChildElement (1);
    // Mode 0 names a built-in cabinet, and mode 1 means a user impulse, which is found by its
    // path.
    EXPECT_EQ (first->getChildByName ("VDR_MODESIMU")->getIntAttribute ("value"), 0);
    EXPECT_EQ (first->getChildByName ("VDR_NOM_MESURE")->getStringAttribute ("value"), "Morvenna");
    EXPECT_EQ (second->getChildByName ("VDR_MODESIMU")->getIntAttribute ("value"), 1);
    EXPECT_EQ (second->getChildByName ("VDR_IMPULSE_PATH")->getStringAttribute ("value"), impulse.getFullPathName());
    EXPECT_EQ (second->getChildByName ("VDR_LEVEL_OUT_R_BAL")->getIntAttribute ("value"), 100);
}

TEST_F (MainTreatmentTest, PresetsApplyByTheirFormatVersion)
{
    auto& p = createWithBrowser();
    // The smallest preset that a load accepts. The untouched mark must be cleared or it is
    // refused, and Arcade mode is off because its controls would otherwise decide the microphone's
    // distance.
    auto base = [] (int version, int count)
    {
        Preset preset;
        preset.untouched = false;
        preset.product = 3;
        preset.formatVersion = version;
        preset.instanceCount = count;
        preset.globals[kDescArcadeMode] = 0.0f;
        return preset;
    };
    struct Case
    {
        const char* name;
        Preset preset;
        bool applied;
        std::function<void (VandrelProcess&)> check;
    };
    // The presets differ in nothing but the software version, so the different outcome for pair 1
    // comes from that alone.
    auto linked = [&] (int major, int minor, int patch)
    {
        auto preset = base (3, 4);
        preset.softwareMajor = major;
        preset.softwareMinor = minor;
        preset.softwarePatch = patch;
        preset.pairLinks[0] = preset.pairLinks[1] = 1;
        return preset;
    };
    // One value above the range, one below and one inside it. The 0.25 must survive, which shows
    // that values are replaced one by one and not as a whole channel.
    auto outOfRange = base (8, 2);
    outOfRange.values[1][kDescMikingDistance] = 1.2f;
    outOfRange.values[1][kDescMikingCenter] = -0.1f;
    outOfRange.values[1][kDescMikingDryWet] = 0.25f;
    auto untouched = base (8, 2);
    untouched.untouched = true;
    const float distanceDefault = gParameterDescriptors[kDescMikingDistance].normalisedDefault;
    const float centerDefault = gParameterDescriptors[kDescMikingCenter].normalisedDefault;
    const Case cases[] = {
        {"version 2: two channels, pair 0 linked, channel 1 off and centred", base (2, 6), true,
         [] (VandrelProcess& q)
         {
             // The preset claims six instances, but format version 2 always means two channels, so
             // the count is ignored.
             EXPECT_EQ (q.miNumChannels, 2);
             EXPECT_TRUE (q.isPairLinked (0));
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescChannelOnOff)), 0.0f);
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescChannelPan)), 0.5f);
         }},
        {"software 2.0.5 keeps only pair 0's link", linked (2, 0, 5), true,
         [] (VandrelProcess& q)
         {
             EXPECT_EQ (q.miNumChannels, 4);
             EXPECT_TRUE (q.isPairLinked (0));
             EXPECT_FALSE (q.isPairLinked (1));
         }},
        {"software 2.1.0 keeps every link", linked (2, 1, 0), true,
         [] (VandrelProcess& q)
         {
             EXPECT_TRUE (q.isPairLinked (0));
             EXPECT_TRUE (q.isPairLinked (1));
         }},
        {"values outside 0..1 are the defaults", outOfRange, true,
         [=] (VandrelProcess& q)
         {
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescMikingDistance)), distanceDefault);
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescMikingCenter)), centerDefault);
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescMikingDryWet)), 0.25f);
         }},
        {"a missing instance count is refused", base (3, -1), false, {}},
        {"more than 20 instances are refused", base (3, 21), false, {}},
        {"an untouched preset is refused", untouched, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Six channels and an unlinked pair differ from what the accepted presets produce, so a
        // load that did nothing cannot pass.
        p.setNumChannels (6, false);
        p.setPairLinked (0, false);
        const auto before = allParameters (p);
        const bool wasSuspended = p.isSuspended();
        EXPECT_EQ (p.mpMainTreatment->loadPreset (&c.preset), c.applied);
        // Loading suspends the audio while it changes values. Whatever the result, it has to leave
        // the suspended state as it found it, or the processor would stay silent.
        EXPECT_EQ (p.isSuspended(), wasSuspended);
        // Refused cases carry an empty function, which would throw if called.
        if (c.applied)
            c.check (p);
        else
        {
            EXPECT_EQ (p.miNumChannels, 6);
            // A refusal must come before the first change, so neither the channel count nor a
            // single parameter may have moved.
            EXPECT_EQ (allParameters (p), before);
        }
    }
    EXPECT_FALSE (p.mpMainTreatment->loadPreset (nullptr));
}

TEST_F (MainTreatmentTest, AnOldPresetFindsItsUserImpulseBelowTheCurrentFolder)
{
    auto& p = createWithBrowser();
    const auto moved = writeImpulse ("current/IR/Amps/Cab.wav");
    p.setUserImpulseFolder (mRoot.getChildFile ("current/IR").getFullPathName());
    Preset preset;
    preset.untouched = false;
    preset.product = 3;
    // Formats this old give a folder and a bare name from another machine. The folder's last part,
    // Amps, and the name Cab are looked up below the current impulse folder, which leads to
    // Amps/Cab.wav there.
    preset.formatVersion = 5; // names, not paths
    preset.instanceCount = 2;
    preset.globals[kDescArcadeMode] = 0.0f;
    preset.cabinetModes[0] = 1;
    preset.cabinetNames[0] = "Cab";
    preset.impulsePaths[0] = "D:\\Music\\Impulses\\Amps\\";
    ASSERT_TRUE (p.mpMainTreatment->loadPreset (&preset));
    EXPECT_EQ (p.getChannelCabinetPath (0), moved.getFullPathName());
}

TEST_F (MainTreatmentTest, CompareSlotsRecallWhatTheyStored)
{
    auto& p = createWithBrowser();
    auto& manager = *p.mpMainTreatment;
    const int distance = hostIndexOf (0, kDescMikingDistance);
    p.setParameterThroughHost (distance, 20.0f / 127);
    // Recalling an empty slot reports failure and leaves the sound as it is.
    EXPECT_FALSE (manager.recallCompareSlot (true)); // never stored
    EXPECT_EQ (p.getParameter (distance), 20.0f / 127);
    EXPECT_TRUE (manager.mbCompareA);

    // The store call takes an index and the recall call a flag, where true recalls slot 1 and
    // false slot 0. Slot 1 gets 20/127 and slot 0 gets 90/127, so recalling with true must bring
    // back 20/127.
    EXPECT_TRUE (manager.storeCompareSlot (1));
    p.setParameterThroughHost (distance, 90.0f / 127);
    EXPECT_TRUE (manager.storeCompareSlot (0));
    EXPECT_TRUE (manager.recallCompareSlot (true));
    EXPECT_EQ (p.getParameter (distance), 20.0f / 127);
    EXPECT_TRUE (manager.recallCompareSlot (false));
    EXPECT_EQ (p.getParameter (distance), 90.0f / 127);
    // The flag follows the slot recalled last.
    EXPECT_FALSE (manager.mbCompareA);
    EXPECT_TRUE (manager.getCurrentPreset().untouched); // the slots leave the current preset alone
}

TEST_F (MainTreatmentTest, ImportPicksTheReaderByTheExactExtension)
{
    auto& p = createWithBrowser();
    const auto written = file ("Presets/Saved.vdr");
    ASSERT_TRUE (p.mpMainTreatment->saveFile (written));
    // Field 307 switches the channel on, 306 links its pair and 301 is the pan. The instances
    // differ in each so that a mix-up of their order shows.
    const BinaryInstance on{{{307, 1}, {306, 1}, {301, 0}}, "Caldora", ""};
    const BinaryInstance off{{{307, 0}, {306, 0}}, "Morvenna", ""};
    struct Case
    {
        const char* name;
        juce::File file;
        bool imported;
        std::function<void (VandrelProcess&)> check;
    };
    // The extension picks the reader and must match in lower case, so a valid preset ending in
    // .VDR is refused. The content then decides whether a .vdr is read as XML or as one of the
    // binary kinds.
    const Case cases[] = {
        {"an XML .vdr", written, true, [] (VandrelProcess& q) { EXPECT_EQ (q.miNumChannels, 2); }},
        {"capital letters", copyOf (written, "Presets/Saved.VDR"), false, {}},
        {"another extension", file ("Presets/Saved.xml", juce::MemoryBlock ("<VDR/>", 6)), false, {}},
        {"a missing file", file ("Presets/None.vdr"), false, {}},
        {"binary kind 3 with four instances",
         file ("Presets/Four.vdr", presetfixtures::binaryVdrKind3 (3, {0, 60, 90, 4, 0, 4, 0, 0}, {on, off, off, on})),
         true,
         [] (VandrelProcess& q)
         {
             EXPECT_EQ (q.miNumChannels, 4);
             EXPECT_TRUE (q.isPairLinked (0));
             // The fourth instance has its link set, but pair 1 takes its link from the third,
             // which has it off.
             EXPECT_FALSE (q.isPairLinked (1));
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescChannelOnOff)), 0.0f);
             EXPECT_EQ (q.getParameter (hostIndexOf (0, kDescChannelPan)), 0.0f);
             // The third header value is the output level, and the fourth is the instance count.
             EXPECT_EQ (q.getParameter (kDescOutputLevel), 90.0f / 120);
         }},
        {"binary kind 1",
         file ("Presets/One.vdr", presetfixtures::binaryVdrKind1 (1, BinaryInstance{{{11, 0}}, "Caldora", ""})), true,
         [] (VandrelProcess& q)
         {
             // A preset with one instance still gives two channels: the second is switched off and
             // the pair is linked.
             EXPECT_EQ (q.miNumChannels, 2);
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescChannelOnOff)), 0.0f);
             // Tube model 0 is read as its partner 1, and the field has 8 as its highest step.
             EXPECT_EQ (q.getParameter (hostIndexOf (0, kDescPowerAmpModel)), 1.0f / 8);
             EXPECT_TRUE (q.isPairLinked (0));
         }},
        {"a .preset", file ("Presets/Old.preset", presetfixtures::presetFile ("Caldora", {{274, 50}})), true,
         [] (VandrelProcess& q)
         {
             EXPECT_EQ (q.miNumChannels, 2);
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescChannelOnOff)), 0.0f);
             EXPECT_EQ (q.getParameter (hostIndexOf (1, kDescChannelPan)), 0.5f);
             // The single-instance layout leaves Arcade mode at its default
             // (on), where the Arcade controls decide the microphone's distance.
             EXPECT_EQ (q.getParameter (kDescArcadeMode), 1.0f);
             // The file has no power amplifier settings, so the default is used and not what an
             // earlier case left behind.
             EXPECT_EQ (q.getParameter (hostIndexOf (0, kDescPowerAmpModel)),
                        gParameterDescriptors[kDescPowerAmpModel].normalisedDefault);
         }},
        {"a .pvm", file ("Presets/Old.pvm", presetfixtures::pvmFile (1, {{273, 8}}, {})), true,
         [] (VandrelProcess& q) { EXPECT_EQ (q.getParameter (hostIndexOf (0, kDescMikingMicrophone)), 0.0f); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The marker and the six channels are put back for each case. A refused import must leave
        // both alone, while the accepted files give two or four channels.
        p.mpMainTreatment->msPresetFile = "before";
        p.setNumChannels (6, false);
        EXPECT_EQ (p.mpMainTreatment->importPresetFile (c.file), c.imported);
        // The loading flag has to be cleared after a refusal as well as after a success.
        EXPECT_FALSE (p.isLoadingState());
        EXPECT_EQ (p.mpMainTreatment->getPresetFile(), c.imported ? c.file.getFullPathName() : "before");
        if (c.imported)
        {
            c.check (p);
        }
        else
        {
            EXPECT_EQ (p.miNumChannels, 6);
        }
    }
}

TEST_F (MainTreatmentTest, SavingGoesThroughTheChoosersAndReportsWhatHappened)
{
    auto& p = createWithBrowser();
    auto& manager = *p.mpMainTreatment;
    const auto folder = mRoot.getChildFile ("Chosen");
    folder.createDirectory();
    // The chooser reads this variable by reference, so assigning to it later changes the next
    // answer. The wrong extension is on purpose: Lead.txt has to be saved as Lead.vdr.
    juce::File answer = folder.getChildFile ("Lead.txt");
    platform::SaveFileRequest asked;
    platform::setAsyncSaveFileChooser (
        [&] (const platform::SaveFileRequest& request, platform::FileChoice done)
        {
            asked = request;
            done (answer);
        });
    // Starts at -1 so that a callback that never ran differs from one that reported failure, which
    // is 0.
    int result = -1;
    manager.savePresetAs ([&] (bool ok) { result = ok ? 1 : 0; });
    EXPECT_EQ (asked.title, "save the preset as");
    EXPECT_EQ (asked.filePatterns, "*.vdr");
    EXPECT_TRUE (asked.warnAboutOverwriting);
    EXPECT_EQ (result, 1);
    const auto saved = folder.getChildFile ("Lead.vdr");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (manager.getPresetFile(), saved.getFullPathName());
    // The preset folder follows the file just saved, and the folder chooser below starts from it.
    EXPECT_EQ (manager.getPresetFolder(), folder.getFullPathName());

    // A read-only file is refused, kept as it was and reported.
    const auto before = saved.loadFileAsString();
    ASSERT_TRUE (saved.setReadOnly (true));
    // Changes the sound so that a save which did go through would alter the file and be noticed.
    p.setParameterThroughHost (hostIndexOf (0, kDescMikingDistance), 1.0f);
    answer = saved;
    manager.savePresetAs ([&] (bool ok) { result = ok ? 1 : 0; });
    EXPECT_EQ (result, 0);
    EXPECT_EQ (saved.loadFileAsString(), before);
    EXPECT_EQ (mAlerts, juce::StringArray ("Preset: Cannot write file: " + saved.getFullPathName()));
    // Saving directly is refused too, so the rule does not depend on the dialog.
    EXPECT_FALSE (manager.saveFile (saved));
    saved.setReadOnly (false);

    // Cancelled: nothing changes.
    answer = juce::File();
    // Cancelling also runs the callback, with false, so a caller waiting for the answer is not
    // left hanging.
    manager.savePresetAs ([&] (bool ok) { result = ok ? 1 : 0; });
    EXPECT_EQ (result, 0);
    EXPECT_EQ (manager.getPresetFile(), saved.getFullPathName());

    platform::FolderRequest folderAsked;
    platform::setAsyncFolderChooser (
        [&] (const platform::FolderRequest& request, platform::FileChoice done)
        {
            folderAsked = request;
            // This folder was never created, yet the choice is accepted and stored.
            done (mRoot.getChildFile ("Elsewhere"));
        });
    bool chose = false;
    manager.choosePresetFolder ([&] (bool ok) { chose = ok; });
    EXPECT_TRUE (chose);
    EXPECT_EQ (folderAsked.title, "Please select your preset folder");
    EXPECT_EQ (folderAsked.startingPoint, folder);
    EXPECT_EQ (manager.getPresetFolder(), mRoot.getChildFile ("Elsewhere").getFullPathName());
}

TEST_F (MainTreatmentTest, APresetLoadedWhileAudioRunsSilencesOnlyTheBlocksItHolds)
{
    auto& p = createWithBrowser();
    Preset preset;
    // Filled from the live processor, so the preset is complete and valid, and the edits below are
    // what a load changes.
    p.mpMainTreatment->savePreset (preset);
    preset.values[0][kDescMikingDistance] = 0.75f;
    preset.values[1][kDescEqOnOff] = 1.0f;
    p.prepareToPlay (44100.0, 256);

    std::atomic<bool> stop{false};
    std::atomic<int> silentOutsideLoad{0}, blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            const auto signal = processortest::bandLimitedSignal (256);
            while (!stop)
            {
                // The block is processed in place, so the input has to be copied in again each
                // time.
                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (ch, 0, signal.data(), 256);
                bool suspended;
                {
                    // The same lock the load takes to suspend: the flag cannot change during the block.
                    const juce::ScopedLock lock (p.getCallbackLock());
                    suspended = p.isSuspended();
                    p.processBlock (buffer, midi);
                }
                // A block counts as a fault when it is nearly silent although no load was holding
                // the processor. The first blocks are skipped, as the processing may still be
                // filling up with signal.
                if (!suspended && blocks > 20 && buffer.getMagnitude (0, 256) < 1.0e-4f)
                    ++silentOutsideLoad;
                ++blocks;
                std::this_thread::yield();
            }
        });
    // Waits well past the 20 skipped blocks, so silence is already being counted when the first
    // load starts.
    testhelpers::pumpUntil ([&] { return blocks > 40; });
    for (int k = 0; k < 10; ++k)
    {
        // Alternates between 0.75 and 0.25, so each load really moves the microphone and does not
        // just repeat the current state.
        preset.values[0][kDescMikingDistance] = k % 2 == 0 ? 0.75f : 0.25f;
        ASSERT_TRUE (p.mpMainTreatment->loadPreset (&preset));
        testhelpers::pumpFor (5);
    }
    // Another 40 blocks after the last load catch silence that begins or lingers once loading is
    // over.
    const int target = blocks + 40;
    testhelpers::pumpUntil ([&] { return blocks > target; });
    // The thread uses the processor and this function's locals by reference, so it has to end
    // before they do.
    stop = true;
    audio.join();
    EXPECT_EQ (silentOutsideLoad.load(), 0);
    EXPECT_FALSE (p.isSuspended());
}
} // namespace
