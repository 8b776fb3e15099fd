// A twofold resampler with the 25-tap half-band filter in polyphase form: the
// centre branch (a pure delay for the centre tap) and the odd branch (a 12-tap
// FIR of the odd taps). One object serves one audio channel in one direction.
// The plain (_fpu) and vectorised (_sse) forms share this interface.
#pragma once

class CFIRFilter_Polyphase_gen
{
public:
    virtual ~CFIRFilter_Polyphase_gen();

    // Reads count samples and writes 2 * count: the zero-stuffed input
    // interpolated by the half-band table, with gain 2. Per input sample x:
    // out[2i] = 2 * centre (x), out[2i + 1] = 2 * odd (x). in and out must not
    // overlap.
    virtual void upsample (int count, float* out, const float* in) = 0;
    // Reads 2 * count samples and writes count: the half-band filter's output
    // at every second input sample. Per pair (a, b): out[i] = centre (a) + held,
    // then held = odd (b). out may be in itself.
    //
    // Both work on whole blocks; every output is bit for bit what the branches'
    // processSample would give, in the order above.
    virtual void downsample (int count, float* out, const float* in) = 0;
    // Silent history: the held value and both branches cleared.
    virtual void reset() = 0;

    // One downsampling step in its two halves, for a stream whose blocks may
    // end between the two samples of a pair. downsampleEvenSample takes the
    // first sample of a pair and already returns the pair's output (it only
    // depends on earlier samples); downsampleOddSample takes the second one.
    // downsample (1, out, in) is downsampleEvenSample (in[0]) followed by
    // downsampleOddSample (in[1]).
    virtual float downsampleEvenSample (float a) = 0;
    virtual void downsampleOddSample (float b) = 0;
};

//==============================================================================
// Host blocks of any length around a channel that runs at half the host rate.
// The samples of the host stream are paired across block boundaries: a block
// that follows one of odd length starts in the middle of a pair, completes it
// first, and the first output sample it writes is the one carried over from the
// previous block. Every host block thus gets all of its output samples, and the
// stream is the same whatever the block lengths.

// Channel-rate samples produced for a host block of n samples.
inline int halfRateCount (bool startsMidPair, int n) noexcept
{
    const int rest = n - (startsMidPair ? 1 : 0);
    return rest > 0 ? (rest + 1) / 2 : 0;
}

// Whether the block after one of n samples starts in the middle of a pair.
inline bool nextStartsMidPair (bool startsMidPair, int n) noexcept
{
    return (((startsMidPair ? 1 : 0) + n) & 1) != 0;
}

// Downsamples n host samples into halfRateCount (startsMidPair, n) channel
// samples and returns that count. in and out must not overlap.
int downsampleHostBlock (CFIRFilter_Polyphase_gen& resampler, bool startsMidPair, int n, float* out, const float* in);

// Upsamples the channel samples of the same block (halfRateCount of them) into
// n host samples. carried is the output sample handed from one block to the
// next: read when the block starts mid-pair, written when it ends mid-pair.
void upsampleHostBlock (CFIRFilter_Polyphase_gen& resampler, bool startsMidPair, int n, float* out, const float* in,
                        float& carried);
