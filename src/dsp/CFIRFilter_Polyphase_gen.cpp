/*
 * Fits host blocks of any length to a resampler that works on pairs: first the open half pair,
 * then whole pairs in bulk, then a leftover single sample. The caller keeps the mid-pair flag and
 * the carried sample from block to block.
 */
#include "dsp/CFIRFilter_Polyphase_gen.h"

CFIRFilter_Polyphase_gen::~CFIRFilter_Polyphase_gen() = default;

int downsampleHostBlock (CFIRFilter_Polyphase_gen& resampler, bool startsMidPair, int n, float* out, const float* in)
{
    if (n <= 0)
        return 0;

    int consumed = 0;
    if (startsMidPair)
    {
        resampler.downsampleOddSample (in[0]);
        consumed = 1;
    }

    // With n = 6 starting mid-pair, 1 sample closes the old pair, 2 pairs run in bulk and the last
    // sample opens a pair: 3 outputs.
    const int pairs = (n - consumed) / 2;
    resampler.downsample (pairs, out, in + consumed);
    consumed += 2 * pairs;

    int written = pairs;
    if (consumed < n)
        out[written++] = resampler.downsampleEvenSample (in[consumed]);
    return written;
}

void upsampleHostBlock (CFIRFilter_Polyphase_gen& resampler, bool startsMidPair, int n, float* out, const float* in,
                        float& carried)
{
    if (n <= 0)
        return;

    int written = 0;
    if (startsMidPair)
        out[written++] = carried;

    const int rest = n - written;
    const int whole = rest / 2;
    resampler.upsample (whole, out + written, in);
    written += 2 * whole;

    if ((rest & 1) != 0)
    {
        // The resampler always yields two samples, but the block has room for one; the second
        // waits in carried.
        float pair[2];
        resampler.upsample (1, pair, in + whole);
        out[written] = pair[0];
        carried = pair[1];
    }
}
