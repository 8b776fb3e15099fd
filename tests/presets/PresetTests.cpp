// The preset record and its .vdr XML document.
#include "support/TestHelpers.h"

#include "platform/FileReplacement.h"
#include "presets/Preset.h"

#include <gtest/gtest.h>

#include <string>

#include <functional>

namespace
{
// Gives each test a folder of its own, so files left by one test cannot influence another.
class PresetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused path; nothing exists on disk until createDirectory
        // makes it a folder.
        mFolder = juce::File::createTempFile ("presets");
        mFolder.createDirectory();
    }
    // GoogleTest runs this even when an ASSERT has ended the test body early, so the folder goes
    // away on failure too.
    void TearDown() override { mFolder.deleteRecursively(); }

    // Replaces the whole content if the name is already there, which lets a test reuse one name
    // for many documents.
    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto file = mFolder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    // Wraps the body in the root element and reads it into a fresh record, so whatever the body
    // doesn't set shows its default. EXPECT is used because the ASSERT macros can't be used in a
    // function that returns a value; after a failed read the caller still gets a record to check.
    Preset readDocument (const juce::String& body) const
    {
        Preset preset;
        EXPECT_TRUE (preset.readXml (write ("doc.vdr", "<VDR>" + body + "</VDR>")));
        return preset;
    }

    juce::File mFolder;
};

TEST (PresetRawValues, RoundToTheNearestRawStepWithHalvesToEven)
{
    struct Case
    {
        float value;
        int maxRaw;
        int raw;
    };
    // Ties go to the even neighbour: 0.5 x 127 = 63.5 gives 64, but 0.5 x 9 = 4.5 gives 4 and 0.5
    // x 1 gives 0. Values outside 0..1 aren't clamped: -1 x 8 gives -8.
    const Case cases[] = {{0.5f, 1, 0},   {0.5f, 127, 64},        {0.5f, 3, 2}, {0.5f, 9, 4},   {0.0f, 40, 0},
                          {1.0f, 63, 63}, {64.0f / 127, 127, 64}, {1.2f, 1, 1}, {-1.0f, 8, -8}, {3.0f / 8.0f, 8, 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (Preset::rawOf (c.value, c.maxRaw), c.raw) << c.value << " x " << c.maxRaw;
        // The way back can only be exact when the value lies on a raw step. 64/127 does and is
        // checked; 0.5 with a maximum of 127 was rounded to 64/127, so it is skipped.
        if (c.value >= 0.0f && c.value <= 1.0f && (float)c.raw / (float)c.maxRaw == c.value)
        {
            EXPECT_EQ (Preset::valueOf (c.raw, c.maxRaw), c.value);
        }
    }
}

TEST_F (PresetFile, AWrittenFileReadsBackTheSameRecordForEveryChannelCount)
{
    // Only even counts are tried, because reading pads an odd number of instances up to the next
    // even one and the counts would then differ.
    for (int n = 2; n <= kMaxChannels; n += 2)
    {
        Preset written;
        written.untouched = false;
        written.product = Preset::kProductThisPlugin;
        written.formatVersion = Preset::kWrittenFormatVersion;
        written.instanceCount = n;
        written.powerAmpLink = 1;
        written.softwareMajor = 4;
        written.softwareMinor = 4;
        written.softwarePatch = 4;
        written.globals[0] = 30.0f / 120;
        written.globals[1] = 119.0f / 120;
        written.globals[2] = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
            {
                const int max = gPresetTags[d].maxRawValue;
                // Picks a whole raw step that varies with instance and descriptor, so swapped
                // entries are likely to show and rounding can't change the value. With a maximum
                // of 8, instance 1 and descriptor 5 give 22 % 9 = 4, stored as 4/8.
                written.values[i][d] = (float)((i * 7 + d * 3) % (max + 1)) / (float)max;
            }
            written.cabinetModes[i] = i % 2;
            // Odd instances get a name with &, < and >, which survives only if the writer escapes
            // them and the reader restores them.
            written.cabinetNames[i] = i % 2 == 0 ? "Caldora" : juce::String ("Ämp ") + juce::String (i) + " & <IR>";
            written.impulsePaths[i] = i % 2 == 0 ? "Caldora.obl" : "/home/u/IR/Cab " + juce::String (i) + ".wav";
        }
        // There is one link for two neighbouring instances, hence n / 2 entries.
        for (int k = 0; k < n / 2; ++k)
            written.pairLinks[k] = k % 2;

        // The name stays the same for each count, so from the second round on saving also has to
        // replace an existing file.
        const auto file = mFolder.getChildFile ("round.vdr");
        ASSERT_TRUE (written.saveXml (file));
        Preset read;
        ASSERT_TRUE (read.readXml (file));

        EXPECT_FALSE (read.untouched);
        EXPECT_EQ (read.instanceCount, n);
        EXPECT_EQ (read.product, written.product);
        // The literal pins the version number in the document; comparing with the constant alone
        // would not notice the constant changing.
        EXPECT_EQ (read.formatVersion, 8);
        EXPECT_EQ (read.powerAmpLink, 1);
        EXPECT_EQ (read.softwarePatch, 4);
        for (int k = 0; k < kNumGlobalParams; ++k)
            EXPECT_EQ (read.globals[k], written.globals[k]);
        for (int i = 0; i < n; ++i)
        {
            for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
            {
                // The cabinet value is the one instance value left out, so this test says nothing
                // about whether it survives the trip.
                if (d != kDescMikingCabinet)
                {
                    ASSERT_EQ (read.values[i][d], written.values[i][d]) << "instance " << i << " descriptor " << d;
                }
            }
            EXPECT_EQ (read.cabinetModes[i], written.cabinetModes[i]);
            EXPECT_EQ (read.cabinetNames[i], written.cabinetNames[i]);
            EXPECT_EQ (read.impulsePaths[i], written.impulsePaths[i]);
        }
        for (int k = 0; k < n / 2; ++k)
            EXPECT_EQ (read.pairLinks[k], written.pairLinks[k]);
    }
}

