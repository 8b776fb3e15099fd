// The host state chunk: the byte layout a host stores, restoring a processor
// from it (this version's chunks and older layouts), and chunks that are cut
// short, damaged or hostile, which must leave the processor as it was.
#include "support/ProcessorFixture.h"

#include "StateChunkWriter.h"
#include "core/StateChunk.h"
#include "presets/MainTreatment.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
//==============================================================================
using statechunkwriter::Bytes;

// The bytes go in as they are, with no length word in front: a trailer starts right behind the
// search text and runs to the end of the chunk. Returns b, so calls can be chained.
Bytes& appendBlock (Bytes& b, const juce::MemoryBlock& block)
{
    return b.raw (block.getData(), block.getSize());
}

// The memory-block text form read independently of the framework: the byte
// count, a full stop, then six bits per character, least significant first.
std::vector<juce::uint8> decodeBlockText (const std::string& text)
{
    // A character's position here is its six-bit value: '.' is 0, 'A' is 1 and '+' is 63.
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    // The number before the full stop counts bytes, not characters, and sizes the result; the
    // characters after it can carry a few bits more than that.
    const auto count = (size_t)std::stoul (text.substr (0, dot));
    std::vector<juce::uint8> bytes (count, 0);
    size_t bit = 0;
    for (size_t i = dot + 1; i < text.size(); ++i)
    {
        const auto value = alphabet.find (text[i]);
        // The bit position runs on from one character to the next, so a byte can take bits from
        // two of them. In "1.AA" the first A sets bit 0 and the second sets bit 6, which gives
        // 0x41; bits 8 to 11 lie past the single byte and are dropped by the check against count.
        for (int k = 0; k < 6; ++k, ++bit)
            if (((value >> k) & 1) != 0 && bit / 8 < count)
                bytes[bit / 8] = (juce::uint8) (bytes[bit / 8] | (1 << (bit % 8)));
    }
    return bytes;
}

// Comparing bit patterns instead of floats makes the trailer checks exact: 0.0 and -0.0 compare
// equal as floats but differ here.
juce::uint32 bitsOf (float value)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, 4);
    return bits;
}

// Reads word i, not byte i, least significant byte first. The bytes 00 00 80 3F give 0x3F800000,
// the pattern of 1.0f. The casts come before the shifts because a byte would otherwise be promoted
// to a signed int, and a top byte of 0x80 or more does not fit there after a shift by 24.
juce::uint32 wordAt (const std::vector<juce::uint8>& bytes, size_t i)
{
    return (juce::uint32)bytes[4 * i] | ((juce::uint32)bytes[4 * i + 1] << 8) | ((juce::uint32)bytes[4 * i + 2] << 16) |
           ((juce::uint32)bytes[4 * i + 3] << 24);
}

// The trailer as this version writes it, from given arrays.
juce::MemoryBlock trailerFor (int alignMode, const juce::String& hostText, const juce::String& audioText,
                              int hostCount = kNumHostParams, int instances = kMaxChannels, int count = kNumDescriptors)
{
    // The counts are written as given and are not derived from the texts, so a caller can declare
    // one size and carry another. The defaults give 1403 host values and 20 times 73 audio values.
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <extraStateInfo version=\"263172\">"
                              "<global-parameters><user-ir-offset value=\"" +
                              juce::String (alignMode) + "\"/><vandrel-parameters parametersCount=\"" +
                              juce::String (hostCount) + "\">" + hostText +
                              "</vandrel-parameters><audio-parameters instancesCount=\"" + juce::String (instances) +
                              "\" parametersCount=\"" + juce::String (count) + "\">" + audioText +
                              "</audio-parameters></global-parameters></extraStateInfo>";
    // The UTF-8 byte count leaves out the terminator, so the zero byte has to be appended
    // separately.
    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.append ("", 1);
    return block;
}

// A text as a trailer carries it: with its zero byte.
juce::MemoryBlock zeroEnded (const std::string& text)
{
    // The bytes are copied without passing through a juce::String, so a text that is not valid
    // UTF-8 reaches the reader unaltered.
    juce::MemoryBlock block (text.data(), text.size());
    block.append ("", 1);
    return block;
}

// Packs the floats' raw bytes into JUCE's text form, which starts with the byte count: 1403 floats
// give a text that begins with "5612.". The trailer cases rely on that five-character prefix when
// they swap in another size.
juce::String blockTextOf (const std::vector<float>& values)
{
    juce::MemoryBlock block (values.data(), values.size() * sizeof (float));
    return block.toBase64Encoding();
}

// What a restore may change, for comparing a processor before and after.
struct ProcessorState
{
    // Copies of the whole arrays, including the channels beyond the current count: 1403 host
    // values, and 1460 audio values laid out channel after channel.
    std::vector<float> host, audio;
    int numChannels = 0;
    bool pairLinks[kNumPairs] = {};
    bool powerAmpLinked = false;
    int guiSize = 0;
    juce::String presetFile;
    // This one is a global shared by the processors, not a member of one. A test that changes it
    // has to put it back, or the next test starts with its value.
    int alignMode = 0;

    // Takes copies, so the snapshot stays as it was while the processor is loaded again. The
    // browser's filters are not part of it; tests that care about them ask the filter thread.
    explicit ProcessorState (VandrelProcess& p)
        : host (p.mfVandrelParam, p.mfVandrelParam + kNumHostParams),
          audio (&p.mfAudioParam[0][0], &p.mfAudioParam[0][0] + kMaxChannels * kNumDescriptors),
          numChannels (p.miNumChannels), powerAmpLinked (p.mbPowerAmpLinked), guiSize (p.miGuiSize),
          presetFile (p.mpMainTreatment->msPresetFile), alignMode (giUserImpulseAlignMode.load())
    {
        // A plain array cannot be copied in the initialiser list, so the links are taken over one
        // by one.
        for (int k = 0; k < kNumPairs; ++k)
            pairLinks[k] = p.mbPairLinked[(size_t)k];
    }

