// The FIR filter of CFIRFilter_fpu computed four products at a time with SSE2.
// Delay line and coefficients are padded to whole groups of four floats and
// 16-byte aligned; the padding coefficients are 0. Lane j of the accumulator
// collects the products of indices j, j + 4, j + 8, ..., and the four lanes are
// added at the end, so the result may differ from the plain form in the last bits.
//
// Summation order of one output, kept by the block form (x[j] the sample j
// calls earlier, c[j] = 0 for the padding indices taps .. 4 * groups - 1):
// lane l = 0, then lane l = lane l + c[4g + l] * x[4g + l] for g = 0, 1, ...,
// groups - 1; y = (lane 0 + lane 2) + (lane 1 + lane 3). The block form computes
// four consecutive outputs in the four lanes of its registers, one register of
// partial sums per lane l, so every output sees the same operations.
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
    // Filters of more than kMaxBlockGroups groups fall back to processSample.
    void processBlock (int count, float* out, const float* in) override;

    int getNumTaps() const noexcept { return miTaps; }

    // The block form runs eight outputs per register where gbAvxAvailable
    // says so, with the same bits as four per register.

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

    static constexpr int kMaxBlockGroups = 16;

protected:
    int miTaps = 0;
    int miGroups = 0;                // ceil (miTaps / 4)
    float* mpDelayLine = nullptr;    // miGroups * 4 entries, newest first, aligned
    float* mpCoefficients = nullptr; // miGroups * 4 entries, aligned
};
