#include "dsp/Compressor.h"

Compressor::Compressor (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
}

// Not built yet: the compressor; these empty bodies pass the signal through.
void Compressor::parameterChanged (int) {}

void Compressor::updateAllParameters() {}

void Compressor::reset() {}

void Compressor::process (float*, int) {}

// Not built yet: the gain comes with the compressor's processing; until then it is unity.
float Compressor::getCurrentGain() const
{
    return 1.0f;
}
