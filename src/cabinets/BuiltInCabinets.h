// The two cabinets that are part of the plug-in itself, Caldora (a closed
// 4x12 guitar cabinet) and Morvenna (a closed 2x12 guitar cabinet). Their
// records are built by makeBuiltInCabinetRecord; their impulse banks and
// pictures are embedded in the plug-in (computed at build time by
// tools/generators/cabinetgen).
#pragma once

#include <juce_core/juce_core.h>

#include "cabinets/CabinetDescription.h"
#include "cabinets/ImpulseBank.h"

constexpr const char* kBuiltInCabinetCaldora = "Caldora";
constexpr const char* kBuiltInCabinetMorvenna = "Morvenna";
constexpr int kNumBuiltInCabinets = 2; // 0 Caldora, 1 Morvenna

// The embedded data of built-in cabinet 0 or 1: the 216-byte bank header
// followed by the 1,148,160-byte bank. Null for any other index.
const juce::uint8* getBuiltInCabinetData (int index) noexcept;

// The bank alone (the embedded data after its header); null for any other index.
const juce::uint8* getBuiltInCabinetBank (int index) noexcept;

// The record of a built-in cabinet ("Caldora", "Morvenna"): name, size, bank
// header, pictures, description, date and microphone geometry. The default
// record (type -1) for any other name.
CabinetDescription makeBuiltInCabinetRecord (const juce::String& name);

// The built-in cabinets as the impulse loader sees them: a name is built-in
// when gCabinetList holds it (looked up under gCabinetListLock), and the
// banks are the embedded ones. One process-wide object; the owner of the
// impulse threads hands its address to gpBuiltInCabinetSource.
const BuiltInCabinetSource& getBuiltInCabinetSource() noexcept;
