/*
 * Asks a question with two buttons and reports the choice as the modal result: 0 for the first, 1
 * for the second. Both windows map a click through answerOf and hand other buttons to their base
 * class. They differ in button width and in base: the second builds on the message window.
 */
#include "ui/toolkit/PellamarYesNoMessageWindow.h"

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;
const juce::Rectangle<int> kQuestionBounds (30, 48, W - 60, 160);

// First button 0, second 1, anything else not ours.
int answerOf (const juce::Button* button, const juce::Button* first, const juce::Button* second)
{
    // Caught first, so that a null argument cannot match a button pointer that is null itself.
    if (button == nullptr)
        return -1;
    return button == first ? 0 : button == second ? 1 : -1;
}
} // namespace

PellamarYesNoMessageWindow::PellamarYesNoMessageWindow (const juce::String& name, const juce::String& title,
                                                        const juce::String& message,
                                                        const juce::String& firstButtonText,
                                                        const juce::String& secondButtonText)
    : PellamarDialogWindow (name)
{
    mpTitleLabel = addTitleLabel (title);
    mpMessageLabel = addTextLabel ("Label", message, kQuestionBounds, juce::Justification::centred);
    // The pair is symmetric: 130 pixels are free on the left, and 610 - (380 + 100) = 130 on the
    // right.
    mpFirstButton = addTextButton (firstButtonText, {130, 270, 100, 24});
    mpSecondButton = addTextButton (secondButtonText, {380, 270, 100, 24});
    hideSocialLinks();
}

PellamarYesNoMessageWindow::~PellamarYesNoMessageWindow() = default;

void PellamarYesNoMessageWindow::buttonClicked (juce::Button* button)
{
    const int answer = answerOf (button, mpFirstButton.get(), mpSecondButton.get());
    // Both answers are zero or above, so the sign alone separates them from the -1 of a foreign
    // button.
    if (answer >= 0)
        exitModalState (answer);
    else
        PellamarDialogWindow::buttonClicked (button);
}

PellamarYesNoMessageWindowLongButtons::PellamarYesNoMessageWindowLongButtons (const juce::String& name,
                                                                              const juce::String& title,
                                                                              const juce::String& message,
                                                                              const juce::String& firstButtonText,
                                                                              const juce::String& secondButtonText)
    : PellamarMessageWindow (name, title)
{
    // The base constructor used here has made an empty message label and no button, and has hidden
    // the social links. The question goes into a label of this class, since the base's label is
    // private.
    mpMessageLabel = addTextLabel ("Label", message, kQuestionBounds, juce::Justification::centred);
    mpFirstButton = addTextButton (firstButtonText, {100, 270, 180, 24});
    // W - 280 = 330, so the button ends at 510 and leaves 100 pixels on the right, like the first
    // one on the left.
    mpSecondButton = addTextButton (secondButtonText, {W - 280, 270, 180, 24});
}

PellamarYesNoMessageWindowLongButtons::~PellamarYesNoMessageWindowLongButtons() = default;

void PellamarYesNoMessageWindowLongButtons::buttonClicked (juce::Button* button)
{
    const int answer = answerOf (button, mpFirstButton.get(), mpSecondButton.get());
    // Must be tested before the base class, which ends the modal state with 0 for a button of its
    // own added through addButton.
    if (answer >= 0)
        exitModalState (answer);
    else
        PellamarMessageWindow::buttonClicked (button);
}
