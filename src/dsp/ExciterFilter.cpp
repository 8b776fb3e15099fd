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
    const bool ramping = mfHighGain != mfHighGainTarget || mfLowGain != mfLowGainTarget;
    const float high = mfHighGain, highStep = mfHighGainTarget - mfHighGain;
    const float low = mfLowGain, lowStep = mfLowGainTarget - mfLowGain;
    const bool fadeIn = mbSwitching && mbOn;
    const bool fadeOut = mbSwitching && !mbOn;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float hp = (x - (g + k) * mfState1 - mfState2) * mfNorm;
        const float bp = mfState1 + g * hp;
        mfState1 = bp + g * hp;
        const float lp = mfState2 + g * bp;
        mfState2 = lp + g * bp;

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

    mfHighGain = mfHighGainTarget;
    mfLowGain = mfLowGainTarget;
    mbSwitching = false;
}
