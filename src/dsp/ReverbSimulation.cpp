#include "dsp/ReverbSimulation.h"

ReverbSimulation::ReverbSimulation (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
}

// Not built yet: the reverb and its room models; these empty bodies pass the signal through.
void ReverbSimulation::parameterChanged (int) {}

void ReverbSimulation::updateAllParameters() {}

void ReverbSimulation::reset() {}

void ReverbSimulation::process (float*, int) {}

// Not built yet: the custom room comes with the reverb's processing.
bool ReverbSimulation::getCustomRoom (float (&)[3]) const
{
    return false;
}