    // Floats are compared exactly, without a tolerance, because a refused restore must not touch
    // them. A NaN in either array would make a snapshot differ even from itself.
    bool operator== (const ProcessorState& other) const
    {
        return host == other.host && audio == other.audio && numChannels == other.numChannels &&
               std::equal (std::begin (pairLinks), std::end (pairLinks), std::begin (other.pairLinks)) &&
               powerAmpLinked == other.powerAmpLinked && guiSize == other.guiSize && presetFile == other.presetFile &&
               alignMode == other.alignMode;
    }
};

//==============================================================================
class StateChunkTest : public processortest::ProcessorInstancesTest
{
protected:
    void SetUp() override
    {
        ProcessorInstancesTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function but not from this one, so
        // the failure has to be checked before going on.
        if (HasFatalFailure())
            return;
        // Records a notice as "title|text" instead of showing it. The handler holds this fixture's
        // address, so it must be removed before the fixture goes away.
        StateChunk::setMessageBoxHandler ([this] (const juce::String& title, const juce::String& text)
                                          { mMessageBoxes.add (title + "|" + text); });
    }

    // Takes things down in the reverse order of SetUp: the processors go while the handler is
    // still in place, then the handler, which refers to this object, and the base fixture last.
    void TearDown() override
    {
        destroyAll();
        StateChunk::setMessageBoxHandler ({});
        ProcessorInstancesTest::TearDown();
    }

