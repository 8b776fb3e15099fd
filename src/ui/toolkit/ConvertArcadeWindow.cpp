/*
 * Asks for consent to a preset conversion and reports the answer purely as the value the modal
 * state ends with. The tick box acts on nothing by itself: its state is read once, when OK is
 * clicked, and is ignored on Cancel. Return ends up in the same click handler as the mouse.
 */
#include "ui/toolkit/ConvertArcadeWindow.h"

const char* const ConvertArcadeWindow::kQuestionText =
    "The conversion from the Simulation mode to the Arcade mode is likely to change the sound of your preset.\n"
    "Some parameters will be overriden, and if you are using a User file, it will be replaced by a Pellamar "
    "Virtual Cabinet. You will be able to revert back to the Simulation mode, but the overriden parameters will "
    "be lost.\nDo you want to continue?";

ConvertArcadeWindow::ConvertArcadeWindow() : PellamarDialogWindow ("Preset conversion")
{
    mpTitleLabel = addTitleLabel ("Preset conversion");
    mpTextLabel =
        addTextLabel ("About Label", kQuestionText, {70, 70, kWidth - 140, 180}, juce::Justification::topLeft);
    mpOkButton = addTextButton ("OK", {380, 270, 100, 24});
    mpOkButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    mpCancelButton = addTextButton ("Cancel", {130, 270, 100, 24});

    mpDontShowAgainButton = std::make_unique<juce::ToggleButton> ("Don't Show again");
    mpDontShowAgainButton->setClickingTogglesState (true);
    mpDontShowAgainButton->setToggleState (false, juce::dontSendNotification);
    // The box covers y 200 to 224, within the text label's 70 to 250; adding it last places it in
    // front of earlier children.
    mpDontShowAgainButton->setBounds (90, 200, 200, 24);
    mpDontShowAgainButton->addListener (this);
    getMainComponent().addAndMakeVisible (*mpDontShowAgainButton);
}

ConvertArcadeWindow::~ConvertArcadeWindow() = default;

void ConvertArcadeWindow::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == mpOkButton.get())
        exitModalState (mpDontShowAgainButton->getToggleState() ? kResultConvertAndStopAsking : kResultConvert);
    else if (button == mpCancelButton.get())
        exitModalState (kResultCancel);
    else if (button != mpDontShowAgainButton.get())
        PellamarDialogWindow::buttonClicked (button);
}

void ConvertArcadeWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The click is posted rather than run at once, so the window does not close inside the text
    // editor's callback.
    mpOkButton->triggerClick();
}
