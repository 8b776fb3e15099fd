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
    return std::clamp ((int)(value * 127.0f), 0, kNumSteps - 1);
}
} // namespace

Compressor::Compressor (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
}

void Compressor::setSampleRate (double rate)
{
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
            if (always || (attack != mfAttackMs && mfSamplePeriod != 0.0f))
            {
                mfAttackMs = attack;
                mfAttackCoef = std::exp (-kTwoPi * 1000.0f * mfSamplePeriod / attack);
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
    mfEnvelopePower = 0.0f;
    mfEnvelope = 0.0f;
}

void Compressor::process (float* samples, int numSamples)
{
    if (!mbOn && !mbSwitching)
    {
        mfCurrentGain = 1.0f;
        return;
    }
    if (samples == nullptr || numSamples < 1)
        return;

    const BlockCrossfade rampAt (mpHost, numSamples);

    flushDenormalOrNan (mfEnvelopePower);
    flushDenormalOrNan (mfEnvelope);

    const bool thresholdRamp = mfThreshold != mfPreviousThreshold;
    const float exponent = (mfInverseRatio - 1.0f) * 0.5f;
    const float makeUp = mfMakeUp, previousMakeUp = mfPreviousMakeUp;
    const bool fadeIn = mbSwitching && mbOn;
    const bool fadeOut = mbSwitching && !mbOn;
    const bool makeUpRamp = !mbSwitching && makeUp != previousMakeUp;
    // The running values in locals: stores to the samples cannot touch them.
    const float threshold = mfThreshold, inverseThreshold = mfInverseThreshold;
    const float previousThreshold = mfPreviousThreshold, previousInverseThreshold = mfPreviousInverseThreshold;
    const float envelopeCoef = mfEnvelopeCoef, attackCoef = mfAttackCoef, releaseCoef = mfReleaseCoef;
    const float powerKeep = 1.0f - envelopeCoef;
    const float attackTake = 1.0f - attackCoef, releaseTake = 1.0f - releaseCoef;
    float power = mfEnvelopePower, envelope = mfEnvelope, gain = mfCurrentGain;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        power = envelopeCoef * x * x + powerKeep * power;
        // Both weights picked by one comparison: 1 - a is formed once per block.
        const bool rising = envelope < power;
        const float a = rising ? attackCoef : releaseCoef;
        const float take = rising ? attackTake : releaseTake;
        envelope = take * power + a * envelope;
        const float e = envelope;

        gain = 1.0f;
        if (threshold <= 0.0f)
            gain = 1.0f; // no threshold set yet: nothing to compress against
        else if (thresholdRamp)
        {
            const float c = rampAt (i);
            const float t = previousThreshold + (threshold - previousThreshold) * c;
            if (e >= t)
            {
                const float q = (previousInverseThreshold + (inverseThreshold - previousInverseThreshold) * c) * e;
                gain = q == 0.0f ? 0.0f : std::pow (q, exponent);
            }
        }
        else if (!(threshold > e))
            gain = exponent == 0.0f ? 1.0f : std::pow (e * inverseThreshold, exponent); // x^0 is 1 for every x

        const float wet = gain * x;

        if (fadeIn)
        {
            const float c = rampAt (i);
            samples[i] = wet * makeUp * c + (1.0f - c) * x;
        }
        else if (fadeOut)
        {
            const float c = rampAt (i);
            samples[i] = wet * makeUp * (1.0f - c) + c * x;
        }
        else if (makeUpRamp)
            samples[i] = (previousMakeUp + (makeUp - previousMakeUp) * rampAt (i)) * wet;
        else
            samples[i] = wet * makeUp;
    }

    mfEnvelopePower = power;
    mfEnvelope = envelope;
    mfCurrentGain = gain;
    mfPreviousThreshold = mfThreshold;
    mfPreviousInverseThreshold = mfInverseThreshold;
    mfPreviousMakeUp = makeUp;
    mbSwitching = false;
}