    // Goes through the same entry point a host uses, so the result holds the binary part and the
    // trailer together.
    static juce::MemoryBlock save (VandrelProcess& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Hands over the exact byte count, which lets a test present a chunk that stops in the middle
    // of a field.
    static void load (VandrelProcess& p, const Bytes& bytes)
    {
        p.setStateInformation (bytes.data.data(), bytes.size());
    }

    // The browser's filter commands are taken by its thread.
    static void waitForFilters (VandrelProcess& p, const juce::String& search, bool user, bool online)
    {
        // Waits until the search text and the two filters these tests switch off have their
        // expected values. Without the wait, a save or a check right after a command could still
        // see the earlier settings.
        EXPECT_TRUE (testhelpers::pumpUntil (
            [&]
            {
                return p.mFilterThread.getSearchText() == search && p.mFilterThread.getTypeFilter (2) == user &&
                       p.mFilterThread.getLocationFilter (1) == online;
            }));
    }

    juce::StringArray mMessageBoxes;
};

// The header and the channel blocks of a chunk in this version's layout, with
// descriptor d of channel c set to valueOf (c, d); channel 0 stores firstPath
// as its cabinet path, the others none.
template <typename ValueOf>
Bytes currentLayout (int numChannels, const float globals[3], ValueOf valueOf, bool powerAmpLinked = false,
                     const std::string& firstPath = {})
{
    // The version and the fields not set here keep the writer's defaults.
    statechunkwriter::Layout layout;
    layout.globals.assign (globals, globals + 3);
    layout.powerAmpLinked = powerAmpLinked;
    layout.channels.resize ((size_t)numChannels);
    // Descriptors 0 to 2 are not stored per channel, so descriptor d lands at position d - 3 and a
    // channel holds 70 values.
    for (int c = 0; c < numChannels; ++c)
        for (int d = 3; d < 73; ++d)
            layout.channels[(size_t)c].values.push_back (valueOf (c, d));
    // Needs at least one channel. The bytes returned below stop after the channel blocks, so the
    // caller still has to add the fields that follow.
    layout.channels[0].cabinetPath = firstPath;
    return statechunkwriter::writeUpToChannels (layout);
}

// The fields after the channel blocks: GUI size 1, no preset name, every
// filter on, no search text.
Bytes& withPlainTail (Bytes& b)
{
    // Appends to the caller's own bytes and returns them, so a trailer can be added in the same
    // expression. The first three flags are the type filters 0 to 2, the last two the location
    // filters 0 and 1.
    return b.i32 (1).text ("").flag (true).flag (true).flag (true).flag (true).flag (true).text ("");
}

// The third global is the Arcade value; 0 selects the full simulation, which leaves the stored
// channel count alone. The first two differ, so a swap would show.
const float kSimulationGlobals[3] = {0.25f, 0.75f, 0.0f};

// Two channels with every value 0, behind the globals 0.5, 0.5 and 0; channel
// 0 stores path as its cabinet path.
Bytes twoChannelsStoringPath (const std::string& path)
{
    // The result has no tail yet; callers pass it through withPlainTail before loading it.
    const float globals[3] = {0.5f, 0.5f, 0.0f};
    const auto zero = [] (int, int) { return 0.0f; };
    return currentLayout (2, globals, zero, false, path);
}

//==============================================================================
TEST_F (StateChunkTest, WritesTheBinaryPartFieldByFieldAndTheTrailerOnOneLine)
{
    auto& p = createWithBrowser();
    p.setNumChannels (4, false);

    // Every value distinct and recognisable.
    for (int i = 0; i < kNumHostParams; ++i)
        p.mfVandrelParam[i] = (float)(i % 97) / 97.0f;
    // Host values step in 97ths and audio values in 89ths, so writing one array in place of the
    // other shows up. Channel 1, descriptor 0 gets 73/89.
    for (int c = 0; c < kMaxChannels; ++c)
        for (int d = 0; d < kNumDescriptors; ++d)
            p.mfAudioParam[c][d] = (float)((c * 73 + d) % 89) / 89.0f;
    p.mbPowerAmpLinked = true;
    // Pair 1 is channels 2 and 3; in the chunk its link appears as the flag of channel 2.
    p.mbPairLinked[1] = true;
    p.miGuiSize = 2;
    // The folders are there to be dropped: the chunk is expected to hold the file name alone.
    p.mpMainTreatment->msPresetFile = "/home/user/Presets/Live/My Preset.xml";
    giUserImpulseAlignMode = 2;

    // The four channels cover the ways a path is stored. A named cabinet becomes the cabinet
    // folder plus its name and ".obl", an impulse keeps its own path, and both an empty selection
    // and a cabinet without a name become an empty text.
    CabinetListItem morvenna;
    morvenna.isCabinet = true;
    morvenna.name = "Morvenna";
    p.setCabSelected (morvenna, 0);
    CabinetListItem impulse;
    impulse.isCabinet = false;
    impulse.name = juce::String::fromUTF8 ("Room \xc3\xa9");
    impulse.path = juce::String::fromUTF8 ("/irs/Room \xc3\xa9.wav"); // two bytes for the accented letter
    p.setCabSelected (impulse, 1);
    p.setCabSelected (CabinetListItem(), 2);
    CabinetListItem unnamedCabinet;
    unnamedCabinet.isCabinet = true;
    p.setCabSelected (unnamedCabinet, 3);

    p.mFilterThread.setTypeFilter (2, false);
    p.mFilterThread.setLocationFilter (1, false);
    p.mFilterThread.setSearchText ("Vint");
    // The save below reads the filters from the thread, so they must have arrived first.
    waitForFilters (p, "Vint", false, false);

    Bytes expected;
    // The header is four words: version, channel count, number of globals, and values per channel.
    expected.i32 (0x040404).i32 (4).i32 (3).i32 (70);
    // The globals are host slots 0 to 2, so they follow the same fill pattern as the channel
    // values.
    for (int i = 0; i < 3; ++i)
        expected.f32 ((float)(i % 97) / 97.0f);
    expected.flag (true);
    const std::string paths[4] = {(gsCabinetFolder.get() + "/Morvenna.obl").toStdString(), "/irs/Room \xc3\xa9.wav", "",
                                  ""};
    for (int c = 0; c < 4; ++c)
    {
        // Descriptor d of channel c sits in host slot d + 70 * c. Channel 1, descriptor 3 is slot
        // 73, so 73/97 is expected there.
        for (int d = 3; d < 73; ++d)
            expected.f32 ((float)((d + 70 * c) % 97) / 97.0f);
        // A pair has one flag, stored with its even channel; odd channels go straight from their
        // values to the path.
        if (c % 2 == 0)
            expected.flag (c == 2);
        expected.text (paths[c]);
    }
    expected.i32 (2).text ("My Preset.xml");
    // Type filter 2 and location filter 1 were switched off above, which makes the third and fifth
    // flags false.
    expected.flag (true).flag (true).flag (false).flag (true).flag (false).text ("Vint");

    const auto chunk = save (p);
    // Put back right after the save and ahead of the assertions, since a failing ASSERT leaves the
    // test and would leave 2 behind for others. The chunk already holds the 2.
    giUserImpulseAlignMode = 1;
    // Guards the loop below against reading past the chunk, and makes sure the trailer has at
    // least one byte for back() to look at.
    ASSERT_GT ((int)chunk.getSize(), expected.size());
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    // Stops at the first difference: after one field of a wrong length the bytes behind it are
    // shifted, and further messages would say nothing.
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ ((int)bytes[i], (int)expected.data[(size_t)i]) << "byte " << i;

    // The trailer: one line of XML and its zero byte.
    const std::string trailer (reinterpret_cast<const char*> (bytes) + expected.size(),
                               chunk.getSize() - (size_t)expected.size());
    ASSERT_EQ (trailer.back(), '\0');
    const std::string text = trailer.substr (0, trailer.size() - 1);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    // rfind with start position 0 can match nowhere but at the beginning, so this tests the prefix
    // without searching the whole text.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <extraStateInfo version=\"263172\">", 0), 0u);

    const auto root = juce::parseXML (juce::String::fromUTF8 (text.c_str()));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "extraStateInfo");
    const auto* globals = root->getChildByName ("global-parameters");
    ASSERT_NE (globals, nullptr);
    // The value comes from the time of the save; the global itself has been back at 1 since then.
    EXPECT_EQ (globals->getChildByName ("user-ir-offset")->getStringAttribute ("value"), "2");
    const auto* host = globals->getChildByName ("vandrel-parameters");
    const auto* audio = globals->getChildByName ("audio-parameters");
    ASSERT_NE (host, nullptr);
    ASSERT_NE (audio, nullptr);
    // 1403 is 3 globals plus 20 channels of 70 values. The numbers are written out here, so a
    // change to the constants that alters the stored layout makes the test fail.
    EXPECT_EQ (host->getStringAttribute ("parametersCount"), "1403");
    EXPECT_EQ (audio->getStringAttribute ("instancesCount"), "20");
    EXPECT_EQ (audio->getStringAttribute ("parametersCount"), "73");

    const auto hostWords = decodeBlockText (host->getAllSubText().toStdString());
    ASSERT_EQ (hostWords.size(), 1403u * 4);
    // Covers the channels beyond the four in use as well: the binary part leaves them out and the
    // trailer carries them.
    for (size_t i = 0; i < 1403; ++i)
        ASSERT_EQ (wordAt (hostWords, i), bitsOf (p.mfVandrelParam[i])) << "host value " << i;
    const auto audioWords = decodeBlockText (audio->getAllSubText().toStdString());
    ASSERT_EQ (audioWords.size(), 20u * 73 * 4);
    // Word i belongs to channel i / 73 and descriptor i % 73; word 75 is channel 1, descriptor 2.
    for (size_t i = 0; i < 20 * 73; ++i)
        ASSERT_EQ (wordAt (audioWords, i), bitsOf (p.mfAudioParam[i / 73][i % 73])) << "audio value " << i;
}

