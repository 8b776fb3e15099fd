// The message, the two questions and the log window: their texts and places,
// and the result each button ends them with.
#include "ui/toolkit/PellamarMessageWindow.h"

#include "core/Logging.h"
#include "ui/toolkit/DialogTestEditor.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using dialogtest::DialogTest;

// Searches depth first, the root itself included, and returns the first label whose text matches
// exactly, or null. Message labels are all named "Label", so the text is what tells the wanted one
// apart.
juce::Label* labelWithText (juce::Component& root, const juce::String& text)
{
    if (auto* label = dynamic_cast<juce::Label*> (&root); label != nullptr && label->getText() == text)
        return label;
    for (auto* child : root.getChildren())
        if (auto* found = labelWithText (*child, text))
            return found;
    return nullptr;
}

struct ButtonCase
{
    const char* what;
    // Takes lambdas as well as the plain functions below, which two tests share.
    std::function<std::unique_ptr<PellamarDialogWindow>()> make;
    const char* button;
    // The value the window ends with: 0 for a single or first button, 1 for the second.
    int result;
};

// The cases of two tests repeat these texts to find the labels and buttons, so a change here has
// to be made there as well. The first button text is the left button.
std::unique_ptr<PellamarDialogWindow> question()
{
    return std::make_unique<PellamarYesNoMessageWindow> ("Question", "Log out", "Log out of the store?", "No", "Yes");
}

// The same question with buttons 180 wide instead of 100, for texts that need the room.
std::unique_ptr<PellamarDialogWindow> longQuestion()
{
    return std::make_unique<PellamarYesNoMessageWindowLongButtons> ("Question", "Missing cabinet", "Get it?",
                                                                    "Continue without it", "Open the store");
}

// Each case runs the full path: show the window, click the button, then compare the result that
// arrives in mResults.
TEST_F (DialogTest, EachButtonEndsItsWindowWithItsResult)
{
    const ButtonCase cases[] = {
        {"message",
         []
         { return std::make_unique<PellamarMessageWindow> ("M", "T", "Text", "Got it", juce::Justification::centred); },
         "Got it", 0},
        {"message with addButton",
         []
         {
             auto w = std::make_unique<PellamarMessageWindow> ("M", "T");
             w->setMessageText ("Text");
             w->addButton ("OK");
             return w;
         },
         "OK", 0},
        {"question, first", question, "No", 0},
        {"question, second", question, "Yes", 1},
        {"long-button question, first", longQuestion, "Continue without it", 0},
        {"long-button question, second", longQuestion, "Open the store", 1},
        {"log", [] { return std::make_unique<PellamarLogWindow> ("Log Window", "Log file", "x", "Close"); }, "Close",
         0},
    };
    // Incremented before each use, so the seven windows get the types 21 to 27. With a different
    // type for each, a result left from an earlier case cannot pass for the current one.
    int type = 20;
    for (const auto& c : cases)
    {
        auto& window = show (c.make(), ++type);
        auto* button = findChild<juce::Button> (window, c.button);
        ASSERT_NE (button, nullptr) << c.what;
        // The click ends the window, so neither the window nor the button is used after this line.
        const auto result = answerByClick (*button);
        // Checked before the value is read, since an empty optional must not be dereferenced.
        ASSERT_TRUE (result.has_value()) << c.what;
        EXPECT_EQ (*result, c.result) << c.what;
        EXPECT_EQ (mResults.back().type, type) << c.what;
        // No modal window may be left, or the next case would start underneath it.
        EXPECT_EQ (topModal(), nullptr) << c.what;
    }
}

