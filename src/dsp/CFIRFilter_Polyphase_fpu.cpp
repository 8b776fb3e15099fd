/*
 * Emits the plain resampler's template code, which the header declares extern.
 */
#include "dsp/CFIRFilter_Polyphase_fpu.h"

template class CFIRFilter_Polyphase_impl<CFIRFilter_Simplified_fpu, CFIRFilter_fpu>;
