/*
 * Filters blocks of samples through six second-order sections in series and turns normalised host
 * values into their designs. Parameter calls write settings, a waiting filter and switch flags;
 * process reads these at the start of a block, chooses a path for each band and fades over that
 * block. It then adopts the waiting filters and clears the flags, so changes made between two
 * blocks merge into one fade. When nothing is changing, a pipelined loop or the SSE and AVX lanes
 * do the same filtering. A sample rate has to be set before parameters are applied, because no
 * band is designed without one.
 */
#include "dsp/SixBandEqualizer.h"

#include "core/RelaxedFloat.h"
#include "core/SharedHelpers.h"
#include "dsp/AnalogBiquad.h"
#include "dsp/ChannelHost.h"
#include "dsp/StageLanes.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace
{
constexpr int kNumModes = 3;
// Rows are indexed by the mode number and columns by the band, in Hz. setMode uses the mode as the
// row directly, so the order must match kModeGuitar, kModeBass and kModeParametric.
constexpr float kModeFrequencies[kNumModes][kNumEqBands] = {
    {50.0f, 120.0f, 360.0f, 800.0f, 2000.0f, 6000.0f},
    {50.0f, 50.0f, 120.0f, 360.0f, 800.0f, 4000.0f},
    {50.0f, 125.0f, 350.0f, 800.0f, 2000.0f, 6000.0f},
};
constexpr int kFixedTypes[kNumEqBands] = {kBiquadHighPass, kBiquadLowShelf, kBiquadPeak,
                                          kBiquadPeak,     kBiquadPeak,     kBiquadHighShelf};
// The shapes parametric mode begins with. The two outer ones can then be replaced through
// outerTypeOfValue, while bands 1 to 4 stay peaks.
constexpr int kParametricTypes[kNumEqBands] = {kBiquadHighPass, kBiquadPeak, kBiquadPeak,
                                               kBiquadPeak,     kBiquadPeak, kBiquadLowPass};

// Per-block path of a band through process.
enum BandPath : int
{
    kPathBypass,    // off: the band passes its input
    kPathFadeIn,    // switched on: dry to filtered over the block
    kPathFadeOut,   // switched off: filtered to dry over the block
    kPathSteady,    // on: the current filter
    kPathCrossfade, // on with a redesign waiting: current to new filter over the block
};

int modeOfValue (float value)
{
    // 0.49 gives mode 0, 0.5 gives mode 1, and mode 2 needs the full 1.0. Half a mode number
    // therefore maps back to that mode, which updateAllParameters relies on for its fallback.
    return std::clamp ((int)std::floor (2.0f * value), SixBandEqualizer::kModeGuitar,
                       SixBandEqualizer::kModeParametric);
}

int stepOfValue (float value)
{
    // Rounds to the nearest step: 0.5 gives 63.5 + 0.5 = 64. The clamp keeps the result a valid
    // index into the step tables.
    return std::clamp ((int)(127.0f * value + 0.5f), 0, kNumSteps - 1);
}

float frequencyOfValue (int band, float value)
{
    const int step = stepOfValue (value);
    if (band == 0)
        return (float)gStepTable10To500[step];
    // Rounds to whole hundreds of Hz: a table entry of 2.04 gives 20.4, then 20, then 2000 Hz.
    if (band == kNumEqBands - 1)
        return 100.0f * (float)std::lround (10.0 * gStepTable1To20[step]); // the kHz table in Hz
    return (float)gStepTable20To20000[step];
}

float qOfValue (float value)
{
    // A larger value means a wider band: 0 gives a Q of 100 and 1 gives 0.25. The 0.01 keeps the
    // divisor above zero.
    return 1.0f / (3.99f * value + 0.01f);
}

int outerTypeOfValue (float value)
{
    // Works in quarters, so 0.5 gives type number 2 before the clamp into the designer's range.
    return std::clamp ((int)std::floor (4.0f * value), (int)kBiquadLowShelf, (int)kBiquadHighShelf);
}

bool ignoresGain (int type)
{
    return type == kBiquadLowPass || type == kBiquadHighPass;
}

// Runs one biquad sample: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
inline float runSection (const float c[5], float& s1, float& s2, float x)
{
    const float y = c[0] * x + s1;
    // s1 needs the old s2, so this line must stay ahead of the next. With b0 = 0.5, b1 = 0.25 and
    // the rest zero, the inputs 1 and 0 give 0.5, leave 0.25 in s1, and then give 0.25.
    s1 = c[1] * x - c[3] * y + s2;
    s2 = c[2] * x - c[4] * y;
    return y;
}

// A state whose s1 has sunk below the normal range restarts from rest.
inline void flushState (float& s1, float& s2)
{
    // Subnormal numbers are slow on many processors, and a decaying tail would linger among them.
    // An s1 of exactly zero is excluded because s2 may still carry signal for the next sample.
    if (s1 != 0.0f && std::fabs (s1) <= std::numeric_limits<float>::min())
        s1 = s2 = 0.0f;
}

// A state poisoned by a non-finite input would silence the band for good.
inline void clearIfNotFinite (float& s1, float& s2)
{
    // The feedback terms return a NaN output to both states on every sample, so it cannot decay.
    // One test before each block is enough to recover.
    if (!std::isfinite (s1) || !std::isfinite (s2))
        s1 = s2 = 0.0f;
}
} // namespace

