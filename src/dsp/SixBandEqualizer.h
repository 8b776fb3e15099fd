// A channel's six-band equaliser.
// So far it keeps no state and passes the signal through unchanged.
#pragma once

class ChannelHost;
class RelaxedFloat;

class SixBandEqualizer
{
public:
    SixBandEqualizer (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate) { mdSampleRate = rate; }
    // The longest block the stage will be given: its buffers are sized here,
    // never in process (preparation; processing is suspended).
    void setMaxBlockSize (int numSamples) { miMaxBlockSize = numSamples; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // The frequencies (Hz) and Qs the Guitar and Bass modes design, which the
    // processor writes back into the band parameters; false when there is none.
    bool getBandDesign (float (&frequency)[6], float (&q)[6]) const;

    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    double mdSampleRate = 0.0;
    int miMaxBlockSize = 0;
    bool mbOn = false;
    bool mbSwitching = false;
};
