#include "dsp/CFIRFilter_Polyphase_sse.h"

#include "dsp/HalfBandTable.h"

CFIRFilter_Polyphase_sse::CFIRFilter_Polyphase_sse()
{
    constexpr int kEvenTaps = (kHalfBandTaps + 1) / 2; // T[0], T[2], ..., T[24]
    constexpr int kOddTaps = kHalfBandTaps / 2;        // T[1], T[3], ..., T[23]
    float even[kEvenTaps];
    float odd[kOddTaps];
    for (int j = 0; j < kEvenTaps; ++j)
        even[j] = gfHalfBandTable[2 * j];
    for (int j = 0; j < kOddTaps; ++j)
        odd[j] = gfHalfBandTable[2 * j + 1];

    mpCentre = std::make_unique<CFIRFilter_Simplified_sse> (even);
    mpOdd = std::make_unique<CFIRFilter_sse> (kOddTaps, odd);
}

CFIRFilter_Polyphase_sse::~CFIRFilter_Polyphase_sse() = default;

void CFIRFilter_Polyphase_sse::upsample (int count, float* out, const float* in)
{
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        out[2 * i] = 2.0f * mpCentre->processSample (x);
        out[2 * i + 1] = 2.0f * mpOdd->processSample (x);
    }
}

void CFIRFilter_Polyphase_sse::downsample (int count, float* out, const float* in)
{
    for (int i = 0; i < count; ++i)
    {
        out[i] = mpCentre->processSample (in[2 * i]) + mfHeld;
        mfHeld = mpOdd->processSample (in[2 * i + 1]);
    }
}

void CFIRFilter_Polyphase_sse::reset()
{
    mfHeld = 0.0f;
    mpCentre->reset();
    mpOdd->reset();
}

float CFIRFilter_Polyphase_sse::downsampleEvenSample (float a)
{
    return mpCentre->processSample (a) + mfHeld;
}

void CFIRFilter_Polyphase_sse::downsampleOddSample (float b)
{
    mfHeld = mpOdd->processSample (b);
}
