// The native dialogs that ask where to save a file or which folder to use, and
// the file manager that shows one. All go through replaceable handlers so that
// tests can answer them.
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

struct FolderRequest
{
    juce::String title;
    juce::File startingPoint; // empty for the dialog's default
};

// The chosen file or folder; a default File when the user cancelled.
using FileChoice = std::function<void (const juce::File&)>;

// Message thread. Show the dialog without blocking and call onChosen once,
// on the message thread, when the user has answered.
void chooseFileToSaveAsync (const SaveFileRequest& request, FileChoice onChosen);
void chooseFolderAsync (const FolderRequest& request, FileChoice onChosen);

using SaveFileChooser = std::function<juce::File (const SaveFileRequest&)>;
using FileRevealer = std::function<void (const juce::File&)>;
using AsyncSaveFileChooser = std::function<void (const SaveFileRequest&, FileChoice)>;
using AsyncFolderChooser = std::function<void (const FolderRequest&, FileChoice)>;

// Replace the dialogs and the file manager (empty functions restore the real ones).
void setSaveFileChooser (SaveFileChooser chooser);
void setFileRevealer (FileRevealer revealer);
void setAsyncSaveFileChooser (AsyncSaveFileChooser chooser);
void setAsyncFolderChooser (AsyncFolderChooser chooser);
} // namespace platform
