// The connection window: its two modes, and how "Close", the end of a
// sign-in and its destruction end it.
#include "ui/toolkit/CheckInternetWindow.h"

#include "ui/toolkit/DialogTestEditor.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::DialogTest;
using dialogtest::Result;

// What the sign-in worker does when an attempt ends.
void signInEnds()
{
    // Reports an end straight through the listener list of the global gConnectThread, so the tests
    // need no real sign-in attempt or network.
    gConnectThread.mListeners.callFromLast ([] (ConnectThread::Listener& l) { l.connectionStatusChanged(); });
}

// Compares addresses and does not call through the pointer, so it can also be asked about a
// listener whose window is gone.
bool isRegistered (ConnectThread::Listener* listener)
{
    for (int i = 0; i < gConnectThread.mListeners.size(); ++i)
        if (gConnectThread.mListeners.get (i) == listener)
            return true;
    return false;
}

TEST_F (DialogTest, TheConnectionWindowShowsTheTextsOfItsMode)
{
    struct Case
    {
        int mode;
        const char* title;
        const char* text;
        juce::Justification justification;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // Mode 0 is the waiting state with a centred text and a wait cursor, mode 1 the failure text.
    // Mode 7 stands for a value the window doesn't know: empty texts, top left, normal cursor.
    const Case cases[] = {
        {0, "Connection", "Contacting Internet server...", juce::Justification::centred, juce::MouseCursor::WaitCursor},
        {1, "No Internet connection found",
         "This operation requires that your computer has an active Internet connection.\nIf this computer is "
         "connected to the Internet, please check your Internet settings and make sure your DAW is not blocked by a "
         "firewall.",
         juce::Justification::topLeft, juce::MouseCursor::NormalCursor},
        {7, "", "", juce::Justification::topLeft, juce::MouseCursor::NormalCursor},
    };
    for (const auto& c : cases)
    {
        CheckInternetWindow window (c.mode);
        EXPECT_EQ (window.getName(), "Check Internet Settings");
        auto* title = findChild<juce::Label> (window, "Title");
        EXPECT_EQ (title->getText(), c.title) << c.mode;
        EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (60, 10, 490, 60));
        auto* text = findChild<juce::Label> (window, "No Internet label");
        ASSERT_NE (text, nullptr);
        EXPECT_EQ (text->getText(), c.text) << c.mode;
        EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (60, 68, 490, 160));
        EXPECT_EQ (text->getJustificationType(), c.justification) << c.mode;
        // A minimum scale of 1 keeps the label from squeezing long lines horizontally to make them
        // fit.
        EXPECT_EQ (text->getMinimumHorizontalScale(), 1.0f);
        EXPECT_EQ (window.getMouseCursor(), juce::MouseCursor (c.cursor)) << c.mode;
        EXPECT_EQ (window.getCloseButton()->getBounds(), juce::Rectangle<int> (255, 270, 100, 24));
        // This window keeps its social links.
        EXPECT_TRUE (findChild (window, "Social 4")->isVisible());
    }
}

TEST_F (DialogTest, TheEndOfASignInClosesTheConnectionWindowWithMinusOne)
{
    // The 3 given to show comes back as the first half of the recorded Result, the answer as the
    // second, hence {3, -1} below.
    auto& window = show (std::make_unique<CheckInternetWindow> (0), 3);
    signInEnds();
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
    // Comparing the whole list also proves that the window answered once and not twice.
    EXPECT_EQ (mResults, (std::vector<Result>{{3, -1}}));
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (topModal(), nullptr);
}

TEST_F (DialogTest, AConnectionWindowClosedFirstGivesZeroAndIsOnlyHiddenByALaterSignInEnd)
{
    auto& window = show (std::make_unique<CheckInternetWindow> (1), 3);
    // From here on the window is hidden but not deleted: the editor's mpCurrentWindow still holds
    // it, which is why it can be shown again below.
    EXPECT_EQ (answerByClick (*window.getCloseButton()), 0);
    EXPECT_FALSE (window.isVisible());

    // Still registered until deleted: a sign-in that ends later hides it again, and tells nobody.
    EXPECT_TRUE (isRegistered (&window));
    // Shown again by hand, so that the hiding by the late sign-in end can be observed.
    window.setVisible (true);
    signInEnds();
    // Gives a second answer time to arrive before the list is checked to hold just the 0 of the
    // click.
    pumpMessages (50);
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (mResults, (std::vector<Result>{{3, 0}}));

    // Deleting the window is what takes it off the listener list; closing it did not.
    mpEditor->mpCurrentWindow.reset();
    EXPECT_FALSE (isRegistered (&window));
}

TEST_F (DialogTest, DestroyingTheModalConnectionWindowEndsItWithMinusOne)
{
    auto& window = show (std::make_unique<CheckInternetWindow> (0), 3);
    // The listener address is taken while the window still lives, since converting to the base
    // afterwards would use a deleted object.
    auto* listener = static_cast<ConnectThread::Listener*> (&window);
    mpEditor->mpCurrentWindow.reset();

    // The answer of the destroyed window arrives through the message loop, so the loop has to be
    // pumped before the result can be seen.
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
    EXPECT_EQ (mResults, (std::vector<Result>{{3, -1}}));
    EXPECT_FALSE (isRegistered (listener));
    signInEnds(); // reaches no deleted window
}
} // namespace
