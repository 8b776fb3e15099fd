/*
 * Answers with the override when one is set, then with the primary display's user area, then with
 * a fixed area. The override sits behind a mutex, so it may be set and read from different
 * threads.
 */
#include "platform/MainDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace platform
{
namespace
{
    std::mutex gOverrideLock;
    std::optional<juce::Rectangle<int>> gAreaOverride;

    // Big enough for the largest editor at full scale.
    const juce::Rectangle<int> kHeadlessArea{0, 0, 3840, 2160};
} // namespace

juce::Rectangle<int> getMainDisplayUsableArea()
{
    {
        const std::lock_guard<std::mutex> lock (gOverrideLock);
        if (gAreaOverride.has_value())
            return *gAreaOverride;
    }

    // The message manager is only looked up, not created, so a process without one goes straight
    // to the fixed area.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea;

    return kHeadlessArea;
}

void setMainDisplayUsableAreaOverride (std::optional<juce::Rectangle<int>> area)
{
    const std::lock_guard<std::mutex> lock (gOverrideLock);
    gAreaOverride = area;
}
} // namespace platform
