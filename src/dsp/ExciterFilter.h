// A channel's exciter. It follows its parameters through parameterChanged only.
// The stage's processing comes with the DSP engine; until then it passes the
// signal through unchanged.
#pragma once

class VandrelProcess;

class ExciterFilter
{
public:
    explicit ExciterFilter (VandrelProcess* processor);

    void setSampleRate (double rate) { mdSampleRate = rate; }
    void parameterChanged (int descriptor, float value);
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);

    VandrelProcess* mpProcessor;
    double mdSampleRate = 0.0;
    bool mbOn = false;
    bool mbSwitching = false;
};
