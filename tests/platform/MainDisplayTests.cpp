// The usable area of the main display, and its override.
#include "platform/MainDisplay.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
TEST (MainDisplay, AnAreaIsAlwaysGivenAndCanBeReplaced)
{
    EXPECT_FALSE (platform::getMainDisplayUsableArea().isEmpty());
    platform::setMainDisplayUsableAreaOverride (juce::Rectangle<int> (0, 0, 1600, 900));
    EXPECT_EQ (platform::getMainDisplayUsableArea(), juce::Rectangle<int> (0, 0, 1600, 900));
    platform::setMainDisplayUsableAreaOverride (std::nullopt);
}
} // namespace