//==============================================================================
struct RoundTripCase
{
    const char* name;
    int numChannels;
    bool arcade;
    bool linkPairs;
    bool powerAmpLinked;
};

TEST_F (StateChunkTest, ARestoredProcessorWritesTheSameChunkAgain)
{
    const RoundTripCase cases[] = {
        {"two channels", 2, false, false, false},
        {"six channels, linked pairs", 6, false, true, false},
        {"twenty channels, power amps linked", 20, false, true, true},
        {"arcade", 2, true, false, false},
    };
    // The file has to exist, because a stored impulse path with no file behind it is put aside for
    // later instead of being selected.
    const auto wav = makeFile ("irs/Studio Room.wav");

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        auto& a = createWithBrowser();
        a.setNumChannels (tc.numChannels, false);
        // The distance and level change with the channel, so a block restored into the wrong
        // channel would show: channel 3 gets a distance of about 0.13 and a level of about 0.56.
        for (int c = 0; c < tc.numChannels; ++c)
        {
            a.setParameter (hostIndexOf (c, 12), 0.1f + 0.01f * (float)c); // distance
            a.setParameter (hostIndexOf (c, 37), 0.3f);                    // reverb delay
            a.setParameter (hostIndexOf (c, 71), 0.5f + 0.02f * (float)c); // level
        }
        // Channels beyond the count keep their values too, their cabinet
        // included, and come back with them.
        for (int c = tc.numChannels; c < kMaxChannels; ++c)
        {
            a.setParameter (hostIndexOf (c, 10), 0.001f);
            a.setParameter (hostIndexOf (c, 12), 0.6f - 0.01f * (float)c);
            a.setParameter (hostIndexOf (c, 72), 0.25f);
        }
        a.setParameter (0, 0.4f);
        a.setParameter (1, 0.6f);

        // Channel 0 plays the second built-in cabinet, channel 1 a user impulse
        // file, the others the first built-in cabinet.
        a.setParameter (hostIndexOf (0, 10), 0.001f);
        a.findCabSelectedToLoad (0);
        const int index = a.loadUserImpulse (wav.getFullPathName(), 1);
        // The two catalogue cabinets take indices 0 and 1, so the impulse must be 2. The value
        // 0.002 set next depends on that.
        ASSERT_EQ (index, 2);
        a.setParameter (hostIndexOf (1, 10), 0.002f);
        a.findCabSelectedToLoad (1);

        // Links the odd pairs: pair 1 for six channels, pairs 1, 3, 5, 7 and 9 for twenty. Leaving
        // the even ones unlinked shows whether a flag lands on the right pair.
        if (tc.linkPairs)
            for (int k = 1; k < tc.numChannels / 2; k += 2)
                a.mbPairLinked[(size_t)k] = true;
        a.mbPowerAmpLinked = tc.powerAmpLinked;
        a.miGuiSize = 0;
        a.mpMainTreatment->msPresetFile = "/presets/Crunch.xml";
        a.mFilterThread.setTypeFilter (2, false);
        a.mFilterThread.setSearchText ("Cal");
        waitForFilters (a, "Cal", false, true);
        if (tc.arcade)
            a.setParameter (2, 1.0f);

        const auto first = save (a);

        auto& b = createWithBrowser();
        b.setStateInformation (first.getData(), (int)first.getSize());
        // The second save below would write the old filters if it ran before the thread had taken
        // the restored ones.
        waitForFilters (b, "Cal", false, true);
        EXPECT_EQ (b.miNumChannels, tc.numChannels);
        EXPECT_EQ (b.getCabSelected (0).name, "Morvenna");
        EXPECT_EQ (b.getCabSelected (1).path, wav.getFullPathName());
        // The folder is gone after the restore, yet the second chunk can still be identical
        // because the name alone is stored.
        EXPECT_EQ (b.mpMainTreatment->msPresetFile, "Crunch.xml");
        // The GUI size 0 set on the first processor corresponds to a ratio of one half.
        EXPECT_EQ (b.mfGuiSizeRatio, 0.5f);

        // Compares the chunks byte for byte, so a field that is lost, rounded or reordered on the
        // way in or out shows, even one without a check of its own above.
        const auto second = save (b);
        EXPECT_TRUE (first == second) << "the chunks differ: " << first.getSize() << " and " << second.getSize()
                                      << " bytes";
        EXPECT_TRUE (ProcessorState (a).host == ProcessorState (b).host);
        // Ends the life of both processors; the references a and b must not be used past this
        // point. Clearing the catalogue lets the next case count its cabinet indices from 0 again.
        destroyAll();
        clearCabinetCatalogue();
    }
}

//==============================================================================
// Older layouts: no header counts below 0x30300 (two globals, 38 values per
// channel), fewer fields at the end the older the version.
Bytes oldLayout (int version, int numChannels, float inputLevel, bool withGuiSize, const std::string* presetName,
                 float microphone)
{
    // Fills the channels with 0.05 first, so descriptors that are not set below have a known value
    // to check for.
    auto layout = statechunkwriter::plainLayout (version, numChannels, 0.05f);
    layout.globals = {inputLevel, 0.5f};
    layout.powerAmpLinked = true;
    // Set for every version; the writer decides by the version whether the field goes into the
    // bytes.
    layout.guiSize = 2;
    if (presetName != nullptr)
        layout.presetName = *presetName;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = layout.channels[(size_t)c];
        channel.values[11 - 2] = microphone; // the values start at descriptor 2
        channel.values[12 - 2] = 0.2f + 0.1f * (float)c;
        // Channel 2 carries the flag of pair 1.
        channel.pairLinked = c == 2;
    }
    auto bytes = statechunkwriter::write (layout);
    // The caller's idea of which fields a version has must agree with the writer's. Otherwise a
    // case could pass while testing another layout than its name says.
    EXPECT_EQ (withGuiSize, statechunkwriter::hasChannelBlocks (version));
    EXPECT_EQ (presetName != nullptr, statechunkwriter::hasPresetName (version));
    return bytes;
}

