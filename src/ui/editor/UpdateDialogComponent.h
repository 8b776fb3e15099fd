// The update panel of an editor: "Contacting Internet server..." while an
// update check runs, then "No Update Available" or the offer of a new plug-in
// version with its notes, a progress bar while the installer downloads, and
// the outcome. The update worker does the work; the panel sets its requests,
// launches it and reads its results. The panel lays itself out at its own
// scale (0.5 of its 1108 x 868 picture) and is shown modally as a child of
// the editor. The installer is never run from here: the panel says where it
// is, and "Install" opens the product's download page.
#pragma once

#include "ui/toolkit/ResizableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DownloadUpdateThread;
class VandrelDrawableButton;
class VandrelProcess;

class UpdateDialogComponent : public juce::Component,
                              public juce::Timer,
                              public juce::Button::Listener,
                              public ResizableEditor
{
public:
    static constexpr int kPictureWidth = 1108;
    static constexpr int kPictureHeight = 868;
    static constexpr float kScale = 0.5f;
    static constexpr int kTimerIntervalMs = 50;

    // worker: the process-wide update worker unless a test gives another.
    explicit UpdateDialogComponent (VandrelProcess* processor, DownloadUpdateThread* worker = nullptr);
    ~UpdateDialogComponent() override;

    void showContacting();
    void showNoUpdate();
    void showUpdateAvailable();
    void showDownloadResult();

    void setStatusText (const juce::String& text, juce::Justification justification);
    void setNotesText (const juce::String& text);

    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    // For the editors' tests.
    juce::Label* getStatusLabel() const noexcept { return mpStatusLabel.get(); }
    juce::ToggleButton* getStartupToggle() const noexcept { return mpStartupToggle.get(); }
    VandrelDrawableButton* getLaterButton() const noexcept { return mpLaterButton.get(); }
    VandrelDrawableButton* getOkButton() const noexcept { return mpOkButton.get(); }
    VandrelDrawableButton* getDownloadButton() const noexcept { return mpDownloadButton.get(); }
    juce::TextEditor* getNotesEditor() const noexcept { return mpNotesEditor.get(); }
    juce::ProgressBar* getProgressBar() const noexcept { return mpProgressBar.get(); }

private:
    std::unique_ptr<VandrelDrawableButton> makeButton (const juce::String& name, const juce::String& labelName,
                                                       const juce::String& text);
    void setButtonAction (VandrelDrawableButton& button, const juce::String& name, const juce::String& text);
    void showRetryOffer();
    void enterModalStateOnce();
    void close();
    // The line that tells where the verified installer was left.
    juce::String installerLocationText() const;

    std::unique_ptr<juce::Label> mpStatusLabel;
    std::unique_ptr<juce::ToggleButton> mpStartupToggle;
    std::unique_ptr<VandrelDrawableButton> mpLaterButton;
    std::unique_ptr<VandrelDrawableButton> mpOkButton;
    std::unique_ptr<VandrelDrawableButton> mpDownloadButton;
    std::unique_ptr<juce::TextEditor> mpNotesEditor;
    double mdShownProgress = 0.0; // the worker's progress, copied by the timer
    std::unique_ptr<juce::ProgressBar> mpProgressBar;
    VandrelProcess* mpProcessor;
    DownloadUpdateThread* mpWorker;
    juce::Image mBackground, mButtonNormal, mButtonHighlighted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialogComponent)
};