SixBandEqualizer::SixBandEqualizer (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
    // Only settings are filled in here: the sample period is still zero, so the first filters have
    // to wait for updateBand after a rate is set.
    for (int b = 0; b < kNumEqBands; ++b)
    {
        mfFrequency[b] = mfStoredFrequency[b] = kModeFrequencies[kModeGuitar][b];
        mfQ[b] = kDefaultQ;
        miType[b] = kFixedTypes[b];
        mbBandOn[b] = true;
    }
    std::fill (std::begin (mfStoredQ), std::end (mfStoredQ), kDefaultQ);
}

void SixBandEqualizer::setSampleRate (double rate)
{
    // No band is redesigned here; each one takes up the new period at its next updateBand.
    mdSampleRate = rate;
    // A rate that is not a positive finite number leaves the stage unprepared.
    mfSamplePeriod = (std::isfinite (rate) && rate > 0.0) ? (float)(1.0 / rate) : 0.0f;
}

void SixBandEqualizer::setOn (bool on)
{
    if (on == mbOn)
        return;
    mbOn = on;
    // Flipped rather than set: two changes before the next block cancel out, since the audio has
    // not left its old state yet.
    mbSwitching = !mbSwitching;
}

void SixBandEqualizer::setBandOn (int band, bool on)
{
    if (on == mbBandOn[band])
        return;
    mbBandOn[band] = on;
    mbBandSwitching[band] = !mbBandSwitching[band];
}

void SixBandEqualizer::setMode (int mode, bool redesign)
{
    if (mode < kModeGuitar || mode > kModeParametric)
        return;
    miMode = mode;
    for (int b = 0; b < kNumEqBands; ++b)
    {
        mfFrequency[b] = kModeFrequencies[mode][b];
        if (mode == kModeParametric)
        {
            miType[b] = kParametricTypes[b];
            // The four stored Qs belong to bands 1 to 4, hence b - 1. The outer bands have no Q
            // parameter and stay at kDefaultQ.
            if (b >= 1 && b <= 4)
                mfQ[b] = mfStoredQ[b - 1];
        }
        else
        {
            miType[b] = kFixedTypes[b];
            mfQ[b] = kDefaultQ;
            // A band that was switched off in parametric mode fades back in. For a band already
            // on, the call does nothing.
            setBandOn (b, true);
        }
    }
    // updateAllParameters passes false, because it still replaces several of these settings before
    // it designs the bands itself.
    if (redesign)
        for (int b = 0; b < kNumEqBands; ++b)
            updateBand (b);
}

