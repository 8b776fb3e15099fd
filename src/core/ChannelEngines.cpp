/*
 * Creates and deletes the engines where their full types are included, because a delete through a
 * mere forward declaration would not run the destructor properly.
 */
#include "core/ChannelEngines.h"

#include "dsp/CFIRFilter.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "dsp/VandrelSimulationHP.h"

void EngineDeleter::operator() (VandrelSimulationHP* engine) const noexcept
{
    delete engine;
}

void EngineDeleter::operator() (VandrelPreviewSimuHP* engine) const noexcept
{
    delete engine;
}

void EngineDeleter::operator() (CFIRFilter_Polyphase_gen* resampler) const noexcept
{
    delete resampler;
}

SimulationPtr createChannelSimulation (ChannelHost* host, const RelaxedFloat* channelValues, int channel)
{
    // The new engine is owned from here on, and its release goes through the first deleter above.
    return SimulationPtr (new VandrelSimulationHP (host, channelValues, channel));
}
