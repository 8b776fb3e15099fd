// The centre branch of a polyphase half-band filter, written once for both
// filter families: of its 7 coefficients only the last is non-zero, so the
// filter is a pure delay of 6 samples times that coefficient. The delay line of
// the single-rate filter it derives from (CFIRFilter_fpu or the aligned one of
// CFIRFilter_sse) serves as a ring of 7 entries. CFIRFilter_Simplified_fpu and
// CFIRFilter_Simplified_sse are this class over the two.
#pragma once

#include <algorithm>

template <class Filter>
class CFIRFilter_Simplified_impl : public Filter
{
public:
    // Takes the first 7 of the coefficients given.
    explicit CFIRFilter_Simplified_impl (const float* coefficients) : Filter (kDelay + 1, coefficients) {}

    // reset() is the single-rate filter's: it clears the ring; the ring
    // position is kept.

    // coefficient[6] times the sample given six calls earlier.
    float processSample (float x) override;
    // The same product for every sample of the block; the ring is left as
    // count calls of processSample would leave it.
    void processBlock (int count, float* out, const float* in) override;

private:
    static constexpr int kDelay = 6;
    static constexpr int kRing = kDelay + 1;
    int miPosition = 0;
};

template <class Filter>
float CFIRFilter_Simplified_impl<Filter>::processSample (float x)
{
    // No taps: the single-rate filter could not allocate its arrays.
    if (this->miTaps == 0)
        return 0.0f;

    this->mpDelayLine[miPosition] = x;
    if (++miPosition > kDelay)
        miPosition = 0;
    return this->mpCoefficients[kDelay] * this->mpDelayLine[miPosition];
}

template <class Filter>
void CFIRFilter_Simplified_impl<Filter>::processBlock (int count, float* out, const float* in)
{
    if (count <= 0 || out == nullptr || in == nullptr)
        return;
    if (this->miTaps == 0)
    {
        std::fill (out, out + count, 0.0f);
        return;
    }

    // The six samples before the block, oldest first, follow the write
    // position in the ring (the entry at the position is the one overwritten next).
    float* ring = this->mpDelayLine;
    const float gain = this->mpCoefficients[kDelay];
    float history[kDelay];
    for (int k = 0; k < kDelay; ++k)
        history[k] = ring[(miPosition + 1 + k) % kRing];

    const int headCount = std::min (count, kDelay);
    for (int i = 0; i < headCount; ++i)
        out[i] = gain * history[i];
    Filter::scaleBlock (count - headCount, out + headCount, in, gain);

    // Sample k of the block goes where its call would have written it.
    for (int k = std::max (0, count - kRing); k < count; ++k)
        ring[(miPosition + k) % kRing] = in[k];
    miPosition = (miPosition + count) % kRing;
}