// The windows are never shown here: texts, bounds and visibility must already be right once the
// constructor returns.
TEST_F (DialogTest, MessagesAndQuestionsShowTheCallersTextsInTheirPlaces)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<PellamarDialogWindow>()> make;
        const char* title;
        const char* message;
        juce::Rectangle<int> messageBounds;
        juce::Justification justification;
        // A list, because a message has one button and a question two.
        std::vector<std::pair<const char*, juce::Rectangle<int>>> buttons;
    };
    // The buttons are centred on 610 / 2 = 305. A single one spans 255 to 355; the question's pair
    // leaves 130 on either side (130 and 610 - 480), the long pair 100 (100 and 610 - 510).
    const Case cases[] = {
        {"message",
         []
         {
             return std::make_unique<PellamarMessageWindow> ("M", "Preset", "Line one\nline two", "OK",
                                                             juce::Justification::topLeft);
         },
         "Preset",
         "Line one\nline two",
         {50, 60, 510, 180},
         juce::Justification::topLeft,
         {{"OK", {255, 270, 100, 24}}}},
        {"question",
         question,
         "Log out",
         "Log out of the store?",
         {30, 48, 550, 160},
         juce::Justification::centred,
         {{"No", {130, 270, 100, 24}}, {"Yes", {380, 270, 100, 24}}}},
        {"long-button question",
         longQuestion,
         "Missing cabinet",
         "Get it?",
         {30, 48, 550, 160},
         juce::Justification::centred,
         {{"Continue without it", {100, 270, 180, 24}}, {"Open the store", {330, 270, 180, 24}}}},
    };
    for (const auto& c : cases)
    {
        auto window = c.make();
        auto* title = findChild<juce::Label> (*window, "Title");
        ASSERT_NE (title, nullptr) << c.what;
        EXPECT_EQ (title->getText(), c.title) << c.what;
        EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (0, 23, 610, 23)) << c.what;
        EXPECT_EQ (title->getJustificationType(), juce::Justification::centred) << c.what;
        EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colours::black) << c.what;

        // Looked up by text, so finding it already proves that the caller's message is shown.
        auto* message = labelWithText (*window, c.message);
        ASSERT_NE (message, nullptr) << c.what;
        EXPECT_EQ (message->getName(), "Label") << c.what;
        EXPECT_EQ (message->getBounds(), c.messageBounds) << c.what;
        EXPECT_EQ (message->getJustificationType(), c.justification) << c.what;
        EXPECT_FALSE (message->isEditable()) << c.what;

        for (const auto& [text, bounds] : c.buttons)
        {
            auto* button = findChild<juce::TextButton> (*window, text);
            ASSERT_NE (button, nullptr) << c.what << " " << text;
            // Relative to the main area, which starts 95 below the window's top: y = 270 here is
            // 365 in the window.
            EXPECT_EQ (button->getBounds(), bounds) << c.what << " " << text;
            EXPECT_EQ (button->getParentComponent(), &window->getMainComponent()) << c.what;
        }
        // The frame's help row stays; its social links do not.
        EXPECT_FALSE (findChild (*window, "Social 1")->isVisible()) << c.what;
        EXPECT_TRUE (findChild (*window, "Logo")->isVisible()) << c.what;
        EXPECT_TRUE (findChild (*window, "Create a support ticket")->isVisible()) << c.what;
    }
}

TEST_F (DialogTest, AMessageGetsReturnOnlyThroughAddButton)
{
    // The button made by the constructor works by click but has no Return shortcut.
    PellamarMessageWindow first ("M", "T", "Text", "OK", juce::Justification::centred);
    EXPECT_FALSE (first.getButton()->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    auto built = std::make_unique<PellamarMessageWindow> ("M", "T");
    // Stays null until addButton is called, so callers of the short constructor have to expect
    // that.
    EXPECT_EQ (built->getButton(), nullptr);
    // The label exists from the start with an empty text; setMessageText fills this same label,
    // which is why the pointer can be kept.
    auto* label = findChild<juce::Label> (*built, "Label");
    EXPECT_EQ (label->getText(), "");
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    built->setMessageText ("Later text");
    EXPECT_EQ (label->getText(), "Later text");
    built->addButton ("Close");
    built->addButton ("OK"); // replaces, does not add
    // Counted in the main area only, because the frame's help row has text buttons of its own.
    EXPECT_EQ (findAll<juce::TextButton> (built->getMainComponent()).size(), 1u);
    // Fetched after the second addButton, since the first button has been replaced by then.
    auto* button = built->getButton();
    EXPECT_EQ (button->getButtonText(), "OK");
    EXPECT_TRUE (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Return in a text field of the window presses the button.
    auto& window = show (std::move (built), 5);
    juce::TextEditor field;
    // The listener callback is called directly, so the field needs neither a parent nor the
    // keyboard focus.
    window.textEditorReturnKeyPressed (field);
    // The result arrives through the message loop, so it has to be waited for before mResults is
    // read.
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
    // The 5 is the type given to show(), the 0 the button's result.
    EXPECT_EQ (mResults.back(), (dialogtest::Result{5, 0}));
}

TEST_F (DialogTest, TheLogWindowShowsThePluginsLogAsPlainText)
{
    // The probe goes in as an argument of "%s", not as the format itself, so its own trailing %s
    // must come out unchanged. The tags and the entity would vanish or change if the text were
    // treated as markup.
    writeLogAlways (gsLogText, "%s", "Probe <b>bold</b> &amp; <font color=\"red\">x</font> %s");
    auto window = PellamarLogWindow::createForPluginLog();

    EXPECT_EQ (window->getName(), "Log Window");
    EXPECT_EQ (findChild<juce::Label> (*window, "Title")->getText(), "Log file");
    auto* text = window->getTextEditor();
    EXPECT_EQ (text->getName(), "About Label");
    // Holds only as long as nothing is logged between creating the window and this comparison, so
    // creating it must not write to the log.
    EXPECT_EQ (text->getText(), getLogTextCopy());
    EXPECT_TRUE (text->getText().contains ("Probe <b>bold</b> &amp; <font color=\"red\">x</font> %s\n"));
    EXPECT_TRUE (text->isMultiLine());
    EXPECT_FALSE (text->isReadOnly());
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (30, 68, 550, 180));
    EXPECT_EQ (text->findColour (juce::TextEditor::outlineColourId), juce::Colours::black);
    EXPECT_EQ (window->getButton()->getButtonText(), "Close");
    // The same place as a message's single button, but here Return is registered without a call to
    // addButton.
    EXPECT_EQ (window->getButton()->getBounds(), juce::Rectangle<int> (255, 270, 100, 24));
    EXPECT_TRUE (window->getButton()->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (findChild (*window, "Social 1")->isVisible());
}
} // namespace
