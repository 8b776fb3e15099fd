// The centre branch of a polyphase half-band filter: of its 7 coefficients
// only the last is non-zero, so the filter is a pure delay of 6 samples times
// that coefficient. The base class's delay line serves as a ring of 7 entries.
#pragma once

#include "dsp/CFIRFilter_fpu.h"

class CFIRFilter_Simplified_fpu : public CFIRFilter_fpu
{
public:
    // Takes the first 7 of the coefficients given.
    explicit CFIRFilter_Simplified_fpu (const float* coefficients);

    // Clears the ring; the ring position is kept.
    void reset() override;
    // coefficient[6] times the sample given six calls earlier.
    float processSample (float x) override;

private:
    int miDelayIndex = 6;
    int miPosition = 0;
};
