#include "core/ChannelEngines.h"

#include <juce_core/juce_core.h>

#if __has_include("dsp/VandrelSimulationHP.h")
#include "dsp/VandrelSimulationHP.h"
#define VANDREL_HAS_CHANNEL_SIMULATION 1
#else
#define VANDREL_HAS_CHANNEL_SIMULATION 0
#endif

#if __has_include("dsp/VandrelPreviewSimuHP.h")
#include "dsp/VandrelPreviewSimuHP.h"
#define VANDREL_HAS_PREVIEW_SIMULATION 1
#else
#define VANDREL_HAS_PREVIEW_SIMULATION 0
#endif

#if __has_include("dsp/CFIRFilter.h")
#include "dsp/CFIRFilter.h"
#define VANDREL_HAS_RESAMPLERS 1
#else
#define VANDREL_HAS_RESAMPLERS 0
#endif

// Without the engine's class no engine can have been built: the pointer is null.
void EngineDeleter::operator() (VandrelSimulationHP* engine) const noexcept
{
#if VANDREL_HAS_CHANNEL_SIMULATION
    delete engine;
#else
    jassert (engine == nullptr);
    juce::ignoreUnused (engine);
#endif
}

void EngineDeleter::operator() (VandrelPreviewSimuHP* engine) const noexcept
{
#if VANDREL_HAS_PREVIEW_SIMULATION
    delete engine;
#else
    jassert (engine == nullptr);
    juce::ignoreUnused (engine);
#endif
}

void EngineDeleter::operator() (CFIRFilter_Polyphase_gen* resampler) const noexcept
{
#if VANDREL_HAS_RESAMPLERS
    delete resampler;
#else
    jassert (resampler == nullptr);
    juce::ignoreUnused (resampler);
#endif
}

SimulationPtr createChannelSimulation (VandrelProcess* processor, const RelaxedFloat* channelValues, int channel)
{
#if VANDREL_HAS_CHANNEL_SIMULATION
    return SimulationPtr (new VandrelSimulationHP (processor, channelValues, channel));
#else
    juce::ignoreUnused (processor, channelValues, channel);
    return SimulationPtr();
#endif
}
