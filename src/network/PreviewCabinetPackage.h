// The store preview's cabinet package: a zlib-compressed XML document holding
// a cabinet's data file, its pictures, placement values and description, read
// into an in-memory cabinet record.
#pragma once

#include "cabinets/CabinetDescription.h"

#include <juce_core/juce_core.h>

// The largest inflated document accepted (pictures and data are hexadecimal
// text, twice their size).
constexpr juce::int64 kMaxPreviewPackageBytes = 64 * 1024 * 1024;

// Builds record from package. An empty name clears record; a package that
// does not inflate within the cap or is not XML is logged and leaves record
// as it was. True when record was replaced by the package's cabinet.
bool parsePreviewCabinetPackage (const juce::MemoryBlock& package, const juce::String& name,
                                 CabinetDescription& record);

// The bank header at the start of cabinet data (a little-endian length of
// at least the header's size, then the header). False when there is none.
bool readCabinetHeaderFromData (const juce::MemoryBlock& data, juce::uint8* header);
