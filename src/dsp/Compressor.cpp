#include "dsp/Compressor.h"

Compressor::Compressor (VandrelProcess* processor, const RelaxedFloat* channelValues)
    : mpProcessor (processor), mpChannelValues (channelValues)
{
}

void Compressor::parameterChanged (int) {}

void Compressor::updateAllParameters() {}

void Compressor::reset() {}

void Compressor::process (float*, int) {}
