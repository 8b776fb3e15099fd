// The window that offers to download the owned cabinets missing on this
// computer: it lists them, lets the update worker download and install them
// while it shows the progress, names the packages that failed with a retry,
// and, once every package has arrived and the catalogue has taken them in,
// closes with 17. "Later" closes with 0.
#pragma once

#include "network/DownloadUpdateThread.h"
#include "ui/toolkit/PellamarDialogWindow.h"

class DownloadMissingCabWindow : public PellamarDialogWindow, public juce::Timer, public DownloadUpdateThread::Listener
{
public:
    static constexpr int kResultLater = 0;
    static constexpr int kResultInstalled = 17;
    static constexpr int kTimerIntervalMs = 50;

    enum State
    {
        kDownloading = 1,
        kValidating = 2,
        kFinished = 3
    };

    // worker: the process-wide update worker unless a test gives another.
    explicit DownloadMissingCabWindow (DownloadUpdateThread* worker = nullptr);
    ~DownloadMissingCabWindow() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void windowShown() override;
    void timerCallback() override;

    // The worker's end of a pass (on the message thread while it waits).
    void updateStatusChanged() override { downloadFinished(); }
    void downloadFinished();

    // The list's text: the names of the package paths (file name without
    // folder and extension), sorted, one a line.
    static juce::String listTextOf (const juce::StringArray& packagePaths);

    int getState() const noexcept { return miState; }
    juce::Label* getMessageLabel() const noexcept { return mpMessageLabel.get(); }
    juce::TextEditor* getCabinetList() const noexcept { return mpCabinetList.get(); }
    juce::Label* getProgressLabel() const noexcept { return mpProgressLabel.get(); }
    juce::ProgressBar* getProgressBar() const noexcept { return mpProgressBar.get(); }
    juce::TextButton* getLaterButton() const noexcept { return mpLaterButton.get(); }
    juce::TextButton* getDownloadButton() const noexcept { return mpDownloadButton.get(); }

private:
    // Back to the question, with the buttons enabled (after a failed run).
    void offerRetry();
    // The catalogue takes in the packages the worker installed.
    void takeInInstalledPackages();

    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpMessageLabel;
    std::unique_ptr<juce::TextEditor> mpCabinetList;
    std::unique_ptr<juce::Label> mpProgressLabel;
    double mdProgress = 0.0;
    std::unique_ptr<juce::ProgressBar> mpProgressBar;
    std::unique_ptr<juce::TextButton> mpLaterButton;
    std::unique_ptr<juce::TextButton> mpDownloadButton;
    int miState = kDownloading;
    bool mbRunning = false; // a download of this window is under way
    DownloadUpdateThread* mpWorker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadMissingCabWindow)
};
