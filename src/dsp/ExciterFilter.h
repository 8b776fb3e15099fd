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
