// The native dialog that asks where to save a file, and the file manager that
// shows one. Both go through replaceable handlers so that tests can answer them.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
struct SaveFileRequest
{
    juce::String title;
    juce::File startingPoint;  // a folder or file; empty for the dialog's default
    juce::String filePatterns; // e.g. "*.log"
    bool warnAboutOverwriting = true;
};

// Shows the save dialog modally. Returns the chosen file, or a default File
// when the user cancelled.
juce::File chooseFileToSave (const SaveFileRequest& request);

// Opens the file manager at a file, with the file selected.
void revealInFileManager (const juce::File& file);

using SaveFileChooser = std::function<juce::File (const SaveFileRequest&)>;
using FileRevealer = std::function<void (const juce::File&)>;

// Replace the dialog and the file manager (empty functions restore the real ones).
void setSaveFileChooser (SaveFileChooser chooser);
void setFileRevealer (FileRevealer revealer);
} // namespace platform
