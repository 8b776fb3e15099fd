// The centre branch of a polyphase half-band filter, written once for both
// filter families: of its 7 coefficients only the last is non-zero, so the
// filter is a pure delay of 6 samples times that coefficient. The delay line of
// the single-rate filter it derives from (CFIRFilter_fpu or the aligned one of
// CFIRFilter_sse) serves as a ring of 7 entries. CFIRFilter_Simplified_fpu and
// CFIRFilter_Simplified_sse are this class over the two.
#pragma once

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

private:
    static constexpr int kDelay = 6;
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
