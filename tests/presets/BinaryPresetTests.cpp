// The readers of the older binary preset files, fed files written from their layout.
#include "support/PresetFixtures.h"

#include "core/ParameterTables.h"
#include "platform/MessageBoxes.h"
#include "presets/BinaryPreset.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using presetfixtures::BinaryInstance;

// Gives each test its own folder and collects message boxes in mAlerts, so a refused file can be
// checked for its message without a window opening.
class BinaryPresetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder has to be made in the next step
        // before files can be written into it.
        mFolder = juce::File::createTempFile ("binary-presets");
        mFolder.createDirectory();
        platform::setMessageBoxPresenter ([this] (const juce::String& title, const juce::String& text)
                                          { mAlerts.add (title + ": " + text); });
    }
    void TearDown() override
    {
        // The presenter captured this, so it must be cleared before the fixture is destroyed.
        platform::setMessageBoxPresenter ({});
        mFolder.deleteRecursively();
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& data) const
    {
        auto file = mFolder.getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    juce::File mFolder;
    juce::StringArray mAlerts;
};

// Works on a copy, so the caller's block keeps its size. Shrinking cuts the end off and growing
// adds zero bytes.
juce::MemoryBlock resized (juce::MemoryBlock data, size_t size)
{
    data.setSize (size, true);
    return data;
}

TEST_F (BinaryPresetFile, BinaryVdrKindsAreReadOrRefusedByTheirSize)
{
    const BinaryInstance single{{{10, 1}, {11, 0}, {273, 3}, {301, 64}, {300, 95}}, "Caldora", "C:\\IR\\"};
    const auto kind1 = presetfixtures::binaryVdrKind1 (2, single);
    const auto kind2 = presetfixtures::binaryVdrKind2 (2, single);
    // Byte 1 holds the kind. Changing it alone keeps the valid 145 bytes of kind 1, so the refusal
    // can come from nothing but the unknown kind.
    auto kind7 = kind1;
    kind7[1] = 7;
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        bool accepted;
        bool alerted;
    };
    // Kinds 1 and 2 have one exact size, and a wrong one is refused with a message. A bad count in
    // kind 3, an unknown kind and a file too short to hold a kind are refused silently. The count
    // of 21 comes with its full 2 + 21 * 1322 = 27764 bytes, so the limit refuses it and not a
    // lack of data. 0xf0 is -16 as a signed byte.
    const Case cases[] = {
        {"kind 1 of 145 bytes", kind1, true, false},
        {"kind 1 of 144 bytes", resized (kind1, 144), false, true},
        {"kind 1 of 146 bytes", resized (kind1, 146), false, true},
        {"kind 2 of 1617 bytes", kind2, true, false},
        {"kind 2 of 1616 bytes", resized (kind2, 1616), false, true},
        {"kind 3 with a count of 0", presetfixtures::binaryVdrKind3 (3, {0, 60, 60, 0}, {single}), false, false},
        {"kind 3 with a count of 21",
         resized (presetfixtures::binaryVdrKind3 (3, {0, 60, 60, 21}, {single}), 2 + 21 * 1322), false, false},
        {"kind 3 counting more instances than the file holds",
         presetfixtures::binaryVdrKind3 (3, {0, 60, 60, 4}, {single, single}), false, false},
        {"kind 3 with a negative count", presetfixtures::binaryVdrKind3 (3, {0, 60, 60, 0xf0}, {single}), false, false},
        {"kind 7", kind7, false, false},
        {"one byte", juce::MemoryBlock (1, true), false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mAlerts.clear();
        BinaryPreset image;
        const auto file = write ("old.vdr", c.data);
        EXPECT_EQ (image.readBinaryVdr (file), c.accepted);
        // A refused read must leave the image marked untouched, since loading a preset relies on
        // that mark to turn it away.
        EXPECT_EQ (image.untouched, !c.accepted);
        EXPECT_EQ (mAlerts.size() == 1, c.alerted) << mAlerts.joinIntoString ("|");
        if (c.alerted)
        {
            EXPECT_EQ (mAlerts[0], "Preset: Cannot read file: " + file.getFullPathName());
        }
    }

    // A file that does not exist is reported like one of the wrong size, unlike the silent
    // refusals above.
    mAlerts.clear();
    BinaryPreset missing;
    EXPECT_FALSE (missing.readBinaryVdr (mFolder.getChildFile ("none.vdr")));
    EXPECT_EQ (mAlerts.size(), 1);
}

