// The process-wide cabinet catalogue that every channel of every instance
// chooses from, and the process-wide favourites of the cabinet browser.
//
// gCabinetList holds the two built-in cabinets (Caldora at index 0, Morvenna
// at index 1) and nothing else; it is written only on the message thread,
// under gCabinetListLock, which impulse threads take to read it.
// gOfficialCabinets is the installed-cabinet catalogue: the built-in cabinets
// first, then the installed ones; it, its count and gMissingCabinetPackages
// are read and written on the message thread only.
#pragma once

#include "cabinets/CabinetDescription.h"

#include <juce_core/juce_core.h>

#include <mutex>

extern juce::Array<CabinetDescription> gCabinetList;
extern juce::CriticalSection gCabinetListLock;

extern juce::Array<CabinetDescription> gOfficialCabinets;
extern juce::int32 giNumOfficialCabinets;
extern juce::StringArray gMissingCabinetPackages;

// The browser favourites, shared by every processor, and their lock: taken
// after a filter thread's results lock, never before it.
extern juce::Array<CabinetListItem> gFavouriteCabinets;
extern std::recursive_mutex gFavouritesLock;

// Catalogue operations, message thread only.
void clearCabinetCatalogue();
void seedOfficialCabinets();
void addOfficialCabinet (const CabinetDescription& record);
void addMissingCabinetPackage (const juce::String& packagePath);
void removeMissingCabinetPackage (int index);

// Empties every catalogue list, gCabinetList under its lock (the last
// processor's destruction). giNumOfficialCabinets keeps its value.
void emptyCabinetCatalogue();
