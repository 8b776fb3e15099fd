#include "dsp/ExciterFilter.h"

#include "core/ParameterTables.h"
#include "core/SharedHelpers.h"
#include "dsp/ChannelHost.h"

#include <cmath>

namespace
{
float computeExciterFrequency()
{
    // 1 / (2 pi * 21500 * sqrt (1.089e-16)), the product rounded to float first.
    const auto product = (float)(std::sqrt (1.089e-16) * 21500.0 * 2.0 * 3.1415927410125732);
    return 1.0f / product;
}

float gainOfValue (float value)
{
    return std::pow (10.0f, 0.75f * value);
}
} // namespace

const float gfExciterFrequency = computeExciterFrequency();
const float gfExciterDamping = (float)std::sqrt (9.999999999999998) * 1.5f;

ExciterFilter::ExciterFilter (ChannelHost* host) : mpHost (host) {}

void ExciterFilter::setSampleRate (double rate)
{
    mfG = 0.0f;
    // tan would pass its pole for a rate at or below twice the corner; such a
    // rate leaves the filter open (all high part) rather than unstable.
    if (std::isfinite (rate) && rate > 2.0 * (double)gfExciterFrequency)
        mfG = std::tan (gfExciterFrequency * 3.1415927f / (float)rate);
    mfNorm = 1.0f / (1.0f + mfG * gfExciterDamping + mfG * mfG);
    mfState1 = 0.0f;
    mfState2 = 0.0f;
}

void ExciterFilter::parameterChanged (int descriptor, float value)
{
    if (std::isnan (value))
        return;
    switch (descriptor)
    {
        case kDescExciterOnOff:
        {
            const bool on = value > 0.5f;
            if (on != mbOn)
                mbSwitching = true;
            mbOn = on;
            break;
        }
        case kDescExciterHighGain:
            if (value != mfHighValue)
            {
                mfHighValue = value;
                mfHighGainTarget = gainOfValue (value);
            }
            break;
        case kDescExciterLowGain:
            if (value != mfLowValue)
            {
                mfLowValue = value;
                mfLowGainTarget = gainOfValue (value);
            }
            break;
        default:
            break;
    }
}

void ExciterFilter::reset()
{
    mfState1 = 0.0f;
    mfState2 = 0.0f;
}

void ExciterFilter::process (float* samples, int numSamples)
{
    if (!mbOn && !mbSwitching)
        return;
    if (samples == nullptr || numSamples < 1)
        return;

    const BlockCrossfade rampAt (mpHost, numSamples);

    flushDenormalOrNan (mfState1);
    flushDenormalOrNan (mfState2);

    const float g = mfG;
    const float k = gfExciterDamping;
    const float norm = mfNorm;
    // The states advance by s1 += 2 g hp and s2 += 2 g bp; written out in the
    // states, hp = n (x - s2 - (g + k) s1) and bp = s1 + g hp give
    // s1 += A (x - s2) - A (g + k) s1 and s2 += A s1 + B (x - s2), with
    // A = 2 g n and B = 2 g^2 n: three operations from one state to the next
    // instead of the seven through hp and bp.
    const float stepA = 2.0f * g * norm, stepB = 2.0f * g * g * norm;
    const float stepC = stepA * (g + k);
    const bool ramping = mfHighGain != mfHighGainTarget || mfLowGain != mfLowGainTarget;
    const float high = mfHighGain, highStep = mfHighGainTarget - mfHighGain;
    const float low = mfLowGain, lowStep = mfLowGainTarget - mfLowGain;
    const bool fadeIn = mbSwitching && mbOn;
    const bool fadeOut = mbSwitching && !mbOn;
    float s1 = mfState1, s2 = mfState2;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float hp = (x - (g + k) * s1 - s2) * norm;
        const float bp = s1 + g * hp;
        const float lp = s2 + g * bp;
        const float next1 = (s1 - stepC * s1) + (stepA * x - stepA * s2);
        const float next2 = (s2 - stepB * s2) + (stepA * s1 + stepB * x);
        s1 = next1;
        s2 = next2;

        float wet;
        if (ramping)
        {
            const float c = rampAt (i);
            wet = (high + highStep * c) * hp + k * bp + (low + lowStep * c) * lp;
        }
        else
            wet = high * hp + k * bp + low * lp;

        if (fadeIn)
        {
            const float c = rampAt (i);
            samples[i] = (1.0f - c) * x + c * wet;
        }
        else if (fadeOut)
        {
            const float c = rampAt (i);
            samples[i] = (1.0f - c) * wet + c * x;
        }
        else
            samples[i] = wet;
    }

    mfState1 = s1;
    mfState2 = s2;
    mfHighGain = mfHighGainTarget;
    mfLowGain = mfLowGainTarget;
    mbSwitching = false;
}
