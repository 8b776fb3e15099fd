/*
 * Checks how cabinet records and list items start out, clear, copy, move and read their header
 * bytes. One helper builds a filled record, and the record tests copy, move, clear or query it, so
 * expected values such as "Dyn 57" in slot 1 trace back to that helper and to the header fixture.
 * Getters such as the microphone name read the raw header block, not the separate lists. The
 * header check is tried on fresh headers with one byte replaced. List items are tested separately,
 * because their empty numbers are -1 where a record's are 0.
 */
#include <gtest/gtest.h>

#include "cabinets/CabinetDescription.h"
#include "support/CabinetFixtures.h"

namespace
{
// The values differ from those of an empty record, so a field that clear() or a move forgets shows
// up in the tests that check it.
CabinetDescription makeFilledRecord()
{
    CabinetDescription record;
    record.CabName = "Test 4x12";
    record.CabSize = 6;
    record.CabOpen = true;
    record.CabType = kCabTypeGuitar;
    record.CabInMemory = true;
    record.CabPath = "/tmp/Test 4x12.obl";
    record.CabData.append ("abcdef", 6);
    const auto header = CabinetFixtures::makeHeader ("Test 4x12");
    // The header is copied as one raw block, so the fixture must supply at least kCabHeaderSize
    // bytes.
    std::memcpy (record.CabHeader, header.data(), (size_t)kCabHeaderSize);
    record.CabImage = juce::Image (juce::Image::ARGB, 34, 36, true);
    record.CabDsc = "A closed cabinet";
    record.CabDate = 1234567;
    record.CrdMicX = 10;
    record.CrdMicY_b = 20;
    record.CabMics.add ("Dyn 57");
    record.CabCatgs.add ("Closed");
    record.CabOnSale = true;
    record.CabStoreId = 42;
    record.CabSizeText = "4x12";
    return record;
}

TEST (CabinetDescription, DefaultAndClearedRecordsDescribeNoCabinet)
{
    CabinetDescription fresh;
    CabinetDescription cleared = makeFilledRecord();
    cleared.clear();

    // Both records go through the same checks, so a cleared record has to match a fresh one in
    // these fields, down to a header of zero bytes.
    for (const CabinetDescription* record : {&fresh, &cleared})
    {
        EXPECT_EQ (record->CabType, kCabTypeNone);
        EXPECT_TRUE (record->CabName.isEmpty());
        EXPECT_TRUE (record->CabPath.isEmpty());
        EXPECT_EQ (record->CabData.getSize(), 0u);
        EXPECT_EQ (record->CabSize, 0);
        EXPECT_FALSE (record->CabOpen);
        EXPECT_FALSE (record->CabInMemory);
        EXPECT_FALSE (record->CabOnSale);
        EXPECT_FALSE (record->CabImage.isValid());
        EXPECT_TRUE (record->CabMics.isEmpty());
        EXPECT_EQ (record->CabStoreId, 0);
        EXPECT_EQ (record->CabDate, 0);
        for (int i = 0; i < kCabHeaderSize; ++i)
            ASSERT_EQ (record->CabHeader[i], 0) << "header byte " << i;
    }
}

TEST (CabinetDescription, CopiesShareImagesAndDuplicateDataAndLists)
{
    // Declared outside the inner block so that the copy outlives its source. The checks after the
    // block show that the image and texts do not depend on the source still existing.
    CabinetDescription copy;
    {
        CabinetDescription source = makeFilledRecord();
        copy = source;
        EXPECT_EQ (copy.CabImage, source.CabImage); // same pixel data
        // Changing the source after the copy shows that the data and list were duplicated: the
        // copy still reads 'a' and "Dyn 57".
        source.CabData[0] = 'z';
        source.CabMics.set (0, "changed");
        EXPECT_EQ (copy.CabData[0], 'a');
        EXPECT_EQ (copy.CabMics[0], "Dyn 57");
    }
    EXPECT_TRUE (copy.CabImage.isValid());
    EXPECT_EQ (copy.CabImage.getWidth(), 34);
    EXPECT_EQ (copy.CabName, "Test 4x12");
    EXPECT_EQ (copy.getHeaderName(), "Test 4x12");
}

TEST (CabinetDescription, MovingLeavesTheSourceWithoutAName)
{
    CabinetDescription source = makeFilledRecord();
    CabinetDescription target (std::move (source));

    EXPECT_EQ (target.CabName, "Test 4x12");
    EXPECT_EQ (target.CabData.getSize(), 6u);
    EXPECT_TRUE (target.CabImage.isValid());
    EXPECT_EQ (target.CabSize, 6);
    EXPECT_EQ (target.getMicName (1), "Dyn 57");

    // The source is read after the move on purpose. The standard leaves many moved-from objects in
    // an unspecified state, but this record has to end up empty, so that an empty name marks it as
    // holding no cabinet.
    EXPECT_TRUE (source.CabName.isEmpty());
    EXPECT_EQ (source.CabData.getSize(), 0u);
    EXPECT_FALSE (source.CabImage.isValid());
    EXPECT_TRUE (source.CabMics.isEmpty());

    CabinetDescription assigned;
    assigned = std::move (target);
    EXPECT_EQ (assigned.CabName, "Test 4x12");
    EXPECT_TRUE (target.CabName.isEmpty());
}

TEST (CabinetDescription, HeaderGivesTheEightMicrophoneSlots)
{
    CabinetDescription record = makeFilledRecord();
    const char* const names[8] = {"Cond 87",  "Dyn 57",     "Ribbon 121", "Dyn 421",
                                  "Cond 414", "Ribbon 160", "Dyn 609",    "Cond 67"};
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
    {
        // Ids count from 1 while slots count from 0, so slot 7 has id 8. The fixture's picture
        // indexes repeat 0, 1, 2, which gives slot 7 the index 1.
        EXPECT_EQ (record.getMicId (slot), slot + 1);
        EXPECT_EQ (record.getMicPictureIndex (slot), slot % 3);
        EXPECT_EQ (record.getMicName (slot), names[slot]);
    }
    EXPECT_EQ (record.getHeaderStudio(), "Test Studio");
    EXPECT_EQ (record.getHeaderSizeIndex(), 6);

    // A 12-character name fills its field without a terminating zero and
    // does not run into the next slot.
    CabinetDescription::writeHeaderText (record.CabHeader, kCabHeaderMicNameOffset, kCabHeaderMicNameLength,
                                         "ABCDEFGHIJKLMNOP");
    // Of the 16 characters written, the first 12 are kept. Slot 1 still reads "Dyn 57", which
    // shows that the write stopped at the field's end.
    EXPECT_EQ (record.getMicName (0), "ABCDEFGHIJKL");
    EXPECT_EQ (record.getMicName (1), "Dyn 57");

    // Slots outside 0..7 read nothing from beyond the table.
    for (int slot : {-1, 8, 1000})
    {
        EXPECT_EQ (record.getMicId (slot), -1);
        EXPECT_EQ (record.getMicPictureIndex (slot), -1);
        EXPECT_TRUE (record.getMicName (slot).isEmpty());
    }
}

TEST (CabinetDescription, BankHeaderCheckRejectsOutOfRangeBytes)
{
    struct Case
    {
        const char* what;
        int offset;
        int value;
        bool valid;
    };
    const Case cases[] = {
        {"as written", 0, 8, true},
        {"header length 215", kCabHeaderLengthOffset, 215, false},
        {"header length 0", kCabHeaderLengthOffset, 0, false},
        {"size index 30", kCabHeaderSizeOffset, 30, true},
        {"size index 31", kCabHeaderSizeOffset, 31, false},
        {"size index 255", kCabHeaderSizeOffset, 255, false},
        {"open 1", kCabHeaderOpenOffset, 1, true},
        {"open 2", kCabHeaderOpenOffset, 2, false},
        {"bass", kCabHeaderInstrumentOffset, 1, true},
        {"instrument 2", kCabHeaderInstrumentOffset, 2, false},
    };
    for (const auto& c : cases)
    {
        // A new header for each case keeps the cases independent: only the byte at the given
        // offset can change the result.
        auto header = CabinetFixtures::makeHeader ("Any");
        header[(size_t)c.offset] = (uint8_t)c.value;
        EXPECT_EQ (CabinetDescription::isValidBankHeader (header.data()), c.valid) << c.what;
    }
    EXPECT_FALSE (CabinetDescription::isValidBankHeader (nullptr));
}

TEST (CabinetListItem, DefaultAndClearedItemsAreEmpty)
{
    CabinetListItem fresh;
    CabinetListItem cleared;
    // Each field gets a value other than its empty one, so a field that clear() skips fails below.
    cleared.valid = true;
    cleared.name = "x";
    cleared.isCabinet = true;
    cleared.sizeIndex = 3;
    cleared.instrumentType = 1;
    cleared.location = 1;
    cleared.catalogueIndex = 7;
    cleared.storeId = 9;
    cleared.favourite = true;
    cleared.masterIndex = 4;
    cleared.picture = juce::Image (juce::Image::RGB, 4, 4, true);
    cleared.categories.add ("c");
    cleared.clear();

    for (const CabinetListItem* item : {&fresh, &cleared})
    {
        EXPECT_FALSE (item->valid);
        EXPECT_FALSE (item->isCabinet);
        EXPECT_FALSE (item->favourite);
        EXPECT_TRUE (item->name.isEmpty());
        // An unset number is -1, which keeps 0 free as an index. This differs from
        // CabinetDescription, whose empty store id is 0.
        EXPECT_EQ (item->sizeIndex, -1);
        EXPECT_EQ (item->instrumentType, -1);
        EXPECT_EQ (item->location, -1);
        EXPECT_EQ (item->catalogueIndex, -1);
        EXPECT_EQ (item->storeId, -1);
        EXPECT_EQ (item->masterIndex, -1);
        EXPECT_FALSE (item->picture.isValid());
        EXPECT_TRUE (item->categories.isEmpty());
    }
}
} // namespace
