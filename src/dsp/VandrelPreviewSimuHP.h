// The store preview's cabinet stage: the convolution of both host channels with
// the impulse of the store cabinet being previewed.
// Not built yet: the preview engine; until it is, no preview engine is built
// (the processor's pointer stays null) and these calls do nothing.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class VandrelPreviewSimuHP
{
public:
    // In place, at the channel rate.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);
    // One of the preview's values changed (its index among the 18).
    void parameterChanged (int index);
};
