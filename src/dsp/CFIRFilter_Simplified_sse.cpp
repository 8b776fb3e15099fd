/*
 * Emits the vectorised centre branch's template code, declared extern in the header.
 */
#include "dsp/CFIRFilter_Simplified_sse.h"

template class CFIRFilter_Simplified_impl<CFIRFilter_sse>;
