/*
 * Paints a slightly rounded rectangle of one colour over its whole area.
 */
#include "ui/toolkit/VandrelHideComponent.h"

VandrelHideComponent::VandrelHideComponent (juce::Colour colour, float opacity) : mfOpacity (opacity), mColour (colour)
{
}

void VandrelHideComponent::paint (juce::Graphics& g)
{
    auto colour = mColour;
    // Opacity above 1 is capped, so 1.5 gives a solid cover.
    if (mfOpacity >= 0.0f)
        colour = colour.withAlpha (juce::jmin (1.0f, mfOpacity));
    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.5f);
}
