// Messages the user must read. Core and the layers below the editors report
// them here; the editor side installs the presenter that shows them (a message
// window while a display exists). The reporter writes its own log line.
#pragma once

#include <juce_core/juce_core.h>

// Hands title and text to the installed presenter; without one the message is
// only logged. Any thread: the presenter decides where it shows them.
void showUserMessage (const juce::String& title, const juce::String& text);

// Installs the presenter (null: none). Any thread, the library's loading
// included.
using UserMessagePresenter = void (*) (const juce::String& title, const juce::String& text);
void setUserMessagePresenter (UserMessagePresenter presenter);
