// The host program's executable file name: the editors leave out the change
// gestures for hosts that record a gesture pair as an undo step of its own.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The file name of the running executable (the part of its path after the
// last '/'), read once; empty when the path cannot be read. A name set for
// the tests comes first.
juce::String getHostProgramName();

// Tests: the name getHostProgramName returns from here on; empty gives back
// the real one.
void setHostProgramNameForTests (const juce::String& name);
} // namespace platform
