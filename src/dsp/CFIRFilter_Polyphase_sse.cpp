/*
 * Emits the vectorised resampler's template code, which the header declares extern.
 */
#include "dsp/CFIRFilter_Polyphase_sse.h"

template class CFIRFilter_Polyphase_impl<CFIRFilter_Simplified_sse, CFIRFilter_sse>;
