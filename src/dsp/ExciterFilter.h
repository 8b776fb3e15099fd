// A channel's exciter. It follows its parameters through parameterChanged only.
// So far it keeps no state and passes the signal through unchanged.
#pragma once

class ChannelHost;

class ExciterFilter
{
public:
    explicit ExciterFilter (ChannelHost* host);

    void setSampleRate (double rate) { mdSampleRate = rate; }
    void parameterChanged (int descriptor, float value);
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);

    ChannelHost* mpHost; // the channel's host, null without one
    double mdSampleRate = 0.0;
    bool mbOn = false;
    bool mbSwitching = false;
};
