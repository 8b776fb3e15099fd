#include "dsp/PowerAmpSimulation.h"

#include "core/RelaxedFloat.h"
#include "dsp/AnalogBiquad.h"
#include "dsp/ChannelHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
enum RampNumber : int
{
    kRampInputGain = 0,
    kRampOutputGain = 1,
    kRampDamping = 2,
    kRampRate = 3,
    kRampFeedback = 4,
};

constexpr float kFlush = 1e-15f;

float volumeGainOfValue (float value)
{
    return std::pow (10.0f, (30.0f * value - 10.0f) / 20.0f);
}

int modelOfValue (float value)
{
    return std::clamp ((int)(8.0f * value), 0, 7);
}

bool isPushPull (int model)
{
    return model >= 4;
}

float softClip (float v, float bias)
{
    const float magnitude = std::fabs (v);
    return (magnitude + 4.0f + bias) * v / ((magnitude + 4.0f) * magnitude + 0.3f);
}

float runFilter (const float coefficients[5], float state[2], float x)
{
    float y = coefficients[0] * x + state[0];
    if (std::fabs (y) < kFlush)
        y = 0.0f;
    state[0] = coefficients[1] * x - coefficients[3] * y + state[1];
    state[1] = coefficients[2] * x - coefficients[4] * y;
    return y;
}
} // namespace

PowerAmpSimulation::PowerAmpSimulation (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
    mTube.name = "";
}

void PowerAmpSimulation::setSampleRate (double rate)
{
    mdSampleRate = rate;
    // A rate that is not a positive finite number leaves the stage unprepared.
    mfSamplePeriod = (std::isfinite (rate) && rate > 0.0) ? (float)(1.0 / rate) : 0.0f;
}

void PowerAmpSimulation::parameterChanged (int descriptor)
{
    if (mpChannelValues == nullptr || descriptor < kDescPowerAmpOnOff || descriptor > kDescPowerAmpCharacter)
        return;
    const float raw = mpChannelValues[descriptor].load();
    // Normalised values only; NaN never reaches the filter design.
    if (std::isnan (raw))
        return;
    const float value = std::clamp (raw, 0.0f, 1.0f);

    switch (descriptor)
    {
        case kDescPowerAmpOnOff:
        {
            const bool on = value > 0.5f;
            if (on != mbOn)
                mbSwitching = true;
            mbOn = on;
            break;
        }
        case kDescPowerAmpModel:
            if (modelOfValue (value) != miModel)
            {
                mfModelValue = value;
                miModel = modelOfValue (value);
                recompute (false);
            }
            break;
        case kDescPowerAmpVolume:
        {
            const float volume = volumeGainOfValue (value);
            if (volume != mfVolume)
            {
                mfVolume = volume;
                recompute (false);
            }
            break;
        }
        case kDescPowerAmpPresence:
        case kDescPowerAmpDepth:
        case kDescPowerAmpCharacter:
        {
            float& stored = descriptor == kDescPowerAmpPresence ? mfPresence
                            : descriptor == kDescPowerAmpDepth  ? mfDepth
                                                                : mfCharacter;
            if (value != stored)
            {
                stored = value;
                recompute (false);
            }
            break;
        }
        default:
            break;
    }
}

void PowerAmpSimulation::updateAllParameters()
{
    if (mpChannelValues == nullptr)
        return;
    auto read = [this] (int descriptor, float& target)
    {
        const float raw = mpChannelValues[descriptor].load();
        if (!std::isnan (raw))
            target = std::clamp (raw, 0.0f, 1.0f);
    };

    float onValue = mbOn ? 1.0f : 0.0f;
    read (kDescPowerAmpOnOff, onValue);
    const bool on = onValue > 0.5f;
    if (on != mbOn)
        mbSwitching = true;
    mbOn = on;

    float modelValue = mfModelValue;
    read (kDescPowerAmpModel, modelValue);
    mfModelValue = modelValue;
    miModel = modelOfValue (modelValue);

    float volumeValue = std::numeric_limits<float>::quiet_NaN();
    read (kDescPowerAmpVolume, volumeValue);
    if (!std::isnan (volumeValue))
        mfVolume = volumeGainOfValue (volumeValue);

    read (kDescPowerAmpPresence, mfPresence);
    read (kDescPowerAmpDepth, mfDepth);
    read (kDescPowerAmpCharacter, mfCharacter);
    recompute (true);
}