void SixBandEqualizer::updateBand (int band)
{
    if (band < 0 || band >= kNumEqBands || mfSamplePeriod <= 0.0f)
        return;
    const float frequency = mfFrequency[band], q = mfQ[band];
    // A value of 0 gives -20 dB, 0.5 gives 0 dB and 1 gives +20 dB.
    const float gainDb = 40.0f * mfGain[band] - 20.0f;
    const int type = miType[band];
    // Only a finite, positive design reaches the designer.
    if (!(std::isfinite (frequency) && frequency > 0.0f && std::isfinite (q) && q > 0.0f && std::isfinite (gainDb)) ||
        type < kBiquadLowShelf || type > kBiquadHighShelf)
        return;
    // The running filter in mCoef is left alone until process fades away from it. A second design
    // before that block overwrites the first, so the fade goes straight to the latest. mNewState
    // is at rest whenever no design is waiting, so the new filter starts without history.
    designAnalogBiquad (mfSamplePeriod, frequency, q, gainDb, type, mNewCoef[band]);
    mbCoefPending[band] = true;
}

void SixBandEqualizer::parameterChanged (int descriptor)
{
    if (mpChannelValues == nullptr)
        return;
    // The descriptor is also the index into the channel values, so one that does not belong to the
    // equaliser must leave before the load.
    if (descriptor != kDescEqOnOff && descriptor != kDescEqMode && !kEqGainDescriptors.contains (descriptor) &&
        !kEqBandDescriptors.contains (descriptor))
        return;
    const float raw = mpChannelValues[descriptor].load();
    // Normalised values only; NaN never reaches a design or a table.
    if (std::isnan (raw))
        return;
    // Infinities pass the NaN test and end up as 0 or 1 here.
    const float value = std::clamp (raw, 0.0f, 1.0f);
    const bool parametric = miMode == kModeParametric;

    if (descriptor == kDescEqOnOff)
        setOn (value > 0.5f);
    else if (descriptor == kDescEqMode)
    {
        const int mode = modeOfValue (value);
        // A repeated value must not reach setMode, which would put the table's frequencies and
        // shapes back over later edits.
        if (mode != miMode)
            setMode (mode, true);
    }
    else if (kEqGainDescriptors.contains (descriptor))
    {
        const int b = descriptor - kDescEqGain0;
        if (value != mfGain[b])
        {
            mfGain[b] = value;
            // The gain is stored even when the band's shape ignores it, so a later change to a
            // shelf or peak picks it up in updateBand.
            if (!ignoresGain (miType[b]))
                updateBand (b);
        }
    }
    else if (descriptor >= kDescEqFreq0 && descriptor < kDescEqFreq0 + kNumEqBands)
    {
        const int b = descriptor - kDescEqFreq0;
        mfStoredFrequency[b] = frequencyOfValue (b, value);
        // Band 0 is free in every mode. For the other bands a fixed mode just keeps the value, and
        // updateAllParameters applies it under parametric mode.
        if (b == 0 || parametric)
        {
            mfFrequency[b] = mfStoredFrequency[b];
            updateBand (b);
        }
    }
    else if (descriptor >= kDescEqBandOn0 && descriptor < kDescEqBandOn0 + kNumEqBands)
    {
        // Outside parametric mode a band cannot be switched off.
        const int b = descriptor - kDescEqBandOn0;
        const bool on = value > 0.5f;
        if (parametric || on)
            setBandOn (b, on);
    }
    else if (descriptor == kDescEqLowType || descriptor == kDescEqHighType)
    {
        // In the fixed modes the shape is dropped, not stored; updateAllParameters reads it from
        // the channel values again.
        if (parametric)
        {
            const int b = descriptor == kDescEqLowType ? 0 : kNumEqBands - 1;
            miType[b] = outerTypeOfValue (value);
            updateBand (b);
        }
    }
    else // kDescEqQ1 to kDescEqQ1 + 3
    {
        // For example, descriptor kDescEqQ1 + 2 is band 3 and slot 2 of the stored Qs.
        const int b = 1 + descriptor - kDescEqQ1;
        mfStoredQ[b - 1] = qOfValue (value);
        if (parametric)
        {
            mfQ[b] = mfStoredQ[b - 1];
            updateBand (b);
        }
    }
}

