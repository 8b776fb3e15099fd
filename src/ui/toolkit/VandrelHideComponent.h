// A translucent cover an editor lays over a control to grey it out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VandrelHideComponent : public juce::Component
{
public:
    // An opacity of 0 or above replaces the colour's alpha; a negative one
    // keeps it.
    VandrelHideComponent (juce::Colour colour, float opacity);

    void paint (juce::Graphics& g) override;

private:
    float mfOpacity = -1.0f;
    juce::Colour mColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelHideComponent)
};
