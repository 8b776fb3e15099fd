// The user impulse menu's patterns and the prefix it shows for each file.
#include "ui/toolkit/UserImpulsePopupParam.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own temporary folder, in which vur() writes small made-up impulse files whose
// full paths then go to the menu.
class UserImpulseMenu : public ::testing::Test
{
protected:
    juce::TemporaryFile mFolder;
    // TemporaryFile only picks an unused path, so the folder has to be created here; a failed
    // assertion in SetUp also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE (mFolder.getFile().createDirectory()); }
    void TearDown() override { mFolder.getFile().deleteRecursively(); }

    // Writes a file of zero bytes with the version at offset 0 and the single flag at offset 12. A
    // size too small for a byte leaves it out: 13 bytes just hold the flag, 0 bytes hold neither.
    juce::String vur (const char* name, int size, juce::uint8 version, juce::uint8 singleFlag)
    {
        juce::MemoryBlock bytes ((size_t)size, true);
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        if (size > 0)
            data[0] = version;
        if (size > 12)
            data[12] = singleFlag;
        const auto file = mFolder.getFile().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    }
};

TEST_F (UserImpulseMenu, ListsTheFourPatternsBehindTheThreePrefixes)
{
    UserImpulsePopupParam param;
    juce::PopupParam& menu = param;
    ASSERT_EQ (menu.getNumFileFilters(), 4);
    const juce::StringArray patterns (menu.getFileFilters(), menu.getNumFileFilters());
    EXPECT_EQ (patterns, juce::StringArray ({"*.vur", "*.wav", "*.aif", "*.aiff"}));
    ASSERT_EQ (menu.getNumPrefixes(), 3);
    EXPECT_EQ (menu.getPrefix (0), "U: ");
    EXPECT_EQ (menu.getPrefix (1), "W: ");
    EXPECT_EQ (menu.getPrefix (2), "NA: ");
    EXPECT_EQ (menu.getPrefix (3), "");
    EXPECT_EQ (menu.getPrefix (-1), "");
}

TEST_F (UserImpulseMenu, EachFileGetsThePrefixOfItsLayout)
{
    struct Case
    {
        juce::String path;
        juce::String prefix;
    };
    // The 13-byte file has both header bytes and still gets "NA: ", so 14 is the smallest length
    // accepted here. A version of 2 outweighs the single flag, and 6200 bytes do not rescue
    // version 200. The .wav and .aif names are never written to disk: their extension alone
    // decides, in lower case only. The last two paths have a dot in a folder name, which must not
    // be taken for an extension.
    const Case cases[] = {
        {vur ("Spectral.vur", 14, 1, 0), "U: "},
        {vur ("Single.vur", 14, 0, 1), "W: "},
        {vur ("Newer.vur", 14, 2, 0), "NA: "},
        {vur ("Newer single.vur", 14, 2, 1), "NA: "},
        {vur ("Far newer.vur", 6200, 200, 0), "NA: "},
        {vur ("Short.vur", 13, 0, 0), "NA: "},
        {vur ("Empty.vur", 0, 0, 0), "NA: "},
        {mFolder.getFile().getChildFile ("Missing.vur").getFullPathName(), "NA: "},
        {vur ("Capitals.VUR", 14, 0, 0), ""},
        {"Cab.wav", "W: "},
        {"Cab.aif", "W: "},
        {"Cab.aiff", "W: "},
        {"Cab.WAV", ""},
        {"Cab", ""},
        {"Cab.flac", ""},
        {"E:\\IR.old\\Cab", ""},
        {"/home/ir.old/Cab", ""},
    };
    UserImpulsePopupParam menu;
    for (const auto& tc : cases)
        EXPECT_EQ (menu.getPrefixForFile (tc.path), tc.prefix) << tc.path;
}
} // namespace
