// The FIR filter of CFIRFilter_fpu computed four products at a time with SSE2.
// Delay line and coefficients are padded to whole groups of four floats and
// 16-byte aligned; the padding coefficients are 0. Lane j of the accumulator
// collects the products of indices j, j + 4, j + 8, ..., and the four lanes are
// added at the end, so the result may differ from the plain form in the last bits.
#pragma once

#include "dsp/CFIRFilter_gen.h"

class CFIRFilter_sse : public CFIRFilter_gen
{
public:
    // Copies taps coefficients, pads them with zeros and clears the delay
    // line. When the arrays cannot be allocated the filter returns 0.
    CFIRFilter_sse (int taps, const float* coefficients);
    ~CFIRFilter_sse() override;

    CFIRFilter_sse (const CFIRFilter_sse&) = delete;
    CFIRFilter_sse& operator= (const CFIRFilter_sse&) = delete;

    void reset() override;
    float processSample (float x) override;

    int getNumTaps() const noexcept { return miTaps; }

protected:
    int miTaps = 0;
    int miGroups = 0;                // ceil (miTaps / 4)
    float* mpDelayLine = nullptr;    // miGroups * 4 entries, newest first, aligned
    float* mpCoefficients = nullptr; // miGroups * 4 entries, aligned
};
