/*
 * Builds a dialog with a title, a text, a progress bar and a Cancel button, and starts no work of
 * its own. Cancel ends the modal state from here; other buttons go to the base class.
 */
#include "ui/store/VendariaWaitWindow.h"

double gdVendariaWaitProgress = 0.0;

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;
} // namespace

VendariaWaitWindow::VendariaWaitWindow() : PellamarDialogWindow ("Vendaria Info Loading...")
{
    // Set on each part separately, because a JUCE component does not take its parent's cursor by
    // itself. The Cancel button is given none here.
    const juce::MouseCursor wait (juce::MouseCursor::WaitCursor);
    getMainComponent().setMouseCursor (wait);

    mpTitleLabel = addTitleLabel ("Vendaria Info Loading...");
    mpTitleLabel->setMouseCursor (wait);
    mpExplanationLabel = addTextLabel ("Explanation 1", "Please wait for all the vendaria info to be loaded",
                                       {30, 60, W - 60, 160}, juce::Justification::centred);
    mpExplanationLabel->setMinimumHorizontalScale (1.0f);
    mpExplanationLabel->setMouseCursor (wait);

    mpCancelButton = addTextButton ("Cancel", {255, 270, 100, 24});
    mpCancelButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));

    // The bar keeps a reference to this variable and not a copy, so the variable must outlive it,
    // as a global does.
    mpProgressBar = std::make_unique<juce::ProgressBar> (gdVendariaWaitProgress);
    mpProgressBar->setBounds (160, 170, W - 320, 24);
    mpProgressBar->setMouseCursor (wait);
    getMainComponent().addAndMakeVisible (*mpProgressBar);
}

VendariaWaitWindow::~VendariaWaitWindow() = default;

void VendariaWaitWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == mpCancelButton.get())
        exitModalState (kResultCancelled);
    else
        PellamarDialogWindow::buttonClicked (button);
}
