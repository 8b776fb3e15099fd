// The twofold half-band resampler built only from _sse filters.
#pragma once

#include "dsp/CFIRFilter_Polyphase_impl.h"
#include "dsp/CFIRFilter_Simplified_sse.h"
#include "dsp/CFIRFilter_sse.h"

// Compiled once, in CFIRFilter_Polyphase_sse.cpp.
extern template class CFIRFilter_Polyphase_impl<CFIRFilter_Simplified_sse, CFIRFilter_sse>;

class CFIRFilter_Polyphase_sse final : public CFIRFilter_Polyphase_impl<CFIRFilter_Simplified_sse, CFIRFilter_sse>
{
};
