// Shown while the store's lists are fetched after the user asked for the
// store. "Cancel" (or Return) ends it with 0; the editor that showed it ends
// it with 1 once the lists are loaded. Its progress bar shows a value that
// nothing moves, so it stays empty.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

#include <memory>

// The wait window's progress value: 0 from the library's load on.
extern double gdVendariaWaitProgress;

class VendariaWaitWindow : public PellamarDialogWindow
{
public:
    static constexpr int kResultCancelled = 0;
    static constexpr int kResultLoaded = 1;

    VendariaWaitWindow();
    ~VendariaWaitWindow() override;

    void buttonClicked (juce::Button* button) override;

    juce::TextButton* getCancelButton() const noexcept { return mpCancelButton.get(); }
    juce::ProgressBar* getProgressBar() const noexcept { return mpProgressBar.get(); }

private:
    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpExplanationLabel;
    std::unique_ptr<juce::TextButton> mpCancelButton;
    std::unique_ptr<juce::ProgressBar> mpProgressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VendariaWaitWindow)
};
