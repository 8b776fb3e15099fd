/*
 * Opens save and folder dialogs and shows files in the file manager, each through a handler that
 * can be replaced. A call copies its handler under the shared lock, releases the lock and runs the
 * copy; an empty handler means the native way. chooseFileToSave blocks and returns the file, while
 * the two asynchronous calls return at once in the native case and deliver the choice through
 * onChosen.
 */
#include "platform/SaveFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace platform
{
namespace
{
    // One lock guards all four handlers below.
    std::mutex gHandlerLock;
    SaveFileChooser gChooser;
    FileRevealer gRevealer;
    AsyncSaveFileChooser gAsyncChooser;
    AsyncFolderChooser gFolderChooser;

    // Handlers are passed by reference and copied only once the lock is held. The caller runs the
    // copy without the lock, so a handler may call one of the setters without a deadlock.
    template <typename Handler>
    Handler copyOf (const Handler& handler)
    {
        const std::lock_guard<std::mutex> lock (gHandlerLock);
        return handler;
    }

    // The chooser lives until its callback has run.
    void launchNative (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                       FileChoice onChosen)
    {
        // The callback holds a shared pointer to the chooser. Without it the chooser would be
        // destroyed when this function returns, with its dialog still open.
        auto chooser = std::make_shared<juce::FileChooser> (title, start, patterns);
        chooser->launchAsync (flags,
                              [chooser, onChosen = std::move (onChosen)] (const juce::FileChooser& answered)
                              {
                                  // A cancelled dialog also gets here and passes on an empty File,
                                  // so onChosen has to check for one.
                                  if (onChosen)
                                      onChosen (answered.getResult());
                              });
    }

    juce::File runNativeSaveDialog (const SaveFileRequest& request)
    {
        juce::FileChooser chooser (request.title, request.startingPoint, request.filePatterns);
        // False means the user cancelled; the caller gets an empty File, as in the asynchronous
        // case.
        if (!chooser.browseForFileToSave (request.warnAboutOverwriting))
            return {};
        return chooser.getResult();
    }
} // namespace

juce::File chooseFileToSave (const SaveFileRequest& request)
{
    SaveFileChooser chooser;
    {
        const std::lock_guard<std::mutex> lock (gHandlerLock);
        chooser = gChooser;
    }
    return chooser ? chooser (request) : runNativeSaveDialog (request);
}

void revealInFileManager (const juce::File& file)
{
    FileRevealer revealer;
    {
        const std::lock_guard<std::mutex> lock (gHandlerLock);
        revealer = gRevealer;
    }
    if (revealer)
        revealer (file);
    else
        file.revealToUser();
}

void chooseFileToSaveAsync (const SaveFileRequest& request, FileChoice onChosen)
{
    // The copy tests false when no handler is set, and the native dialog follows. onChosen is
    // moved on exactly one of the two paths.
    if (auto chooser = copyOf (gAsyncChooser))
    {
        chooser (request, std::move (onChosen));
        return;
    }
    int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    // The blocking dialog takes this choice as an argument; here it has to become one of the
    // flags.
    if (request.warnAboutOverwriting)
        flags |= juce::FileBrowserComponent::warnAboutOverwriting;
    launchNative (request.title, request.startingPoint, request.filePatterns, flags, std::move (onChosen));
}

void chooseFolderAsync (const FolderRequest& request, FileChoice onChosen)
{
    if (auto chooser = copyOf (gFolderChooser))
    {
        chooser (request, std::move (onChosen));
        return;
    }
    // Files are not selectable, so there are no patterns to give.
    launchNative (request.title, request.startingPoint, {},
                  juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                  std::move (onChosen));
}

void setAsyncSaveFileChooser (AsyncSaveFileChooser chooser)
{
    // A call that has already copied the old handler still finishes with it; later calls get the
    // new one.
    const std::lock_guard<std::mutex> lock (gHandlerLock);
    gAsyncChooser = std::move (chooser);
}

void setAsyncFolderChooser (AsyncFolderChooser chooser)
{
    const std::lock_guard<std::mutex> lock (gHandlerLock);
    gFolderChooser = std::move (chooser);
}

void setSaveFileChooser (SaveFileChooser chooser)
{
    const std::lock_guard<std::mutex> lock (gHandlerLock);
    gChooser = std::move (chooser);
}

void setFileRevealer (FileRevealer revealer)
{
    const std::lock_guard<std::mutex> lock (gHandlerLock);
    gRevealer = std::move (revealer);
}
} // namespace platform
