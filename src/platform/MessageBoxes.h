// Short messages the user acknowledges ("Preset": a file that cannot be read).
// Shown without blocking; tests replace the presenter to see what was shown.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
// Message thread. The native asynchronous message box; without a running
// message loop the text is only logged by the caller.
void showMessageBoxAsync (const juce::String& title, const juce::String& text);

using MessageBoxPresenter = std::function<void (const juce::String& title, const juce::String& text)>;
// An empty function restores the native box.
void setMessageBoxPresenter (MessageBoxPresenter presenter);
} // namespace platform
