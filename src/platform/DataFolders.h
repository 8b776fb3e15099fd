// Where the plug-in keeps its data on this platform. The maker folder and
// everything under it live in the per-user data folder ($XDG_DATA_HOME, by
// default ~/.local/share). VANDREL_DATA_ROOT, when set, points the whole tree
// elsewhere, so that tests and portable setups never touch the user's folders.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The folder under which the maker folder "Pellamar" is created.
juce::File getApplicationDataRoot();

// The user's documents folder; a non-existent File when there is none.
juce::File getUserDocumentsFolder();
} // namespace platform
