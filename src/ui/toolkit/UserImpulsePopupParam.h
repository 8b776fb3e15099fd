// The user impulse menu's description of its files: the four user impulse
// patterns, the three prefixes and each file's prefix.
#pragma once

#include "cabinets/CabinetDescription.h"
#include "cabinets/UserImpulseMenu.h"
#include "ui/toolkit/PopupParam.h"

class UserImpulsePopupParam final : public juce::PopupParam
{
public:
    int getNumFileFilters() override { return kNumUserImpulseFileFilters; }
    const juce::String* getFileFilters() override { return gUserImpulseFileFilters; }
    int getNumPrefixes() override { return kNumUserImpulsePrefixes; }

    juce::String getPrefix (int index) override
    {
        return juce::isPositiveAndBelow (index, kNumUserImpulsePrefixes) ? gUserImpulsePrefixes[index] : juce::String();
    }

    juce::String getPrefixForFile (juce::String path) override { return userimpulsemenu::prefixForFile (path); }
};
