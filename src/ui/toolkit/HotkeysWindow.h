// The list of the channel editor's keyboard and mouse shortcuts (the widgets
// and editors implement them). "OK" (or Return) leaves the modal state with 0.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

class HotkeysWindow : public PellamarDialogWindow
{
public:
    HotkeysWindow();
    ~HotkeysWindow() override;

    static const char* const kHotkeysText;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    juce::TextButton* getOkButton() const noexcept { return mpOkButton.get(); }

private:
    std::unique_ptr<juce::TextButton> mpOkButton;
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpTextLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HotkeysWindow)
};
