// Direct-form FIR filter in plain floating point: the delay line is shifted by
// one sample per call (newest first) and the products are summed in index
// order. Runs on processors without SSE.
//
// Summation order of one output y for the newest sample x[0] (x[j] the sample
// j calls earlier), kept by the block form: s = 0, then s = s + c[j] * x[j]
// for j = 0, 1, ..., taps - 1.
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
    // Several outputs per pass over a contiguous history; filters longer than
    // kMaxBlockTaps fall back to processSample.
    void processBlock (int count, float* out, const float* in) override;

    int getNumTaps() const noexcept { return miTaps; }

    // Sample moves of the filters and resamplers built on this family; the
    // arrays must not overlap.
    // out[i] = gain * in[i]
    static void scaleBlock (int count, float* out, const float* in, float gain) noexcept;
    // pairs[2i] = gain * even[i], pairs[2i + 1] = gain * odd[i]
    static void interleaveScaled (int count, float* pairs, const float* even, const float* odd, float gain) noexcept;
    // even[i] = pairs[2i], odd[i] = pairs[2i + 1]
    static void deinterleave (int count, float* even, float* odd, const float* pairs) noexcept;
    // out[i] = a[i] + b[i]
    static void addBlocks (int count, float* out, const float* a, const float* b) noexcept;

    static constexpr int kMaxBlockTaps = 64;

protected:
    float* mpDelayLine = nullptr;    // miTaps entries, newest first
    float* mpCoefficients = nullptr; // miTaps entries
    int miTaps = 0;
};
