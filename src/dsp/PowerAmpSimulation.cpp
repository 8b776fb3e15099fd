#include "dsp/PowerAmpSimulation.h"

PowerAmpSimulation::PowerAmpSimulation (VandrelProcess* processor, const RelaxedFloat* channelValues)
    : mpProcessor (processor), mpChannelValues (channelValues)
{
}

void PowerAmpSimulation::parameterChanged (int) {}

void PowerAmpSimulation::updateAllParameters() {}

void PowerAmpSimulation::reset() {}

void PowerAmpSimulation::process (float*, int) {}
