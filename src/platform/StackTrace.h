// The calling thread's stack, as text, for the log of a worker that would not stop.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
juce::String getStackTrace();
}