// A microphone value is its slot divided by 8, so 0.125 is slot 1 and 1.0 is slot 8. The restored
// microphone is compared in the cases that restore the channels.
struct OldVersionCase
{
    int version;
    float storedMicrophone, restoredMicrophone;
    bool channelsRestored, guiSizeRestored, presetRestored;
};

TEST_F (StateChunkTest, OlderLayoutsAreReadByTheirVersion)
{
    const OldVersionCase cases[] = {
        // Below 0x30200 the microphone is renumbered: slot 1 was 0, slot 0 was 7.
        {0x30100, 0.125f, 0.0f, true, true, true},     // renumbered
        {0x30100, 0.0f, 0.875f, true, true, true},     // renumbered
        {0x30100, 1.0f, 0.125f, true, true, true},     // renumbered, the last slot
        {0x30200, 0.125f, 0.125f, true, true, true},   // as stored from here on
        {0x30210, 0.25f, 0.25f, true, true, true},     // the last layout without filters
        {0x30001, 0.25f, 0.375f, true, true, false},   // ends with the GUI size
        {0x20016, 0.25f, 0.625f, false, false, false}, // ends after the power-amp link
    };
    const std::string preset = "Old Preset.xml";

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (tc.version).toStdString() + " microphone " +
                      std::to_string (tc.storedMicrophone));
        auto& p = createWithBrowser();
        // The chunk stores 2, so a size of 1 afterwards means the field was not read.
        p.miGuiSize = 1;
        p.setParameter (2, 1.0f); // Arcade mode, as a new instance starts
        // Taken after the two settings above and before the load, to be the reference for values
        // an old layout does not carry.
        const auto before = ProcessorState (p);
        // A preset name exists in versions above 0x30001, and the GUI size and channel blocks in
        // those above 0x20016; oldLayout checks both limits against the writer.
        const bool hasPreset = tc.version > 0x30001;
        load (p, oldLayout (tc.version, 4, 0.3f, tc.version > 0x20016, hasPreset ? &preset : nullptr,
                            tc.storedMicrophone));

        // Globals and the power-amp link in every layout; no Arcade value,
        // so the full simulation.
        EXPECT_EQ (p.mfVandrelParam[0], 0.3f);
        EXPECT_TRUE (p.mbPowerAmpLinked);
        EXPECT_EQ (p.mfVandrelParam[2], 0.0f);
        // The count comes from the header, so it is taken over even when the channel values are
        // not.
        EXPECT_EQ (p.miNumChannels, 4);

        if (tc.channelsRestored)
        {
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_EQ (p.mfVandrelParam[hostIndexOf (c, 12)], 0.2f + 0.1f * (float)c) << "channel " << c;
                EXPECT_EQ (p.mfVandrelParam[hostIndexOf (c, 11)], tc.restoredMicrophone) << "channel " << c;
                // Descriptor 39 is the last of the 38 stored values, which start at descriptor 2.
                // A reader off by one position would miss it.
                EXPECT_EQ (p.mfVandrelParam[hostIndexOf (c, 39)], 0.05f) << "channel " << c;
                // Descriptor 40 is not in the old layout.
                EXPECT_EQ (p.mfVandrelParam[hostIndexOf (c, 40)], before.host[(size_t)hostIndexOf (c, 40)]);
            }
            EXPECT_TRUE (p.mbPairLinked[1]);
        }
        else
        {
            // Channel 0 has 0.2 in the layout's values for this descriptor, so the old value shows
            // that none was applied.
            EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 12)], before.host[(size_t)hostIndexOf (0, 12)]);
            EXPECT_FALSE (p.mbPairLinked[1]);
        }
        EXPECT_EQ (p.miGuiSize, tc.guiSizeRestored ? 2 : 1);
        EXPECT_EQ (p.mpMainTreatment->msPresetFile, tc.presetRestored ? juce::String (preset) : juce::String());

        destroyAll();
        clearCabinetCatalogue();
    }
}

TEST_F (StateChunkTest, MoreChannelsThanAnInstanceHasAreReadPastWithANotice)
{
    auto& p = createWithBrowser();
    // Descriptor 12 holds a hundredth of the channel number, which tells the last channel kept,
    // 19, from the two that are dropped.
    auto chunk =
        currentLayout (22, kSimulationGlobals, [] (int c, int d) { return d == 12 ? 0.01f * (float)c : 0.5f; });
    chunk.i32 (2).text ("After.xml").flag (true).flag (true).flag (true).flag (true).flag (true).text ("");
    load (p, chunk);

    // One notice for the load, not one for each extra channel. ASSERT is needed because the next
    // check reads the first entry.
    ASSERT_EQ (mMessageBoxes.size(), 1);
    EXPECT_EQ (mMessageBoxes[0],
               "Unsupported number of cabinets|Your project contains an instance of Orbalune that uses 22 cabinets.\n"
               " Since version 4.3.6 the maximum number of cabinets per instance is limited to 20.\n"
               " The extra cabinets will be ignored in order to load your DAW project.");
    EXPECT_EQ (p.miNumChannels, 20);
    // 0.01f times 19 need not round to the same float as 0.19f, so this comparison allows a few
    // units in the last place.
    EXPECT_FLOAT_EQ (p.mfVandrelParam[hostIndexOf (19, 12)], 0.19f);
    // The fields after the two extra blocks are read where they are.
    EXPECT_EQ (p.miGuiSize, 2);
    EXPECT_EQ (p.mpMainTreatment->msPresetFile, "After.xml");
}

