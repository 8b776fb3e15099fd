// A channel's compressor.
// So far it keeps no state and passes the signal through unchanged.
#pragma once

class ChannelHost;
class RelaxedFloat;

class Compressor
{
public:
    Compressor (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate) { mdSampleRate = rate; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // The gain the compressor applies now, for the gain reduction meter.
    float getCurrentGain() const;

    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    double mdSampleRate = 0.0;
    bool mbOn = false;
    bool mbSwitching = false;
};