// Checks children by position, not just by name, so moving an element in toXml fails here even if
// the reader would still find it.
TEST_F (PresetFile, TheDocumentHasTheHeaderOrderAndALinkOnlyInEvenInstances)
{
    Preset preset;
    preset.instanceCount = 2;
    preset.pairLinks[0] = 1;
    const auto xml = preset.toXml();
    const juce::StringArray header{"VDR_PRODUCT",          "VDR_VERSION",      "VDR_MODE_JEU",  "VDR_GLOBAL_LEVEL_IN",
                                   "VDR_GLOBAL_LEVEL_OUT", "VDR_NB_INST",      "VDR_LINK_PAMP", "VDR_VER_SOFT_MAJ",
                                   "VDR_VER_SOFT_INT",     "VDR_VER_SOFT_MIN", "INSTANCES"};
    for (int k = 0; k < header.size(); ++k)
        EXPECT_EQ (xml->getChildElement (k)->getTagName(), header[k]);
    EXPECT_EQ (xml->getChildByName ("VDR_PRODUCT")->getIntAttribute ("value"), -1); // unset
    EXPECT_EQ (xml->getChildByName ("VDR_MODE_JEU")->getIntAttribute ("value"), 1); // default 1.0

    const auto* first = xml->getChildByName ("INSTANCES")->getChildElement (0);
    const auto* second = xml->getChildByName ("INSTANCES")->getChildElement (1);
    EXPECT_EQ (first->getIntAttribute ("ID"), 0);
    EXPECT_EQ (first->getChildElement (7)->getTagName(), "VDR_MODESIMU");
    EXPECT_EQ (first->getChildElement (8)->getTagName(), "VDR_NOM_MESURE");
    EXPECT_EQ (first->getChildElement (9)->getTagName(), "VDR_IMPULSE_PATH");
    // The link closes the instance at index 0 and is absent from index 1. The last check makes it
    // the sole difference in child count, so the pair's link is stored once.
    EXPECT_EQ (first->getChildElement (first->getNumChildElements() - 1)->getTagName(), "VDR_LINK");
    EXPECT_EQ (second->getChildByName ("VDR_LINK"), nullptr);
    EXPECT_EQ (first->getNumChildElements(), second->getNumChildElements() + 1);
}

