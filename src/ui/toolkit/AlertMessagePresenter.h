// The presenter of the user messages (core/UserMessages.h): an asynchronous
// message window on the message thread, shown only while a display exists (a
// host run headless has nobody to tell).
#pragma once

#include <juce_core/juce_core.h>

void presentAlertMessage (const juce::String& title, const juce::String& text);
