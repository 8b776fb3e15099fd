// When two browser entries are the same favourite, and the name order of the
// browser's cabinet lists.
#include "cabinets/BrowserFavourites.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds list items in memory from a name, a type and an optional path, then hands them to the
// favourite comparison and to the name sort. The first test runs a table of pairs through the
// comparison. The second sorts arrays in place through begin and end pointers and reads the order
// back. The tests share no state.
CabinetListItem entry (const juce::String& name, int type, const juce::String& path = {})
{
    CabinetListItem item;
    item.name = name;
    item.instrumentType = type;
    item.path = path;
    return item;
}

TEST (BrowserFavourites, TheSameFavouriteIsNameAndTypeAndForUserFilesThePathIgnoringCase)
{
    struct Case
    {
        const char* what;
        CabinetListItem a, b;
        bool same;
    };
    // These two differ in location, catalogue index and store id yet must match, so none of those
    // fields may decide the comparison.
    auto installed = entry ("Vintage", 0);
    installed.location = 0;
    installed.catalogueIndex = 4;
    auto inStore = entry ("Vintage", 0);
    inStore.location = 1;
    inStore.storeId = 40;
    const Case cases[] = {
        {"installed and store cabinet", installed, inStore, true},
        {"name case differs", entry ("Vintage", 0), entry ("vintage", 0), false},
        {"type differs", entry ("Vintage", 0), entry ("Vintage", 1), false},
        {"cabinets ignore the path", entry ("Vintage", 0, "/a"), entry ("Vintage", 0, "/b"), true},
        {"one file, path case differs", entry ("t.wav", 2, "/x/T.wav"), entry ("t.wav", 2, "/X/t.WAV"), true},
        {"same name, other folder", entry ("t.wav", 2, "/x/t.wav"), entry ("t.wav", 2, "/y/t.wav"), false},
        {"a cabinet and a file of that name", entry ("Twin", 0), entry ("Twin", 2), false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isSameFavourite (c.a, c.b), c.same) << c.what;
        // The answer must not depend on which item comes first.
        EXPECT_EQ (isSameFavourite (c.b, c.a), c.same) << c.what << " (swapped)";
    }
}

TEST (BrowserFavourites, ListsSortByNameIgnoringCase)
{
    juce::Array<CabinetListItem> items;
    // Digits compare as characters, so "10x" precedes "2x" because '1' is below '2'. A
    // case-sensitive sort would put "Amber" and "Cloud" ahead of "aero".
    for (const char* name : {"zephyr", "Amber", "bassman", "Cloud", "aero", "10x", "2x"})
        items.add (entry (name, 0));
    sortCabinetListItems (items.begin(), items.end());
    juce::StringArray names;
    for (const auto& item : items)
        names.add (item.name);
    EXPECT_EQ (names, juce::StringArray ({"10x", "2x", "aero", "Amber", "bassman", "Cloud", "zephyr"}));

    // Names that differ in case alone may come in either order; ranges of
    // fewer than two entries are left alone.
    juce::Array<CabinetListItem> twins{entry ("TWIN", 0), entry ("twin", 1)};
    sortCabinetListItems (twins.begin(), twins.end());
    EXPECT_TRUE (twins[0].name.equalsIgnoreCase ("twin") && twins[1].name.equalsIgnoreCase ("twin"));
    // Types 0 and 1 tell the twins apart, so this fails if the sort overwrites one with a copy of
    // the other.
    EXPECT_NE (twins[0].instrumentType, twins[1].instrumentType);
    sortCabinetListItems (nullptr, nullptr);
    sortCabinetListItems (twins.begin(), twins.begin() + 1);
    EXPECT_EQ (twins.size(), 2);
}
} // namespace
