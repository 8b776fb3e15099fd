/*
 * Shows a message that can be set at once or filled in later. The longer constructor makes a
 * complete window; the shorter one starts without a button, and addButton and setMessageText
 * supply the rest. Until addButton is called the button pointer is null, which the handlers below
 * allow for.
 */
#include "ui/toolkit/PellamarMessageWindow.h"

namespace
{
const juce::Rectangle<int> kButtonBounds (255, 270, 100, 24);
// Leaves 50 pixels on both sides and ends at y = 240, above the button at 270.
const juce::Rectangle<int> kMessageBounds (50, 60, PellamarDialogWindow::kWidth - 100, 180);
} // namespace

PellamarMessageWindow::PellamarMessageWindow (const juce::String& name, const juce::String& title,
                                              const juce::String& message, const juce::String& buttonText,
                                              juce::Justification messageJustification)
    : PellamarDialogWindow (name)
{
    mpTitleLabel = addTitleLabel (title);
    mpMessageLabel = addTextLabel ("Label", message, kMessageBounds, messageJustification);
    mpButton = addTextButton (buttonText, kButtonBounds);
    hideSocialLinks();
}

PellamarMessageWindow::PellamarMessageWindow (const juce::String& name, const juce::String& title)
    : PellamarDialogWindow (name)
{
    mpTitleLabel = addTitleLabel (title);
    mpMessageLabel = addTextLabel ("Label", {}, kMessageBounds, juce::Justification::centred);
    hideSocialLinks();
}

PellamarMessageWindow::~PellamarMessageWindow() = default;

void PellamarMessageWindow::addButton (const juce::String& text)
{
    // Destroying the old button first takes it out of the main area, so two never overlap at the
    // same bounds. Pointers obtained earlier from getButton are invalid afterwards.
    mpButton.reset();
    mpButton = addTextButton (text, kButtonBounds);
    mpButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    mpButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PellamarMessageWindow::setMessageText (const juce::String& text)
{
    mpMessageLabel->setText (text, juce::dontSendNotification);
}

void PellamarMessageWindow::buttonClicked (juce::Button* button)
{
    // The null test matters here: without a button, a null argument would equal mpButton and close
    // the window.
    if (button != nullptr && button == mpButton.get())
        exitModalState (0);
    else
        PellamarDialogWindow::buttonClicked (button);
}

void PellamarMessageWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (mpButton != nullptr)
        mpButton->triggerClick();
}
