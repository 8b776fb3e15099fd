/*
 * Queues the message and returns at once; title and text are captured by copy, since the caller's
 * strings may be gone when it is shown.
 */
#include "ui/toolkit/AlertMessagePresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

void presentAlertMessage (const juce::String& title, const juce::String& text)
{
    juce::MessageManager::callAsync (
        [title, text]
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                return;
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text);
        });
}
