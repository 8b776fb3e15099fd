// A single-rate FIR filter that takes and returns one sample at a time. The
// plain (_fpu) and vectorised (_sse) forms share this interface.
#pragma once

class CFIRFilter_gen
{
public:
    virtual ~CFIRFilter_gen();

    // Clears the delay line (silent history).
    virtual void reset() = 0;
    // Pushes x into the delay line and returns the filter's output for it.
    virtual float processSample (float x) = 0;
};