TEST_F (BinaryPresetFile, FieldsBecomeNormalisedValuesByTheirCodes)
{
    struct Case
    {
        const char* name;
        std::map<int, int> fields;
        int code;
        float value;
    };
    // The expected step is searched for in the table, so the test holds if the table's spacing
    // changes. The comparison is strict, so the first of two equally near entries wins.
    const float tableStep95 = []
    {
        // The index of 0 dB in the level table.
        int index = 0;
        for (int i = 0; i < kNumSteps; ++i)
            if (std::abs (gStepTableLevelDb[i]) < std::abs (gStepTableLevelDb[index]))
                index = i;
        return (float)index / 127.0f;
    }();
    // Raw values are divided by the highest step of their field: 21 of 63 for the threshold, 4 of
    // 8 for tube model 5 after it became 4. Pan needs its own rule, as 63/127 is 0.496 and 64/127
    // is 0.504, yet both must give exactly 0.5. A level is the raw value minus 95 in dB, so 0 is
    // -95 dB and 107 is +12 dB, and the nearest table step is taken.
    const Case cases[] = {
        {"tube model 0 is its partner 1", {{11, 0}}, 11, 1.0f / 8},
        {"tube model 5 is its partner 4", {{11, 5}}, 11, 4.0f / 8},
        {"a tube model beyond the table stays", {{11, 8}}, 11, 1.0f},
        {"0xff holds no value", {{274, 0xff}}, 274, -1.0f},
        {"pan 63 is the centre", {{301, 63}}, 301, 0.5f},
        {"pan 64 is the centre", {{301, 64}}, 301, 0.5f},
        {"pan 127 is right", {{301, 127}}, 301, 1.0f},
        {"level 95 is 0 dB", {{300, 95}}, 300, tableStep95},
        {"level 0 (-95 dB) is nearer the second step", {{300, 0}}, 300, 1.0f / 127},
        {"level 107 is the table's top", {{300, 107}}, 300, 1.0f},
        {"threshold over 63", {{293, 21}}, 293, 21.0f / 63},
        {"pair link", {{306, 1}}, 306, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BinaryPreset image;
        ASSERT_TRUE (
            image.readBinaryVdr (presetfixtures::binaryVdrKind2 (3, BinaryInstance{c.fields, "Cab", ""}), "kind2"));
        EXPECT_FLOAT_EQ (image.getLevelValue (0, c.code), c.value);
    }
}

TEST_F (BinaryPresetFile, NamesAndPathsAreReadWithinTheirFields)
{
    BinaryPreset image;
    ASSERT_TRUE (image.readBinaryVdr (
        presetfixtures::binaryVdrKind2 (3, BinaryInstance{{{272, 1}}, "Amps/My Cab", "D:/IR/Old\\"}), "kind2"));
    juce::String name, path;
    // The slash in the name stays as it is, while those in the path below become backslashes.
    EXPECT_EQ (image.getCabinetName (0, name), 1);
    EXPECT_EQ (name, "Amps/My Cab");
    EXPECT_TRUE (image.getImpulsePath (0, path));
    EXPECT_EQ (path, "D:\\IR\\Old\\");

    // Kind 1 has a 32-byte name and no path.
    BinaryPreset old;
    // The name of 40 characters overfills its 32 bytes and leaves no terminating zero, so the
    // reader has to stop at the field's end by itself.
    ASSERT_TRUE (old.readBinaryVdr (
        presetfixtures::binaryVdrKind1 (1, BinaryInstance{{}, juce::String::repeatedString ("n", 40), "x"}), "k1"));
    old.getCabinetName (0, name);
    EXPECT_EQ (name.length(), 32);
    EXPECT_FALSE (old.getImpulsePath (0, path));

    // A path with no end runs to its block's end, never into the next block.
    BinaryPreset three;
    auto full = BinaryInstance{{}, "Cab", juce::String::repeatedString ("p", 1000)};
    auto data = presetfixtures::binaryVdrKind3 (3, {0, 60, 60, 2}, {full, BinaryInstance{{}, "Next", "q"}});
    // Overwrites bytes 312 to 1323, the whole path field of the first block, so no zero is left in
    // it. The expected length is therefore 1322 - 310 = 1012, and the second block's path must
    // still read as "q".
    for (int b = 2 + 310; b < 2 + 1322; ++b)
        data[(size_t)b] = 'p';
    ASSERT_TRUE (three.readBinaryVdr (data, "k3"));
    EXPECT_TRUE (three.getImpulsePath (0, path));
    EXPECT_EQ (path.length(), 1322 - 310);
    EXPECT_TRUE (three.getImpulsePath (1, path));
    EXPECT_EQ (path, "q");
}

TEST_F (BinaryPresetFile, PvmAndPresetFilesFillTheFourthLayout)
{
    BinaryPreset pvm;
    // Both short files are refused with a message each. The same object then reads a good file, so
    // a failed read must not spoil it for the next.
    EXPECT_FALSE (pvm.readPvm (write ("short.pvm", juce::MemoryBlock (203, true))));
    EXPECT_FALSE (pvm.readPresetFile (write ("short.preset", juce::MemoryBlock (49, true))));
    EXPECT_EQ (mAlerts.size(), 2);

    ASSERT_TRUE (
        pvm.readPvm (write ("a.pvm", presetfixtures::pvmFile (2, {{273, 9}, {276, 0}, {282, 3}, {10, 0}, {11, 6}},
                                                              {{273, 2}, {276, 1}, {282, 0}}))));
    EXPECT_EQ (pvm.formatVersion, 4);
    EXPECT_EQ (pvm.product, 2);
    EXPECT_EQ (pvm.getInstanceCount(), 2);
    EXPECT_FLOAT_EQ (pvm.getLevelValue (0, 1), 0.5f);
    EXPECT_EQ (pvm.getLevelValue (0, 273), 0.0f);     // microphone 9: 0
    EXPECT_EQ (pvm.getLevelValue (1, 273), 3.0f / 8); // old microphone 2 is 3
    EXPECT_EQ (pvm.getRaw (0, 276), 1);               // stored inverted
    EXPECT_EQ (pvm.getRaw (1, 276), 0);
    // One stored field becomes two: a stored 3 in field 282 gives 1 in 282 and 2 in 283, and a
    // stored 0 gives 0 in 282.
    EXPECT_EQ (pvm.getRaw (0, 282), 1);
    EXPECT_EQ (pvm.getRaw (0, 283), 2);
    EXPECT_EQ (pvm.getRaw (1, 282), 0);
    // Field 10 is inverted like field 276, so the stored 0 reads as 1, while field 11 keeps its 6.
    EXPECT_EQ (pvm.getRaw (0, 10), 1);
    EXPECT_EQ (pvm.getRaw (0, 11), 6);
    EXPECT_EQ (pvm.getRaw (0, 307), 1);
    juce::String name;
    pvm.getCabinetName (0, name);
    EXPECT_EQ (name, "pvm cab");

    BinaryPreset preset;
    ASSERT_TRUE (
        preset.readPresetFile (write ("b.preset", presetfixtures::presetFile ("Green", {{274, 100}, {289, 0}}))));
    EXPECT_EQ (preset.product, 1);
    EXPECT_EQ (preset.getRaw (0, 274), 100);
    EXPECT_EQ (preset.getRaw (0, 289), 1);
    EXPECT_EQ (preset.getRaw (0, 10), -1); // no power amplifier settings in the file
    // The file holds no pan, so both channels get the centre.
    EXPECT_EQ (preset.getLevelValue (0, 301), 0.5f);
    EXPECT_EQ (preset.getLevelValue (1, 301), 0.5f);
    // The file describes one cabinet. The second channel is still filled in, but switched off and
    // without a name.
    EXPECT_EQ (preset.getRaw (1, 307), 0);
    preset.getCabinetName (1, name);
    EXPECT_TRUE (name.isEmpty());
}
} // namespace
