/*
 * Emits the plain centre branch's template code, declared extern in the header.
 */
#include "dsp/CFIRFilter_Simplified_fpu.h"

template class CFIRFilter_Simplified_impl<CFIRFilter_fpu>;
