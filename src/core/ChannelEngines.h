// Ownership of the processor's convolution engines and resamplers. The
// processor holds them through these pointer types, so that its header needs
// only their names; the deleters and the factory live in ChannelEngines.cpp.
#pragma once

#include <memory>

class ChannelHost;
class RelaxedFloat;
class VandrelSimulationHP;
class VandrelPreviewSimuHP;
class CFIRFilter_Polyphase_gen;

struct EngineDeleter
{
    void operator() (VandrelSimulationHP* engine) const noexcept;
    void operator() (VandrelPreviewSimuHP* engine) const noexcept;
    void operator() (CFIRFilter_Polyphase_gen* resampler) const noexcept;
};

using SimulationPtr = std::unique_ptr<VandrelSimulationHP, EngineDeleter>;
using PreviewSimulationPtr = std::unique_ptr<VandrelPreviewSimuHP, EngineDeleter>;
using ResamplerPtr = std::unique_ptr<CFIRFilter_Polyphase_gen, EngineDeleter>;

// A channel's convolution engine, given its host (the processor), the
// channel's row of host values (element d is the channel's value of descriptor
// d) and the channel number. It builds the channel's impulse thread without
// starting it.
SimulationPtr createChannelSimulation (ChannelHost* host, const RelaxedFloat* channelValues, int channel);
