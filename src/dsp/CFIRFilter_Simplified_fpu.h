// The centre branch of the plain resampler: a pure delay of 6 samples kept in
// the delay line of CFIRFilter_fpu.
#pragma once

#include "dsp/CFIRFilter_Simplified_impl.h"
#include "dsp/CFIRFilter_fpu.h"

// Compiled once, in CFIRFilter_Simplified_fpu.cpp.
extern template class CFIRFilter_Simplified_impl<CFIRFilter_fpu>;

class CFIRFilter_Simplified_fpu final : public CFIRFilter_Simplified_impl<CFIRFilter_fpu>
{
public:
    using CFIRFilter_Simplified_impl::CFIRFilter_Simplified_impl;
};
