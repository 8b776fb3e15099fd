// A message with one button; it leaves the modal state with 0 when the
// button is pressed. The social links are hidden.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

class PellamarMessageWindow : public PellamarDialogWindow
{
public:
    PellamarMessageWindow (const juce::String& name, const juce::String& title, const juce::String& message,
                           const juce::String& buttonText, juce::Justification messageJustification);
    // Without a button, and with an empty, centred message.
    PellamarMessageWindow (const juce::String& name, const juce::String& title);
    ~PellamarMessageWindow() override;

    // Replaces the button by one with this caption that Return also presses.
    void addButton (const juce::String& text);
    void setMessageText (const juce::String& text);

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    juce::TextButton* getButton() const noexcept { return mpButton.get(); }

private:
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpMessageLabel;
    std::unique_ptr<juce::TextButton> mpButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellamarMessageWindow)
};
