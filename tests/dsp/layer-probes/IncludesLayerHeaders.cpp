// Must compile in dsp/ and cabinets/: the layers' own headers and the modules
// they use, with the same settings under which a GUI module is refused.
#include <juce_audio_basics/juce_audio_basics.h>

#include "cabinets/CabinetCatalogue.h"
#include "cabinets/ImpulseThread.h"
#include "dsp/ChannelHost.h"
#include "dsp/VandrelSimulationHP.h"
