/*
 * Passes a message to the presenter when one is set, and otherwise posts the native box to the
 * message thread. The presenter runs at once on the calling thread; the native box comes later.
 */
#include "platform/MessageBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace platform
{
namespace
{
    std::mutex gPresenterLock;
    MessageBoxPresenter gPresenter;
} // namespace

void showMessageBoxAsync (const juce::String& title, const juce::String& text)
{
    // The presenter is copied and called after the lock is released, so it may itself call
    // setMessageBoxPresenter without a deadlock.
    MessageBoxPresenter presenter;
    {
        const std::lock_guard<std::mutex> lock (gPresenterLock);
        presenter = gPresenter;
    }
    if (presenter)
    {
        presenter (title, text);
        return;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync (
        [title, text]
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
                juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
        });
}

void setMessageBoxPresenter (MessageBoxPresenter presenter)
{
    const std::lock_guard<std::mutex> lock (gPresenterLock);
    gPresenter = std::move (presenter);
}
} // namespace platform