void SixBandEqualizer::updateAllParameters()
{
    if (mpChannelValues == nullptr)
        return;
    // The value of a descriptor, or fallback for NaN.
    auto read = [this] (int descriptor, float fallback)
    {
        const float raw = mpChannelValues[descriptor].load();
        return std::isnan (raw) ? fallback : std::clamp (raw, 0.0f, 1.0f);
    };

    const int mode = modeOfValue (read (kDescEqMode, 0.5f * (float)miMode));
    // Has to come before the loops below: it fills in the table's frequencies, shapes and Qs,
    // which the parameters then override.
    setMode (mode, false);
    const bool parametric = mode == kModeParametric;

    setOn (read (kDescEqOnOff, mbOn ? 1.0f : 0.0f) > 0.5f);

    for (int b = 0; b < kNumEqBands; ++b)
    {
        mfGain[b] = read (kDescEqGain0 + b, mfGain[b]);

        // Does not go through read, because the stored frequency is in Hz and has no normalised
        // form to fall back on. NaN simply leaves it as it was.
        const float frequencyValue = mpChannelValues[kDescEqFreq0 + b].load();
        if (!std::isnan (frequencyValue))
            mfStoredFrequency[b] = frequencyOfValue (b, std::clamp (frequencyValue, 0.0f, 1.0f));
        if (b == 0 || parametric)
            mfFrequency[b] = mfStoredFrequency[b];

        if (parametric)
            setBandOn (b, read (kDescEqBandOn0 + b, mbBandOn[b] ? 1.0f : 0.0f) > 0.5f);
    }

    for (int i = 0; i < 4; ++i)
    {
        const float qValue = mpChannelValues[kDescEqQ1 + i].load();
        if (!std::isnan (qValue))
            mfStoredQ[i] = qOfValue (std::clamp (qValue, 0.0f, 1.0f));
        if (parametric)
            mfQ[1 + i] = mfStoredQ[i];
    }

    if (parametric)
    {
        // setMode has just restored the parametric shapes, so NaN falls back to those and not to
        // the shape in use before the call.
        miType[0] = outerTypeOfValue (read (kDescEqLowType, 0.25f * (float)miType[0]));
        miType[kNumEqBands - 1] = outerTypeOfValue (read (kDescEqHighType, 0.25f * (float)miType[kNumEqBands - 1]));
    }

    // Even the full update reaches the audio through the block crossfade.
    for (int b = 0; b < kNumEqBands; ++b)
        updateBand (b);
}

void SixBandEqualizer::reset()
{
    // Clears the filter memories alone. Coefficients, waiting designs and fades that are due all
    // survive.
    for (int b = 0; b < kNumEqBands; ++b)
        mState1[b] = mState2[b] = mNewState1[b] = mNewState2[b] = 0.0f;
}

float SixBandEqualizer::getBandFrequency (int band) const
{
    return band >= 0 && band < kNumEqBands ? mfFrequency[band] : 0.0f;
}

float SixBandEqualizer::getBandQ (int band) const
{
    return band >= 0 && band < kNumEqBands ? mfQ[band] : 0.0f;
}

bool SixBandEqualizer::getBandDesign (float (&frequency)[kNumEqBands], float (&q)[kNumEqBands]) const
{
    std::copy (std::begin (mfFrequency), std::end (mfFrequency), frequency);
    std::copy (std::begin (mfQ), std::end (mfQ), q);
    return true;
}

