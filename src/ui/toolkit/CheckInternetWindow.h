// The connection window: mode 0 waits for the store sign-in ("Contacting
// Internet server...", wait cursor), mode 1 explains that no Internet
// connection was found. "Close" leaves the modal state with 0; the end of a
// sign-in, or the window's destruction while it is the modal one, with -1.
// It keeps the social links.
#pragma once

#include "network/ConnectThread.h"
#include "ui/toolkit/PellamarDialogWindow.h"

class CheckInternetWindow : public PellamarDialogWindow, public ConnectThread::Listener
{
public:
    static constexpr int kModeContacting = 0;
    static constexpr int kModeNoConnection = 1;

    explicit CheckInternetWindow (int mode);
    ~CheckInternetWindow() override;

    void buttonClicked (juce::Button* button) override;
    // The end of a sign-in; the outcome is read from the worker by the editor.
    void connectionStatusChanged() override;

    juce::TextButton* getCloseButton() const noexcept { return mpCloseButton.get(); }

private:
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpTextLabel;
    std::unique_ptr<juce::TextButton> mpCloseButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckInternetWindow)
};
