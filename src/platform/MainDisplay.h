// The usable area of the main display, which decides the initial GUI scale.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace platform
{
// The usable area (without task bars) of the main display. Without any display
// (a headless session) the answer is a large area, so that the default scale
// applies.
juce::Rectangle<int> getMainDisplayUsableArea();

// Replaces the answer above, for tests; std::nullopt restores the real query.
void setMainDisplayUsableAreaOverride (std::optional<juce::Rectangle<int>> area);
} // namespace platform