TEST_F (StateChunkTest, AnArcadeChunkConvertsTheChannelsAndRebuildsTheEditor)
{
    auto& p = createWithBrowser();
    const auto config = VandrelProcess::getConfigFile();
    // With the file deleted and the flag cleared beforehand, finding them afterwards proves that
    // the load itself produced them.
    config.deleteFile();
    p.mbEditorRebuildPending = false;

    const float arcade[3] = {0.5f, 0.5f, 1.0f};
    // Four channels are stored, but Arcade mode works with two, so the count checked below comes
    // from the conversion and not from the header.
    auto chunk = currentLayout (4, arcade, [] (int, int) { return 0.5f; });
    load (p, withPlainTail (chunk));

    EXPECT_EQ (p.mfVandrelParam[2], 1.0f);
    EXPECT_EQ (p.miNumChannels, 2);
    EXPECT_TRUE (p.mbEditorRebuildPending);
    EXPECT_TRUE (config.existsAsFile());
}

TEST_F (StateChunkTest, CabinetPathsChooseACabinetOnlyForALowerCaseDataFileExtension)
{
    auto& p = createWithBrowser();
    const auto folder = gsCabinetFolder.get();
    for (const char* extension : {".obl", ".OBL"})
    {
        SCOPED_TRACE (extension);
        // Both rounds use the same processor. Without this reset the second would start at the
        // 0.001 left by the first, and an unchanged cabinet could not be told from a chosen one.
        p.setParameter (hostIndexOf (0, 10), 0.0f);
        p.mOblFilesToLoadAfterValidation.clear();
        auto chunk = twoChannelsStoringPath ((folder + "/Morvenna" + extension).toStdString());
        load (p, withPlainTail (chunk));

        if (juce::String (extension) == ".obl")
        {
            EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 10)], 0.001f);
            EXPECT_EQ (p.getCabSelected (0).name, "Morvenna");
            EXPECT_TRUE (p.mOblFilesToLoadAfterValidation.isEmpty());
        }
        else
        {
            // A user impulse path that does not exist: kept for later, the
            // channel's cabinet unchanged.
            EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 10)], 0.0f);
            // Has to stop the test on failure, because the next line reads entry 0.
            ASSERT_EQ (p.mOblFilesToLoadAfterValidation.size(), 1);
            EXPECT_EQ (p.mOblFilesToLoadAfterValidation[0].file, folder + "/Morvenna.OBL");
        }
    }
}

TEST_F (StateChunkTest, AMovedUserImpulseIsFoundAgainBelowTheUserImpulseFolder)
{
    auto& p = createWithBrowser();
    const auto moved = makeFile ("current/IR/Amps/Cab.wav");
    // Must be set before the load, since the search for a missing file starts from this folder.
    p.setUserImpulseFolder (mRoot.getChildFile ("current/IR").getFullPathName());

    // Channel 0's path as an older session stored it, on another computer.
    auto chunk = twoChannelsStoringPath ("D:\\Music\\Impulses\\Amps\\Cab.wav");
    load (p, withPlainTail (chunk));

    ASSERT_EQ (p.mUserImpulses[0].size(), 1);
    EXPECT_EQ (p.mUserImpulses[0][0].CabPath, moved.getFullPathName());
    EXPECT_EQ (p.mUserImpulses[0][0].CabType, kCabTypeWav);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 10)], 0.002f); // after the two catalogue cabinets
    EXPECT_EQ (p.getCabSelected (0).path, moved.getFullPathName());
}

TEST_F (StateChunkTest, ALongPresetNameEndsTheRestoreBeforeTheFiltersAndTheTrailer)
{
    auto& p = createWithBrowser();
    p.mFilterThread.setSearchText ("kept");
    // The search text must have reached the thread before the load; otherwise finding it later
    // would not show that the load left it alone.
    waitForFilters (p, "kept", true, true);
    p.mfAudioParam[5][12] = 0.77f; // a channel the binary part does not restore

    auto chunk = currentLayout (2, kSimulationGlobals, [] (int, int) { return 0.25f; });
    // The name has 101 characters. The fields behind it are well formed and all differ from the
    // current settings, so reading on would be visible.
    chunk.i32 (0).text (std::string (101, 'x')).flag (false).flag (false).flag (false).flag (false).flag (false);
    chunk.text ("lost");
    // A complete trailer that would set the audio value above to 0.5 if it were read.
    appendBlock (chunk, trailerFor (1, blockTextOf (std::vector<float> (1403, 0.5f)),
                                    blockTextOf (std::vector<float> (1460, 0.5f))));
    load (p, chunk);

    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (1, 12)], 0.25f); // read before the name
    // The GUI size comes before the name and is therefore still taken over: this restore stops
    // part-way, unlike one from a malformed chunk, which applies nothing.
    EXPECT_EQ (p.miGuiSize, 0);
    EXPECT_EQ (p.mpMainTreatment->msPresetFile, "");
    // Filter commands take effect later on another thread, so a wrongly sent one gets time to
    // arrive before the checks.
    testhelpers::pumpFor (50);
    EXPECT_EQ (p.mFilterThread.getSearchText(), "kept");
    EXPECT_TRUE (p.mFilterThread.getTypeFilter (0));
    EXPECT_EQ (p.mfAudioParam[5][12], 0.77f);
}

//==============================================================================
// Chunks that are cut short or damaged in the binary part change nothing.
struct BadChunkCase
{
    const char* name;
    Bytes bytes;
};

