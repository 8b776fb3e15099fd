/*
 * Exercises a label that behaves like a JUCE text editor with editing switched off. One test sends
 * key presses and a synthetic drag straight to the label and reads its state back, so no window or
 * real input is involved. The other places the label in a parent and pumps messages between
 * changing the text and reading the scroll bar.
 */
#include "ui/toolkit/VandrelTextLabel.h"

#include "ui/support/GuiFixture.h"

#include <gtest/gtest.h>

namespace
{
class TextLabelTest : public guitest::GuiTest
{
protected:
    // Returns the first vertical bar found, or nullptr if there is none. The component tree still
    // owns it, so the pointer dies with the label.
    static juce::ScrollBar* verticalBar (juce::Component& root)
    {
        for (auto* bar : findAll<juce::ScrollBar> (root))
            if (bar->isVertical())
                return bar;
        return nullptr;
    }
};

TEST_F (TextLabelTest, IsAReadOnlyTransparentWrappingText)
{
    VandrelTextLabel label ("Cab Description");
    EXPECT_EQ (label.getName(), "Cab Description");
    EXPECT_TRUE (label.isReadOnly());
    EXPECT_FALSE (label.isCaretVisible());
    EXPECT_TRUE (label.isMultiLine());
    EXPECT_EQ (label.getPasswordCharacter(), 0u);
    // An alpha of 00 makes the colour fully transparent, whatever its RGB part.
    EXPECT_EQ (label.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (label.findColour (juce::TextEditor::shadowColourId), juce::Colour (0x00ffffff));

    label.setBounds (0, 0, 200, 60);
    // A long line wraps at the width.
    label.setText ("A closed back cabinet with four twelve-inch speakers and a tight low end.", false);
    // The string holds no newline, so a height above two lines can only come from wrapping.
    EXPECT_GT (label.getTextHeight(), 2 * (int)label.getFont().getHeight());
    label.setText ("A closed back four by twelve.", false);
    // Typing and deleting change nothing.
    label.keyPressed (juce::KeyPress ('x', juce::ModifierKeys(), 'x'));
    label.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (label.getText(), "A closed back four by twelve.");

    // A drag selects nothing.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Runs from x = 2 at mouse-down to x = 150 at y = 10, across the text.
    const juce::MouseEvent drag (source, {150.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &label, &label, juce::Time::getCurrentTime(), {2.0f, 10.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    label.mouseDrag (drag);
    EXPECT_TRUE (label.getHighlightedRegion().isEmpty());
}

TEST_F (TextLabelTest, ScrollBarShowsOnlyForLongTextInItsColours)
{
    juce::Component parent;
    parent.setBounds (0, 0, 300, 200);
    auto* label = new VandrelTextLabel ("text");
    parent.addAndMakeVisible (label);
    label->setBounds (0, 0, 200, 80);
    label->setText ("Short.", false);
    pumpMessages (20);
    auto* bar = verticalBar (*label);
    // Stops the test here, since the bar is dereferenced below.
    ASSERT_NE (bar, nullptr);
    EXPECT_FALSE (bar->isVisible());

    juce::String longText;
    for (int i = 0; i < 40; ++i)
        longText << "Line " << i << " of a long cabinet description.\n";
    // Forty lines in a height of 80 leave 2 pixels each, so the text must overflow.
    label->setText (longText, false);
    pumpMessages (20);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_EQ (bar->findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0xff262626));
    EXPECT_EQ (bar->findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff808080));
    // A JUCE parent does not own its children, so the label made with new is freed here.
    parent.deleteAllChildren();
}
} // namespace
