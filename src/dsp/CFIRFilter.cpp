/*
 * Chooses the filter family once, at creation; the caller owns the resampler it gets.
 */
#include "dsp/CFIRFilter.h"

#include "core/SharedHelpers.h"

std::unique_ptr<CFIRFilter_Polyphase_gen> createHalfBandResampler()
{
    if (giSseLevel >= 1)
        return std::make_unique<CFIRFilter_Polyphase_sse>();
    return std::make_unique<CFIRFilter_Polyphase_fpu>();
}
