// The machine's identifier as the system keeps it (/etc/machine-id, or the
// D-Bus copy where that file is missing): 32 lower-case hexadecimal digits
// that stay the same across reboots and users. Empty when neither file holds
// one.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
juce::String getMachineId();

// Tests: the identifier getMachineId answers in place of the system's (an
// empty text means the machine has none); std::nullopt restores the system's.
void setMachineIdOverride (std::optional<juce::String> machineId);
} // namespace platform
