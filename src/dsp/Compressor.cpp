/*
 * Squares each sample into a running power average, smooths that with the attack or release
 * coefficient, and turns what lies above the threshold into a gain. Threshold, make-up and on/off
 * updates store new targets; process moves to them across its block and then makes them the
 * starting values of the next. setSampleRate leaves the time coefficients as they were, so
 * updateAllParameters has to follow it. The updates and process share plain members without a
 * lock, so the caller must keep them from overlapping.
 */
#include "dsp/Compressor.h"

#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "core/SharedHelpers.h"
#include "dsp/ChannelHost.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;

// The step a normalised value selects in a 128-step table, truncated.
int stepOfValue (float value)
{
    // A value of 0.5 gives 63.5 and so step 63; 1 gives step 127.
    return std::clamp ((int)(value * 127.0f), 0, kNumSteps - 1);
}
} // namespace

Compressor::Compressor (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
}

void Compressor::setSampleRate (double rate)
{
    // An unusable rate stores a period of 0, which makes parameterChanged leave the attack and
    // release coefficients alone.
    mfSamplePeriod = std::isfinite (rate) && rate > 0.0 ? (float)(1.0 / rate) : 0.0f;
}

void Compressor::parameterChanged (int descriptor)
{
    updateParameter (descriptor, false);
}

void Compressor::updateAllParameters()
{
    for (int d = kDescCompOnOff; d <= kDescCompMakeUp; ++d)
        updateParameter (d, true);
}

void Compressor::updateParameter (int descriptor, bool always)
{
    if (mpChannelValues == nullptr)
        return;
    const float raw = mpChannelValues[descriptor].load();
    // clamp would let a NaN through, so the setting in force is kept instead.
    if (std::isnan (raw))
        return;
    const float v = std::clamp (raw, 0.0f, 1.0f);

    switch (descriptor)
    {
        case kDescCompOnOff:
        {
            const bool on = v > 0.5f;
            if (on != mbOn)
                mbSwitching = true;
            mbOn = on;
            break;
        }
        case kDescCompThreshold:
        {
            // Divided by 10, not 20, because the envelope it is compared with is a power: 0 gives
            // -63 dB, about 5.0e-7, and 1 gives 0 dB, a power of 1.
            const float threshold = std::pow (10.0f, (63.0f * v - 63.0f) / 10.0f);
            // Until a threshold is first set there is none to ramp from.
            const bool unset = mfThreshold <= 0.0f;
            mfPreviousThreshold = unset ? threshold : mfThreshold;
            mfPreviousInverseThreshold = unset ? 1.0f / threshold : mfInverseThreshold;
            mfThreshold = threshold;
            mfInverseThreshold = 1.0f / threshold;
            break;
        }
        case kDescCompRatio:
            mfRatio = (float)gStepTable1To20[stepOfValue (v)];
            mfInverseRatio = 1.0f / mfRatio;
            break;
        case kDescCompAttack:
        {
            const auto attack = (float)gStepTable01To200[stepOfValue (v)];
            // A forced update recomputes even for an unchanged time, since the sample period may
            // have changed. With a period of 0 it yields a coefficient of 1, which holds the
            // envelope still.
            if (always || (attack != mfAttackMs && mfSamplePeriod != 0.0f))
            {
                mfAttackMs = attack;
                // The time is in milliseconds and 2 pi times the one-pole's time constant: 10 ms
                // at 48 kHz gives exp (-0.01309), about 0.987.
                mfAttackCoef = std::exp (-kTwoPi * 1000.0f * mfSamplePeriod / attack);
                // The power average spans 20 ms, or less for a fast attack: 0.1 ms gives 10 ms.
                // Both forms meet at 1.1 ms, so there is no jump.
                mfEnvelopeCoef = mfSamplePeriod / (attack > 1.1f ? 0.02f : 0.01f * attack + 0.009f);
            }
            break;
        }
        case kDescCompRelease:
        {
            const auto release = (float)gStepTable10To500[stepOfValue (v)];
            if (always || (release != mfReleaseMs && mfSamplePeriod != 0.0f))
            {
                mfReleaseMs = release;
                mfReleaseCoef = std::exp (-kTwoPi * 1000.0f * mfSamplePeriod / release);
            }
            break;
        }
        case kDescCompMakeUp:
        {
            // An amplitude factor, hence the 20: 0 gives 1 and 1 gives 63 dB, about 1413.
            const float makeUp = std::pow (10.0f, 63.0f * v / 20.0f);
            if (makeUp != mfMakeUp)
            {
                // Until a make-up is first set there is none to ramp from.
                mfPreviousMakeUp = mfMakeUp > 0.0f ? mfMakeUp : makeUp;
                mfMakeUp = makeUp;
            }
            break;
        }
        default:
            break;
    }
}

void Compressor::reset()
{
    // Only the signal history is cleared; settings and a pending crossfade stay.
    mfEnvelopePower = 0.0f;
    mfEnvelope = 0.0f;
}

