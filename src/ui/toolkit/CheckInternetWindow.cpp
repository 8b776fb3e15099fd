/*
 * Fills the connection dialog according to its mode and ends its modal state from three sides: the
 * Close button, a report from gConnectThread, and destruction. Both labels start empty and the
 * mode supplies their text, so a value other than the two constants leaves them blank. The window
 * is a listener of the thread from the end of its constructor to the start of its destructor.
 */
#include "ui/toolkit/CheckInternetWindow.h"

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;
} // namespace

CheckInternetWindow::CheckInternetWindow (int mode) : PellamarDialogWindow ("Check Internet Settings")
{
    mpTitleLabel = addTitleLabel ({});
    mpTitleLabel->setBounds (60, 10, W - 120, 60);
    mpTextLabel = addTextLabel ("No Internet label", {}, {60, 68, W - 120, 160}, juce::Justification::topLeft);
    // A minimum scale of 1 stops the label from squeezing its letters to make a long line fit.
    mpTextLabel->setMinimumHorizontalScale (1.0f);

    if (mode == kModeContacting)
    {
        mpTitleLabel->setText ("Connection", juce::dontSendNotification);
        mpTextLabel->setText ("Contacting Internet server...", juce::dontSendNotification);
        mpTextLabel->setJustificationType (juce::Justification::centred);
        // The window's own cursor rather than the framework's process-wide wait
        // cursor, which nobody would hide again once the window is gone.
        setMouseCursor (juce::MouseCursor::WaitCursor);
    }
    else if (mode == kModeNoConnection)
    {
        mpTitleLabel->setText ("No Internet connection found", juce::dontSendNotification);
        mpTextLabel->setText ("This operation requires that your computer has an active Internet connection.\n"
                              "If this computer is connected to the Internet, please check your Internet "
                              "settings and make sure your DAW is not blocked by a firewall.",
                              juce::dontSendNotification);
        setMouseCursor (juce::MouseCursor::NormalCursor);
        // Setting the window's own cursor does not end a process-wide wait cursor, so that one is
        // hidden separately.
        juce::MouseCursor::hideWaitCursor();
    }

    mpCloseButton = addTextButton ("Close", {255, 270, 100, 24});
    gConnectThread.addListener (this);
}

CheckInternetWindow::~CheckInternetWindow()
{
    // Without this the thread would keep a pointer to a deleted window.
    gConnectThread.removeListener (this);
    if (juce::Component::getCurrentlyModalComponent() == this)
    {
        exitModalState (-1);
        setVisible (false);
    }
}

void CheckInternetWindow::buttonClicked (juce::Button* button)
{
    // The null test keeps a null button from matching an unset mpCloseButton; other buttons belong
    // to the base class.
    if (button != nullptr && button == mpCloseButton.get())
    {
        exitModalState (0);
        setVisible (false);
    }
    else
    {
        PellamarDialogWindow::buttonClicked (button);
    }
}

void CheckInternetWindow::connectionStatusChanged()
{
    // JUCE components may be touched off the message thread only under this lock, which is held
    // here until both calls are done.
    const juce::MessageManagerLock lock;
    exitModalState (-1);
    setVisible (false);
}
