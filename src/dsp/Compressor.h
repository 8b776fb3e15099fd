// A channel's compressor: feed-forward on the channel's own signal, a power
// envelope with attack and release smoothing, a hard-knee curve of threshold
// and ratio, and a make-up gain. Threshold and make-up changes ramp over one
// block; on/off crossfades over one block.
#pragma once

class ChannelHost;
class RelaxedFloat;

class Compressor
{
public:
    Compressor (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate);
    // The longest block the stage will be given. The stage works sample by
    // sample in place and keeps no block buffer.
    void setMaxBlockSize (int numSamples) { miMaxBlockSize = numSamples; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // The gain applied to the last sample, before make-up: the gain reduction
    // meter's value. 1 while the stage is off.
    float getCurrentGain() const { return mfCurrentGain; }

    float mfInverseThreshold = 0.0f; // threshold as a power, and its inverse
    float mfThreshold = 0.0f;
    float mfPreviousInverseThreshold = 0.0f; // where the threshold ramp starts
    float mfPreviousThreshold = 0.0f;
    float mfRatio = 0.0f;
    float mfInverseRatio = 0.0f;
    float mfAttackCoef = 0.0f;
    float mfReleaseCoef = 0.0f;
    float mfMakeUp = 0.0f;
    float mfPreviousMakeUp = 0.0f;
    float mfReleaseMs = 0.0f;
    float mfAttackMs = 0.0f;
    float mfCurrentGain = 1.0f;
    float mfEnvelopeCoef = 0.0f;         // one-pole coefficient of the power average
    float mfEnvelopePower = 0.0f;        // average of the squared input
    float mfEnvelope = 0.0f;             // the power after attack/release smoothing
    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    bool mbOn = false;
    bool mbSwitching = false;
    float mfSamplePeriod = 0.0f;
    int miMaxBlockSize = 0;

private:
    void updateParameter (int descriptor, bool always);
};