void PowerAmpSimulation::reset()
{
    mFilterState[0] = mFilterState[1] = 0.0f;
    mNewFilterState[0] = mNewFilterState[1] = 0.0f;
    mfPreviousInput = 0.0f;
    mfEnvelopePower = 0.0f;
    mfEnvelope = 0.0f;
    mfBias = 0.0f;
    mfState = 0.0f;
}

void PowerAmpSimulation::fillParameterRamp (float ramp[kRampLength + 1], int position, float from, float to,
                                            bool immediate)
{
    if (immediate)
    {
        std::fill (ramp, ramp + kRampLength + 1, to);
        return;
    }
    const float step = (to - from) / (float)(kRampLength - 1);
    for (int j = 0; j < kRampLength; ++j)
        ramp[(position + j) % kRampLength] = from + (float)j * step;
    ramp[(position + kRampLength - 1) % kRampLength] = to;
    ramp[kRampLength] = to;
}

void PowerAmpSimulation::recompute (bool immediate)
{
    const float t = mfSamplePeriod;
    if (t == 0.0f)
        return;

    const bool pushPull = isPushPull (miModel);
    mfVolumePower = std::pow (mfVolume, pushPull ? -0.25f : -0.4f);
    mTube = gTubeModels[miModel];

    float q = mTube.c8;
    if (mfCharacter <= 0.5f)
    {
        mTube.c0 *= 0.75f;
        mTube.c10 *= 0.75f;
        mTube.c12 *= 2.0f;
        q = 0.5f;
    }
    const float p2 = mfPresence * mfPresence;
    if (pushPull)
    {
        mTube.c9 += 0.05f * (p2 - 0.5f);
        q += 0.2f * (p2 - 0.5f);
    }

    const float d = 0.2f * (mfDepth * mfDepth - 0.5f);
    q -= d;
    const float f = mTube.c9 + d;
    const float frequency = 19980.0f * f * f * f + 20.0f;
    const float filterQ = 4.99f * q * q + 0.01f;
    const float gainDb = 80.0f * mTube.c7 - 40.0f;
    if (immediate)
    {
        designAnalogBiquad (t, frequency, filterQ, gainDb, mTube.c6, mFilter);
        // A crossfade still running would later replace the filter just set.
        miFilterFade = 0;
    }
    else
    {
        designAnalogBiquad (t, frequency, filterQ, gainDb, mTube.c6, mNewFilter);
        mNewFilterState[0] = mNewFilterState[1] = 0.0f;
        miFilterFade = kRampLength;
    }

    const float attack = 199.9f * mTube.c4 * mTube.c4 * mTube.c4 + 0.1f;
    const float release = 490.0f * mTube.c5 * mTube.c5 * mTube.c5 + 10.0f;
    mfAttackCoef = std::exp (-6.2831855f * 1000.0f * t / attack);
    mfReleaseCoef = std::exp (-6.2831855f * 1000.0f * t / release);
    mfEnvelopeCoef = t / (attack > 1.1f ? 0.02f : 0.01f * attack + 0.009f);
    mfSagThreshold = std::pow (10.0f, (60.0f * mTube.c3 - 60.0f) / 20.0f);

    const float damping = std::pow (10.0f, (0.5f - 0.75f * p2) * mTube.c12 * 0.5f + 2.0f * mTube.c1 - 1.0f);
    const float dampingTarget = 1.0f / (1000.0f * damping);
    const float rateTarget =
        (1.0f / dampingTarget) * (14.5f * mTube.c2 * mTube.c2 * mTube.c2 + 0.5f) * 2.0f * 3.1415927f;
    const float feedbackTarget = mTube.c0 != 0.0f ? std::pow (10.0f, (60.0f * mTube.c0 - 60.0f) / 20.0f) : 0.0f;
    const float targets[5] = {mTube.c11 * mfVolume, mTube.c10 * mfVolumePower, dampingTarget, rateTarget,
                              feedbackTarget};
    for (int r = 0; r < 5; ++r)
        fillParameterRamp (mRamps[r], miRampIndex, mRamps[r][miRampIndex], targets[r], immediate);
}

