// The about window: product and version, credits, the VST trademark notice
// when the plug-in runs as a VST plug-in, and a closing line with the year.
// "OK" (or Return) leaves the modal state with 0.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

class AboutWindow : public PellamarDialogWindow
{
public:
    AboutWindow();
    ~AboutWindow() override;

    // The shown text for a plug-in run as VST or not, with that year in the closing line.
    static juce::String buildAboutText (bool runsAsVstPlugin, int year);

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    juce::TextButton* getOkButton() const noexcept { return mpOkButton.get(); }

private:
    std::unique_ptr<juce::TextButton> mpOkButton;
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpTextLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
