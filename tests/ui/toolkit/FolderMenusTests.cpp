// Folder menus: names, natural order, the filters' exact extensions, the
// three fills of a menu from the disk or from a file list, the lazy fill of
// folder entries, and what a folder that is unreadable, huge or looping gives.
#include "ui/toolkit/FolderMenus.h"

#include "support/TestHelpers.h"
#include "ui/toolkit/PopupParam.h"
#include "ui/toolkit/UserImpulsePopupParam.h"
#include "ui/toolkit/VandPopupMenu.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
// String lists print as their entries in failures (found by argument lookup).
[[maybe_unused]] static void PrintTo (const StringArray& strings, std::ostream* out)
{
    *out << "{" << strings.joinIntoString (" | ") << "}";
}
} // namespace juce

namespace
{
// A descriptor with any filters and prefixes; a file's prefix is looked up by its name.
class TablePopupParam final : public juce::PopupParam
{
public:
    // Without prefixes getNumPrefixes() is 0, so a test that needs no grouping can pass the
    // filters alone.
    TablePopupParam (juce::StringArray filters, juce::StringArray prefixes = {})
        : mFilters (std::move (filters)), mPrefixes (std::move (prefixes))
    {
    }
    // Tests fill this directly. A name that was never set gives an empty prefix.
    juce::StringPairArray mPrefixOfName;

    int getNumFileFilters() override { return mFilters.size(); }
    // The pointer leads into mFilters, so it holds only while the descriptor lives and the array
    // is unchanged. Callers pair it with getNumFileFilters().
    const juce::String* getFileFilters() override { return mFilters.begin(); }
    int getNumPrefixes() override { return mPrefixes.size(); }
    juce::String getPrefix (int index) override { return mPrefixes[index]; }
    // The folder part is dropped before the lookup, so files of the same name in different folders
    // share one prefix.
    juce::String getPrefixForFile (juce::String path) override { return mPrefixOfName[foldermenu::fileNameOf (path)]; }

private:
    juce::StringArray mFilters, mPrefixes;
};

// Lets a test write an expected list inside EXPECT_EQ: the call's parentheses keep the commas of
// the braces from splitting the macro's arguments.
juce::StringArray strings (std::initializer_list<juce::String> texts)
{
    juce::StringArray all;
    for (const auto& text : texts)
        all.add (text);
    return all;
}

// The texts and ids of a menu's entries, "-" for a separator, "[x]" after a
// ticked text and ">" before a sub-menu's text.
juce::StringArray entriesOf (const juce::VandPopupMenu& menu)
{
    juce::StringArray entries;
    for (int i = 0; i < menu.getNumItems(); ++i)
    {
        const auto& item = menu.getItem (i);
        // The separator is tested first because it has no text worth showing. Sub-menus come next
        // and print without an id, so a ticked folder reads ">a9[x]" and a ticked file "3
        // Beta[x]".
        if (item.mbSeparator)
            entries.add ("-");
        else if (item.mpSubMenu != nullptr)
            entries.add (">" + item.msText + (item.mbTicked ? "[x]" : ""));
        else
            entries.add (juce::String (item.miId) + " " + item.msText + (item.mbTicked ? "[x]" : ""));
    }
    return entries;
}

// Gives each test an empty folder of its own on the disk and a menu that already has its path and
// name lists. Tests choose the descriptor themselves by setting mpFileDescriptor.
class FolderMenus : public ::testing::Test
{
protected:
    juce::TemporaryFile mTemporary;
    juce::File mRoot;
    PresetPopupParam mPresets;
    UserImpulsePopupParam mImpulses;
    juce::VandPopupMenu mMenu;

    void SetUp() override
    {
        // The temporary file only supplies an unused name; the folder is created under that name.
        mRoot = mTemporary.getFile();
        ASSERT_TRUE (mRoot.createDirectory());
        // The fills refuse to work on a menu without these lists, so they must exist before a test
        // starts.
        mMenu.createFileLists();
    }
    void TearDown() override
    {
        // Pairs with createFileLists() in SetUp; a test that makes lists for another menu has to
        // release them itself.
        mMenu.deleteFileLists();
        mRoot.deleteRecursively(); // links are removed, not followed
    }

