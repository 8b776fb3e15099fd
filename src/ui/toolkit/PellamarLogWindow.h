// The log viewer: the text in a plain multi-line text editor (shown as it is,
// nothing in it is read as markup) and one button that leaves the modal state
// with 0. The user may edit the shown text; nothing of it is kept.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

class PellamarLogWindow : public PellamarDialogWindow
{
public:
    PellamarLogWindow (const juce::String& name, const juce::String& title, const juce::String& text,
                       const juce::String& buttonText);
    ~PellamarLogWindow() override;

    // The window the editors open: what the plug-in has logged since it was
    // loaded, with a "Close" button.
    static std::unique_ptr<PellamarLogWindow> createForPluginLog();

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    juce::TextButton* getButton() const noexcept { return mpButton.get(); }
    juce::TextEditor* getTextEditor() const noexcept { return mpTextEditor.get(); }

private:
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::TextButton> mpButton;
    std::unique_ptr<juce::TextEditor> mpTextEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellamarLogWindow)
};
