/*
 * Classifies a user impulse file for its menu prefix: recordings by extension alone, .vur files by
 * existence and header bytes.
 */
#include "cabinets/UserImpulseMenu.h"

#include "cabinets/CabinetDescription.h"
#include "core/StoredPaths.h"

namespace
{
constexpr int kVurHeaderSize = 14;
constexpr int kVurSingleImpulseFlagOffset = 12;
constexpr int kVurMaxUsableVersion = 1;
} // namespace

int userimpulsemenu::prefixIndexForFile (const juce::String& path)
{
    const auto extension = storedpath::extensionOf (path);
    if (extension != ".vur")
        return extension == ".wav" || extension == ".aif" || extension == ".aiff" ? kUserImpulsePrefixImpulse : -1;

    if (!storedpath::isExistingFile (path))
        return kUserImpulsePrefixUnusable;
    juce::FileInputStream in ((juce::File (path)));
    juce::uint8 header[kVurHeaderSize] = {};
    // A file shorter than the header returns fewer bytes than asked for and is rejected before any
    // header byte is used.
    if (!in.openedOk() || in.read (header, kVurHeaderSize) != kVurHeaderSize)
        return kUserImpulsePrefixUnusable;
    // Versions 0 and 1 pass; 2 to 255 are unusable.
    if (header[0] > kVurMaxUsableVersion)
        return kUserImpulsePrefixUnusable;
    return header[kVurSingleImpulseFlagOffset] != 0 ? kUserImpulsePrefixImpulse : kUserImpulsePrefixSpectral;
}

juce::String userimpulsemenu::prefixForFile (const juce::String& path)
{
    const int index = prefixIndexForFile (path);
    // The range check turns -1 into an empty string instead of indexing the table with it.
    return juce::isPositiveAndBelow (index, kNumUserImpulsePrefixes) ? gUserImpulsePrefixes[index] : juce::String();
}
