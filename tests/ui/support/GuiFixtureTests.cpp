// The editor tests' own tools: the mouse reaches a control the way the user's
// does, with its modifiers, and is held off by a modal window; a modal window
// opened with a callback is answered from the pumped loop.
#include "ui/support/GuiFixture.h"

#include <gtest/gtest.h>

namespace
{
using GuiFixture = guitest::GuiTest;

// A window on the desktop holding one button.
struct ButtonWindow
{
    ButtonWindow()
    {
        window.setSize (200, 100);
        button.setBounds (20, 20, 100, 30);
        window.addAndMakeVisible (button);
        window.addToDesktop (0);
        window.setVisible (true);
        button.onClick = [this]
        {
            ++clicks;
            modifiers = juce::ModifierKeys::getCurrentModifiers();
        };
    }

    juce::Component window;
    juce::TextButton button{"Button"};
    int clicks = 0;
    juce::ModifierKeys modifiers;
};

TEST_F (GuiFixture, AClickReachesAButtonWithTheModifiersOfTheMoment)
{
    ButtonWindow w;
    struct Case
    {
        juce::ModifierKeys modifiers;
        bool alt, shift;
    };
    const Case cases[] = {{{}, false, false},
                          {juce::ModifierKeys::altModifier, true, false},
                          {juce::ModifierKeys::shiftModifier, false, true}};
    for (const auto& c : cases)
    {
        const int before = w.clicks;
        click (w.button, {10, 10}, c.modifiers);
        pumpMessages (450); // no double click with the next one
        EXPECT_EQ (w.clicks, before + 1);
        EXPECT_EQ (w.modifiers.isAltDown(), c.alt);
        EXPECT_EQ (w.modifiers.isShiftDown(), c.shift);
    }
    // Outside the button, inside its window: no click.
    click (w.window, {180, 90});
    EXPECT_EQ (w.clicks, 3);
    EXPECT_TRUE (findChild<juce::TextButton> (w.window, "Button") == &w.button);
}

TEST_F (GuiFixture, AModalWindowHoldsOffClicksUntilItIsAnswered)
{
    ButtonWindow w;
    juce::Component dialog;
    // Apart from the button's window: the mouse goes to the window on top.
    dialog.setBounds (400, 300, 100, 50);
    dialog.addToDesktop (0);
    dialog.setVisible (true);
    int result = -1;
    dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    pumpMessages (20);
    ASSERT_EQ (topModal(), &dialog);

    click (w.button);
    pumpMessages (20);
    EXPECT_EQ (w.clicks, 0);

    answerModal (7);
    ASSERT_TRUE (pumpUntil ([&result] { return result >= 0; }, 2000));
    EXPECT_EQ (result, 7);
    EXPECT_EQ (topModal(), nullptr);
    pumpMessages (450);
    click (w.button);
    EXPECT_EQ (w.clicks, 1);
    pumpMessages (450);
    click (w.button);
    EXPECT_EQ (w.clicks, 2);
    click (w.button, {5, 5});
    EXPECT_EQ (w.clicks, 3);
}

TEST_F (GuiFixture, FindsAControlByTheParameterItDrives)
{
    juce::Component root, group, a, b;
    root.addChildComponent (group);
    group.addChildComponent (a);
    group.addChildComponent (b);
    a.getProperties().set ("NumParam", 31);
    b.getProperties().set ("NumParam", 0);
    EXPECT_EQ (findByNumParam (root, 31), &a);
    EXPECT_EQ (findByNumParam (root, 0), &b);
    EXPECT_EQ (findByNumParam (root, 5), nullptr);
    // A component without the property is not parameter 0.
    group.getProperties().set ("Other", 1);
    EXPECT_EQ (findByNumParam (group, 0), &b);
}
} // namespace