void SixBandEqualizer::process (float* samples, int numSamples)
{
    // A stage just switched off still gets one block for its fade. After that the samples pass
    // untouched and the filter states stand still.
    if (!mbOn && !mbSwitching)
        return;
    if (samples == nullptr || numSamples <= 0)
        return;

    const BlockCrossfade rampAt (mpHost, numSamples);

    BandPath path[kNumEqBands];
    for (int b = 0; b < kNumEqBands; ++b)
    {
        clearIfNotFinite (mState1[b], mState2[b]);
        clearIfNotFinite (mNewState1[b], mNewState2[b]);
        if (mbBandSwitching[b] && mbBandOn[b])
        {
            // A band fading in starts its newest filter from rest: its old
            // state is from before it was switched off.
            if (mbCoefPending[b])
            {
                // The band is not audible yet, so its waiting filter can be adopted at once; the
                // fade-in hides the change.
                std::copy (mNewCoef[b], mNewCoef[b] + 5, mCoef[b]);
                mbCoefPending[b] = false;
            }
            mState1[b] = mState2[b] = mNewState1[b] = mNewState2[b] = 0.0f;
            path[b] = kPathFadeIn;
        }
        else if (mbBandSwitching[b])
            path[b] = kPathFadeOut;
        else if (!mbBandOn[b])
            path[b] = kPathBypass;
        else
            path[b] = mbCoefPending[b] ? kPathCrossfade : kPathSteady;
    }

    // If every band is steady, no design is waiting and no flag is set, so the bookkeeping at the
    // end of process can be skipped.
    if (!mbSwitching && std::all_of (std::begin (path), std::end (path), [] (BandPath p) { return p == kPathSteady; }))
    {
        processSteady (samples, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float dry = samples[i];
        // c is the weight of the newer side in every fade below, and all bands and the stage share
        // it.
        const float c = rampAt (i);
        float x = dry;
        for (int b = 0; b < kNumEqBands; ++b)
        {
            float& s1 = mState1[b];
            float& s2 = mState2[b];
            switch (path[b])
            {
                case kPathBypass:
                    break;
                case kPathFadeIn:
                {
                    const float v = runSection (mCoef[b], s1, s2, x);
                    // With x = 1, v = 0.6 and c = 0.25 this gives 1 - 0.4 * 0.25 = 0.9, still
                    // mostly dry.
                    x += (v - x) * c;
                    break;
                }
                case kPathFadeOut:
                {
                    const float v = runSection (mCoef[b], s1, s2, x);
                    // The same numbers give 0.6 + 0.4 * 0.25 = 0.7 here, still mostly filtered.
                    x = v + (x - v) * c;
                    break;
                }
                case kPathSteady:
                    x = runSection (mCoef[b], s1, s2, x);
                    break;
                case kPathCrossfade:
                {
                    const float v = runSection (mCoef[b], s1, s2, x);
                    // Both filters get the same input, so the new one builds up its own state
                    // while the old one still carries the sound.
                    const float h = runSection (mNewCoef[b], mNewState1[b], mNewState2[b], x);
                    flushState (mNewState1[b], mNewState2[b]);
                    x = (1.0f - c) * v + c * h;
                    break;
                }
            }
            flushState (s1, s2);
        }

        // The stage fade lies on top of any band fades already contained in x, which is why the
        // dry sample was kept.
        if (!mbSwitching)
            samples[i] = x;
        else
            samples[i] = mbOn ? dry + (x - dry) * c : x + (dry - x) * c;
    }

    for (int b = 0; b < kNumEqBands; ++b)
    {
        // A crossfaded band takes over the state its new filter has built up, so the next block
        // continues without a jump. A band that was bypassed or fading out adopts its design here
        // too, but from rest, as that filter has not run.
        if (mbCoefPending[b])
        {
            std::copy (mNewCoef[b], mNewCoef[b] + 5, mCoef[b]);
            mState1[b] = mNewState1[b];
            mState2[b] = mNewState2[b];
            mNewState1[b] = mNewState2[b] = 0.0f;
            mbCoefPending[b] = false;
        }
        mbBandSwitching[b] = false;
    }
    mbSwitching = false;
}

void SixBandEqualizer::processSteady (float* samples, int numSamples)
{
    // The filters and states in locals: stores to the samples cannot touch them.
    float coef[kNumEqBands][5], s1[kNumEqBands], s2[kNumEqBands];
    for (int b = 0; b < kNumEqBands; ++b)
    {
        std::copy (mCoef[b], mCoef[b] + 5, coef[b]);
        s1[b] = mState1[b];
        s2[b] = mState2[b];
    }
    auto band = [&] (int b, float x)
    {
        const float y = runSection (coef[b], s1[b], s2[b], x);
        flushState (s1[b], s2[b]);
        return y;
    };

    // The bands as a pipeline: in step t band b filters sample t - b, taking
    // what band b - 1 gave in the step before. The six sections of a step are
    // independent of each other, so their recursions overlap instead of
    // queueing behind one another sample by sample. Each band still sees its
    // samples in order, exactly as in series.
    constexpr int kLast = kNumEqBands - 1;
    // The zeros are not heard: by the time band b first reads carried[b - 1], the band before it
    // has run in the previous step.
    float carried[kNumEqBands] = {}; // band b's output of the last step
    auto step = [&] (int t, bool all)
    {
#pragma GCC unroll 6
        // Goes downwards so that carried[b - 1] still holds the previous step's output. Going
        // upwards, band b would be given sample t - b + 1 instead of t - b.
        for (int b = kLast; b >= 0; --b)
        {
            const int i = t - b;
            if (all || (i >= 0 && i < numSamples))
                carried[b] = band (b, b == 0 ? samples[i] : carried[b - 1]);
        }
        // The output lies five samples behind the input, so a store cannot hit a sample that has
        // yet to be read.
        if (t - kLast >= 0 && (all || t - kLast < numSamples))
            samples[t - kLast] = carried[kLast];
    };
    int t = 0;
    // With 8 samples, steps 0 to 4 fill the pipeline, 5 to 7 run with all bands busy and 8 to 12
    // drain it. With 3 samples the middle loop does not run, and steps 0 to 7 all use the range
    // checks.
    for (; t < std::min (kLast, numSamples + kLast); ++t)
        step (t, false);
    for (; t < numSamples; ++t)
        step (t, true);
    for (; t < numSamples + kLast; ++t)
        step (t, false);

    for (int b = 0; b < kNumEqBands; ++b)
    {
        mState1[b] = s1[b];
        mState2[b] = s2[b];
        mbBandSwitching[b] = false;
    }
}

bool SixBandEqualizer::isSettled() const
{
    if (!mbOn || mbSwitching)
        return false;
    // Must agree with the path choice in process: the lanes apply no fades, so a band let through
    // too early would jump.
    for (int b = 0; b < kNumEqBands; ++b)
        if (!mbBandOn[b] || mbBandSwitching[b] || mbCoefPending[b])
            return false;
    return true;
}

namespace
{
// Six sections in series, one equaliser per lane: the operations of
// runSection and flushState in their order, so each lane is bit-identical to
// its equaliser run alone.
struct EqualizerLanes
{
    __m128 coef[kNumEqBands][5];
    __m128 s1[kNumEqBands], s2[kNumEqBands];

    __m128 step (__m128 x)
    {
        // All bits except the sign, so an and with it gives the absolute value.
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 smallest = _mm_set1_ps (std::numeric_limits<float>::min());
        for (int b = 0; b < kNumEqBands; ++b)
        {
            const __m128* c = coef[b];
            const __m128 y = _mm_add_ps (_mm_mul_ps (c[0], x), s1[b]);
            // Grouped as (b1 x - a1 y) + s2 like the scalar code; another grouping could round
            // differently.
            const __m128 n1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c[1], x), _mm_mul_ps (c[3], y)), s2[b]);
            const __m128 n2 = _mm_sub_ps (_mm_mul_ps (c[2], x), _mm_mul_ps (c[4], y));
            // Sets all bits in the lanes whose s1 is tiny but not zero. A NaN fails the second
            // comparison and stays, as it does in flushState.
            const __m128 sunk =
                _mm_and_ps (_mm_cmpneq_ps (n1, _mm_setzero_ps()), _mm_cmple_ps (_mm_and_ps (n1, magnitude), smallest));
            s1[b] = _mm_andnot_ps (sunk, n1);
            s2[b] = _mm_andnot_ps (sunk, n2);
            x = y;
        }
        return x;
    }
};
} // namespace

