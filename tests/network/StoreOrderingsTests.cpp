/*
 * Checks how store cabinets, categories and promotions are ordered, and how their arrays are read
 * and changed by index. Small builders make records with just the fields a case needs; the
 * comparators are tried pair by pair first, then through the sorts that use them. The cabinet list
 * puts cabinets not yet bought ahead of bought ones, by case-folded name within each group, and
 * keeps the given order of equivalent names. Index access is forgiving: a read outside the array
 * gives an empty record, a write past the end appends, and a negative write is ignored.
 */
#include "network/StoreOrderings.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
StoreCabItem cab (const juce::String& name, bool bought = false, int id = 0)
{
    StoreCabItem item;
    item.miId = id;
    item.msName = name;
    item.mbBought = bought;
    return item;
}

// The ids run from 1 to cabCount, so the count and the id list agree: a count of 3 gives ids 1, 2,
// 3.
StoreCategory categoryOf (int cabCount, const juce::String& name)
{
    StoreCategory record;
    record.msCatName = name;
    record.miCabCount = cabCount;
    for (int i = 0; i < cabCount; ++i)
        record.maCabIds.add (i + 1);
    return record;
}

StorePromotion promotion (int id)
{
    StorePromotion record;
    record.miId = id;
    record.msName = "offer " + juce::String (id);
    return record;
}

juce::StringArray namesOf (const juce::Array<StoreCabItem>& items)
{
    juce::StringArray names;
    for (const auto& item : items)
        names.add (item.msName);
    return names;
}

// A name beginning with an accented capital.
const juce::String kEcho = juce::String::fromUTF8 ("\xc3\x89"
                                                   "cho");

// Name comparisons are held to their sign, not their size, so the result is reduced to -1, 0 or 1:
// for -7 this is 0 - 1 = -1.
int sign (int v)
{
    return (v > 0) - (v < 0);
}

TEST (StoreOrderings, ComparatorsGiveTheSignOfTheirOrder)
{
    EXPECT_LT (PromotionIdComparator::compareElements (promotion (2), promotion (7)), 0);
    EXPECT_GT (PromotionIdComparator::compareElements (promotion (7), promotion (2)), 0);
    EXPECT_EQ (PromotionIdComparator::compareElements (promotion (4), promotion (4)), 0);
    // Ids far apart keep their order (a difference would overflow).
    EXPECT_LT (PromotionIdComparator::compareElements (promotion (INT_MIN), promotion (INT_MAX)), 0);
    // INT_MAX minus -1 is one past the int range, so a comparator that subtracted could not give
    // the right sign here.
    EXPECT_GT (PromotionIdComparator::compareElements (promotion (INT_MAX), promotion (-1)), 0);

    // Larger counts first.
    EXPECT_EQ (CategoryCountComparator::compareElements (categoryOf (3, "a"), categoryOf (9, "b")), 1);
    EXPECT_EQ (CategoryCountComparator::compareElements (categoryOf (9, "a"), categoryOf (3, "b")), -1);
    // The names differ but the result must be 0: a tie broken by name would stop equal counts from
    // keeping the reply's order.
    EXPECT_EQ (CategoryCountComparator::compareElements (categoryOf (5, "a"), categoryOf (5, "b")), 0);

    struct Case
    {
        StoreCabItem a, b;
        int name, list;
    };
    // Each row gives the expected sign by name, then by list. "Zed" against a bought "apple" is 1
    // by name but -1 in the list, and the next row swaps the pair to show that both signs turn
    // round.
    const Case cases[] = {
        {cab ("alpha"), cab ("Beta"), -1, -1},
        {cab ("Alpha"), cab ("alpha"), 0, 0},
        {cab ("Vintage"), cab ("Vintage 2"), -1, -1}, // a prefix first
        {cab ("zed"), cab (kEcho), -1, -1},           // only a to z fold
        {cab ("Zed"), cab ("apple", true), 1, -1},    // not bought before bought
        {cab ("apple", true), cab ("Zed"), -1, 1},
        {cab ("b", true), cab ("A", true), 1, 1},
        {cab (""), cab ("a"), -1, -1},
        {cab ("[x]"), cab ("a"), 1, 1}, // '[' (0x5b) against 'A' (0x41) once folded
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a.msName + " / " + c.b.msName);
        EXPECT_EQ (sign (CabItemNameComparator::compareElements (c.a, c.b)), c.name);
        EXPECT_EQ (sign (CabItemListComparator::compareElements (c.a, c.b)), c.list);
    }
}

