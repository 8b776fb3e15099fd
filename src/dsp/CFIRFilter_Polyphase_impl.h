// The twofold half-band resampler written once for both filter families:
// CentreFilter is the pure-delay centre branch (CFIRFilter_Simplified_*),
// OddFilter the 12-tap odd branch (CFIRFilter_*). CFIRFilter_Polyphase_fpu and
// CFIRFilter_Polyphase_sse are this class over the plain and the vectorised
// filters; each is compiled once, in its own source file.
#pragma once

#include "dsp/CFIRFilter_Polyphase_gen.h"
#include "dsp/HalfBandTable.h"

#include <memory>

template <class CentreFilter, class OddFilter>
class CFIRFilter_Polyphase_impl : public CFIRFilter_Polyphase_gen
{
public:
    CFIRFilter_Polyphase_impl();
    ~CFIRFilter_Polyphase_impl() override;

    CFIRFilter_Polyphase_impl (const CFIRFilter_Polyphase_impl&) = delete;
    CFIRFilter_Polyphase_impl& operator= (const CFIRFilter_Polyphase_impl&) = delete;

    void upsample (int count, float* out, const float* in) override;
    void downsample (int count, float* out, const float* in) override;
    void reset() override;
    float downsampleEvenSample (float a) override;
    void downsampleOddSample (float b) override;

private:
    std::unique_ptr<CentreFilter> mpCentre; // even taps: T[12] delayed by 6
    std::unique_ptr<OddFilter> mpOdd;       // odd taps: coefficient j is T[2j + 1]
    float mfHeld = 0.0f;                    // odd-branch output of the last pair
};

template <class CentreFilter, class OddFilter>
CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::CFIRFilter_Polyphase_impl()
{
    constexpr int kEvenTaps = (kHalfBandTaps + 1) / 2; // T[0], T[2], ..., T[24]
    constexpr int kOddTaps = kHalfBandTaps / 2;        // T[1], T[3], ..., T[23]
    float even[kEvenTaps];
    float odd[kOddTaps];
    for (int j = 0; j < kEvenTaps; ++j)
        even[j] = gfHalfBandTable[2 * j];
    for (int j = 0; j < kOddTaps; ++j)
        odd[j] = gfHalfBandTable[2 * j + 1];

    mpCentre = std::make_unique<CentreFilter> (even);
    mpOdd = std::make_unique<OddFilter> (kOddTaps, odd);
}

template <class CentreFilter, class OddFilter>
CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::~CFIRFilter_Polyphase_impl() = default;

template <class CentreFilter, class OddFilter>
void CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::upsample (int count, float* out, const float* in)
{
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        out[2 * i] = 2.0f * mpCentre->processSample (x);
        out[2 * i + 1] = 2.0f * mpOdd->processSample (x);
    }
}

template <class CentreFilter, class OddFilter>
void CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::downsample (int count, float* out, const float* in)
{
    for (int i = 0; i < count; ++i)
    {
        out[i] = mpCentre->processSample (in[2 * i]) + mfHeld;
        mfHeld = mpOdd->processSample (in[2 * i + 1]);
    }
}

template <class CentreFilter, class OddFilter>
void CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::reset()
{
    mfHeld = 0.0f;
    mpCentre->reset();
    mpOdd->reset();
}

template <class CentreFilter, class OddFilter>
float CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::downsampleEvenSample (float a)
{
    return mpCentre->processSample (a) + mfHeld;
}

template <class CentreFilter, class OddFilter>
void CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::downsampleOddSample (float b)
{
    mfHeld = mpOdd->processSample (b);
}
