// Shown after the basket page was opened in the web browser: the purchase
// goes on there, and the window waits with its animation until "Cancel",
// which ends it with 9.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

#include <memory>

class VandrelAnimImage;

class CheckOutWindow : public PellamarDialogWindow
{
public:
    static constexpr int kResultClosed = 9;
    static const char* const kText;

    CheckOutWindow();
    ~CheckOutWindow() override;

    void buttonClicked (juce::Button* button) override;

    juce::TextButton* getCancelButton() const noexcept { return mpCancelButton.get(); }
    VandrelAnimImage* getWaitIcon() const noexcept { return mpWaitIcon.get(); }

private:
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpTextLabel;
    std::unique_ptr<VandrelAnimImage> mpWaitIcon;
    std::unique_ptr<juce::TextButton> mpCancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckOutWindow)
};
