// A channel's six-band equaliser.
// The stage's processing comes with the DSP engine; until then it passes the
// signal through unchanged.
#pragma once

class RelaxedFloat;
class VandrelProcess;

class SixBandEqualizer
{
public:
    SixBandEqualizer (VandrelProcess* processor, const RelaxedFloat* channelValues);

    void setSampleRate (double rate) { mdSampleRate = rate; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);

    VandrelProcess* mpProcessor;
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    double mdSampleRate = 0.0;
    bool mbOn = false;
    bool mbSwitching = false;
};
