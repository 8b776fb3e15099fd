// The asynchronous message box, replaceable for tests.
#include "platform/MessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
TEST (MessageBoxes, AReplacedPresenterGetsTitleAndText)
{
    juce::StringArray shown;
    platform::setMessageBoxPresenter ([&] (const juce::String& title, const juce::String& text)
                                      { shown.add (title + "|" + text); });
    platform::showMessageBoxAsync ("Preset", "Cannot read file: /x.pvm");
    // The text is checked without running a message loop, so the presenter must have been called
    // before showMessageBoxAsync returns.
    EXPECT_EQ (shown, juce::StringArray ("Preset|Cannot read file: /x.pvm"));
    // The presenter holds a reference to the local list and must be dropped before the test ends.
    platform::setMessageBoxPresenter ({});
}
} // namespace
