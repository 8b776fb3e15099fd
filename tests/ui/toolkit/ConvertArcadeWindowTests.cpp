// The Arcade conversion question: its text and its three answers.
#include "ui/toolkit/ConvertArcadeWindow.h"

#include "ui/toolkit/DialogTestEditor.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::DialogTest;

// The window is built but never shown here, so every check reads the state its constructor left:
// texts, bounds, shortcuts and the toggle's start value.
TEST_F (DialogTest, TheConversionQuestionHasItsTextAndControls)
{
    ConvertArcadeWindow window;
    EXPECT_EQ (window.getName(), "Preset conversion");
    EXPECT_EQ (findChild<juce::Label> (window, "Title")->getText(), "Preset conversion");
    auto* label = findChild<juce::Label> (window, "About Label");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(),
               "The conversion from the Simulation mode to the Arcade mode is likely to change the sound of your "
               "preset.\nSome parameters will be overriden, and if you are using a User file, it will be replaced by "
               "a Pellamar Virtual Cabinet. You will be able to revert back to the Simulation mode, but the overriden "
               "parameters will be lost.\nDo you want to continue?");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (70, 70, 470, 180));
    EXPECT_EQ (window.getOkButton()->getBounds(), juce::Rectangle<int> (380, 270, 100, 24));
    EXPECT_TRUE (window.getOkButton()->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (window.getCancelButton()->getBounds(), juce::Rectangle<int> (130, 270, 100, 24));
    // Return must belong to OK alone; if Cancel also took it, one key press would have two
    // answers.
    EXPECT_FALSE (window.getCancelButton()->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    auto* toggle = window.getDontShowAgainButton();
    EXPECT_EQ (toggle->getButtonText(), "Don't Show again");
    EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (90, 200, 200, 24));
    EXPECT_FALSE (toggle->getToggleState());
}

// Ticks of "Don't Show again", then the answer: the toggle itself never ends the window.
TEST_F (DialogTest, TheConversionAnswerFollowsTheToggle)
{
    enum Answer
    {
        ok,
        cancel,
        returnKey
    };
    struct Case
    {
        int ticks;
        Answer answer;
        // 0 is Cancel, 1 is OK with the toggle off, 2 is OK with it on.
        int result;
    };
    // Only the toggle's final state counts: 2 ticks leave it off, so OK gives 1, while 3 leave it
    // on and give 2. Cancel gives 0 even after a tick.
    const Case cases[] = {
        {0, ok, 1},     {1, ok, 2},     {2, ok, 1},        {3, ok, 2},
        {0, cancel, 0}, {1, cancel, 0}, {0, returnKey, 1}, {1, returnKey, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ticks) + " ticks, answer " + juce::String ((int)c.answer));
        auto& window = show (std::make_unique<ConvertArcadeWindow>(), 15);
        // The fixture gathers results across cases, so they are cleared for the size check at the
        // end to count this case alone.
        mResults.clear();
        for (int t = 0; t < c.ticks; ++t)
        {
            click (*window.getDontShowAgainButton());
            // Results arrive through the message loop, so it runs after each tick to let a wrongly
            // ended window show itself.
            pumpMessages (5);
            EXPECT_EQ (topModal(), &window);
        }
        EXPECT_EQ (window.getDontShowAgainButton()->getToggleState(), c.ticks % 2 == 1);
        EXPECT_TRUE (mResults.empty());

        if (c.answer == returnKey)
        {
            // The field is not part of the window: the handler is called directly and must answer
            // as OK does, toggle included.
            juce::TextEditor field;
            window.textEditorReturnKeyPressed (field);
            // This stops the test on a timeout, because back() on an empty vector is undefined.
            ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
            EXPECT_EQ (mResults.back(), (dialogtest::Result{15, c.result}));
        }
        else
        {
            EXPECT_EQ (answerByClick (c.answer == ok ? *window.getOkButton() : *window.getCancelButton()), c.result);
        }
        // One answer must reach the editor exactly once.
        EXPECT_EQ (mResults.size(), 1u);
    }
}
} // namespace
