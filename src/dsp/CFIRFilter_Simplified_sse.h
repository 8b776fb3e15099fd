// The centre branch of the vectorised resampler: the same pure delay of 6
// samples as CFIRFilter_Simplified_fpu, kept in the aligned delay line of the
// SSE filter.
#pragma once

#include "dsp/CFIRFilter_Simplified_impl.h"
#include "dsp/CFIRFilter_sse.h"

// Compiled once, in CFIRFilter_Simplified_sse.cpp.
extern template class CFIRFilter_Simplified_impl<CFIRFilter_sse>;

class CFIRFilter_Simplified_sse final : public CFIRFilter_Simplified_impl<CFIRFilter_sse>
{
public:
    using CFIRFilter_Simplified_impl::CFIRFilter_Simplified_impl;
};
