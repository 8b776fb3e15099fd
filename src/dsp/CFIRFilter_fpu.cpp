/*
 * Runs a direct-form FIR by single samples or by blocks. Both paths add the products in the same
 * order, since floating-point sums depend on it, and both leave the delay line newest first, so
 * calls of either kind can be mixed. miTaps becomes non-zero only once both arrays exist, and the
 * processing methods treat 0 as silence.
 */
#include "dsp/CFIRFilter_fpu.h"

#include "core/SharedHelpers.h"

#include <algorithm>

namespace
{
// Outputs from to to - 1 of a stream x (x[i] the sample for output i, readable
// back to x[i - taps + 1]), four at a time, each summed in index order.
void fpuOutputs (const float* coefficients, int taps, const float* x, int from, int to, float* out)
{
    int i = from;
    for (; i + 4 <= to; i += 4)
    {
        // Each output has its own sum, so the four run side by side over outputs, not taps;
        // splitting one output's taps into partial sums would change its rounding.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int j = 0; j < taps; ++j)
        {
            const float c = coefficients[j];
            const float* d = x + i - j;
            s0 += c * d[0];
            s1 += c * d[1];
            s2 += c * d[2];
            s3 += c * d[3];
        }
        out[i] = s0;
        out[i + 1] = s1;
        out[i + 2] = s2;
        out[i + 3] = s3;
    }
    for (; i < to; ++i)
    {
        float s = 0.0f;
        for (int j = 0; j < taps; ++j)
            s += coefficients[j] * x[i - j];
        out[i] = s;
    }
}
} // namespace

CFIRFilter_fpu::CFIRFilter_fpu (int taps, const float* coefficients)
{
    // The arrays are allocated in turn, so when the second allocation fails the else branch still
    // has the first one to release.
    if (taps > 0 && coefficients != nullptr && allocFloats (mpDelayLine, taps, true) &&
        allocFloats (mpCoefficients, taps, false))
    {
        std::copy (coefficients, coefficients + taps, mpCoefficients);
        miTaps = taps;
    }
    else
    {
        freeFloatBuffer (mpDelayLine);
        freeFloatBuffer (mpCoefficients);
    }
}

CFIRFilter_fpu::~CFIRFilter_fpu()
{
    freeFloatBuffer (mpDelayLine);
    freeFloatBuffer (mpCoefficients);
}

void CFIRFilter_fpu::reset()
{
    // Without taps the range is empty and nothing is written.
    std::fill (mpDelayLine, mpDelayLine + miTaps, 0.0f);
}

float CFIRFilter_fpu::processSample (float x)
{
    if (miTaps == 0)
        return 0.0f;

    // Moves from the oldest end down; going upwards would spread entry 0 over the whole line.
    for (int i = miTaps - 1; i > 0; --i)
        mpDelayLine[i] = mpDelayLine[i - 1];
    mpDelayLine[0] = x;

    float sum = 0.0f;
    for (int j = 0; j < miTaps; ++j)
        sum += mpCoefficients[j] * mpDelayLine[j];
    return sum;
}

void CFIRFilter_fpu::processBlock (int count, float* out, const float* in)
{
    if (count <= 0 || out == nullptr || in == nullptr)
        return;
    if (miTaps == 0)
    {
        std::fill (out, out + count, 0.0f);
        return;
    }
    // The stack buffer below holds 2 * kMaxBlockTaps samples, so a longer filter would overrun it.
    if (miTaps > kMaxBlockTaps)
    {
        for (int i = 0; i < count; ++i)
            out[i] = processSample (in[i]);
        return;
    }

    // The first outputs read the delay line: they run on a copy of it, oldest
    // first, followed by the block's first samples. The rest read the block.
    const int taps = miTaps;
    // With 3 taps and 5 samples, head holds the 3 stored samples and then in[0] to in[2]; outputs
    // 0 to 2 come from it, outputs 3 and 4 from the block.
    float head[2 * kMaxBlockTaps];
    for (int k = 0; k < taps; ++k)
        head[k] = mpDelayLine[taps - 1 - k];
    const int headCount = std::min (count, taps);
    std::copy (in, in + headCount, head + taps);

    fpuOutputs (mpCoefficients, taps, head + taps, 0, headCount, out);
    // From output taps onwards the oldest sample read is in[1] or later, so nothing before the
    // block is touched.
    if (count > headCount)
        fpuOutputs (mpCoefficients, taps, in, headCount, count, out);

    // The delay line holds the stream's last taps samples, newest first.
    const float* last = count >= taps ? in + count - taps : head + count;
    // A block shorter than the filter keeps part of the old history: with 3 taps and 1 sample,
    // last starts at head[1], leaving the two newest stored samples and in[0].
    for (int k = 0; k < taps; ++k)
        mpDelayLine[k] = last[taps - 1 - k];
}

void CFIRFilter_fpu::scaleBlock (int count, float* out, const float* in, float gain) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = gain * in[i];
}

void CFIRFilter_fpu::interleaveScaled (int count, float* pairs, const float* even, const float* odd,
                                       float gain) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        pairs[2 * i] = gain * even[i];
        pairs[2 * i + 1] = gain * odd[i];
    }
}

void CFIRFilter_fpu::deinterleave (int count, float* even, float* odd, const float* pairs) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        even[i] = pairs[2 * i];
        odd[i] = pairs[2 * i + 1];
    }
}

void CFIRFilter_fpu::addBlocks (int count, float* out, const float* a, const float* b) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] + b[i];
}
