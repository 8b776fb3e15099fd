#include "dsp/SixBandEqualizer.h"

SixBandEqualizer::SixBandEqualizer (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
}

// Not built yet: the six-band equaliser; these empty bodies pass the signal through.
void SixBandEqualizer::parameterChanged (int) {}

void SixBandEqualizer::updateAllParameters() {}

void SixBandEqualizer::reset() {}

void SixBandEqualizer::process (float*, int) {}

// Not built yet: the modes' band design comes with the equaliser's processing.
bool SixBandEqualizer::getBandDesign (float (&)[6], float (&)[6]) const
{
    return false;
}
