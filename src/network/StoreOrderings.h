// The orders the store records are kept and shown in, as comparators for the
// framework's array sort (compareElements: negative, zero or positive as a
// comes before, with or after b), and the element access every store array
// shares: an index outside the array reads as the empty record.
//
//   PromotionIdComparator     promotions by id ascending (unstable sort)
//   CategoryCountComparator   categories by cabinet count, largest first (stable)
//   CabItemNameComparator     store cabinets by name, a to z folded (unstable)
//   CabItemListComparator     a category's cabinet list: not bought first,
//                             then by name as above (stable)
#pragma once

#include "network/StoreRecords.h"

#include <juce_core/juce_core.h>

struct PromotionIdComparator
{
    static constexpr bool kStable = false;
    static int compareElements (const StorePromotion& a, const StorePromotion& b) noexcept;
};

struct CategoryCountComparator
{
    static constexpr bool kStable = true;
    static int compareElements (const StoreCategory& a, const StoreCategory& b) noexcept;
};

struct CabItemNameComparator
{
    static constexpr bool kStable = false;
    static int compareElements (const StoreCabItem& a, const StoreCabItem& b);
};

struct CabItemListComparator
{
    static constexpr bool kStable = true;
    static int compareElements (const StoreCabItem& a, const StoreCabItem& b);
};

// Sorts an array with a comparator above, stable where the order asks for it.
template <typename Record, typename Comparator>
void sortStoreRecords (juce::Array<Record>& records, Comparator comparator)
{
    records.sort (comparator, Comparator::kStable);
}

// A category's cabinet list in the order the store page shows it.
void sortCabinetList (juce::Array<StoreCabItem>& items);

// A copy of the record at index, or the empty record (numbers 0, flags false,
// texts and id list empty) when the index is negative or not below the size.
template <typename Record>
Record storeRecordAt (const juce::Array<Record>& records, int index)
{
    return juce::isPositiveAndBelow (index, records.size()) ? records.getReference (index) : Record();
}

// Below the size: replaces the category there; at or past the size: appends
// it; a negative index changes nothing.
void setStoreCategoryAt (juce::Array<StoreCategory>& categories, int index, const StoreCategory& category);
