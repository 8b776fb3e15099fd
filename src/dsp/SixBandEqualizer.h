// A channel's six-band equaliser: six second-order sections in series at the
// channel rate. Guitar and bass modes fix the band frequencies and shapes and
// leave the gains (and the low cut) free; the parametric mode frees the
// frequencies, the middle bands' Q, the outer bands' shapes and each band's
// switch. A redesigned band crossfades from its old to its new filter over
// one block; switching a band or the whole stage crossfades over one block.
#pragma once

#include "core/ParameterTables.h"

class ChannelHost;
class RelaxedFloat;

class SixBandEqualizer
{
public:
    static constexpr int kModeGuitar = 0;
    static constexpr int kModeBass = 1;
    static constexpr int kModeParametric = 2;
    static constexpr float kDefaultQ = 0.70710677f;

    SixBandEqualizer (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate);
    // The longest block the stage will be given. The stage mixes its wet
    // signal per sample and keeps no block buffer, so nothing is sized here.
    void setMaxBlockSize (int numSamples) { miMaxBlockSize = numSamples; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // Up to eight equalisers' blocks at once, each exactly as its own process
    // would give it: the settled ones (on, every band on with no redesign
    // waiting, nothing switching) run side by side in the lanes of AVX
    // registers where the processor has AVX and more than four are settled,
    // else of SSE registers four at a time; any other through its own
    // process. count is 1 to 8; a null equaliser or buffer is skipped.
    static void processLanes (SixBandEqualizer* const equalizers[], float* const samples[], int count, int numSamples);

    // Applies a mode's band frequencies, shapes, Qs and (guitar, bass) band
    // switches; a mode outside 0 to 2 changes nothing. With redesign every
    // band is redesigned.
    void setMode (int mode, bool redesign);
    // Designs the band's frequency, Q, gain and type into its waiting filter,
    // crossfaded in during the next block. Nothing before a rate is set.
    void updateBand (int band);

    // The design frequency (Hz) and Q of a band; 0 for a band outside 0 to 5.
    float getBandFrequency (int band) const;
    float getBandQ (int band) const;
    // The design frequencies (Hz) and Qs of all six bands for the current
    // mode, which the processor writes back into the band parameters after a
    // mode change. Always true: every mode has a design.
    bool getBandDesign (float (&frequency)[kNumEqBands], float (&q)[kNumEqBands]) const;

    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    double mdSampleRate = 0.0;
    int miMaxBlockSize = 0;

    float mfSamplePeriod = 0.0f;
    float mfGain[kNumEqBands]{};   // normalised; the design gain is 40 * value - 20 dB
    float mCoef[kNumEqBands][5]{}; // current filters: b0, b1, b2, a1, a2
    float mState1[kNumEqBands]{};  // their states
    float mState2[kNumEqBands]{};
    float mNewCoef[kNumEqBands][5]{}; // redesigned filters waiting to be crossfaded in
    float mNewState1[kNumEqBands]{};
    float mNewState2[kNumEqBands]{};
    bool mbCoefPending[kNumEqBands]{};
    float mfFrequency[kNumEqBands]{};       // design frequency, Hz
    float mfQ[kNumEqBands]{};               // design Q
    int miType[kNumEqBands]{};              // AnalogBiquadType of each band
    float mfStoredFrequency[kNumEqBands]{}; // from the frequency parameters, kept for parametric mode
    float mfStoredQ[4]{};                   // from the Q parameters of bands 1 to 4
    bool mbBandOn[kNumEqBands]{};
    bool mbBandSwitching[kNumEqBands]{}; // a band crossfade is due in the next block
    int miMode = kModeGuitar;
    bool mbOn = false;
    bool mbSwitching = false;

    // Whether process would take processSteady for the next block.
    bool isSettled() const;

private:
    // The lanes' filters and states, one column per lane.
    struct LaneRows
    {
        float coef[kNumEqBands][5][8];
        float s1[kNumEqBands][8], s2[kNumEqBands][8];
    };
    // Runs lanes first .. first + used - 1 (used 1 to 4) in SSE registers.
    static void runFourLanes (LaneRows& rows, int first, float* const io[], int used, int numSamples);
    // Runs lanes 0 .. used - 1 (used up to 8) in AVX registers; only where
    // the processor has AVX.
    static void runEightLanes (LaneRows& rows, float* const io[], int used, int numSamples);

    // A block with every band on and settled and the stage not switching.
    void processSteady (float* samples, int numSamples);
    // Flips the band's switch; toggled back before a block, no crossfade is due.
    void setBandOn (int band, bool on);
    void setOn (bool on);
};