TEST_F (PresetFile, ReadingFollowsEveryFormatRule)
{
    struct Case
    {
        const char* name;
        juce::String body;
        std::function<void (const Preset&)> check;
    };
    auto instance = [] (int id, const juce::String& children)
    { return "<INSTANCE ID=\"" + juce::String (id) + "\">" + children + "</INSTANCE>"; };
    // Microphone values are raw numbers over 8. Below version 7, or with no version, old number 0
    // becomes 7 (0.875) and 2 becomes 3 (3/8). Number 9 has no entry in the old table and stays
    // 9/8, above 1, so reading doesn't clamp.
    const float micDefault = gParameterDescriptors[kDescMikingMicrophone].normalisedDefault;
    // Each row pairs a document body with the checks on the resulting record. The two front/back
    // rows differ only in the last software number: with 3.0.4 a stored 0 is flipped to 1, with
    // 3.0.6 it stays 0.
    const Case cases[] = {
        {"a missing input level is the lowest, -1 keeps the default", "<VDR_GLOBAL_LEVEL_OUT value=\"-1\"/>",
         [] (const Preset& p)
         {
             EXPECT_EQ (p.globals[0], 0.0f);
             EXPECT_EQ (p.globals[1], gParameterDescriptors[1].normalisedDefault);
         }},
        {"no instances: no padding", "<VDR_NB_INST value=\"3\"/><VDR_PRODUCT value=\"3\"/>",
         [] (const Preset& p)
         {
             // The count stays odd here because the document has no INSTANCES element; the next
             // row adds one and 3 becomes 4.
             EXPECT_EQ (p.instanceCount, 3);
             EXPECT_EQ (p.product, 3);
         }},
        {"an odd count is padded with a silent centred instance",
         "<VDR_NB_INST value=\"3\"/><VDR_PRODUCT value=\"3\"/><INSTANCES>" + instance (0, "") + instance (1, "") +
             instance (2, "<VDR_LEVEL_OUT_R_BAL value=\"0\"/><VDR_NOM_MESURE value=\"x\"/>") + "</INSTANCES>",
         [] (const Preset& p)
         {
             // Padding raises both the count and the product from 3 to 4. The added instance 3 is
             // switched off and panned to 0.5, so it is not heard.
             EXPECT_EQ (p.instanceCount, 4);
             EXPECT_EQ (p.product, 4);
             EXPECT_EQ (p.values[3][kDescChannelOnOff], 0.0f);
             EXPECT_EQ (p.values[3][kDescChannelPan], 0.5f);
             EXPECT_EQ (p.values[2][kDescChannelPan], 0.5f);
             EXPECT_TRUE (p.cabinetNames[3].isEmpty());
             EXPECT_EQ (p.cabinetNames[2], "x");
         }},
        {"element names ignore case, attribute names do not",
         "<INSTANCES>" + instance (0, "<vdr_distance value=\"127\"/><VDR_CENTER Value=\"127\"/>") + "</INSTANCES>",
         [] (const Preset& p)
         {
             EXPECT_EQ (p.values[0][kDescMikingDistance], 1.0f);
             // The capitalised attribute isn't recognised, so the element counts as having no
             // value and reads as raw 0, not 127.
             EXPECT_EQ (p.values[0][kDescMikingCenter], 0.0f);
         }},
        {"before version 7 microphones are renumbered",
         "<VDR_VERSION value=\"6\"/><INSTANCES>" + instance (0, "<VDR_MIC value=\"0\"/>") + "</INSTANCES>",
         [] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingMicrophone], 0.875f); }},
        {"a missing version counts as old", "<INSTANCES>" + instance (0, "<VDR_MIC value=\"2\"/>") + "</INSTANCES>",
         [] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingMicrophone], 3.0f / 8.0f); }},
        {"version 7 keeps the microphone",
         "<VDR_VERSION value=\"7\"/><INSTANCES>" + instance (0, "<VDR_MIC value=\"0\"/>") + "</INSTANCES>",
         [] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingMicrophone], 0.0f); }},
        {"a microphone beyond the old table is kept as it is",
         "<VDR_VERSION value=\"5\"/><INSTANCES>" + instance (0, "<VDR_MIC value=\"9\"/>") + "</INSTANCES>",
         [] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingMicrophone], 9.0f / 8.0f); }},
        {"-1 keeps the value",
         "<VDR_VERSION value=\"8\"/><INSTANCES>" + instance (0, "<VDR_MIC value=\"-1\"/>") + "</INSTANCES>",
         [micDefault] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingMicrophone], micDefault); }},
        {"product 1 with software 3.0.4 stored front and back inverted",
         "<VDR_PRODUCT value=\"1\"/><VDR_VER_SOFT_MAJ value=\"3\"/><VDR_VER_SOFT_INT value=\"0\"/>"
         "<VDR_VER_SOFT_MIN value=\"4\"/><INSTANCES>" +
             instance (0, "<VDR_FRONTBACK value=\"0\"/>") + "</INSTANCES>",
         [] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingFrontBack], 1.0f); }},
        {"software 3.0.6 did not",
         "<VDR_PRODUCT value=\"1\"/><VDR_VER_SOFT_MAJ value=\"3\"/><VDR_VER_SOFT_INT value=\"0\"/>"
         "<VDR_VER_SOFT_MIN value=\"6\"/><INSTANCES>" +
             instance (0, "<VDR_FRONTBACK value=\"0\"/>") + "</INSTANCES>",
         [] (const Preset& p) { EXPECT_EQ (p.values[0][kDescMikingFrontBack], 0.0f); }},
        {"the first link counts, and an odd instance sets its pair's",
         "<INSTANCES>" + instance (0, "<VDR_LINK value=\"1\"/><VDR_LINK value=\"0\"/>") +
             instance (3, "<VDR_LINK value=\"1\"/>") + "</INSTANCES>",
         [] (const Preset& p)
         {
             EXPECT_EQ (p.pairLinks[0], 1);
             // Instance 3 belongs to pair 3 / 2 = 1. Pair 2 was never mentioned and keeps -1, the
             // unset state.
             EXPECT_EQ (p.pairLinks[1], 1);
             EXPECT_EQ (p.pairLinks[2], -1);
         }},
        {"an ID outside 0..19 is ignored",
         "<INSTANCES>" + instance (20, "<VDR_ON value=\"0\"/><VDR_LINK value=\"1\"/>") +
             instance (-1, "<VDR_ON value=\"0\"/>") + instance (19, "<VDR_ON value=\"0\"/>") + "</INSTANCES>",
         [] (const Preset& p)
         {
             // 19 is the last valid ID and must still be applied. The link of instance 20 would
             // belong to pair 10, so the loop below checks that no pair took it.
             EXPECT_EQ (p.values[19][kDescChannelOnOff], 0.0f);
             EXPECT_EQ (p.values[0][kDescChannelOnOff], 1.0f);
             for (int link : p.pairLinks)
                 EXPECT_EQ (link, -1);
         }},
        {"more than 20 instances keep 20, with no padding beyond the record",
         "<VDR_NB_INST value=\"21\"/><VDR_PRODUCT value=\"3\"/><INSTANCES></INSTANCES>",
         [] (const Preset& p)
         {
             // 21 is cut to 20, which is already even, so no padding follows and the product stays
             // 3.
             EXPECT_EQ (p.instanceCount, 20);
             EXPECT_EQ (p.product, 3);
         }},
        {"a missing value reads as raw 0, names and modes as empty and 0",
         "<INSTANCES>" + instance (0, "<VDR_ON/><VDR_MODESIMU/>") + "</INSTANCES>",
         [] (const Preset& p)
         {
             // An element without a value differs from an absent element: here the switch becomes
             // 0, whereas an instance that has no such element keeps its default of 1.
             EXPECT_EQ (p.values[0][kDescChannelOnOff], 0.0f);
             EXPECT_EQ (p.cabinetModes[0], 0);
             EXPECT_TRUE (p.cabinetNames[0].isEmpty());
         }},
    };
    for (const auto& c : cases)
    {
        // The checks carry no messages of their own, so the trace is what names the failing row.
        SCOPED_TRACE (c.name);
        c.check (readDocument (c.body));
    }
}

