#include "dsp/VandrelPreviewSimuHP.h"

// Not built yet: the preview convolution.
void VandrelPreviewSimuHP::process (juce::AudioBuffer<float>&, int) {}

void VandrelPreviewSimuHP::parameterChanged (int) {}
