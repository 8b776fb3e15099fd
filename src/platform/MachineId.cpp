#include "platform/MachineId.h"

#include "core/SharedHelpers.h"

#include <mutex>

namespace platform
{
namespace
{
    std::mutex gOverrideLock;
    std::optional<juce::String> gOverride;

    // The first line of the file when it is a well-formed identifier.
    juce::String readIdentifier (const char* path)
    {
        const juce::File file (path);
        // A real identifier file holds 33 bytes; anything much larger is not one.
        if (!file.existsAsFile() || file.getSize() > 256)
            return {};
        const auto text = loadTextFile (file).upToFirstOccurrenceOf ("\n", false, false).trim();
        if (text.length() != 32 || !text.containsOnly ("0123456789abcdef"))
            return {};
        return text;
    }
} // namespace

juce::String getMachineId()
{
    {
        const std::lock_guard<std::mutex> lock (gOverrideLock);
        if (gOverride.has_value())
            return *gOverride;
    }
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
    {
        const auto id = readIdentifier (path);
        if (id.isNotEmpty())
            return id;
    }
    return {};
}

void setMachineIdOverride (std::optional<juce::String> machineId)
{
    const std::lock_guard<std::mutex> lock (gOverrideLock);
    gOverride = std::move (machineId);
}
} // namespace platform
