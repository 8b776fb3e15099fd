// A channel's power-amplifier stage: input gain, a soft clipper inside a
// feedback loop solved per sample, sag on the push-pull models, a tone filter
// and an output gain. Parameter changes reach the audio through 512-sample
// ramps, tone-filter changes through a 512-sample crossfade.
#pragma once

#include "core/ParameterTables.h"

#include <algorithm>
#include <iterator>

class BlockCrossfade;
class ChannelHost;
class RelaxedFloat;

// The register of Width float lanes; each file that runs lanes of a width
// names its register type.
template <int Width>
struct LaneRegisterOf;

// The lanes' rows: the constants, then from the first state row on the
// running state.
constexpr int kPowerAmpLaneRows = 32, kPowerAmpLaneFirstState = 25;

// A run of settled stages side by side, one stage per lane of a register of
// Width lanes, in the order of the rows PowerAmpSimulation::processLanes forms.
template <int Width>
struct PowerAmpLaneRegisters
{
    using Register = typename LaneRegisterOf<Width>::type;

    Register inputGain, outputGain, feedback, halfRate, halfDecay, fullRate, fullDecay;
    Register envelopeCoef, envelopeKeep, attack, attackKeep, release, releaseKeep;
    Register attack8, attackKeep8, release8, releaseKeep8, sagThreshold, sagThreshold8, sagEnabled;
    Register c0, c1, c2, c3, c4;
    Register y, previousInput, power, envelope, bias, s0, s1;

    // Every register in row order.
    void listRows (Register* (&rows)[kPowerAmpLaneRows]) noexcept
    {
        Register* const all[kPowerAmpLaneRows] = {&inputGain,
                                                  &outputGain,
                                                  &feedback,
                                                  &halfRate,
                                                  &halfDecay,
                                                  &fullRate,
                                                  &fullDecay,
                                                  &envelopeCoef,
                                                  &envelopeKeep,
                                                  &attack,
                                                  &attackKeep,
                                                  &release,
                                                  &releaseKeep,
                                                  &attack8,
                                                  &attackKeep8,
                                                  &release8,
                                                  &releaseKeep8,
                                                  &sagThreshold,
                                                  &sagThreshold8,
                                                  &sagEnabled,
                                                  &c0,
                                                  &c1,
                                                  &c2,
                                                  &c3,
                                                  &c4,
                                                  &y,
                                                  &previousInput,
                                                  &power,
                                                  &envelope,
                                                  &bias,
                                                  &s0,
                                                  &s1};
        std::copy (std::begin (all), std::end (all), rows);
    }
};

class PowerAmpSimulation
{
public:
    static constexpr int kRampLength = 512;

    PowerAmpSimulation (ChannelHost* host, const RelaxedFloat* channelValues);

    void setSampleRate (double rate);
    // The longest block the stage will be given. The stage mixes its wet
    // signal per sample and keeps no block buffer, so nothing is sized here.
    void setMaxBlockSize (int numSamples) { miMaxBlockSize = numSamples; }
    void parameterChanged (int descriptor);
    void updateAllParameters();
    void reset();
    // In place, at the channel rate.
    void process (float* samples, int numSamples);
    // Up to eight stages' blocks at once, each exactly as its own process
    // would give it: the settled stages (on, no ramp or filter crossfade
    // moving, not switching) run side by side in the lanes of AVX registers
    // where the processor has AVX and more than four are settled, else of SSE
    // registers four at a time; any other through its own process. count is
    // 1 to 8; a null stage or buffer is skipped.
    static void processLanes (PowerAmpSimulation* const stages[], float* const samples[], int count, int numSamples);
    // Loop values below it are flushed to 0.
    static constexpr float kFlushLevel = 1e-15f;

    void recompute (bool immediate);
    // Moves the value read at position to `to` in exactly 512 samples (all
    // entries at once when immediate); entry 512 keeps the target.
    static void fillParameterRamp (float ramp[kRampLength + 1], int position, float from, float to, bool immediate);

    ChannelHost* mpHost;                 // the channel's host, null without one
    const RelaxedFloat* mpChannelValues; // the channel's host values, indexed by descriptor
    double mdSampleRate = 0.0;
    int miMaxBlockSize = 0;

    float mfSamplePeriod = 0.0f;
    TubeModel mTube{};
    float mfVolume = 1.0f;
    float mfVolumePower = 1.0f;
    float mfModelValue = 0.0f;
    int miModel = 0;
    float mfPresence = 0.5f;
    float mfDepth = 0.0f;
    float mfCharacter = 1.0f;
    bool mbOn = false;
    bool mbSwitching = false;
    float mfPreviousInput = 0.0f;
    float mfEnvelopePower = 0.0f;
    float mfEnvelope = 0.0f;
    int miRampIndex = 0;
    float mfAttackCoef = 0.0f;
    float mfReleaseCoef = 0.0f;
    float mfEnvelopeCoef = 0.0f;
    float mfSagThreshold = 0.0f;
    float mfBias = 0.0f;
    float mfState = 0.0f;
    float mFilterState[2]{};
    float mFilter[5]{};
    float mNewFilterState[2]{};
    int miFilterFade = 0;
    float mNewFilter[5]{};
    // R0 input gain, R1 output gain, R2 damping, R3 rate, R4 feedback.
    float mRamps[5][kRampLength + 1]{};
    // Samples until every ramp's ring holds only its target.
    int miRampSamplesLeft = 0;

    // Whether process would take the steady path alone: on, not switching,
    // no ramp or filter crossfade moving.
    bool isSettled() const { return mbOn && !mbSwitching && miRampSamplesLeft == 0 && miFilterFade == 0; }

private:
    // The lanes' values, one row per value and one column per lane: the
    // constants, then from kLaneFirstState on the running state.
    static constexpr int kLaneRows = kPowerAmpLaneRows, kLaneFirstState = kPowerAmpLaneFirstState;
    using LaneRows = float[kLaneRows][8];
    // Runs lanes first .. first + used - 1 (used 1 to 4) in SSE registers.
    static void runFourLanes (LaneRows& rows, int first, float* const io[], int used, int numSamples);
    // Runs lanes 0 .. used - 1 (used up to 8) in AVX registers; only where
    // the processor has AVX.
    static void runEightLanes (LaneRows& rows, float* const io[], int used, int numSamples);

    // Samples from to to - 1 of a block; kMoving reads the ramp rings and
    // runs the filter crossfade, otherwise the targets hold.
    template <bool kMoving>
    void runSamples (float* samples, int from, int to, const BlockCrossfade& rampAt);
};
