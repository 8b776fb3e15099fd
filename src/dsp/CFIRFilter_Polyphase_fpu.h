// The twofold half-band resampler built only from _fpu filters.
#pragma once

#include "dsp/CFIRFilter_Polyphase_gen.h"
#include "dsp/CFIRFilter_Simplified_fpu.h"
#include "dsp/CFIRFilter_fpu.h"

#include <memory>

class CFIRFilter_Polyphase_fpu : public CFIRFilter_Polyphase_gen
{
public:
    CFIRFilter_Polyphase_fpu();
    ~CFIRFilter_Polyphase_fpu() override;

    CFIRFilter_Polyphase_fpu (const CFIRFilter_Polyphase_fpu&) = delete;
    CFIRFilter_Polyphase_fpu& operator= (const CFIRFilter_Polyphase_fpu&) = delete;

    void upsample (int count, float* out, const float* in) override;
    void downsample (int count, float* out, const float* in) override;
    void reset() override;
    float downsampleEvenSample (float a) override;
    void downsampleOddSample (float b) override;

private:
    std::unique_ptr<CFIRFilter_Simplified_fpu> mpCentre; // even taps: T[12] delayed by 6
    std::unique_ptr<CFIRFilter_fpu> mpOdd;               // odd taps: coefficient j is T[2j + 1]
    float mfHeld = 0.0f;                                 // odd-branch output of the last pair
};
