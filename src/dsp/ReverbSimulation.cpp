#include "dsp/ReverbSimulation.h"

ReverbSimulation::ReverbSimulation (VandrelProcess* processor, const RelaxedFloat* channelValues)
    : mpProcessor (processor), mpChannelValues (channelValues)
{
}

void ReverbSimulation::parameterChanged (int) {}

void ReverbSimulation::updateAllParameters() {}

void ReverbSimulation::reset() {}

void ReverbSimulation::process (float*, int) {}
