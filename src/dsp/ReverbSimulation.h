// A channel's algorithmic reverb with room models: the signal is decimated by
// two, runs through six damped comb lines and one allpass at half the channel
// rate, is interpolated back and mixed with the dry signal. Switching it on or
// off crossfades over one block.
#pragma once

class ChannelHost;
class RelaxedFloat;

class ReverbSimulation
{
public:
    static constexpr int kNumCombLines = 6;
    static constexpr int kLineSize = 16384; // every line, a power of two
    static constexpr int kLineMask = kLineSize - 1;
    static constexpr int kCustomRoom = 8;

    ReverbSimulation (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate);
    // The longest block the stage will be given. The stage mixes its wet
    // signal per sample and keeps no block buffer, so nothing is sized here.
    void setMaxBlockSize (int numSamples);
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void updateRoom();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // Asks the processor's caches for what the next process() call of
    // numSamples will read and write, so that it arrives while other work
    // runs; nothing while the stage is off. Changes no sample.
    void prefetchBlock (int numSamples) const;
    // The delay, feedback and low-pass values (0..1) the reverb last took for
    // the custom room, which the processor writes back into the room
    // parameters; false while it has taken none.
    bool getCustomRoom (float (&values)[3]) const;

    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    bool mbOn = false;
    int miRoom = 0;
    // Custom-room values, taken only while the room is the custom one or by the full update.
    float mfDelay = 0.0f, mfFeedback = 0.0f, mfLowpass = 0.0f;
    bool mbCustomRoomTaken = false;
    float mfDryWet = 0.0f;
    bool mbSwitching = false;
    int miMaxBlockSize = 0;

    // Six comb lines and the allpass line, all written at one shared position.
    // The lines lie one cache line more than their size apart, so that the
    // seven writes of a step fall in different sets of the core's cache.
    static constexpr int kLineStride = kLineSize + 16;
    float mDelayMemory[kNumCombLines + 1][kLineStride];
    int miLineLength[kNumCombLines] = {};
    float mfLineFeedback[kNumCombLines] = {};
    float mfLineDamping[kNumCombLines] = {};
    float mfLineState[kNumCombLines] = {};
    int miAllpassLength = 0;
    float mfAllpassGain = 0.0f;
    int miWriteIndex = kLineMask; // counts down
    float mfDryGain = 0.0f, mfWetGain = 0.0f;

    // 0.5, then the odd taps h1 .. h6, h6 .. h1 of the half-band filter.
    float mfHalfBandTaps[13] = {};
    float mDecimatorEven[7] = {}; // ring of even input samples
    // The last odd inputs and the last network outputs, rings of sixteen
    // holding the twelve the half-band filters read; each index names the newest.
    float mDecimatorOdd[16] = {};
    float mInterpolator[16] = {};
    int miDecimatorOddNewest = 0;
    int miInterpolatorNewest = 0;
    float mfDecimatorOddOut = 0.0f; // odd-branch sum of the previous pair
    int miDecimatorIndex = 0;
    float mfHalfRate = 0.0f;

    // A block may end between the two samples of a pair: the pair's network
    // step is then done and the odd sample's wet part waits here.
    bool mbOddSampleDue = false;
    float mfOddWetDue = 0.0f;

private:
    struct Network;

    float readValue (int descriptor) const;
    void prefetchLines (int steps) const;
    void loadTaps();
};
