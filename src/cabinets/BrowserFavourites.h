// The rules the cabinet browsers share: when two list entries are the same
// favourite, and the name order of the installed and store lists. The
// favourites list itself (gFavouriteCabinets, under gFavouritesLock) is
// declared with the catalogue; FilterThread::toggleFavourite changes it.
#pragma once

#include "cabinets/CabinetDescription.h"

// Same name (exact text) and instrument type; user impulse files must also
// have the same path, ignoring case. A cabinet therefore stays a favourite
// whether it is installed or only offered by the store.
bool isSameFavourite (const CabinetListItem& a, const CabinetListItem& b);

// Sorts [first, last) by name, ignoring case. Not stable: names that differ
// only in case keep no particular order.
void sortCabinetListItems (CabinetListItem* first, CabinetListItem* last);