TEST_F (StateChunkTest, MalformedChunksAreRejectedAndChangeNothing)
{
    auto& p = createWithBrowser();
    // Four channels here against two in the chunk, so even a restore that got no further than the
    // count would change the snapshot.
    p.setNumChannels (4, false);
    const float globals[3] = {0.1f, 0.9f, 0.0f};
    // The chain returns a reference to a temporary, but auto makes a copy of it, so valid owns its
    // bytes.
    const auto valid = currentLayout (2, globals, [] (int, int) { return 0.3f; })
                           .i32 (2)
                           .text ("Name.xml")
                           .flag (false)
                           .flag (false)
                           .flag (false)
                           .flag (false)
                           .flag (false)
                           .text ("search");

    // Returns a copy of the valid chunk with one word overwritten, least significant byte first.
    // The conversion to unsigned gives a negative value its two's complement bytes: -5 becomes FB
    // FF FF FF.
    auto withWord = [&valid] (size_t at, juce::int32 value)
    {
        Bytes b = valid;
        for (int k = 0; k < 4; ++k)
            b.data[at + (size_t)k] = (juce::uint8) (((juce::uint32)value >> (8 * k)) & 0xFF);
        return b;
    };
    // Skips the 16 header bytes, three globals, the power-amp flag, 70 values and the pair flag of
    // channel 0, which makes 310.
    const size_t firstPathLength = 16 + 12 + 1 + 70 * 4 + 1;

    // Offsets 0, 4, 8 and 12 are the version, channel count, global count and value count. The
    // search text's length word lies 10 bytes before the end, 4 for itself and 6 for "search"; 11
    // claims more than those 6.
    std::vector<BadChunkCase> cases = {
        {"four bytes", Bytes().i32 (0x040404)},
        {"version 0", withWord (0, 0)},
        {"negative version", withWord (0, -5)},
        {"version beyond any packed version", withWord (0, 0x7FFFFFFF)},
        {"no channels", withWord (4, 0)},
        {"negative channel count", withWord (4, -2)},
        {"huge channel count", withWord (4, 0x7FFFFFFF)},
        {"more channel blocks than bytes", withWord (4, 1000)},
        {"negative global count", withWord (8, -1)},
        {"huge value count", withWord (12, 100000)},
        {"cabinet path longer than the chunk", withWord (firstPathLength, 0x7FFFFFF0)},
        {"search text longer than the chunk", withWord ((size_t)valid.size() - 10, 11)},
    };
    // Every cut inside the binary part.
    for (int length = 1; length < valid.size(); ++length)
    {
        Bytes cut = valid;
        cut.data.resize ((size_t)length);
        cases.push_back ({"cut", cut});
    }

    // One snapshot serves for the whole list, since no case may change the processor; a case that
    // did would also make those after it fail.
    const auto before = ProcessorState (p);
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (std::string (tc.name) + ", " + std::to_string (tc.bytes.size()) + " bytes");
        // Taken anew for each case, so the message must come from this load and not from an
        // earlier one.
        const testhelpers::LogMark mark;
        load (p, tc.bytes);
        EXPECT_TRUE (ProcessorState (p) == before);
        EXPECT_TRUE (mark.since().contains ("not restored")) << mark.since();
    }

    // Nothing at all.
    p.setStateInformation (nullptr, 0);
    // The pointer is good and the size is negative, so the size has to be checked by itself.
    p.setStateInformation (valid.data.data(), -3);
    EXPECT_TRUE (ProcessorState (p) == before);
    // A refused load must also leave the loading state, or the processor would go on behaving as
    // if a restore were under way.
    EXPECT_FALSE (p.isLoadingState());

    // The valid chunk itself is restored.
    load (p, valid);
    // Shows that the refusals above were due to the damage and not to something in the chunk they
    // were all made from.
    EXPECT_EQ (p.miNumChannels, 2);
    EXPECT_EQ (p.mfVandrelParam[0], 0.1f);
}

TEST_F (StateChunkTest, ValuesThatAreNotFiniteOrOutOfRangeAreCorrected)
{
    auto& p = createWithBrowser();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float globals[3] = {nan, 7.0f, 0.0f};
    // Needed as the reference for values that are not finite: these keep what the processor had,
    // while finite ones are clamped to 0 to 1.
    const auto before = ProcessorState (p);
    const testhelpers::LogMark mark;
    auto chunk = currentLayout (2, globals,
                                [=] (int c, int d)
                                {
                                    if (c == 0 && d == 12)
                                        return inf;
                                    if (c == 0 && d == 13)
                                        return -3.0f;
                                    return 0.5f;
                                });
    load (p, withPlainTail (chunk));

    EXPECT_EQ (p.mfVandrelParam[0], before.host[0]); // left out
    // 7.0 is finite, so it is clamped to the upper end; in the same way the -3.0 of descriptor 13
    // ends up as 0.
    EXPECT_EQ (p.mfVandrelParam[1], 1.0f);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 12)], before.host[(size_t)hostIndexOf (0, 12)]);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 13)], 0.0f);
    EXPECT_TRUE (mark.since().contains ("were corrected"));
}

//==============================================================================
// The trailer: read when it parses, its damage never spreads to the values
// the binary part restored.
struct TrailerCase
{
    const char* name;
    juce::MemoryBlock trailer;
    bool hostValuesFromTrailer; // otherwise the binary part's
    // Text the log must contain; an empty one means that the log is not checked for this case.
    const char* logged;
};

