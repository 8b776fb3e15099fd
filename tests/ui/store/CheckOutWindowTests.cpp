// The store's check-out window: its texts, its running animation, and the
// result with which "Cancel" ends it.
#include "ui/store/CheckOutWindow.h"

#include "ui/toolkit/DialogTestEditor.h"
#include "ui/toolkit/VandrelAnimImage.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::Result;

// Adds nothing to the base fixture; it gives the tests here their own suite name.
class CheckOutWindowTest : public dialogtest::DialogTest
{
};

TEST_F (CheckOutWindowTest, TheCheckOutWindowWaitsWithItsAnimationUntilCancelGivesNine)
{
    // The 2 passed here comes back as the first number of the recorded result at the end.
    auto& window = show (std::make_unique<CheckOutWindow>(), 2);
    EXPECT_EQ (window.getName(), "Check Out Window");
    auto* title = findChild<juce::Label> (window, "Title");
    EXPECT_EQ (title->getText(), "Your Pellamar Vendaria");
    auto* text = findChild<juce::Label> (window, "Text Label");
    ASSERT_NE (text, nullptr);
    // Only the opening is compared, so wording after the blank line can change without failing the
    // test.
    EXPECT_TRUE (text->getText().startsWith ("You have been redirected to the Pellamar Store.\n\n"));
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (110, 70, 390, 150));
    EXPECT_EQ (text->getJustificationType(), juce::Justification::centredTop);

    auto* icon = window.getWaitIcon();
    EXPECT_EQ (icon->getName(), "Wait Icon");
    EXPECT_EQ (icon->getNumFrames(), 31);
    EXPECT_EQ (icon->getFrameWidth(), 64);
    EXPECT_EQ (icon->getBounds(), juce::Rectangle<int> (280, 210, 45, 45));
    EXPECT_TRUE (icon->isTimerRunning());
    EXPECT_EQ (icon->getTimerInterval(), 100);
    // The starting frame is read, not assumed to be 0, as the timer may already have ticked. At
    // 100 ms a tick, about twenty fit into the 2000 ms wait.
    const int first = icon->getCurrentFrame();
    EXPECT_TRUE (pumpUntil ([&] { return icon->getCurrentFrame() != first; }, 2000)) << "the animation runs";
    snapshot (window, "users_checkout_window.png");

    auto* cancel = window.getCancelButton();
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (255, 270, 100, 24));
    EXPECT_EQ (answerByClick (*cancel), CheckOutWindow::kResultClosed);
    // Exactly one result may be recorded. The literal 9 pins the value of kResultClosed, which the
    // comparison by name above would not.
    EXPECT_EQ (mResults, (std::vector<Result>{{2, 9}}));
}
} // namespace
