#include "cabinets/CabinetCatalogue.h"

// gCabinetList and gFavouriteCabinets are built with the other process-wide
// objects, in their load order (core/ProcessWideObjects.cpp).
juce::CriticalSection gCabinetListLock;
juce::Array<CabinetDescription> gOfficialCabinets;
juce::int32 giNumOfficialCabinets = 0;
juce::StringArray gMissingCabinetPackages;
std::recursive_mutex gFavouritesLock;

void clearCabinetCatalogue()
{
    gOfficialCabinets.clear();
    gMissingCabinetPackages.clear();
    giNumOfficialCabinets = 0;
}

void seedOfficialCabinets()
{
    const juce::ScopedLock lock (gCabinetListLock);
    for (const auto& builtIn : gCabinetList)
    {
        gOfficialCabinets.add (builtIn);
        ++giNumOfficialCabinets;
    }
}

void addOfficialCabinet (const CabinetDescription& record)
{
    gOfficialCabinets.add (record);
}

void addMissingCabinetPackage (const juce::String& packagePath)
{
    // The base name: between the last separator and the last full stop. Both
    // separators count, so that stored Windows-style paths work as well.
    const int slash = juce::jmax (packagePath.lastIndexOfChar ('\\'), packagePath.lastIndexOfChar ('/'));
    juce::String name = packagePath.substring (slash + 1);
    const int dot = name.lastIndexOfChar ('.');
    if (dot >= 0)
        name = name.substring (0, dot);

    {
        const juce::ScopedLock lock (gCabinetListLock);
        for (const auto& builtIn : gCabinetList)
            if (builtIn.CabName == name)
                return;
    }
    gMissingCabinetPackages.add (packagePath);
}

void removeMissingCabinetPackage (int index)
{
    if (juce::isPositiveAndBelow (index, gMissingCabinetPackages.size()))
        gMissingCabinetPackages.remove (index);
}

void emptyCabinetCatalogue()
{
    gOfficialCabinets.clear();
    gMissingCabinetPackages.clear();
    const juce::ScopedLock lock (gCabinetListLock);
    gCabinetList.clear();
}
