/*
 * Shows a fixed list of shortcuts in the shared dialog frame. The OK button closes the window, and
 * clicks it does not own go on to the base class for the frame's links.
 */
#include "ui/toolkit/HotkeysWindow.h"

const char* const HotkeysWindow::kHotkeysText =
    "Direction arrows: Change channel focus\n"
    "SHIFT + C: Copy the selected channel\n"
    "SHIFT + V: Paste to the selected channel\n"
    "SHIFT + change parameter: Link, change the counterpart parameter on the opposite channel\n"
    "CTRL + change parameter: Fine control\n"
    "ALT + click on a parameter: Set default value";

HotkeysWindow::HotkeysWindow() : PellamarDialogWindow ("Hotkeys")
{
    // Centred in the frame: 255 + 100 / 2 = 305, half of the 610 width.
    mpOkButton = addTextButton ("OK", {255, 270, 100, 24});
    mpOkButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    mpTitleLabel = addTitleLabel ("Hotkeys");
    mpTextLabel =
        addTextLabel ("Hotkeys Label", kHotkeysText, {150, 80, kWidth - 300, 180}, juce::Justification::topLeft);
}

HotkeysWindow::~HotkeysWindow() = default;

void HotkeysWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == mpOkButton.get())
        exitModalState (0);
    else
        PellamarDialogWindow::buttonClicked (button);
}

// Goes through the button, so Return and a click share the exit in buttonClicked.
void HotkeysWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    mpOkButton->triggerClick();
}