TEST_F (PresetFile, NothingIsReadFromAMissingFileAFolderOrText)
{
    // Hostile documents the framework's parser would not survive: an entity
    // that expands itself, and nesting far deeper than any preset's.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    // Besides the malformed texts, the list holds a path with nothing there, a folder and an empty
    // File, none of which can be opened as a document.
    const juce::File files[] = {mFolder.getChildFile ("none.vdr"),
                                mFolder,
                                write ("text.vdr", "not xml at all"),
                                write ("entity.vdr", "<!DOCTYPE VDR [<!ENTITY e \"&&e;\">]><VDR a=\"&e;\"/>"),
                                write ("deep.vdr", "<VDR>" + juce::String (deep)),
                                juce::File()};
    for (const auto& file : files)
    {
        Preset preset;
        EXPECT_FALSE (preset.readXml (file)) << file.getFullPathName();
        // A failed read must leave the record marked as untouched, so callers can tell it from a
        // loaded one.
        EXPECT_TRUE (preset.untouched);
    }
}

TEST_F (PresetFile, AReadOnlyFileIsNotReplacedAndTheFailureIsReported)
{
    const auto file = write ("locked.vdr", "old content");
    ASSERT_TRUE (file.setReadOnly (true));
    Preset preset;
    EXPECT_FALSE (preset.saveXml (file));
    EXPECT_EQ (file.loadFileAsString(), "old content");
    // Saving must not lift the write protection on its way to failing.
    EXPECT_TRUE (platform::isReadOnlyFile (file));
    // Lifted before TearDown, since some platforms refuse to delete a read-only file.
    file.setReadOnly (false);

    // A folder in the file's place cannot be written either.
    EXPECT_FALSE (preset.saveXml (mFolder));
}
} // namespace
