#include "dsp/PowerAmpSimulation.h"

PowerAmpSimulation::PowerAmpSimulation (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
}

// Not built yet: the power amplifier and its eight tube models; these empty bodies pass the signal through.
void PowerAmpSimulation::parameterChanged (int) {}

void PowerAmpSimulation::updateAllParameters() {}

void PowerAmpSimulation::reset() {}

void PowerAmpSimulation::process (float*, int) {}
