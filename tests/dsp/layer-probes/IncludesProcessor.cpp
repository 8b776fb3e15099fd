// Must be refused by the layer include check as a file of dsp/: the DSP
// engine reaches the processor only through ChannelHost.
#include "core/VandrelProcess.h"
#include "dsp/ChannelHost.h"
