#include "dsp/ExciterFilter.h"

ExciterFilter::ExciterFilter (ChannelHost* host) : mpHost (host) {}

// Not built yet: the exciter; these empty bodies pass the signal through.
void ExciterFilter::parameterChanged (int, float) {}

void ExciterFilter::reset() {}

void ExciterFilter::process (float*, int) {}
