// The twofold half-band resampler built only from _fpu filters.
#pragma once

#include "dsp/CFIRFilter_Polyphase_impl.h"
#include "dsp/CFIRFilter_Simplified_fpu.h"
#include "dsp/CFIRFilter_fpu.h"

// Compiled once, in CFIRFilter_Polyphase_fpu.cpp.
extern template class CFIRFilter_Polyphase_impl<CFIRFilter_Simplified_fpu, CFIRFilter_fpu>;

class CFIRFilter_Polyphase_fpu final : public CFIRFilter_Polyphase_impl<CFIRFilter_Simplified_fpu, CFIRFilter_fpu>
{
};
