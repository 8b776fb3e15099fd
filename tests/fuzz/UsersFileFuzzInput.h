// What the users-file fuzz target and its seeds share: the machine the
// earlier form is read on and the key of the sealed form.
#pragma once

#include <juce_core/juce_core.h>

namespace usersfilefuzz
{
constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";

inline juce::MemoryBlock sealKey()
{
    juce::MemoryBlock key (32);
    for (int i = 0; i < 32; ++i)
        static_cast<juce::uint8*> (key.getData())[i] = (juce::uint8) (i * 7 + 3);
    return key;
}
} // namespace usersfilefuzz
