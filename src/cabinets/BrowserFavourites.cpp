/*
 * Matches list entries for the favourites and orders a pointer range of them by name.
 */
#include "cabinets/BrowserFavourites.h"

#include <algorithm>

bool isSameFavourite (const CabinetListItem& a, const CabinetListItem& b)
{
    if (a.name != b.name || a.instrumentType != b.instrumentType)
        return false;
    return a.instrumentType != 2 || a.path.equalsIgnoreCase (b.path);
}

void sortCabinetListItems (CabinetListItem* first, CabinetListItem* last)
{
    // With a null end or fewer than two entries there is nothing to sort.
    if (first == nullptr || last == nullptr || last - first < 2)
        return;
    std::sort (first, last,
               [] (const CabinetListItem& a, const CabinetListItem& b)
               { return a.name.compareIgnoreCase (b.name) < 0; });
}
