// A channel's algorithmic reverb with room models.
// So far it keeps no state and passes the signal through unchanged.
#pragma once

class ChannelHost;
class RelaxedFloat;

class ReverbSimulation
{
public:
    ReverbSimulation (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate) { mdSampleRate = rate; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // The delay, feedback and low-pass values (0..1) of a custom room, which
    // the processor writes back into the room parameters; false when there is none.
    bool getCustomRoom (float (&values)[3]) const;

    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    double mdSampleRate = 0.0;
    bool mbOn = false;
    bool mbSwitching = false;
};
