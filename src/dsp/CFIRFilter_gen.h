// A single-rate FIR filter that takes and returns one sample at a time, or a
// whole block of them. The plain (_fpu) and vectorised (_sse) forms share this
// interface.
#pragma once

class CFIRFilter_gen
{
public:
    virtual ~CFIRFilter_gen();

    // Clears the delay line (silent history).
    virtual void reset() = 0;
    // Pushes x into the delay line and returns the filter's output for it.
    virtual float processSample (float x) = 0;
    // count calls of processSample in one: out[i] is the output for in[i], bit
    // for bit, and the filter is left in the state those calls would leave.
    // in and out must not overlap.
    virtual void processBlock (int count, float* out, const float* in) = 0;
};
