/*
 * Shows a waiting dialog while a purchase goes on elsewhere. The constructor lays out a title, a
 * text, a spinner and a Cancel button and starts the spinner's timer, which the destructor stops.
 * Cancel ends the modal state with kResultClosed, and clicks on other buttons are passed on to the
 * base dialog.
 */
#include "ui/store/CheckOutWindow.h"

#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelAnimImage.h"

const char* const CheckOutWindow::kText =
    "You have been redirected to the Pellamar Store.\n\nOnce your purchase is validated, your new cabinets are "
    "added to your Vendaria account and can be downloaded from the plug-in.";

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;
constexpr int kFrameIntervalMs = 100;
constexpr float kWaitIconFactor = 0.7f;
} // namespace

CheckOutWindow::CheckOutWindow() : PellamarDialogWindow ("Check Out Window")
{
    mpTitleLabel = addTitleLabel ("Your Pellamar Vendaria");
    mpTextLabel = addTextLabel ("Text Label", kText, {110, 70, W - 220, 150}, juce::Justification::centredTop);

    mpWaitIcon = std::make_unique<VandrelAnimImage> ("Wait Icon");
    mpWaitIcon->setFilmStrip (getInterfacePicture ("dialog_wait_spinner.png"));
    // The film strip must be set first, because the frame size is read from it. A frame 100 pixels
    // wide is shown at 70.
    mpWaitIcon->setBounds (280, 210, juce::roundToInt ((float)mpWaitIcon->getFrameWidth() * kWaitIconFactor),
                           juce::roundToInt ((float)mpWaitIcon->getFrameHeight() * kWaitIconFactor));
    getMainComponent().addAndMakeVisible (*mpWaitIcon);
    mpWaitIcon->startTimer (kFrameIntervalMs);

    mpCancelButton = addTextButton ("Cancel", {255, 270, 100, 24});
}

CheckOutWindow::~CheckOutWindow()
{
    mpWaitIcon->stopTimer();
}

void CheckOutWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == mpCancelButton.get())
        exitModalState (kResultClosed);
    else
        PellamarDialogWindow::buttonClicked (button);
}