    // Creates the file and any folders above it, so "x/y/c.vur" works in an empty root. The full
    // path is returned for comparison with what the menu lists.
    juce::String make (const juce::String& relative, const juce::MemoryBlock& bytes = {})
    {
        const auto file = mRoot.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        if (bytes.isEmpty())
            file.create(); // writing no data would delete the file
        else
            file.replaceWithData (bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    }
    // Like make(), but for a folder, including missing parents as in "Sub/Deeper".
    juce::String folder (const juce::String& relative)
    {
        const auto dir = mRoot.getChildFile (relative);
        dir.createDirectory();
        return dir.getFullPathName();
    }
    // Only builds the path and touches nothing on the disk, so it also serves for names that must
    // not exist.
    juce::String path (const juce::String& relative) const { return mRoot.getChildFile (relative).getFullPathName(); }

    // Builds the bytes from which the impulse descriptor picks a prefix. In the tests below (1, 0)
    // gives "U: ", (0, 1) gives "W: " and (2, 0) gives "NA: ".
    static juce::MemoryBlock vurHeader (juce::uint8 version, juce::uint8 singleFlag)
    {
        // The block is zeroed first, so bytes 0 and 12 are the only ones that can differ between
        // two headers.
        juce::MemoryBlock bytes (14, true);
        static_cast<juce::uint8*> (bytes.getData())[0] = version;
        static_cast<juce::uint8*> (bytes.getData())[12] = singleFlag;
        return bytes;
    }
};

TEST_F (FolderMenus, NamesFollowTheLastSeparatorAndTheLastDot)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
    };
    // Both slashes separate names on every system, even mixed in one path. A dot in a folder's
    // name gives no extension, so "E:\\IR.old\\Cab" has none. A name that is only a dot and
    // letters, ".vdr", is its own base name and its own extension.
    const Case cases[] = {
        {"D:\\P\\Alpha.old.vdr", "Alpha.old.vdr", "Alpha.old", ".vdr"},
        {"/p/.vdr", ".vdr", ".vdr", ".vdr"},
        {"E:\\IR.old\\Cab", "Cab", "Cab", ""},
        {"/home/ir.old/Cab", "Cab", "Cab", ""},
        {"Plain", "Plain", "Plain", ""},
        {"F\\x/b.vur", "b.vur", "b", ".vur"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (foldermenu::fileNameOf (c.path), c.fileName) << c.path;
        EXPECT_EQ (foldermenu::baseNameOf (c.path), c.baseName) << c.path;
        EXPECT_EQ (foldermenu::extensionOf (c.path), c.extension) << c.path;
    }
}

TEST_F (FolderMenus, NaturalOrderIgnoresCaseAndReadsDigitRunsAsNumbers)
{
    struct Case
    {
        juce::StringArray given, sorted;
    };
    // Plain text order would put a10 before a9, as '1' sorts before '9'; read as numbers, 9 comes
    // before 10. In the last case the folders a and A count as equal, so the file names decide and
    // y precedes z.
    const Case cases[] = {
        {{"/r/B", "/r/a10", "/r/a9"}, {"/r/a9", "/r/a10", "/r/B"}},
        {{"/r/cab 100.vur", "/r/Cab 20.vur", "/r/cab 3.vur"}, {"/r/cab 3.vur", "/r/Cab 20.vur", "/r/cab 100.vur"}},
        {{"/r/b/x", "/r/a/z", "/r/A/y"}, {"/r/A/y", "/r/a/z", "/r/b/x"}},
    };
    for (const auto& c : cases)
    {
        // The sort works in place, so it gets a copy and the given order stays available for the
        // failure message.
        auto paths = c.given;
        foldermenu::sortNaturally (paths);
        EXPECT_EQ (paths, c.sorted) << c.given.joinIntoString (",");
    }
}

TEST_F (FolderMenus, FiltersListOnlyTheirExactExtension)
{
    const juce::StringArray files{"/f/IR.wav", "/f/IR.WAV", "/f/ir.Wav", "/f/x.wavx", "/f/noext", "/f/a.aiff"};
    struct Case
    {
        const char* filter;
        bool afterStar; // the folder fill's reading of the filter, else the collection's
        juce::StringArray listed;
    };
    // Case and length both matter: "*.wav" takes neither IR.WAV nor x.wavx, and "*.aif" does not
    // take a.aiff. The two readings part on a bare "*": after the star nothing remains, which
    // matches the file without an extension, while the reading from the dot lists nothing.
    const Case cases[] = {
        {"*.wav", false, {"/f/IR.wav"}},
        {"*.wav", true, {"/f/IR.wav"}},
        {"*.WAV", false, {"/f/IR.WAV"}},
        {"*.aif", false, {}},
        {"*.aiff", true, {"/f/a.aiff"}},
        {"*", true, {"/f/noext"}},
        {"*", false, {}},
    };
    for (const auto& c : cases)
    {
        const auto extension = c.afterStar ? foldermenu::filterExtensionAfterStar (c.filter)
                                           : foldermenu::filterExtensionFromDot (c.filter);
        EXPECT_EQ (foldermenu::filesMatching (files, c.filter, extension), c.listed)
            << c.filter << (c.afterStar ? " after star" : " from dot");
    }
}

TEST_F (FolderMenus, FillFromFolderListsSubFoldersThenFilesInFilterOrder)
{
    folder ("B");
    folder ("a10");
    folder ("a9");
    // The current file lies in a sub-folder, so the folder's entry must carry the tick.
    const auto current = make ("a9/Now.vdr");
    make ("Zeta.pvm");
    make ("Alpha.old.vdr");
    make (".vdr");
    make ("Beta.VDR");
    make ("Gamma.preset");
    make ("notes.txt");
    const auto chosen = make ("Beta.vdr");

    auto& presets = mPresets;
    mMenu.mpFileDescriptor = &presets;
    // False means that something was listed. Folders come first in natural order and take no file
    // id, so numbering starts at 1 with the first file. Beta.VDR and notes.txt match no filter and
    // use up no number.
    EXPECT_FALSE (mMenu.fillFromFolder (mRoot.getFullPathName(), current));
    EXPECT_EQ (entriesOf (mMenu),
               strings ({">a9[x]", ">a10", ">B", "1 .vdr", "2 Alpha.old", "3 Beta", "4 Gamma", "5 Zeta"}));
    // A file's id is its place in this list plus one: "3 Beta" stands for index 2. The folders
    // must therefore stay out of the list.
    EXPECT_EQ (*mMenu.getPathList(),
               strings ({path (".vdr"), path ("Alpha.old.vdr"), chosen, path ("Gamma.preset"), path ("Zeta.pvm")}));
    EXPECT_EQ (mMenu.getItem (0).msFolder, path ("a9"));
    // The whole path is handed down so that the sub-menu can tick the file itself when it opens.
    EXPECT_EQ (mMenu.getItem (0).msCurrentFile, current);

    // The current file in this folder ticks its entry by base name.
    mMenu.fillFromFolder (mRoot.getFullPathName(), chosen);
    // Three folders and two files stand before Beta, hence index 5.
    EXPECT_EQ (entriesOf (mMenu)[5], "3 Beta[x]");
    // With extensions shown the same file is not ticked.
    mMenu.mbShowExtensions = true;
    mMenu.fillFromFolder (mRoot.getFullPathName(), chosen);
    EXPECT_EQ (entriesOf (mMenu)[5], "3 Beta.vdr");
}

TEST_F (FolderMenus, EmptyAndMissingFoldersListNothing)
{
    auto& presets = mPresets;
    mMenu.mpFileDescriptor = &presets;
    // An old entry is planted to prove that a fill clears the menu even when the folder does not
    // exist.
    mMenu.addItem (9, "old");
    EXPECT_TRUE (mMenu.fillFromFolder (path ("missing"), {}));
    EXPECT_EQ (mMenu.getNumItems(), 0);
    // The root exists but holds nothing yet, and gives the same answer as a missing folder.
    EXPECT_TRUE (mMenu.fillFromFolder (mRoot.getFullPathName(), {}));

    // A folder holding only an empty sub-folder lists that folder entry, which then opens nothing.
    folder ("Empty");
    // The return value speaks of this level only: a folder entry counts as content even if nothing
    // is inside it.
    EXPECT_FALSE (mMenu.fillFromFolder (mRoot.getFullPathName(), {}));
    ASSERT_EQ (mMenu.getNumItems(), 1);
    // fillFolderEntry() changes the entry it is given, so it works on a copy taken out of the
    // menu.
    juce::VandPopupMenu::Item entry (mMenu.getItem (0));
    juce::StringArray paths, names;
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    EXPECT_EQ (entry.mpSubMenu->getNumItems(), 0);

    // Collecting from a missing folder must leave both lists present and empty.
    mMenu.collectFolderFiles (path ("missing"));
    EXPECT_TRUE (mMenu.getPathList()->isEmpty());
    EXPECT_TRUE (mMenu.getNameList()->isEmpty());
}

TEST_F (FolderMenus, UserImpulseFilesAreGroupedByPrefixWhenCollectedAndNotWhenOpened)
{
    make ("b.vur", vurHeader (1, 0)); // U:
    make ("a.vur", vurHeader (0, 1)); // W:
    make ("c.vur", vurHeader (2, 0)); // NA:
    make ("d.vur", vurHeader (1, 0)); // U:
    make ("e.wav");                   // W:
    make ("f.aif");
    make ("g.aiff");
    make ("Upper.VUR", vurHeader (1, 0)); // not listed

    auto& impulses = mImpulses;
    mMenu.mpFileDescriptor = &impulses;
    mMenu.collectFolderFiles (mRoot.getFullPathName());
    // Within one filter the files go group by group, U before W before NA, so b and d precede a.
    // Grouping starts afresh with the next filter, which is why "W: e" follows "NA: c" instead of
    // joining "W: a".
    EXPECT_EQ (*mMenu.getNameList(), strings ({"U: b", "U: d", "W: a", "NA: c", "W: e", "W: f", "W: g"}));
    EXPECT_EQ (*mMenu.getPathList(), strings ({path ("b.vur"), path ("d.vur"), path ("a.vur"), path ("c.vur"),
                                               path ("e.wav"), path ("f.aif"), path ("g.aiff")}));

    // The same folder opened as a folder entry: sorted within each filter, ungrouped.
    juce::VandPopupMenu::Item entry;
    // An entry made by hand needs the folder, the descriptor and a sub-menu to fill; the lists are
    // passed separately.
    entry.msFolder = mRoot.getFullPathName();
    entry.mpFileDescriptor = &impulses;
    entry.mpSubMenu = std::make_unique<juce::VandPopupMenu>();
    juce::StringArray paths, names;
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    // Now a, b, c and d keep their natural order and the prefixes are only text in front of the
    // names.
    EXPECT_EQ (names, strings ({"W: a", "U: b", "NA: c", "U: d", "W: e", "W: f", "W: g"}));
    // Paths and names run in parallel, so index 0 of both, and id 1 in the sub-menu, mean the same
    // file.
    EXPECT_EQ (paths[0], path ("a.vur"));
    EXPECT_EQ (entriesOf (*entry.mpSubMenu)[0], "1 W: a");
}

TEST_F (FolderMenus, AFileWhosePrefixNoGroupTakesIsLeftOut)
{
    // Empty files are enough here because the descriptor finds the prefix by name and never reads
    // the content.
    make ("keep.vur");
    make ("drop.vur");
    TablePopupParam descriptor ({"*.vur"}, {"U: ", "W: "});
    descriptor.mPrefixOfName.set ("keep.vur", "W: ");
    // "X: " is not among the descriptor's two prefixes. As collecting goes prefix by prefix, no
    // pass picks this file up, although it matches the filter.
    descriptor.mPrefixOfName.set ("drop.vur", "X: ");
    juce::VandPopupMenu menu;
    menu.createFileLists();
    menu.mpFileDescriptor = &descriptor;
    menu.collectFolderFiles (mRoot.getFullPathName());
    EXPECT_EQ (*menu.getNameList(), strings ({"W: keep"}));
    // TearDown only looks after mMenu, so this menu's lists are released here.
    menu.deleteFileLists();
}

TEST_F (FolderMenus, BuildFolderMenuSplitsTheListIntoSubFolders)
{
    struct Case
    {
        const char* name;
        juce::StringArray list;
        juce::StringArray entries;
        // Each inner list holds whole paths, including those of deeper levels, because a folder
        // entry splits its own list only when it opens.
        std::vector<juce::StringArray> groups; // the folder entries' file lists, in order
        juce::StringArray paths;
    };
    // Files of one sub-folder share an entry only while they are adjacent: with a file of z
    // between them, x appears twice. In the last case "/F/./x/../../c.vur" climbs out of /F, and
    // "/Fx/d.vur" merely begins with the same letters, so neither is listed.
    const Case cases[] = {
        {"adjacent",
         {"F\\a.vur", "F\\x\\b.vur", "F\\x\\y\\c.vur", "F\\z\\d.vur"},
         {"5000 Select directory...", "-", ">x", ">z", "1 a"},
         {{"F\\x\\b.vur", "F\\x\\y\\c.vur"}, {"F\\z\\d.vur"}},
         {"F\\a.vur"}},
        {"interleaved",
         {"F\\a.vur", "F\\x\\b.vur", "F\\z\\d.vur", "F\\x\\y\\c.vur"},
         {"5000 Select directory...", "-", ">x", ">z", ">x", "1 a"},
         {{"F\\x\\b.vur"}, {"F\\z\\d.vur"}, {"F\\x\\y\\c.vur"}},
         {"F\\a.vur"}},
        {"this system's separators",
         {"/F/x/b.vur", "/F/a.vur", "/F/e.wav"},
         {"5000 Select directory...", "-", ">x", "1 a", "2 e"},
         {{"/F/x/b.vur"}},
         {"/F/a.vur", "/F/e.wav"}},
        {"outside the folder",
         {"/G/a.vur", "/F/../b.vur", "/F/./x/../../c.vur", "/F/c.vur", "/Fx/d.vur"},
         {"5000 Select directory...", "-", "1 c"},
         {},
         {"/F/c.vur"}},
    };
    auto& impulses = mImpulses;
    mMenu.mpFileDescriptor = &impulses;
    for (const auto& c : cases)
    {
        // The folder is written in the same style as the list's paths, with or without a leading
        // slash.
        const juce::String top = c.list[0].startsWithChar ('/') ? "/F" : "F";
        // One menu serves all the cases, so each build must also replace what the one before it
        // left.
        mMenu.buildFolderMenu (top, c.list, {}, "Select directory...");
        // Folder entries stand above the files even where the list names a file first, as with
        // F\\a.vur.
        EXPECT_EQ (entriesOf (mMenu), c.entries) << c.name;
        EXPECT_EQ (*mMenu.getPathList(), c.paths) << c.name;
        // Unlike a collected folder, a menu built from a list puts only its first entry's text
        // into the names.
        EXPECT_EQ (*mMenu.getNameList(), strings ({"Select directory..."})) << c.name;
        EXPECT_TRUE (mMenu.mbListMode) << c.name;
        int group = 0;
        for (int i = 0; i < mMenu.getNumItems(); ++i)
        {
            const auto& item = mMenu.getItem (i);
            // The separator, the files and the first entry own no file list and are passed over.
            if (!item.isFolderEntry())
                continue;
            // Stops before an unexpected extra folder entry could index past the end of the
            // groups.
            ASSERT_LT (group, (int)c.groups.size()) << c.name;
            EXPECT_EQ (item.mFileList, c.groups[(size_t)group++]) << c.name << " folder " << item.msText;
            EXPECT_TRUE (item.mbListMode);
            EXPECT_EQ (item.mpFileDescriptor, &impulses);
            // The pointers are compared, not the contents: the sub-menu must use the very list of
            // its parent rather than a copy.
            EXPECT_EQ (item.mpSubMenu->getPathList(), mMenu.getPathList());
        }
        // Catches the opposite error, a folder entry that is missing.
        EXPECT_EQ (group, (int)c.groups.size()) << c.name;
    }
}

TEST_F (FolderMenus, AListFolderEntryOpensOnItsOwnFilesAndTicksTheCurrentOne)
{
    const auto a = make ("a.vur");
    const auto b = make ("x/b.vur");
    const auto c = make ("x/y/c.vur");
    const auto e = make ("x/e.wav");
    // No descriptor is set: splitting a given list into folders works without one.
    mMenu.buildFolderMenu (mRoot.getFullPathName(), {a, b, c, e}, e, "Select directory...");
    EXPECT_EQ (entriesOf (mMenu), strings ({"5000 Select directory...", "-", ">x[x]", "1 a"}));

    // Index 2 is the entry of x, after the first entry and the separator.
    juce::VandPopupMenu::Item entry (mMenu.getItem (2));
    // The names start with a marker so that a clearing or an addition would show.
    juce::StringArray paths, names{"kept"};
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    // The sub-menu has no directory entry of its own and its ids start again at 1. The file under
    // y is one level deeper, so it becomes a folder entry and stays out of the paths.
    EXPECT_EQ (entriesOf (*entry.mpSubMenu), strings ({">y", "1 b", "2 e[x]"}));
    EXPECT_EQ (paths, strings ({b, e}));
    EXPECT_EQ (names, strings ({"kept"})); // list mode leaves the names alone
    EXPECT_EQ (entry.mpSubMenu->getItem (0).mFileList, strings ({c}));

    // Opening again rebuilds the content rather than appending to it.
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    // Appending would have left six items, twice the folder y and the files b and e.
    EXPECT_EQ (entry.mpSubMenu->getNumItems(), 3);
}

TEST_F (FolderMenus, ADiskFolderEntryReadsTheFolderEveryTimeItOpens)
{
    folder ("Sub/Deeper");
    const auto first = make ("Sub/First.vdr");
    auto& presets = mPresets;
    mMenu.mpFileDescriptor = &presets;
    mMenu.fillFromFolder (mRoot.getFullPathName(), first);
    // The test stops here if the entry is missing, since the next step copies item 0.
    ASSERT_EQ (entriesOf (mMenu), strings ({">Sub[x]"}));

    juce::VandPopupMenu::Item entry (mMenu.getItem (0));
    juce::StringArray paths, names;
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    // The tick reaches First through the path stored in the entry; Deeper does not contain that
    // file and stays unticked.
    EXPECT_EQ (entriesOf (*entry.mpSubMenu), strings ({">Deeper", "1 First[x]"}));
    EXPECT_EQ (paths, strings ({first}));
    EXPECT_EQ (names, strings ({"First"}));

    // This file appears after the entry was made, so it can only be listed if the reopened entry
    // reads the disk again.
    const auto second = make ("Sub/Second.pvm");
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    EXPECT_EQ (entriesOf (*entry.mpSubMenu), strings ({">Deeper", "1 First[x]", "2 Second"}));
    EXPECT_EQ (paths, strings ({first, second}));

    // A folder that vanished opens nothing.
    mRoot.getChildFile ("Sub").deleteRecursively();
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    EXPECT_EQ (entry.mpSubMenu->getNumItems(), 0);
    // The paths must be emptied along with the menu, or an id could still lead to a deleted file.
    EXPECT_TRUE (paths.isEmpty());
}

TEST_F (FolderMenus, AnUnreadableFolderOpensEmptyWithALogLine)
{
    // Root may read a folder whatever its mode, so the fill would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    const auto locked = folder ("Locked");
    make ("Locked/in.vdr");
    ASSERT_EQ (chmod (locked.toRawUTF8(), 0), 0);
    auto& presets = mPresets;
    mMenu.mpFileDescriptor = &presets;
    // The mark is set before the fill so that the text read back covers what the fill logs.
    testhelpers::LogMark mark;
    // An unreadable folder gives the same return value as an empty one; only the log tells them
    // apart.
    EXPECT_TRUE (mMenu.fillFromFolder (locked, {}));
    // The rights come back before the next check, because TearDown has to delete what is inside.
    chmod (locked.toRawUTF8(), 0755);
    EXPECT_TRUE (mark.since().contains ("cannot be read")) << mark.since();
}

TEST_F (FolderMenus, LinksLeadingBackUpAreNotFollowed)
{
    folder ("Sub");
    make ("Sub/in.vdr");
    // Loop points to the parent and Self to its own folder; followed, either would offer the same
    // folders again at every level. Dangling points to nothing.
    ASSERT_EQ (symlink (mRoot.getFullPathName().toRawUTF8(), path ("Sub/Loop").toRawUTF8()), 0);
    ASSERT_EQ (symlink (path ("Sub").toRawUTF8(), path ("Sub/Self").toRawUTF8()), 0);
    ASSERT_EQ (symlink (path ("Elsewhere").toRawUTF8(), path ("Sub/Dangling").toRawUTF8()), 0);
    folder ("Other");
    make ("Other/o.vdr");
    // This link leads sideways to a folder that does not contain Sub, so it cannot loop and must
    // still be offered.
    ASSERT_EQ (symlink (path ("Other").toRawUTF8(), path ("Sub/ToOther").toRawUTF8()), 0);

    auto& presets = mPresets;
    juce::VandPopupMenu::Item entry;
    entry.msFolder = path ("Sub");
    entry.mpFileDescriptor = &presets;
    entry.mpSubMenu = std::make_unique<juce::VandPopupMenu>();
    juce::StringArray paths, names;
    testhelpers::LogMark mark;
    juce::VandPopupMenu::fillFolderEntry (entry, paths, names);
    // Of the four links one remains, listed like an ordinary folder, and the file keeps id 1.
    EXPECT_EQ (entriesOf (*entry.mpSubMenu), strings ({">ToOther", "1 in"}));
    EXPECT_TRUE (mark.since().contains ("leads back up")) << mark.since();
}

TEST_F (FolderMenus, FileIdsStopBelowTheCurrentEntryId)
{
    // Twenty files more than the reserved id, so unlimited numbering would run into it and past
    // it.
    constexpr int kFiles = juce::VandPopupMenu::kCurrentEntryId + 20;
    juce::StringArray list;
    for (int i = 1; i <= kFiles; ++i)
        list.add ("/F/file " + juce::String (i) + ".vur");
    testhelpers::LogMark mark;
    mMenu.buildFolderMenu ("/F", list, {}, "Select directory...");
    // The surplus is dropped from the paths too, which keeps ids and list positions in step.
    EXPECT_EQ (mMenu.getPathList()->size(), juce::VandPopupMenu::kMaxFileEntries);
    int currentEntries = 0;
    for (int i = 0; i < mMenu.getNumItems(); ++i)
    {
        const int id = mMenu.getItem (i).miId;
        // An id is what identifies a chosen entry. A file that reached the reserved number would
        // raise this count to two, and the two entries could not be told apart.
        currentEntries += id == juce::VandPopupMenu::kCurrentEntryId ? 1 : 0;
        EXPECT_LE (id, juce::VandPopupMenu::kCurrentEntryId);
    }
    EXPECT_EQ (currentEntries, 1);
    EXPECT_TRUE (mark.since().contains ("the rest are left out")) << mark.since();
}

TEST_F (FolderMenus, AHugeFolderOpensPromptlyWithWhatFits)
{
    const auto big = mRoot.getChildFile ("Big");
    big.createDirectory();
    // 200 files too many, so the limit is surely reached by a fill from the disk as well.
    for (int i = 0; i < juce::VandPopupMenu::kMaxFileEntries + 200; ++i)
        big.getChildFile ("p" + juce::String (i) + ".vdr").create();
    auto& presets = mPresets;
    mMenu.mpFileDescriptor = &presets;
    testhelpers::LogMark mark;
    EXPECT_FALSE (mMenu.fillFromFolder (big.getFullPathName(), {}));
    // A fill from a folder adds no first entry and no separator, so items and files are equal in
    // number here.
    EXPECT_EQ (mMenu.getNumItems(), juce::VandPopupMenu::kMaxFileEntries);
    EXPECT_EQ (mMenu.getItem (0).msText, "p0");
    // The last id equals the item count, which shows that the numbering runs from 1 without gaps
    // up to the limit.
    EXPECT_EQ (mMenu.getItem (mMenu.getNumItems() - 1).miId, juce::VandPopupMenu::kMaxFileEntries);
    EXPECT_TRUE (mark.since().contains ("the rest are left out")) << mark.since();
}

TEST_F (FolderMenus, FoldersWithoutTheirListsAreRefusedWithALogLine)
{
    // createFileLists() is deliberately not called, unlike for the fixture's menu.
    juce::VandPopupMenu bare;
    auto& presets = mPresets;
    bare.mpFileDescriptor = &presets;
    make ("a.vdr");
    testhelpers::LogMark mark;
    // The file exists and matches a filter, so the missing lists are the only reason for the
    // answer "nothing listed".
    EXPECT_TRUE (bare.fillFromFolder (mRoot.getFullPathName(), {}));
    bare.collectFolderFiles (mRoot.getFullPathName());
    bare.buildFolderMenu (mRoot.getFullPathName(), {path ("a.vdr")}, {}, "first");
    // None of the three fills may leave entries behind, since their ids would have no paths to
    // refer to.
    EXPECT_EQ (bare.getNumItems(), 0);
    EXPECT_TRUE (mark.since().contains ("without file lists")) << mark.since();
}
} // namespace
