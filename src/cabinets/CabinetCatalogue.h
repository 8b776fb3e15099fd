// The process-wide cabinet catalogue that every channel of every instance
// chooses from, and the process-wide favourites of the cabinet browser.
//
// gCabinetList holds the two built-in cabinets (Caldora at index 0, Morvenna
// at index 1) and nothing else; it is written only on the message thread,
// under gCabinetListLock, which impulse threads take to read it.
// gOfficialCabinets is the installed-cabinet catalogue: the built-in cabinets
// at their own indices, then the installed ones in size order; it, its count
// and gMissingCabinetPackages are read and written on the message thread only.
// A channel's cabinet index below the count names a catalogue entry; the
// channel's user impulses follow from the count on.
//
// An installed cabinet is a package "<name>.pmcab" in the cabinet folder with
// its data file "<name>.obl" beside it: a 32-bit little-endian length c, c
// bytes that begin with the 216-byte bank header, then the impulse bank.
#pragma once

#include "cabinets/CabinetDescription.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

extern juce::Array<CabinetDescription> gCabinetList;
extern juce::CriticalSection gCabinetListLock;

extern juce::Array<CabinetDescription> gOfficialCabinets;
extern juce::int32 giNumOfficialCabinets;
extern juce::StringArray gMissingCabinetPackages;

// The browser favourites, shared by every processor, and their lock: taken
// after a filter thread's results lock, never before it (a results view,
// FilterThread::toggleFavourite and a rescan's publishing hold both), or alone
// for a copy. The same-favourite rule and the name order are in
// cabinets/BrowserFavourites.h.
extern juce::Array<CabinetListItem> gFavouriteCabinets;
extern std::recursive_mutex gFavouritesLock;

//==============================================================================
// Catalogue operations, message thread only.
void clearCabinetCatalogue();
void seedOfficialCabinets();
// The caller has made sure that no built-in cabinet has the record's name.
void addOfficialCabinet (const CabinetDescription& record);
// Nothing happens for a package named like a built-in cabinet.
void addMissingCabinetPackage (const juce::String& packagePath);
void removeMissingCabinetPackage (int index);
// Sorts by compareCabinetDescriptions, then puts each built-in cabinet back
// at its index in gCabinetList.
void sortOfficialCabinets();

// Empties every catalogue list, gCabinetList under its lock (the last
// processor's destruction). giNumOfficialCabinets keeps its value.
void emptyCabinetCatalogue();

// True when gCabinetList has an entry of that name (exact text); takes
// gCabinetListLock.
bool isBuiltInCabinetName (const juce::String& name);

//==============================================================================
// Negative when a sorts before b, 0 when equivalent, positive otherwise:
// guitar before bass, then by size label ("10x10", "2x12", "4x6 ", "4x12";
// " -- " for a size outside the table, before any digit), then by name
// ignoring case. Touches no shared data.
int compareCabinetDescriptions (CabinetDescription a, CabinetDescription b);

//==============================================================================
// One cabinet a rebuild expects to find installed: its package, and the MD5
// digest its data file must have (empty or "0" for no check).
struct ExpectedCabinet
{
    juce::String packagePath;
    juce::String expectedMd5;
};

// What a rebuild does with a cabinet's package: unpack it (extract the data
// file and pictures beside it; verified reports the digest check) and merge
// its description into the catalogue entry of the data file's name. Either
// may be empty: a package is then taken as already unpacked, and a cabinet
// keeps the fields its bank header gives.
struct CabinetPackageSteps
{
    std::function<bool (const juce::String& packagePath, bool& verified, const juce::String& expectedMd5)>
        unpackPackage;
    std::function<void (const juce::String& dataFilePath)> parseDescription;
};

// The steps of an installed cabinet folder: unpackCabinetPackage (not images
// only) and parseCabinetDescription.
CabinetPackageSteps installedPackageSteps();

// The cabinets expected in the cabinet folder (gsCabinetFolder): every
// package ("*.pmcab"), and the package of every data file ("*.obl") that has
// none, which then counts as missing. In file-name order, ignoring case.
juce::Array<ExpectedCabinet> findExpectedCabinets();

// Reads the bank header at the start of a data file's skipped bytes into
// header (kCabHeaderSize bytes). False for a file that cannot be read, whose
// skipped bytes cannot hold a header, or whose header fails the bank header
// check.
bool readCabinetDataHeader (const juce::File& dataFile, juce::uint8* header);

// The catalogue record of an installed cabinet from its data file's header:
// named after the data file, the size, open-back flag and instrument from the
// header. False when the header cannot be read or fails its check.
bool makeInstalledCabinetRecord (const juce::File& dataFile, CabinetDescription& record);

// A full rebuild: clear, seed the built-in cabinets, take in every expected
// cabinet whose data file is there (the others go to gMissingCabinetPackages),
// sort, and hand the new catalogue over (setCatalogueHandOver). Runs on the
// message thread or on an EventLoopCaller worker, which makes every change
// through EventLoopCaller::callOnMessageThread; a stopped worker leaves with
// EventLoopCaller::Exception, keeping the changes made so far, unsorted and
// not handed over.
void rebuildCabinetCatalogue (const juce::Array<ExpectedCabinet>& expected, const CabinetPackageSteps& steps = {});

// When the catalogue is empty (no live instance has built it), rebuilds it
// from the cabinets expected in the cabinet folder. Every processor
// construction calls it on the message thread; it never throws, and off the
// message thread it only logs.
void rebuildEmptyCabinetCatalogue();

// Takes in downloaded packages after a rebuild: each found data file's package
// leaves gMissingCabinetPackages; then sort and hand-over as in a rebuild,
// without clearing or seeding.
void addDownloadedCabinets (const juce::Array<ExpectedCabinet>& downloaded, const CabinetPackageSteps& steps = {});

// What a rebuild or an addition does last, on the message thread, with the
// sorted catalogue: hands it to whoever chooses from it. The layer that owns
// the processors installs it when the library loads; null (the default):
// nobody is told.
using CatalogueHandOver = void (*)();
void setCatalogueHandOver (CatalogueHandOver handOver);
