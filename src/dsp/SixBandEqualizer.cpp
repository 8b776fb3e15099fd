#include "dsp/SixBandEqualizer.h"

SixBandEqualizer::SixBandEqualizer (VandrelProcess* processor, const RelaxedFloat* channelValues)
    : mpProcessor (processor), mpChannelValues (channelValues)
{
}

void SixBandEqualizer::parameterChanged (int) {}

void SixBandEqualizer::updateAllParameters() {}

void SixBandEqualizer::reset() {}

void SixBandEqualizer::process (float*, int) {}