void Compressor::process (float* samples, int numSamples)
{
    // After a switch-off one more block has to run for the fade to dry; later blocks leave the
    // samples untouched.
    if (!mbOn && !mbSwitching)
    {
        mfCurrentGain = 1.0f;
        return;
    }
    if (samples == nullptr || numSamples < 1)
        return;

    const BlockCrossfade rampAt (mpHost, numSamples);

    // Both values feed back into themselves, so a NaN left here would persist from block to block.
    flushDenormalOrNan (mfEnvelopePower);
    flushDenormalOrNan (mfEnvelope);

    const bool thresholdRamp = mfThreshold != mfPreviousThreshold;
    // The half converts a power ratio to an amplitude gain. Ratio 4 gives -0.375, so a power 10 dB
    // over the threshold gets 10^-0.375, about 0.42 or -7.5 dB, leaving 2.5 dB over.
    const float exponent = (mfInverseRatio - 1.0f) * 0.5f;
    const float makeUp = mfMakeUp, previousMakeUp = mfPreviousMakeUp;
    const bool fadeIn = mbSwitching && mbOn;
    const bool fadeOut = mbSwitching && !mbOn;
    // During an on/off crossfade the new make-up applies at once, and the crossfade itself smooths
    // the change.
    const bool makeUpRamp = !mbSwitching && makeUp != previousMakeUp;
    // The running values in locals: stores to the samples cannot touch them.
    const float threshold = mfThreshold, inverseThreshold = mfInverseThreshold;
    const float previousThreshold = mfPreviousThreshold, previousInverseThreshold = mfPreviousInverseThreshold;
    const float envelopeCoef = mfEnvelopeCoef, attackCoef = mfAttackCoef, releaseCoef = mfReleaseCoef;
    const float powerKeep = 1.0f - envelopeCoef;
    const float attackTake = 1.0f - attackCoef, releaseTake = 1.0f - releaseCoef;
    float power = mfEnvelopePower, envelope = mfEnvelope, gain = mfCurrentGain;

    // Runs of samples in three passes: the envelope, which is a recurrence;
    // the gains, whose power function calls then keep few values live; and
    // the output. Each value comes from the same operations as in one pass.
    constexpr int kRun = 64;
    float envelopes[kRun], gains[kRun];
    // 150 samples run as 64, 64 and 22. The envelope carries across runs, and ramps are indexed by
    // start + i so that they span the whole block.
    for (int start = 0; start < numSamples; start += kRun)
    {
        const int count = std::min (kRun, numSamples - start);
        float* const run = samples + start;

        for (int i = 0; i < count; ++i)
        {
            const float x = run[i];
            power = envelopeCoef * x * x + powerKeep * power;
            // Both weights picked by one comparison: 1 - a is formed once per block.
            const bool rising = envelope < power;
            const float a = rising ? attackCoef : releaseCoef;
            const float take = rising ? attackTake : releaseTake;
            envelope = take * power + a * envelope;
            envelopes[i] = envelope;
        }

        if (threshold <= 0.0f)
        {
            // No threshold set yet: nothing to compress against.
            std::fill (gains, gains + count, 1.0f);
        }
        else if (thresholdRamp)
        {
            for (int i = 0; i < count; ++i)
            {
                const float e = envelopes[i];
                const float c = rampAt (start + i);
                const float t = previousThreshold + (threshold - previousThreshold) * c;
                float g = 1.0f;
                if (e >= t)
                {
                    // The inverse has its own straight ramp, so q equals e / t at the ends of the
                    // block but not exactly in between.
                    const float q = (previousInverseThreshold + (inverseThreshold - previousInverseThreshold) * c) * e;
                    // A zero raised to a negative exponent would be infinite.
                    g = q == 0.0f ? 0.0f : std::pow (q, exponent);
                }
                gains[i] = g;
            }
        }
        else if (exponent == 0.0f)
        {
            std::fill (gains, gains + count, 1.0f); // x^0 is 1 for every x
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const float e = envelopes[i];
                // At the threshold itself the power is about 1, so the curve is continuous there.
                gains[i] = !(threshold > e) ? std::pow (e * inverseThreshold, exponent) : 1.0f;
            }
        }

        for (int i = 0; i < count; ++i)
        {
            const float x = run[i];
            // The output pass alone overwrites the samples, after the envelope pass has read the
            // dry input of this run.
            const float wet = gains[i] * x;
            if (fadeIn)
            {
                const float c = rampAt (start + i);
                run[i] = wet * makeUp * c + (1.0f - c) * x;
            }
            else if (fadeOut)
            {
                const float c = rampAt (start + i);
                run[i] = wet * makeUp * (1.0f - c) + c * x;
            }
            else if (makeUpRamp)
                run[i] = (previousMakeUp + (makeUp - previousMakeUp) * rampAt (start + i)) * wet;
            else
                run[i] = wet * makeUp;
        }
        // The gain of the run's last sample, without make-up or crossfade, is what the meter
        // reads.
        gain = gains[count - 1];
    }

    mfEnvelopePower = power;
    mfEnvelope = envelope;
    mfCurrentGain = gain;
    // With start and target equal, the next block takes the paths without ramps unless a parameter
    // changes.
    mfPreviousThreshold = mfThreshold;
    mfPreviousInverseThreshold = mfInverseThreshold;
    mfPreviousMakeUp = makeUp;
    mbSwitching = false;
}
