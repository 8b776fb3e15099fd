// The twofold half-band resampler written once for both filter families:
// CentreFilter is the pure-delay centre branch (CFIRFilter_Simplified_*),
// OddFilter the 12-tap odd branch (CFIRFilter_*). CFIRFilter_Polyphase_fpu and
// CFIRFilter_Polyphase_sse are this class over the plain and the vectorised
// filters; each is compiled once, in its own source file.
#pragma once

#include "dsp/CFIRFilter_Polyphase_gen.h"
#include "dsp/HalfBandTable.h"

#include <algorithm>
#include <memory>

template <class CentreFilter, class OddFilter>
class CFIRFilter_Polyphase_impl : public CFIRFilter_Polyphase_gen
{
public:
    CFIRFilter_Polyphase_impl();
    ~CFIRFilter_Polyphase_impl() override;

    CFIRFilter_Polyphase_impl (const CFIRFilter_Polyphase_impl&) = delete;
    CFIRFilter_Polyphase_impl& operator= (const CFIRFilter_Polyphase_impl&) = delete;

    // Whole blocks through the branches' block forms, chunk by chunk; each
    // output is bit for bit the one of the branches stepped sample by sample
    // (see CFIRFilter_Polyphase_gen).
    void upsample (int count, float* out, const float* in) override;
    void downsample (int count, float* out, const float* in) override;
    void reset() override;
    float downsampleEvenSample (float a) override;
    void downsampleOddSample (float b) override;

private:
    // Low-rate samples per pass through the branches (stack buffers).
    static constexpr int kChunk = 256;

    std::unique_ptr<CentreFilter> mpCentre; // even taps: T[12] delayed by 6
    std::unique_ptr<OddFilter> mpOdd;       // odd taps: coefficient j is T[2j + 1]
    float mfHeld = 0.0f;                    // odd-branch output of the last pair
};

template <class CentreFilter, class OddFilter>
CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::CFIRFilter_Polyphase_impl()
{
    float even[kHalfBandEvenTaps];
    float odd[kHalfBandOddTaps];
    splitHalfBandTable (even, odd);

    mpCentre = std::make_unique<CentreFilter> (even);
    mpOdd = std::make_unique<OddFilter> (kHalfBandOddTaps, odd);
}

template <class CentreFilter, class OddFilter>
CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::~CFIRFilter_Polyphase_impl() = default;

template <class CentreFilter, class OddFilter>
void CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::upsample (int count, float* out, const float* in)
{
    if (count <= 0 || out == nullptr || in == nullptr)
        return;

    float centre[kChunk];
    float odd[kChunk];
    for (int done = 0; done < count; done += kChunk)
    {
        const int n = std::min (kChunk, count - done);
        mpCentre->processBlock (n, centre, in + done);
        mpOdd->processBlock (n, odd, in + done);
        OddFilter::interleaveScaled (n, out + 2 * done, centre, odd, 2.0f);
    }
}

template <class CentreFilter, class OddFilter>
void CFIRFilter_Polyphase_impl<CentreFilter, OddFilter>::downsample (int count, float* out, const float* in)
{
    if (count <= 0 || out == nullptr || in == nullptr)
        return;

    // A chunk's input is read whole before its output is written, so out may
    // be in itself. held[i] is the odd-branch output added to output i: the
    // held value, then the chunk's own.
    float evenIn[kChunk];
    float oddIn[kChunk];
    float centre[kChunk];
    float held[kChunk + 1];
    for (int done = 0; done < count; done += kChunk)
    {
        const int n = std::min (kChunk, count - done);
        OddFilter::deinterleave (n, evenIn, oddIn, in + 2 * done);
        mpCentre->processBlock (n, centre, evenIn);
        held[0] = mfHeld;
        mpOdd->processBlock (n, held + 1, oddIn);
        OddFilter::addBlocks (n, out + done, centre, held);
        mfHeld = held[n];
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