void SixBandEqualizer::processLanes (SixBandEqualizer* const equalizers[], float* const samples[], int count,
                                     int numSamples)
{
    if (equalizers == nullptr || samples == nullptr || numSamples <= 0)
        return;

    // The settled equalisers go into lanes; the rest run on their own.
    SixBandEqualizer* lane[StageLanes::kWideLanes] = {};
    float* io[StageLanes::kWideLanes] = {};
    const int used = StageLanes::sortIntoLanes (equalizers, samples, count, numSamples, lane, io);
    if (used == 0)
        return;

    // A lane beyond the equalisers repeats the first one and writes to scratch only.
    LaneRows rows;
    for (int b = 0; b < kNumEqBands; ++b)
        for (int k = 0; k < StageLanes::kWideLanes; ++k)
        {
            SixBandEqualizer& e = *lane[k < used ? k : 0];
            // process does the same before its block, so a lane starts from the same state.
            clearIfNotFinite (e.mState1[b], e.mState2[b]);
            clearIfNotFinite (e.mNewState1[b], e.mNewState2[b]);
            for (int j = 0; j < 5; ++j)
                rows.coef[b][j][k] = e.mCoef[b][j];
            rows.s1[b][k] = e.mState1[b];
            rows.s2[b][k] = e.mState2[b];
        }

    // Six settled equalisers without AVX run as lanes 0 to 3, then lanes 4 and 5. All eight
    // columns were filled above, so the second group also loads valid values in its spare lanes.
    if (used > StageLanes::kLanes && gbAvxAvailable)
        runEightLanes (rows, io, used, numSamples);
    else
        for (int first = 0; first < used; first += StageLanes::kLanes)
            runFourLanes (rows, first, io + first, std::min (StageLanes::kLanes, used - first), numSamples);

    // Copies back the real lanes alone; the states of the repeated ones are dropped. The
    // coefficients have not changed.
    for (int b = 0; b < kNumEqBands; ++b)
        for (int k = 0; k < used; ++k)
        {
            lane[k]->mState1[b] = rows.s1[b][k];
            lane[k]->mState2[b] = rows.s2[b][k];
        }
}

void SixBandEqualizer::runFourLanes (LaneRows& rows, int first, float* const io[], int used, int numSamples)
{
    EqualizerLanes st;
    for (int b = 0; b < kNumEqBands; ++b)
    {
        // Loads four columns from first on. The loads are unaligned because LaneRows promises no
        // 16-byte alignment.
        for (int j = 0; j < 5; ++j)
            st.coef[b][j] = _mm_loadu_ps (rows.coef[b][j] + first);
        st.s1[b] = _mm_loadu_ps (rows.s1[b] + first);
        st.s2[b] = _mm_loadu_ps (rows.s2[b] + first);
    }

    // st is captured by reference, so its states advance from sample to sample and can be stored
    // back afterwards.
    StageLanes::runInLanes (io, used, numSamples, [&st] (__m128 x) { return st.step (x); });

    for (int b = 0; b < kNumEqBands; ++b)
    {
        _mm_storeu_ps (rows.s1[b] + first, st.s1[b]);
        _mm_storeu_ps (rows.s2[b] + first, st.s2[b]);
    }
}
