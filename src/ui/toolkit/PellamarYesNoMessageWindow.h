// The two questions: the first button leaves the modal state with 0, the
// second with 1. The wide-button one is built on the plain message window and
// lays its own label and buttons over it. The social links are hidden.
#pragma once

#include "ui/toolkit/PellamarMessageWindow.h"

class PellamarYesNoMessageWindow : public PellamarDialogWindow
{
public:
    PellamarYesNoMessageWindow (const juce::String& name, const juce::String& title, const juce::String& message,
                                const juce::String& firstButtonText, const juce::String& secondButtonText);
    ~PellamarYesNoMessageWindow() override;

    void buttonClicked (juce::Button* button) override;

    juce::TextButton* getFirstButton() const noexcept { return mpFirstButton.get(); }
    juce::TextButton* getSecondButton() const noexcept { return mpSecondButton.get(); }

private:
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpMessageLabel;
    std::unique_ptr<juce::TextButton> mpFirstButton;
    std::unique_ptr<juce::TextButton> mpSecondButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellamarYesNoMessageWindow)
};

class PellamarYesNoMessageWindowLongButtons : public PellamarMessageWindow
{
public:
    PellamarYesNoMessageWindowLongButtons (const juce::String& name, const juce::String& title,
                                           const juce::String& message, const juce::String& firstButtonText,
                                           const juce::String& secondButtonText);
    ~PellamarYesNoMessageWindowLongButtons() override;

    void buttonClicked (juce::Button* button) override;

    juce::TextButton* getFirstButton() const noexcept { return mpFirstButton.get(); }
    juce::TextButton* getSecondButton() const noexcept { return mpSecondButton.get(); }

private:
    std::unique_ptr<juce::Label> mpMessageLabel;
    std::unique_ptr<juce::TextButton> mpFirstButton;
    std::unique_ptr<juce::TextButton> mpSecondButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellamarYesNoMessageWindowLongButtons)
};
