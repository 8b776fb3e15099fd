/*
 * Defines the sort orders of the store's promotions, categories and cabinets, and how a category
 * is put into its array by index.
 */
#include "network/StoreOrderings.h"

#include "network/StoreReplies.h"

int PromotionIdComparator::compareElements (const StorePromotion& a, const StorePromotion& b) noexcept
{
    // Read by its sign only; compared rather than subtracted, so that ids far
    // apart cannot overflow into the wrong sign.
    return a.miId < b.miId ? -1 : (a.miId > b.miId ? 1 : 0);
}

int CategoryCountComparator::compareElements (const StoreCategory& a, const StoreCategory& b) noexcept
{
    // The signs are swapped to put larger counts first: 5 against 2 gives -1.
    return a.miCabCount < b.miCabCount ? 1 : (a.miCabCount > b.miCabCount ? -1 : 0);
}

int CabItemNameComparator::compareElements (const StoreCabItem& a, const StoreCabItem& b)
{
    return compareStoreNames (a.msName, b.msName);
}

int CabItemListComparator::compareElements (const StoreCabItem& a, const StoreCabItem& b)
{
    // Names are compared only between two cabinets with the same bought flag.
    if (a.mbBought != b.mbBought)
        return a.mbBought ? 1 : -1;
    return compareStoreNames (a.msName, b.msName);
}

void sortCabinetList (juce::Array<StoreCabItem>& items)
{
    sortStoreRecords (items, CabItemListComparator());
}

void setStoreCategoryAt (juce::Array<StoreCategory>& categories, int index, const StoreCategory& category)
{
    if (index < 0)
        return;
    // An index past the end does not leave a gap: index 9 in an array of 3 stores the category at
    // 3.
    if (index < categories.size())
        categories.setUnchecked (index, category);
    else
        categories.add (category);
}
