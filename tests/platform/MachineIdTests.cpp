// The machine's identifier: the system's, in its fixed form, or the one a
// test gives.
#include "platform/MachineId.h"

#include <gtest/gtest.h>

namespace
{
TEST (MachineId, IsTheSystemsIdentifierOrTheOverride)
{
    const auto system = platform::getMachineId();
    // Either none (a container without one) or 32 lower-case hexadecimal digits.
    if (system.isNotEmpty())
    {
        EXPECT_EQ (system.length(), 32);
        EXPECT_TRUE (system.containsOnly ("0123456789abcdef"));
        EXPECT_EQ (system, platform::getMachineId()) << "the same at every call";
    }

    for (const juce::String given : {"00112233445566778899aabbccddeeff", ""})
    {
        platform::setMachineIdOverride (given);
        EXPECT_EQ (platform::getMachineId(), given);
    }
    platform::setMachineIdOverride (std::nullopt);
    EXPECT_EQ (platform::getMachineId(), system);
}
} // namespace
