// The twofold half-band resampler built only from _sse filters.
#pragma once

#include "dsp/CFIRFilter_Polyphase_gen.h"
#include "dsp/CFIRFilter_Simplified_sse.h"
#include "dsp/CFIRFilter_sse.h"

#include <memory>

class CFIRFilter_Polyphase_sse : public CFIRFilter_Polyphase_gen
{
public:
    CFIRFilter_Polyphase_sse();
    ~CFIRFilter_Polyphase_sse() override;

    CFIRFilter_Polyphase_sse (const CFIRFilter_Polyphase_sse&) = delete;
    CFIRFilter_Polyphase_sse& operator= (const CFIRFilter_Polyphase_sse&) = delete;

    void upsample (int count, float* out, const float* in) override;
    void downsample (int count, float* out, const float* in) override;
    void reset() override;
    float downsampleEvenSample (float a) override;
    void downsampleOddSample (float b) override;

private:
    std::unique_ptr<CFIRFilter_Simplified_sse> mpCentre; // even taps: T[12] delayed by 6
    std::unique_ptr<CFIRFilter_sse> mpOdd;               // odd taps: coefficient j is T[2j + 1]
    float mfHeld = 0.0f;                                 // odd-branch output of the last pair
};
