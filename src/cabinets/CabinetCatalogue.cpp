/*
 * Builds the process-wide catalogue: the built-in cabinets first, then those whose data files lie
 * beside packages in the cabinet folder, with a second list for packages that gave no data file. A
 * rebuild clears and seeds the lists, takes in each expected cabinet, then sorts and calls the
 * hand-over; downloads follow the same path without the clearing. Files are read on the calling
 * thread, but both paths change the lists on the message thread, which is what keeps them
 * consistent. The small functions that change a list do not switch threads themselves. The
 * built-in list has its own lock.
 */
#include "cabinets/CabinetCatalogue.h"

#include "cabinets/CabinetDescriptionReader.h"
#include "cabinets/CabinetPackage.h"
#include "cabinets/ImpulseBank.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/ProcessFolders.h"
#include "core/SharedHelpers.h"

#include <algorithm>
#include <atomic>

// gCabinetList and gFavouriteCabinets are built with the other process-wide
// objects, in their load order (core/ProcessWideObjects.cpp).
juce::CriticalSection gCabinetListLock;
juce::Array<CabinetDescription> gOfficialCabinets;
// Raised separately from the array: seeding counts as it adds, while takeInCabinet counts only
// after the description step.
juce::int32 giNumOfficialCabinets = 0;
juce::StringArray gMissingCabinetPackages;
std::recursive_mutex gFavouritesLock;

