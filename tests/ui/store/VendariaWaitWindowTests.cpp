// The store's wait window: its texts, its empty bar under the wait cursor,
// and the results with which it ends.
#include "ui/store/VendariaWaitWindow.h"

#include "ui/toolkit/DialogTestEditor.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::Result;

// Adds nothing to the shared dialog fixture; it only gives these tests a suite name of their own.
class VendariaWaitWindowTest : public dialogtest::DialogTest
{
};

TEST_F (VendariaWaitWindowTest, TheWaitWindowShowsItsTextsAndAnEmptyBarUnderTheWaitCursor)
{
    // The 13 is the id handed to show, and it comes back beside the result in mResults.
    auto& window = show (std::make_unique<VendariaWaitWindow>(), 13);
    EXPECT_EQ (window.getName(), "Vendaria Info Loading...");
    const juce::MouseCursor wait (juce::MouseCursor::WaitCursor);

    auto* title = findChild<juce::Label> (window, "Title");
    EXPECT_EQ (title->getText(), "Vendaria Info Loading...");
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (0, 23, 610, 23));
    auto* text = findChild<juce::Label> (window, "Explanation 1");
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getText(), "Please wait for all the vendaria info to be loaded");
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (30, 60, 550, 160));
    EXPECT_EQ (text->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (text->getMinimumHorizontalScale(), 1.0f);

    // The bar is centred in the 610 pixel width of the title: 160 on the left, 290 of bar and 160
    // on the right. The button below follows the same sum, 255 + 100 + 255.
    auto* bar = window.getProgressBar();
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (160, 170, 290, 24));
    EXPECT_EQ (gdVendariaWaitProgress, 0.0);
    for (juce::Component* c :
         {&window.getMainComponent(), (juce::Component*)title, (juce::Component*)text, (juce::Component*)bar})
        EXPECT_EQ (c->getMouseCursor(), wait) << c->getName();
    // Cancel must not carry the wait cursor, since it is the one control the user can still use
    // here.
    auto* cancel = window.getCancelButton();
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (255, 270, 100, 24));
    EXPECT_NE (cancel->getMouseCursor(), wait);
    EXPECT_TRUE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    pumpMessages (100);
    snapshot (window, "users_wait_window.png");

    // The result is checked twice, as the click's answer and as the single entry in mResults, so a
    // second delivery would fail the test.
    EXPECT_EQ (answerByClick (*cancel), VendariaWaitWindow::kResultCancelled);
    EXPECT_EQ (mResults, (std::vector<Result>{{13, 0}}));
}

TEST_F (VendariaWaitWindowTest, TheEditorEndsTheWaitWindowWithOneWhenTheListsAreLoaded)
{
    auto& window = show (std::make_unique<VendariaWaitWindow>(), 13);
    window.exitModalState (VendariaWaitWindow::kResultLoaded);
    // exitModalState reports its result asynchronously, so the loop has to run before mResults can
    // hold anything.
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
    EXPECT_EQ (mResults, (std::vector<Result>{{13, 1}}));
}

} // namespace
