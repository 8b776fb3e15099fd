// Direct-form FIR filter in plain floating point: the delay line is shifted by
// one sample per call (newest first) and the products are summed in index
// order. Runs on processors without SSE.
#pragma once

#include "dsp/CFIRFilter_gen.h"

class CFIRFilter_fpu : public CFIRFilter_gen
{
public:
    // Copies taps coefficients and clears the delay line. When the arrays
    // cannot be allocated the filter has no taps and returns 0.
    CFIRFilter_fpu (int taps, const float* coefficients);
    ~CFIRFilter_fpu() override;

    CFIRFilter_fpu (const CFIRFilter_fpu&) = delete;
    CFIRFilter_fpu& operator= (const CFIRFilter_fpu&) = delete;

    void reset() override;
    float processSample (float x) override;

    int getNumTaps() const noexcept { return miTaps; }

protected:
    float* mpDelayLine = nullptr;    // miTaps entries, newest first
    float* mpCoefficients = nullptr; // miTaps entries
    int miTaps = 0;
};