void PowerAmpSimulation::process (float* samples, int numSamples)
{
    if (!mbOn && !mbSwitching)
        return;
    if (samples == nullptr || numSamples <= 0)
        return;

    const float* ramp = mpHost != nullptr ? mpHost->getCrossfadeRamp() : nullptr;
    const float rampStep = numSamples > 1 ? 1.0f / (float)(numSamples - 1) : 0.0f;
    const float t = mfSamplePeriod;
    const bool sagEnabled = mTube.c3 != 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const int index = miRampIndex;
        const float r0 = mRamps[kRampInputGain][index];
        const float r1 = mRamps[kRampOutputGain][index];
        const float r2 = mRamps[kRampDamping][index];
        const float r3 = mRamps[kRampRate][index];
        const float r4 = mRamps[kRampFeedback][index];
        const float bias = mfBias;
        const float dry = samples[i];

        const float g = r0 * dry;
        const float y = mfState;
        const float yh = y + (r3 * softClip (0.1f * (g - r4 * y), bias) - r2 * y * r3) * t * 0.5f;
        float yNext = y + (r3 * softClip (0.1f * ((g + mfPreviousInput) * 0.5f - r4 * yh), bias) - yh * r2 * r3) * t;
        if (std::fabs (yNext) < kFlush)
            yNext = 0.0f;
        mfState = yNext;
        mfPreviousInput = g;

        const float u = softClip (0.1f * (g - r4 * yNext), bias);

        mfEnvelopePower = u * u * mfEnvelopeCoef + (1.0f - mfEnvelopeCoef) * mfEnvelopePower;
        const float s = std::sqrt (mfEnvelopePower);
        const float a = s > mfEnvelope ? mfAttackCoef : mfReleaseCoef;
        mfEnvelope = (1.0f - a) * s + a * mfEnvelope;
        if (mfEnvelope < kFlush)
            mfEnvelope = mfEnvelopePower = 0.0f;

        if (sagEnabled && mfEnvelope > mfSagThreshold)
            mfBias = std::max (-8.0f * std::fabs (mfEnvelope - mfSagThreshold), -4.0f);
        else
            mfBias = 0.0f;

        float filtered = runFilter (mFilter, mFilterState, u);
        if (miFilterFade > 0)
        {
            const int fade = miFilterFade;
            const float incoming = runFilter (mNewFilter, mNewFilterState, u);
            miFilterFade = fade - 1;
            filtered = ((float)(kRampLength - fade) * incoming + (float)fade * filtered) / (float)kRampLength;
            if (fade == 1)
            {
                std::copy (mNewFilter, mNewFilter + 5, mFilter);
                std::copy (mNewFilterState, mNewFilterState + 2, mFilterState);
            }
        }

        const float wet = filtered * r1;
        for (auto& r : mRamps)
            r[index] = r[kRampLength];
        miRampIndex = (index + 1) % kRampLength;

        if (!mbSwitching)
            samples[i] = wet;
        else
        {
            const float c = ramp != nullptr ? ramp[i] : (numSamples > 1 ? (float)i * rampStep : 1.0f);
            samples[i] = mbOn ? dry + (wet - dry) * c : wet + (dry - wet) * c;
        }
    }
    mbSwitching = false;
}