TEST_F (StateChunkTest, TheTrailerRestoresRawValuesAndItsDamageIsContained)
{
    std::vector<float> hostValues (1403, 0.625f);
    // Host slots 0 to 2 are the globals. Left at 0.625, slot 2 would give the Arcade value
    // something other than the 0 in the binary part.
    std::copy (std::begin (kSimulationGlobals), std::end (kSimulationGlobals), hostValues.begin());
    const std::vector<float> audioValues (1460, 0.375f);
    const auto hostText = blockTextOf (hostValues);
    const auto audioText = blockTextOf (audioValues);
    // Ten floats, 40 bytes, used at the end under a count that promises far more.
    const auto shortHost = blockTextOf (std::vector<float> (10, 0.625f));

    // 200000 opening tags with none closed. A reader that goes one call deeper per level would
    // need as many stack frames, so the depth has to be limited.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";

    // The bytes FF and FE do not occur in valid UTF-8. substring (5) removes the leading "5612."
    // so that another size can take its place. The trailer without user-ir-offset parses, but its
    // host values are not applied.
    const TrailerCase cases[] = {
        {"complete", trailerFor (2, hostText, audioText), true, ""},
        {"garbage", zeroEnded ("<<<not xml>>"), false, "does not parse"},
        {"not UTF-8", zeroEnded ("<extraStateInfo \xff\xfe/>"), false, "not UTF-8"},
        {"nested too deeply", zeroEnded (deep), false, "nested too deeply"},
        {"without user-ir-offset",
         zeroEnded ("<extraStateInfo><global-parameters><vandrel-parameters parametersCount=\"1403\">" +
                    hostText.toStdString() + "</vandrel-parameters></global-parameters></extraStateInfo>"),
         false, ""},
        {"size beyond any trailer", trailerFor (1, "99999999999." + hostText.substring (5), audioText), false,
         "not a memory block text"},
        {"negative size", trailerFor (1, "-4." + hostText.substring (5), audioText), false, "not a memory block text"},
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        auto& p = createWithBrowser();
        const int alignBefore = giUserImpulseAlignMode.load();
        // The binary part stores 0.25 where the trailer has 0.625, so a value read back tells
        // which of the two set it last.
        auto chunk = currentLayout (2, kSimulationGlobals, [] (int, int) { return 0.25f; });
        appendBlock (withPlainTail (chunk), tc.trailer);
        const testhelpers::LogMark mark;
        load (p, chunk);

        // Slot 82, in a channel that both the binary part and the trailer carry.
        const int probe = hostIndexOf (1, 12);
        EXPECT_EQ (p.mfVandrelParam[probe], tc.hostValuesFromTrailer ? 0.625f : 0.25f);
        if (tc.hostValuesFromTrailer)
        {
            // Channel 3 is not among the two in the binary part, so this value can have come from
            // nowhere but the trailer.
            EXPECT_EQ (p.mfAudioParam[3][40], 0.375f);
            EXPECT_EQ (giUserImpulseAlignMode.load(), 2);
            // The cabinet values stay as the cabinet step set them.
            EXPECT_EQ (p.mfVandrelParam[hostIndexOf (0, 10)], 0.0f);
            EXPECT_NE (p.mfAudioParam[0][10], 0.375f);
        }
        else
        {
            EXPECT_EQ (giUserImpulseAlignMode.load(), alignBefore);
        }
        if (*tc.logged != 0)
        {
            EXPECT_TRUE (mark.since().contains (tc.logged)) << mark.since();
        }
        // Each case starts from a new processor and catalogue, so values from the complete trailer
        // cannot pass for the result of a damaged one.
        destroyAll();
        clearCabinetCatalogue();
        giUserImpulseAlignMode = 1;
    }

    // A text that carries fewer words than it counts sets only those it carries.
    auto& p = createWithBrowser();
    auto chunk = currentLayout (2, kSimulationGlobals, [] (int, int) { return 0.25f; });
    // Declares 5612 bytes, enough for 1403 values, but carries 40. Slots 0 to 9 take the trailer's
    // values; slot 82 lies beyond them and keeps the 0.25 of the binary part.
    appendBlock (withPlainTail (chunk),
                 trailerFor (1, "5612." + shortHost.fromFirstOccurrenceOf (".", false, false), audioText));
    load (p, chunk);
    EXPECT_EQ (p.mfVandrelParam[5], 0.625f);
    EXPECT_EQ (p.mfVandrelParam[hostIndexOf (1, 12)], 0.25f);
}

//==============================================================================
// A trailer that declares a document type is refused before it is parsed: the
// XML parser expands the entities such a declaration defines, and one that
// refers to itself grows without end.
TEST_F (StateChunkTest, ATrailerDeclaringADocumentTypeIsRefusedAndChangesNothing)
{
    // A trailer that would otherwise be read (alignment 2), with its entity
    // used; and a self-referring entity that must never reach the parser.
    const std::string readable = "<extraStateInfo version=\"263172\"><global-parameters>"
                                 "<user-ir-offset value=\"&two;\"/></global-parameters></extraStateInfo>";
    // The last case puts the declaration in lower case behind the XML declaration, so neither a
    // match on capitals nor a look at the first characters alone would find it.
    struct Case
    {
        const char* name;
        std::string text;
    } const cases[] = {
        {"self-referring entity", "<!DOCTYPE r [<!ENTITY a \"&?a;\">]><r>&a;</r>"},
        {"declared entity", "<!DOCTYPE extraStateInfo [<!ENTITY two \"2\">]>" + readable},
        {"lower case, after the XML declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!doctype extraStateInfo [<!ENTITY two \"2\">]>" + readable},
    };

    auto& p = createWithBrowser();
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        // Set before the snapshot, which includes it. It differs from the 2 that the readable
        // trailer stands for once its entity is expanded, so applying that trailer would show.
        giUserImpulseAlignMode = 1;
        const ProcessorState before (p);
        const testhelpers::LogMark mark;
        // Called directly, without a binary part in front, so a change in the snapshot could come
        // from the trailer alone.
        StateChunk::readTrailer (p, zeroEnded (tc.text));
        EXPECT_TRUE (ProcessorState (p) == before);
        EXPECT_TRUE (mark.since().contains ("declares a document type and is left out")) << mark.since();
    }
    giUserImpulseAlignMode = 1;
}
} // namespace
