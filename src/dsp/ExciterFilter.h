// A channel's exciter: a state-variable filter at a fixed corner splits the
// signal into high, band and low parts, recombined with adjustable high and low
// gains. At unity gains the recombination is the input. It follows its
// parameters through parameterChanged only.
#pragma once

class ChannelHost;

// The fixed corner frequency (about 709 Hz) and the filter's damping, which is
// also the weight of the band part in the output.
extern const float gfExciterFrequency;
extern const float gfExciterDamping;

class ExciterFilter
{
public:
    explicit ExciterFilter (ChannelHost* host);

    void setSampleRate (double rate);
    // The longest block the stage will be given. The stage works sample by
    // sample in place and keeps no block buffer.
    void setMaxBlockSize (int numSamples) { miMaxBlockSize = numSamples; }
    void parameterChanged (int descriptor, float value);
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // Up to eight exciters' blocks at once, each exactly as its own process
    // would give it: the settled ones (on, gains not ramping, not switching)
    // run side by side in the lanes of SSE registers (four at a time), any
    // other through its own process. count is 1 to 8; a null exciter or
    // buffer is skipped.
    static void processLanes (ExciterFilter* const exciters[], float* const samples[], int count, int numSamples);
    // Whether the next block is on with steady gains and no switch.
    bool isSettled() const
    {
        return mbOn && !mbSwitching && mfHighGain == mfHighGainTarget && mfLowGain == mfLowGainTarget;
    }

    ChannelHost* mpHost; // the channel's host, null without one
    int miMaxBlockSize = 0;
    bool mbOn = false;
    bool mbSwitching = false;
    float mfG = 0.0f;    // tan (pi * corner / rate)
    float mfNorm = 0.0f; // 1 / (1 + g * k + g^2)
    float mfState1 = 0.0f;
    float mfState2 = 0.0f;
    float mfHighValue = 0.0f; // last normalised gain values
    float mfLowValue = 0.0f;
    float mfHighGain = 1.0f; // gains applied at the end of the last block
    float mfLowGain = 1.0f;
    float mfHighGainTarget = 1.0f;
    float mfLowGainTarget = 1.0f;
};
