#include "dsp/ExciterFilter.h"

ExciterFilter::ExciterFilter (VandrelProcess* processor) : mpProcessor (processor) {}

void ExciterFilter::parameterChanged (int, float) {}

void ExciterFilter::reset() {}

void ExciterFilter::process (float*, int) {}