TEST (StoreOrderings, ArraysSortAsTheStoreShowsThem)
{
    // Categories: by count, largest first, equal counts in reply order.
    juce::Array<StoreCategory> categories{categoryOf (5, "first"), categoryOf (12, "second"), categoryOf (5, "third"),
                                          categoryOf (12, "fourth")};
    // Counts 5, 12, 5, 12 must give second, fourth, first, third; a sort that isn't stable could
    // swap either pair.
    sortStoreRecords (categories, CategoryCountComparator());
    juce::StringArray categoryNames;
    for (const auto& record : categories)
        categoryNames.add (record.msCatName);
    EXPECT_EQ (categoryNames, juce::StringArray ({"second", "fourth", "first", "third"}));

    // Promotions by id.
    juce::Array<StorePromotion> promotions{promotion (7), promotion (2), promotion (5)};
    sortStoreRecords (promotions, PromotionIdComparator());
    ASSERT_EQ (promotions.size(), 3);
    EXPECT_EQ (promotions[0].miId, 2);
    EXPECT_EQ (promotions[1].miId, 5);
    EXPECT_EQ (promotions[2].miId, 7);

    struct Case
    {
        juce::Array<StoreCabItem> items;
        juce::StringArray byName, asListed;
    };
    // In the third case "Alpha" and "alpha" are equal by name, so byName is left empty and that
    // order is not checked. The list order is still fixed, because the bought "Alpha" goes last.
    const Case cases[] = {
        {{}, {}, {}},
        {{cab ("solo", true)}, {"solo"}, {"solo"}},
        {{cab ("beta"), cab ("Alpha", true), cab ("alpha")}, {}, {"alpha", "beta", "Alpha"}},
        {{cab ("Vintage 2"), cab ("Vintage")}, {"Vintage", "Vintage 2"}, {"Vintage", "Vintage 2"}},
        {{cab (kEcho), cab ("Zulu"), cab ("echo")}, {"echo", "Zulu", kEcho}, {"echo", "Zulu", kEcho}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (namesOf (c.items).joinIntoString (","));
        // Both sorts work in place, so each gets its own copy of the unsorted input.
        auto byName = c.items;
        sortStoreRecords (byName, CabItemNameComparator());
        // An empty byName means "not checked", except when there are no items and empty is the
        // real answer.
        if (!c.byName.isEmpty() || c.items.isEmpty())
        {
            EXPECT_EQ (namesOf (byName), c.byName);
        }
        auto listed = c.items;
        sortCabinetList (listed);
        EXPECT_EQ (namesOf (listed), c.asListed);
    }
}

// The list order is stable: names equal but for case keep the order they
// were listed in, in either order.
TEST (StoreOrderings, TheCabinetListKeepsTheOrderOfEquivalentNames)
{
    // The ids run 1 to 40, then 40 to 1. A tie broken by id would pass one direction and fail the
    // other.
    for (bool reversed : {false, true})
    {
        juce::Array<StoreCabItem> items;
        for (int i = 0; i < 40; ++i) // past one insertion-sorted run
            items.add (cab (i % 2 == 0 ? "TWIN" : "Twin", false, reversed ? 40 - i : i + 1));
        // "Amp" comes first by name, but being bought it must end up last, at index 40.
        items.add (cab ("Amp", true, 100));
        sortCabinetList (items);
        ASSERT_EQ (items.size(), 41);
        // The last pair compared is 38 and 39, which leaves the bought cabinet out.
        for (int i = 0; i + 1 < 40; ++i)
            EXPECT_EQ (items[i + 1].miId - items[i].miId, reversed ? -1 : 1) << i;
        EXPECT_EQ (items[40].msName, "Amp");
    }
}

TEST (StoreOrderings, AnIndexOutsideAnArrayReadsAsTheEmptyRecord)
{
    juce::Array<StoreCabItem> items{cab ("one", true, 7)};
    items.getReference (0).mfPrice = 9.5f;
    juce::Array<StoreCategory> categories{categoryOf (2, "cat")};
    // With one element in each array, 1 is the first index past the end.
    for (int index : {-1, 1, 5, INT_MIN})
    {
        SCOPED_TRACE (index);
        const auto item = storeRecordAt (items, index);
        EXPECT_EQ (item.miId, 0);
        EXPECT_TRUE (item.msName.isEmpty());
        EXPECT_FALSE (item.mbBought);
        EXPECT_EQ (item.mfPrice, 0.0f);
        const auto record = storeRecordAt (categories, index);
        EXPECT_TRUE (record.msCatName.isEmpty());
        EXPECT_TRUE (record.maCabIds.isEmpty());
        EXPECT_EQ (record.miCabCount, 0);
    }
    EXPECT_EQ (storeRecordAt (items, 0).miId, 7);
    EXPECT_EQ (storeRecordAt (categories, 0).maCabIds, juce::Array<int> ({1, 2}));
    // A copy: changing it leaves the array alone.
    auto copy = storeRecordAt (categories, 0);
    copy.maCabIds.add (3);
    EXPECT_EQ (categories[0].maCabIds.size(), 2);
}

TEST (StoreOrderings, SettingACategoryReplacesAppendsOrIgnores)
{
    struct Case
    {
        int index;
        juce::StringArray after;
    };
    // With two categories, 0 and 1 replace and 2 appends. Index 9 also appends directly after "b",
    // without filling a gap, and -1 changes nothing.
    const Case cases[] = {
        {0, {"new", "b"}}, {1, {"a", "new"}}, {2, {"a", "b", "new"}}, {9, {"a", "b", "new"}}, {-1, {"a", "b"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        juce::Array<StoreCategory> categories{categoryOf (1, "a"), categoryOf (1, "b")};
        setStoreCategoryAt (categories, c.index, categoryOf (3, "new"));
        juce::StringArray names;
        for (const auto& record : categories)
            names.add (record.msCatName);
        EXPECT_EQ (names, c.after);
    }
}
} // namespace
