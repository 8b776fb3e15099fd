// The centre branch of a polyphase half-band filter for the vectorised
// resampler: the same pure delay of 6 samples as CFIRFilter_Simplified_fpu,
// kept in the aligned delay line of the SSE filter, used as a ring of 7 entries.
#pragma once

#include "dsp/CFIRFilter_sse.h"

class CFIRFilter_Simplified_sse : public CFIRFilter_sse
{
public:
    // Takes the first 7 of the coefficients given.
    explicit CFIRFilter_Simplified_sse (const float* coefficients);

    // Clears the ring; the ring position is kept.
    void reset() override;
    // coefficient[6] times the sample given six calls earlier.
    float processSample (float x) override;

private:
    int miDelayIndex = 6;
    int miPosition = 0;
};
