// The question asked before a preset is switched to the Arcade mode: "Cancel"
// leaves the modal state with 0, "OK" (or Return) with 1, or with 2 when
// "Don't Show again" is ticked.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

class ConvertArcadeWindow : public PellamarDialogWindow
{
public:
    static constexpr int kResultCancel = 0;
    static constexpr int kResultConvert = 1;
    static constexpr int kResultConvertAndStopAsking = 2;

    ConvertArcadeWindow();
    ~ConvertArcadeWindow() override;

    static const char* const kQuestionText;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    juce::TextButton* getOkButton() const noexcept { return mpOkButton.get(); }
    juce::TextButton* getCancelButton() const noexcept { return mpCancelButton.get(); }
    juce::ToggleButton* getDontShowAgainButton() const noexcept { return mpDontShowAgainButton.get(); }

private:
    std::unique_ptr<juce::TextButton> mpOkButton;
    std::unique_ptr<juce::TextButton> mpCancelButton;
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpTextLabel;
    std::unique_ptr<juce::ToggleButton> mpDontShowAgainButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvertArcadeWindow)
};
