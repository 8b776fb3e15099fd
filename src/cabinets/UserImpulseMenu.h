// How the user impulse menu marks a file: "U: " for a .vur file with three
// spectral kernels, "W: " for a recording (WAV, AIFF) or a single-impulse .vur
// file, "NA: " for a .vur file this plug-in cannot use.
#pragma once

#include <juce_core/juce_core.h>

namespace userimpulsemenu
{
// The prefix number (kUserImpulsePrefix...) for a file, or -1 when the menu
// gives it none. Extensions compare exactly; a .vur file is classified by its
// 14-byte header, and one that cannot be opened or is shorter is unusable.
int prefixIndexForFile (const juce::String& path);

// The prefix text for a file; empty when it has none.
juce::String prefixForFile (const juce::String& path);
} // namespace userimpulsemenu
