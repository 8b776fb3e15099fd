#include "dsp/ExciterFilter.h"

#include "core/ParameterTables.h"
#include "core/SharedHelpers.h"
#include "dsp/ChannelHost.h"
#include "dsp/StageLanes.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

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

void ExciterFilter::processLanes (ExciterFilter* const exciters[], float* const samples[], int count, int numSamples)
{
    if (exciters == nullptr || samples == nullptr || numSamples < 1)
        return;

    // A larger group runs as groups of four.
    if (count > StageLanes::kLanes)
    {
        processLanes (exciters, samples, StageLanes::kLanes, numSamples);
        processLanes (exciters + StageLanes::kLanes, samples + StageLanes::kLanes, count - StageLanes::kLanes,
                      numSamples);
        return;
    }

    // The settled exciters go into lanes; the rest run on their own.
    ExciterFilter* lane[StageLanes::kLanes] = {};
    float* io[StageLanes::kLanes] = {};
    const int used = StageLanes::sortIntoLanes (exciters, samples, count, numSamples, lane, io);
    if (used == 0)
        return;

    // Each lane's factors exactly as process forms them; a lane beyond the
    // exciters repeats the first one and writes to scratch only.
    constexpr int kRows = 10;
    float v[kRows][4];
    for (int j = 0; j < 4; ++j)
    {
        ExciterFilter& e = *lane[j < used ? j : 0];
        flushDenormalOrNan (e.mfState1);
        flushDenormalOrNan (e.mfState2);
        const float g = e.mfG, k = gfExciterDamping, norm = e.mfNorm;
        const float stepA = 2.0f * g * norm, stepB = 2.0f * g * g * norm;
        const float row[kRows] = {g,           g + k,      norm,      stepA, stepB, stepA * (g + k), e.mfHighGain,
                                  e.mfLowGain, e.mfState1, e.mfState2};
        for (int r = 0; r < kRows; ++r)
            v[r][j] = row[r];
    }
    const __m128 g = _mm_loadu_ps (v[0]), gk = _mm_loadu_ps (v[1]), norm = _mm_loadu_ps (v[2]);
    const __m128 stepA = _mm_loadu_ps (v[3]), stepB = _mm_loadu_ps (v[4]), stepC = _mm_loadu_ps (v[5]);
    const __m128 high = _mm_loadu_ps (v[6]), low = _mm_loadu_ps (v[7]), k = _mm_set1_ps (gfExciterDamping);
    __m128 s1 = _mm_loadu_ps (v[8]), s2 = _mm_loadu_ps (v[9]);

    auto step = [&] (__m128 x)
    {
        const __m128 hp = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (gk, s1)), s2), norm);
        const __m128 bp = _mm_add_ps (s1, _mm_mul_ps (g, hp));
        const __m128 lp = _mm_add_ps (s2, _mm_mul_ps (g, bp));
        const __m128 next1 = _mm_add_ps (_mm_sub_ps (s1, _mm_mul_ps (stepC, s1)),
                                         _mm_sub_ps (_mm_mul_ps (stepA, x), _mm_mul_ps (stepA, s2)));
        const __m128 next2 = _mm_add_ps (_mm_sub_ps (s2, _mm_mul_ps (stepB, s2)),
                                         _mm_add_ps (_mm_mul_ps (stepA, s1), _mm_mul_ps (stepB, x)));
        s1 = next1;
        s2 = next2;
        return _mm_add_ps (_mm_add_ps (_mm_mul_ps (high, hp), _mm_mul_ps (k, bp)), _mm_mul_ps (low, lp));
    };

    StageLanes::runInLanes (io, used, numSamples, step);

    float state1[4], state2[4];
    _mm_storeu_ps (state1, s1);
    _mm_storeu_ps (state2, s2);
    for (int j = 0; j < used; ++j)
    {
        lane[j]->mfState1 = state1[j];
        lane[j]->mfState2 = state2[j];
        lane[j]->mbSwitching = false;
    }
}
