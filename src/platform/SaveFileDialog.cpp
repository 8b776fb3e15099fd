#include "platform/SaveFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace platform
{
namespace
{
    std::mutex gHandlerLock;
    SaveFileChooser gChooser;
    FileRevealer gRevealer;

    juce::File runNativeSaveDialog (const SaveFileRequest& request)
    {
        juce::FileChooser chooser (request.title, request.startingPoint, request.filePatterns);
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