namespace
{
// Constant-initialised, so that it may be installed while the library loads.
std::atomic<CatalogueHandOver> gCatalogueHandOver{nullptr};

// A package and its data file share folder and base name, so the code gets from one to the other
// by exchanging the extension.
constexpr const char* kPackageExtension = ".pmcab";
constexpr const char* kDataFileExtension = ".obl";

// The base name of a path: between the last separator and the last full
// stop. Both separators count, so that stored Windows-style paths work too.
juce::String baseNameOf (const juce::String& path)
{
    // Without any separator this is -1 and the substring starts at 0. "C:\Cabs\Big.One.pmcab"
    // gives "Big.One", as only the last full stop ends the name.
    const int slash = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    juce::String name = path.substring (slash + 1);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::String sizeLabelOf (const CabinetDescription& record)
{
    // Sizes outside 0 to 29 share one placeholder label, so the name table is never read past that
    // range.
    return juce::isPositiveAndBelow (record.CabSize, 30) ? juce::String (gCabinetSizeNames[record.CabSize])
                                                         : juce::String (" -- ");
}

int signOf (juce::int64 value)
{
    // Reduced to -1, 0 or 1 because a 64-bit difference cut down to int could change its sign.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

bool isOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

// One catalogue change: run on the message thread, directly when already there.
void onMessageThread (std::function<void()> change)
{
    EventLoopCaller::callOnMessageThread (std::move (change));
}

// A worker gives up between cabinets when it is being stopped.
void checkAborted()
{
    if (!isOnMessageThread())
        EventLoopCaller::checkAborted();
}

juce::File fileFromPath (const juce::String& path)
{
    // juce::File expects an absolute path; an empty File stands for anything else, and callers
    // test for it.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool hasCatalogueEntry (const juce::String& name)
{
    for (const auto& record : gOfficialCabinets)
        if (record.CabName == name)
            return true;
    return false;
}

int findMissingPackage (const juce::String& path)
{
    // Paths are compared without case, unlike cabinet names in hasCatalogueEntry. The -1 for no
    // match may go straight to removeMissingCabinetPackage, which ignores it.
    for (int i = 0; i < gMissingCabinetPackages.size(); ++i)
        if (gMissingCabinetPackages[i].equalsIgnoreCase (path))
            return i;
    return -1;
}

// Step 2 of a rebuild for one expected cabinet: unpack its package, and read
// the data file beside it into the catalogue. True when the data file was
// there (whether its header passed or not), false when the package goes to
// the missing list.
bool takeInCabinet (const ExpectedCabinet& expected, const CabinetPackageSteps& steps)
{
    const juce::File package = fileFromPath (expected.packagePath);
    if (package == juce::File())
    {
        writeLogAlways (gsLogText, "Cabinet package path is not a full path: %s", expected.packagePath.toRawUTF8());
        return false;
    }
    if (!package.existsAsFile())
        return false;

    if (steps.unpackPackage)
    {
        // What decides is whether the data file exists afterwards; verified is only there to
        // satisfy the call.
        bool verified = false;
        steps.unpackPackage (package.getFullPathName(), verified, expected.expectedMd5);
    }

    const juce::File dataFile = package.getSiblingFile (package.getFileNameWithoutExtension() + kDataFileExtension);
    if (!dataFile.existsAsFile())
        return false;

    CabinetDescription record;
    // The data file is there, so the package stays off the missing list, although the catalogue
    // gets no entry.
    if (!makeInstalledCabinetRecord (dataFile, record))
    {
        writeLogAlways (gsLogText, "Cabinet data file has no usable header: %s", dataFile.getFileName().toRawUTF8());
        return true;
    }

    const auto name = record.CabName;
    bool added = false;
    // The lambda refers to locals, and added is read right afterwards, so this relies on the call
    // returning only once the change has run.
    onMessageThread (
        [&record, &added]
        {
            // A built-in cabinet, or one already taken in (a package of the
            // same name found twice), keeps its one entry.
            if (isBuiltInCabinetName (record.CabName) || hasCatalogueEntry (record.CabName))
                return;
            addOfficialCabinet (record);
            added = true;
        });
    // Runs after the entry has been added, and also when an earlier entry of the same name was
    // kept.
    if (steps.parseDescription)
        steps.parseDescription (dataFile.getFullPathName());
    // Only a cabinet that has its own entry is counted, so that the count and
    // the entries agree and the channels' user impulses keep their indexes.
    if (added)
        onMessageThread ([] { ++giNumOfficialCabinets; });
    writeLog (gsLogText, 1, "Cabinet installed: %s", name.toRawUTF8());
    return true;
}

void sortAndHandOver()
{
    onMessageThread (
        []
        {
            // Sorting comes first so that the hand-over sees the final order. Both run in one
            // message-thread call, so no other message finds the list unsorted in between.
            sortOfficialCabinets();
            if (auto handOver = gCatalogueHandOver.load())
                handOver();
        });
}
} // namespace

//==============================================================================
void clearCabinetCatalogue()
{
    gOfficialCabinets.clear();
    gMissingCabinetPackages.clear();
    giNumOfficialCabinets = 0;
}

void seedOfficialCabinets()
{
    // Entries and count are added to what is already there, so a rebuild has to call
    // clearCabinetCatalogue first or the built-in cabinets would appear twice.
    const juce::ScopedLock lock (gCabinetListLock);
    for (const auto& builtIn : gCabinetList)
    {
        gOfficialCabinets.add (builtIn);
        ++giNumOfficialCabinets;
    }
}

void addOfficialCabinet (const CabinetDescription& record)
{
    // Leaves giNumOfficialCabinets as it is; the caller has to raise it.
    gOfficialCabinets.add (record);
}

void addMissingCabinetPackage (const juce::String& packagePath)
{
    // The plug-in carries the built-in cabinets itself, so a package named after one is not
    // missing. Repeated paths are not filtered here.
    if (!isBuiltInCabinetName (baseNameOf (packagePath)))
        gMissingCabinetPackages.add (packagePath);
}

void removeMissingCabinetPackage (int index)
{
    if (juce::isPositiveAndBelow (index, gMissingCabinetPackages.size()))
        gMissingCabinetPackages.remove (index);
}

void sortOfficialCabinets()
{
    // Sorts everything by type, size and name, then moves the built-in cabinets to the front in
    // the order of gCabinetList.
    if (gOfficialCabinets.size() >= 2)
        std::sort (gOfficialCabinets.begin(), gOfficialCabinets.end(),
                   [] (const CabinetDescription& a, const CabinetDescription& b)
                   { return compareCabinetDescriptions (a, b) < 0; });

    const juce::ScopedLock lock (gCabinetListLock);
    for (int i = 0; i < gCabinetList.size(); ++i)
    {
        const auto& name = gCabinetList.getReference (i).CabName;
        for (int j = 0; j < gOfficialCabinets.size(); ++j)
        {
            if (gOfficialCabinets.getReference (j).CabName != name)
                continue;
            // With Caldora and Morvenna built in, the sorted list Alpha, Caldora, Morvenna becomes
            // Caldora, Alpha, Morvenna in the first round and Caldora, Morvenna, Alpha in the
            // second. A move shifts the entries between, so the others keep their sorted order.
            if (j != i)
                gOfficialCabinets.move (j, i);
            break;
        }
    }
}

void emptyCabinetCatalogue()
{
    gOfficialCabinets.clear();
    gMissingCabinetPackages.clear();
    // Unlike clearCabinetCatalogue, this drops the built-in list as well, so seeding adds nothing
    // until gCabinetList is filled again.
    const juce::ScopedLock lock (gCabinetListLock);
    gCabinetList.clear();
}

bool isBuiltInCabinetName (const juce::String& name)
{
    // The lock is re-entrant, so a thread that already holds it may call this.
    const juce::ScopedLock lock (gCabinetListLock);
    for (const auto& builtIn : gCabinetList)
        if (builtIn.CabName == name)
            return true;
    return false;
}

//==============================================================================
int compareCabinetDescriptions (CabinetDescription a, CabinetDescription b)
{
    // The first difference decides: instrument type, then size label, then name. Widening before
    // the subtraction rules out overflow.
    if (a.CabType != b.CabType)
        return signOf ((juce::int64)a.CabType - (juce::int64)b.CabType);

    const auto labelA = sizeLabelOf (a);
    const auto labelB = sizeLabelOf (b);
    // "4x12" splits into "4" and "12"; a label without an x serves as both parts.
    auto prefixOf = [] (const juce::String& label)
    { return label.containsChar ('x') ? label.upToFirstOccurrenceOf ("x", false, false) : label; };
    auto suffixOf = [] (const juce::String& label)
    { return label.containsChar ('x') ? label.fromLastOccurrenceOf ("x", false, false) : label; };

    // Code point by code point, so "10" sorts before "2".
    const int prefixOrder = prefixOf (labelA).compare (prefixOf (labelB));
    if (prefixOrder != 0)
        return prefixOrder;

    // The second part is compared as a number, so "2x8" comes before "2x10", which text order
    // would reverse.
    const auto numberA = readLeadingInteger (suffixOf (labelA));
    const auto numberB = readLeadingInteger (suffixOf (labelB));
    if (numberA != numberB)
        return signOf (numberA - numberB);

    // Names that differ only in case compare as equal, and std::sort gives such entries no
    // particular order.
    return a.CabName.compareIgnoreCase (b.CabName);
}

//==============================================================================
juce::Array<ExpectedCabinet> findExpectedCabinets()
{
    juce::Array<ExpectedCabinet> expected;
    const juce::File folder = fileFromPath (gsCabinetFolder.get());
    // No usable folder means no expected cabinets, so a rebuild then leaves just the built-in
    // ones.
    if (folder == juce::File() || !folder.isDirectory())
        return expected;

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kPackageExtension);
    for (const auto& dataFile :
         folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kDataFileExtension))
    {
        // A data file without its package adds the path the package would have. takeInCabinet
        // finds no file there, so the path goes to the missing list rather than being dropped
        // unnoticed.
        const auto package = dataFile.withFileExtension (kPackageExtension);
        if (!package.exists())
            files.add (package);
    }
    // Directory listings come in no fixed order, and the paths added above stand at the end. Of
    // two packages that give the same cabinet name, the first in this order gets the entry.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });

    for (const auto& file : files)
        expected.add ({file.getFullPathName(), {}});
    return expected;
}

bool readCabinetDataHeader (const juce::File& dataFile, juce::uint8* header)
{
    juce::FileInputStream stream (dataFile);
    if (!stream.openedOk())
        return false;
    juce::uint8 length[4] = {};
    if (stream.read (length, 4) != 4)
        return false;
    // The file begins with a little-endian length, put together byte by byte so that the host's
    // byte order does not matter.
    const auto skipped = (juce::uint32)length[0] | ((juce::uint32)length[1] << 8) | ((juce::uint32)length[2] << 16) |
                         ((juce::uint32)length[3] << 24);
    // The length has to cover at least the header, which follows it directly: D8 00 00 00 is 216,
    // the smallest value taken.
    if (skipped < (juce::uint32)kCabHeaderSize)
        return false;
    juce::uint8 bytes[kCabHeaderSize];
    if (stream.read (bytes, kCabHeaderSize) != kCabHeaderSize || !CabinetDescription::isValidBankHeader (bytes))
        return false;
    // Copied out only after the check, so a failed call leaves the caller's header untouched.
    std::copy (std::begin (bytes), std::end (bytes), header);
    return true;
}

bool makeInstalledCabinetRecord (const juce::File& dataFile, CabinetDescription& record)
{
    juce::uint8 header[kCabHeaderSize];
    if (!readCabinetDataHeader (dataFile, header))
        return false;
    // Cleared only once the header has been read, so a failure leaves the record as it was.
    record.clear();
    // The name comes from the file, not from the header's name field, so renaming the data file
    // renames the cabinet.
    record.CabName = dataFile.getFileNameWithoutExtension();
    record.CabPath = dataFile.getFullPathName();
    std::copy (std::begin (header), std::end (header), record.CabHeader);
    // One byte, so 0 to 255; a value of 30 or more is kept and sorts under the placeholder label.
    record.CabSize = header[kCabHeaderSizeOffset];
    record.CabOpen = header[kCabHeaderOpenOffset] != 0;
    record.CabType = header[kCabHeaderInstrumentOffset];
    record.CabInMemory = false;
    return true;
}

//==============================================================================
void rebuildCabinetCatalogue (const juce::Array<ExpectedCabinet>& expected, const CabinetPackageSteps& steps)
{
    writeLog (gsLogText, 1, "rebuildCabinetCatalogue ");
    // Clearing and seeding share one call, so no other message sees a catalogue without the
    // built-in cabinets.
    onMessageThread (
        []
        {
            clearCabinetCatalogue();
            seedOfficialCabinets();
        });

    for (const auto& cabinet : expected)
    {
        // Giving up here leaves the catalogue partly filled, neither sorted nor handed over.
        checkAborted();
        if (!takeInCabinet (cabinet, steps))
            onMessageThread ([path = cabinet.packagePath] { addMissingCabinetPackage (path); });
    }

    checkAborted();
    sortAndHandOver();
    writeLog (gsLogText, 1, "~rebuildCabinetCatalogue ");
}

void rebuildEmptyCabinetCatalogue()
{
    // A catalogue that already has entries is kept, so repeated calls do no file work.
    if (!gOfficialCabinets.isEmpty())
        return;
    if (!isOnMessageThread())
    {
        writeLogAlways (gsLogText, "The cabinet catalogue can only be built on the message thread");
        return;
    }
    try
    {
        rebuildCabinetCatalogue (findExpectedCabinets(), installedPackageSteps());
    }
    catch (const std::exception& e)
    {
        // The exception ends here; entries added before it stay in the catalogue.
        writeLogAlways (gsLogText, "Cabinet catalogue not built: %s", e.what());
    }
}

CabinetPackageSteps installedPackageSteps()
{
    // The steps are passed as functions so that a caller can replace one or leave it null, which
    // skips it.
    return {[] (const juce::String& packagePath, bool& verified, const juce::String& expectedMd5)
            { return unpackCabinetPackage (packagePath, false, verified, expectedMd5); },
            [] (const juce::String& dataFilePath) { parseCabinetDescription (dataFilePath); }};
}

void addDownloadedCabinets (const juce::Array<ExpectedCabinet>& downloaded, const CabinetPackageSteps& steps)
{
    for (const auto& cabinet : downloaded)
    {
        checkAborted();
        // The package leaves the missing list once its data file is there,
        // before the cabinet is taken in.
        const auto package = fileFromPath (cabinet.packagePath);
        // A path that is not absolute has become an empty File, for which this is false, so
        // nothing is unpacked or removed for it.
        const bool present = package.existsAsFile();
        if (steps.unpackPackage && present)
        {
            bool verified = false;
            steps.unpackPackage (package.getFullPathName(), verified, cabinet.expectedMd5);
        }
        const auto dataFile = package.getSiblingFile (package.getFileNameWithoutExtension() + kDataFileExtension);
        if (present && dataFile.existsAsFile())
        {
            // The index is looked up inside the message-thread call, so the list cannot change
            // between finding and removing.
            onMessageThread ([path = cabinet.packagePath] { removeMissingCabinetPackage (findMissingPackage (path)); });
        }
        // Already unpacked above: taking it in reads the data file only. A
        // package still missing stays listed once.
        if (!takeInCabinet (cabinet, {nullptr, steps.parseDescription}))
            onMessageThread (
                [path = cabinet.packagePath]
                {
                    // The package may still be listed from an earlier rebuild, and
                    // addMissingCabinetPackage would add it a second time.
                    if (findMissingPackage (path) < 0)
                        addMissingCabinetPackage (path);
                });
    }

    checkAborted();
    // Once for the whole batch, after the last cabinet, not after each one.
    sortAndHandOver();
}

void setCatalogueHandOver (CatalogueHandOver handOver)
{
    // Read anew at each hand-over, so a change takes effect from the next one; null switches it
    // off.
    gCatalogueHandOver = handOver;
}
