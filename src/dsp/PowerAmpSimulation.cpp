/*
 * Runs a mono signal through a nonlinear feedback stage whose clip bias sags with the level of its
 * own output, then through a five-coefficient filter and an output gain. Parameter changes end in
 * recompute, which derives filter, envelope and loop constants and either sets them at once or
 * glides to them through ring buffers and a filter crossfade. process runs the moving samples
 * first and the settled rest with fixed factors; processLanes runs several settled stages side by
 * side and hands their state back. The sample rate has to be set before parameters are applied,
 * because recompute does nothing while the sample period is zero.
 */
#include "dsp/PowerAmpSimulation.h"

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
enum RampNumber : int
{
    // These numbers index mRamps, and recompute lists its targets in the same order, so a change
    // of order here has to be made there too.
    kRampInputGain = 0,
    kRampOutputGain = 1,
    kRampDamping = 2,
    kRampRate = 3,
    kRampFeedback = 4,
};

// Magnitudes below this level become exact zero in the loop state, the envelope and the filter
// output, so a decaying tail ends instead of running on into subnormal numbers, which are slow on
// many processors.
constexpr float kFlush = PowerAmpSimulation::kFlushLevel;

// Linear in decibels: 0 gives -10 dB (a gain of about 0.316), 1/3 gives 0 dB and 1 gives +20 dB (a
// gain of 10).
float volumeGainOfValue (float value)
{
    return std::pow (10.0f, (30.0f * value - 10.0f) / 20.0f);
}

// Each eighth of the range selects one model: 0.5 gives 4 and 0.99 gives 7. The clamp is needed
// for exactly 1.0, which would otherwise give 8.
int modelOfValue (float value)
{
    return std::clamp ((int)(8.0f * value), 0, 7);
}

// The upper four models take the presence adjustments of filter frequency and Q in recompute, and
// a different exponent for the volume compensation.
bool isPushPull (int model)
{
    return model >= 4;
}

// Second-order filter in transposed direct form II. Coefficients 0 to 2 weight the input, 3 and 4
// the fed-back output, which is subtracted. The output is flushed before the states are updated,
// so the states are built from the value that is returned.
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

// Stores the rate and its period only. Filter, envelope and loop constants keep the values of the
// old rate until the next recompute, which updateAllParameters triggers without a glide.
void PowerAmpSimulation::setSampleRate (double rate)
{
    mdSampleRate = rate;
    // A rate that is not a positive finite number leaves the stage unprepared.
    mfSamplePeriod = (std::isfinite (rate) && rate > 0.0) ? (float)(1.0 / rate) : 0.0f;
}

// Applies one changed parameter. A recompute follows only if the derived value really differs, so
// a repeated notification does not restart the ramps and the filter crossfade.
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
            // A change of state makes the next processed block a crossfade between dry and wet,
            // and the filter and ramps are left as they are.
            const bool on = value > 0.5f;
            if (on != mbOn)
                mbSwitching = true;
            mbOn = on;
            break;
        }
        case kDescPowerAmpModel:
            // The comparison is between model numbers, not raw values: a move from 0.50 to 0.60
            // stays on model 4 and causes no recompute.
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
            // The three controls share one path: the reference picks the member to compare and to
            // overwrite.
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

// Reads all parameters and recomputes once, with every ramp and the filter set directly to their
// targets. A changed on/off state is still crossfaded in the next block.
void PowerAmpSimulation::updateAllParameters()
{
    if (mpChannelValues == nullptr)
        return;
    // A NaN leaves target untouched, so whatever the caller put there beforehand serves as the
    // fallback.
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

    // The member holds a gain, not the normalised value, so it cannot serve as the fallback
    // itself. NaN marks that nothing usable was read, and the old gain then stays.
    float volumeValue = std::numeric_limits<float>::quiet_NaN();
    read (kDescPowerAmpVolume, volumeValue);
    if (!std::isnan (volumeValue))
        mfVolume = volumeGainOfValue (volumeValue);

    read (kDescPowerAmpPresence, mfPresence);
    read (kDescPowerAmpDepth, mfDepth);
    read (kDescPowerAmpCharacter, mfCharacter);
    recompute (true);
}

// Clears the signal memory only. Parameters, filter coefficients, ramps and a running filter
// crossfade keep their place.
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

// Writes a linear ramp into a ring, starting at the slot the loop reads next, and puts the target
// into the extra last slot. If the length were 5, going from 0 to 1 at position 3 would put 0 and
// 0.25 into slots 3 and 4, then 0.5, 0.75 and 1 into slots 0 to 2. The start value is passed by
// value because the caller takes it from a slot that is overwritten here.
void PowerAmpSimulation::fillParameterRamp (float ramp[kRampLength + 1], int position, float from, float to,
                                            bool immediate)
{
    if (immediate)
    {
        std::fill (ramp, ramp + kRampLength + 1, to);
        return;
    }
    // Dividing by the length less one makes the ramp include both ends.
    const float step = (to - from) / (float)(kRampLength - 1);
    for (int j = 0; j < kRampLength; ++j)
        ramp[(position + j) % kRampLength] = from + (float)j * step;
    // The last step is written again as the exact target, since from plus the summed steps can
    // miss it by a rounding error.
    ramp[(position + kRampLength - 1) % kRampLength] = to;
    ramp[kRampLength] = to;
}

// Derives every constant of the loop from the model table and the stored controls. With immediate
// the results hold from the next sample; otherwise the ramps and the filter crossfade carry the
// change over kRampLength samples, while the envelope constants switch at once in both cases.
void PowerAmpSimulation::recompute (bool immediate)
{
    const float t = mfSamplePeriod;
    if (t == 0.0f)
        return;

    const bool pushPull = isPushPull (miModel);
    // The output gain falls as the drive rises, which offsets part of the volume. A volume gain of
    // 10 gives about 0.56 (-5 dB) for the push-pull models and about 0.40 (-8 dB) for the others.
    mfVolumePower = std::pow (mfVolume, pushPull ? -0.25f : -0.4f);
    // A fresh copy of the table entry is taken each time, so the adjustments below alter the copy
    // and do not pile up from one recompute to the next.
    mTube = gTubeModels[miModel];

    float q = mTube.c8;
    // The lower half of the character control replaces the model's own q by 0.5 and rescales three
    // other values. This must come before the presence and depth offsets, which are added to
    // whichever q was chosen.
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
        // The offset is zero where presence squared is 0.5, at a control value of about 0.707.
        // Over the full range it moves c9 by at most 0.025 and q by at most 0.1 either way.
        mTube.c9 += 0.05f * (p2 - 0.5f);
        q += 0.2f * (p2 - 0.5f);
    }

    // Depth shifts frequency and Q in opposite directions, by at most 0.1 each, and is neutral at
    // about 0.707.
    const float d = 0.2f * (mfDepth * mfDepth - 0.5f);
    q -= d;
    const float f = mTube.c9 + d;
    // The cubic spends more of the range on low frequencies: f = 0 gives 20 Hz, 0.5 gives 2517.5
    // Hz and 1 gives 20 kHz. Q follows a square, with q = 0.5 giving about 1.26, and c7 = 0.5
    // means a gain of 0 dB.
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
        // The new design goes beside the running filter and starts from cleared states. runSamples
        // fades over to it and then makes it the current filter.
        designAnalogBiquad (t, frequency, filterQ, gainDb, mTube.c6, mNewFilter);
        mNewFilterState[0] = mNewFilterState[1] = 0.0f;
        miFilterFade = kRampLength;
    }

    // Both are times in milliseconds: c4 from 0 to 1 spans 0.1 to 200, c5 spans 10 to 500. The
    // coefficient is the share of the old envelope kept per sample; an attack of 10 ms at 48 kHz
    // gives exp (-0.01309), about 0.987.
    const float attack = 199.9f * mTube.c4 * mTube.c4 * mTube.c4 + 0.1f;
    const float release = 490.0f * mTube.c5 * mTube.c5 * mTube.c5 + 10.0f;
    mfAttackCoef = std::exp (-6.2831855f * 1000.0f * t / attack);
    mfReleaseCoef = std::exp (-6.2831855f * 1000.0f * t / release);
    // The averaging time of the power measurement is 20 ms for attacks above 1.1 ms and shrinks to
    // 10 ms at the shortest attack of 0.1 ms. Both formulas give 20 ms at 1.1, so there is no
    // jump.
    mfEnvelopeCoef = t / (attack > 1.1f ? 0.02f : 0.01f * attack + 0.009f);
    mfSagThreshold = std::pow (10.0f, (60.0f * mTube.c3 - 60.0f) / 20.0f);

    // Damping and rate are tied together: their product is 2 pi (14.5 c2^3 + 0.5), whatever the
    // damping. Presence therefore changes the gain of the loop, while its decay speed depends on
    // c2 alone.
    const float damping = std::pow (10.0f, (0.5f - 0.75f * p2) * mTube.c12 * 0.5f + 2.0f * mTube.c1 - 1.0f);
    const float dampingTarget = 1.0f / (1000.0f * damping);
    const float rateTarget =
        (1.0f / dampingTarget) * (14.5f * mTube.c2 * mTube.c2 * mTube.c2 + 0.5f) * 2.0f * 3.1415927f;
    // Zero is a special case because the formula would still leave -60 dB of feedback, a factor of
    // 0.001.
    const float feedbackTarget = mTube.c0 != 0.0f ? std::pow (10.0f, (60.0f * mTube.c0 - 60.0f) / 20.0f) : 0.0f;
    const float targets[5] = {mTube.c11 * mfVolume, mTube.c10 * mfVolumePower, dampingTarget, rateTarget,
                              feedbackTarget};
    // Each ramp starts from the value the loop would read next, so a change that arrives during a
    // running ramp continues from there without a jump.
    for (int r = 0; r < 5; ++r)
        fillParameterRamp (mRamps[r], miRampIndex, mRamps[r][miRampIndex], targets[r], immediate);
    miRampSamplesLeft = immediate ? 0 : kRampLength;
}

namespace
{
// The per-sample factors of the five ramp values; constant once the ramps have
// settled. The steps of the loop use them as y - decay y + rate sat (v).
struct LoopFactors
{
    // The sample period is already multiplied in, and the feedback carries the factor 0.1 of the
    // clip argument, so the loop has fewer products to form per sample.
    float inputGain, outputGain, feedback, halfRate, halfDecay, fullRate, fullDecay;

    LoopFactors (float r0, float r1, float r2, float r3, float r4, float t)
        : inputGain (r0), outputGain (r1), feedback (0.1f * r4), halfRate (r3 * t * 0.5f),
          halfDecay (r2 * r3 * t * 0.5f), fullRate (r3 * t), fullDecay (r2 * r3 * t)
    {
    }
};

// The stage's per-sample state, held in locals for a run of samples.
struct LoopState
{
    // Here y is the integrated loop state, and previousInput is the last input after the input
    // gain, so a moving gain is included in the mean of two inputs.
    float y, previousInput, power, envelope, bias;
    float filterState[2], newFilterState[2];
};

// The soft clip's magnitude term |v| + 4 and its quotient v / ((|v| + 4) |v| + 0.3):
// sat (v) = (|v| + 4 + bias) * quotient, so the division waits for no bias.
struct ClipTerms
{
    float base, quotient;

    // With zero bias the curve has a slope of about 13.3 at the origin and approaches 1: v = 1
    // gives 5 / 5.3, about 0.94. A bias of -4 lowers that to 1 / 5.3, about 0.19. The denominator
    // is at least 0.3, so silence does not divide by zero.
    explicit ClipTerms (float v)
    {
        const float magnitude = std::fabs (v);
        base = magnitude + 4.0f;
        quotient = v / (base * magnitude + 0.3f);
    }
};
} // namespace

// Processes the samples from "from" up to but not including "to", with indices counted from the
// start of the block so that rampAt fits across both runs. Each sample advances y by the midpoint
// method, clips the feedback difference for the output, updates envelope and bias, then filters.
// State lives in locals and is stored back at the end, so a second call continues exactly where
// the first stopped.
template <bool kMoving>
void PowerAmpSimulation::runSamples (float* samples, int from, int to, const BlockCrossfade& rampAt)
{
    LoopState st{mfState,
                 mfPreviousInput,
                 mfEnvelopePower,
                 mfEnvelope,
                 mfBias,
                 {mFilterState[0], mFilterState[1]},
                 {mNewFilterState[0], mNewFilterState[1]}};
    float filter[5], newFilter[5];
    std::copy (mFilter, mFilter + 5, filter);
    std::copy (mNewFilter, mNewFilter + 5, newFilter);

    const float t = mfSamplePeriod;
    const bool sagEnabled = mTube.c3 != 1.0f;
    const float sagThreshold = mfSagThreshold;
    const float envelopeCoef = mfEnvelopeCoef, envelopeKeep = 1.0f - mfEnvelopeCoef;
    const float attack = mfAttackCoef, attackKeep = 1.0f - mfAttackCoef;
    const float release = mfReleaseCoef, releaseKeep = 1.0f - mfReleaseCoef;
    const float attack8 = -8.0f * attack, attackKeep8 = -8.0f * attackKeep;
    const float release8 = -8.0f * release, releaseKeep8 = -8.0f * releaseKeep;
    const float sagThreshold8 = 8.0f * sagThreshold;
    const bool switching = mbSwitching, on = mbOn;
    int index = miRampIndex;
    int fade = miFilterFade;
    // Built from the extra slot of each ring, which holds the target, so settled samples do not
    // depend on the ring position.
    const LoopFactors steady (mRamps[kRampInputGain][kRampLength], mRamps[kRampOutputGain][kRampLength],
                              mRamps[kRampDamping][kRampLength], mRamps[kRampRate][kRampLength],
                              mRamps[kRampFeedback][kRampLength], t);

    // The loop's speed is the length of its chain from one sample's bias
    // through two clips (a division each), the envelope's square root and
    // back to the next bias. The terms are grouped so that everything not on
    // that chain is ready when the chain needs it: the divisions wait for no
    // bias, and the bias and the quotients enter each sum last.
    for (int i = from; i < to; ++i)
    {
        const LoopFactors f = kMoving ? LoopFactors (mRamps[kRampInputGain][index], mRamps[kRampOutputGain][index],
                                                     mRamps[kRampDamping][index], mRamps[kRampRate][index],
                                                     mRamps[kRampFeedback][index], t)
                                      : steady;
        const float dry = samples[i];
        // The bias comes from the previous sample's envelope and applies to all three clips of
        // this one. That delay of one sample lets the sag depend on the output without solving an
        // equation.
        const float bias = st.bias;

        const float g = f.inputGain * dry;
        const float g10 = 0.1f * g;
        const float y = st.y;

        // Half step: yh = y + halfRate sat (0.1 (g - r4 y)) - halfDecay y, with the
        // bias term split off: yh = yh0 + bias q1.
        const ClipTerms c1 (g10 - f.feedback * y);
        const float q1 = f.halfRate * c1.quotient;
        const float yh0 = (y - f.halfDecay * y) + c1.base * q1;
        const float yh = yh0 + bias * q1;

        // Full step from the half-step state, at the mean of this and the
        // previous input; its clip argument 0.1 ((g + g') / 2 - r4 yh) is
        // formed from yh0, so that the bias enters last.
        const float mean10 = (g + st.previousInput) * 0.05f;
        const ClipTerms c2 ((mean10 - f.feedback * yh0) - (f.feedback * q1) * bias);
        const float y2 = y - f.fullDecay * yh;
        const float n2 = f.fullRate * (c2.base + bias);
        float yNext = y2 + n2 * c2.quotient;
        // The output clip's argument 0.1 (g - r4 yNext), from the quotient directly.
        float v3 = (g10 - f.feedback * y2) - (f.feedback * n2) * c2.quotient;
        if (std::fabs (yNext) < kFlush)
        {
            // The output clip's argument was formed from the unflushed state, so it is replaced
            // too. With a state of zero the feedback term vanishes and g10 remains.
            yNext = 0.0f;
            v3 = g10;
        }
        st.y = yNext;
        st.previousInput = g;

        const ClipTerms c3 (v3);
        const float scale = c3.base + bias;
        const float u = scale * c3.quotient;

        // A running mean of u squared. One factor u is written out as scale times quotient, so the
        // constant can be multiplied in before the late quotient arrives.
        st.power = u * ((scale * envelopeCoef) * c3.quotient) + envelopeKeep * st.power;
        const float s = std::sqrt (st.power);
        // The smoothed envelope, and beside it -8 (envelope - threshold) from
        // the same products scaled by -8, which is exact.
        float envelope, sag;
        // A rising level uses the attack time and a falling one the release time. The names ending
        // in Keep weight the new level; attack and release weight the old envelope.
        if (s > st.envelope)
        {
            envelope = attackKeep * s + attack * st.envelope;
            sag = (attackKeep8 * s + attack8 * st.envelope) + sagThreshold8;
        }
        else
        {
            envelope = releaseKeep * s + release * st.envelope;
            sag = (releaseKeep8 * s + release8 * st.envelope) + sagThreshold8;
        }
        // The power is cleared together with the envelope, so that its own tail ends as well.
        if (envelope < kFlush)
            envelope = st.power = 0.0f;
        st.envelope = envelope;
        // Sag grows by 8 per unit above the threshold: an envelope 0.1 above gives -0.8, and from
        // 0.5 above the limit of -4 holds. That limit keeps |v| + 4 + bias from going negative, so
        // the clip does not invert the signal.
        st.bias = sagEnabled && envelope > sagThreshold ? std::max (sag, -4.0f) : 0.0f;

        float filtered = runFilter (filter, st.filterState, u);
        // Both filters hear the same input during the fade. The first sample is all old filter,
        // since fade equals kRampLength, and the last has one part of kRampLength left of it.
        if (kMoving && fade > 0)
        {
            const float incoming = runFilter (newFilter, st.newFilterState, u);
            filtered = ((float)(kRampLength - fade) * incoming + (float)fade * filtered) / (float)kRampLength;
            if (fade == 1)
            {
                // Coefficients and states move together. The adopted filter then carries on from
                // its own history, without a click at the end of the fade.
                std::copy (newFilter, newFilter + 5, filter);
                std::copy (st.newFilterState, st.newFilterState + 2, st.filterState);
            }
            --fade;
        }

        const float wet = filtered * f.outputGain;
        // A slot that was read is set to the target. After one trip round the ring every slot
        // holds it, so the next ramp finds the right start value at any position.
        if (kMoving)
            for (auto& r : mRamps)
                r[index] = r[kRampLength];
        index = index == kRampLength - 1 ? 0 : index + 1;

        if (!switching)
            samples[i] = wet;
        else
        {
            // Here c is the weight of the side being switched to: wet when the stage was turned
            // on, dry when it was turned off.
            const float c = rampAt (i);
            samples[i] = on ? dry + (wet - dry) * c : wet + (dry - wet) * c;
        }
    }

    mfState = st.y;
    mfPreviousInput = st.previousInput;
    mfEnvelopePower = st.power;
    mfEnvelope = st.envelope;
    mfBias = st.bias;
    std::copy (filter, filter + 5, mFilter);
    std::copy (st.filterState, st.filterState + 2, mFilterState);
    std::copy (st.newFilterState, st.newFilterState + 2, mNewFilterState);
    miRampIndex = index;
    miFilterFade = fade;
    if (kMoving)
        miRampSamplesLeft = std::max (0, miRampSamplesLeft - (to - from));
}

void PowerAmpSimulation::process (float* samples, int numSamples)
{
    // A stage that is off leaves the samples untouched and its state frozen. When it has just been
    // turned off it still runs for one block, to fade out.
    if (!mbOn && !mbSwitching)
        return;
    // Leaving before the flag is cleared keeps a pending on/off crossfade for the next block that
    // has samples.
    if (samples == nullptr || numSamples <= 0)
        return;

    const BlockCrossfade rampAt (mpHost, numSamples);
    // While a ramp or the filter crossfade moves every sample reads the rings;
    // once both are done the targets hold and the rings are left alone.
    const int moving = std::min (numSamples, std::max (miRampSamplesLeft, miFilterFade));
    if (moving > 0)
        runSamples<true> (samples, 0, moving, rampAt);
    if (moving < numSamples)
        runSamples<false> (samples, moving, numSamples, rampAt);
    mbSwitching = false;
}

template <>
struct LaneRegisterOf<4>
{
    using type = __m128;
};

namespace
{
inline __m128 absOf (__m128 v)
{
    // Clears the sign bit of each float, which also turns -0 into +0.
    return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

// mask ? a : b per lane.
inline __m128 select (__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// The soft clip's terms of ClipTerms, per lane.
struct ClipLanes
{
    __m128 base, quotient;

    explicit ClipLanes (__m128 v)
    {
        const __m128 magnitude = absOf (v);
        base = _mm_add_ps (magnitude, _mm_set1_ps (4.0f));
        quotient = _mm_div_ps (v, _mm_add_ps (_mm_mul_ps (base, magnitude), _mm_set1_ps (0.3f)));
    }
};

// A settled stage's constants and state, one stage per lane: the same
// operations as runSamples<false> in the same order, so each lane is
// bit-identical to its stage run alone.
struct PowerAmpLanes : PowerAmpLaneRegisters<4>
{
    // One sample for four stages. Branches of the scalar loop become comparisons: both results are
    // computed and a mask picks one per lane. Floating-point sums depend on their grouping, so a
    // change to the arithmetic of runSamples has to be repeated here term by term.
    __m128 step (__m128 dry)
    {
        const __m128 flush = _mm_set1_ps (kFlush);
        const __m128 g = _mm_mul_ps (inputGain, dry);
        const __m128 g10 = _mm_mul_ps (_mm_set1_ps (0.1f), g);

        const ClipLanes k1 (_mm_sub_ps (g10, _mm_mul_ps (feedback, y)));
        const __m128 q1 = _mm_mul_ps (halfRate, k1.quotient);
        const __m128 yh0 = _mm_add_ps (_mm_sub_ps (y, _mm_mul_ps (halfDecay, y)), _mm_mul_ps (k1.base, q1));
        const __m128 yh = _mm_add_ps (yh0, _mm_mul_ps (bias, q1));

        const __m128 mean10 = _mm_mul_ps (_mm_add_ps (g, previousInput), _mm_set1_ps (0.05f));
        const ClipLanes k2 (
            _mm_sub_ps (_mm_sub_ps (mean10, _mm_mul_ps (feedback, yh0)), _mm_mul_ps (_mm_mul_ps (feedback, q1), bias)));
        const __m128 y2 = _mm_sub_ps (y, _mm_mul_ps (fullDecay, yh));
        const __m128 n2 = _mm_mul_ps (fullRate, _mm_add_ps (k2.base, bias));
        __m128 yNext = _mm_add_ps (y2, _mm_mul_ps (n2, k2.quotient));
        __m128 v3 = _mm_sub_ps (_mm_sub_ps (g10, _mm_mul_ps (feedback, y2)),
                                _mm_mul_ps (_mm_mul_ps (feedback, n2), k2.quotient));
        const __m128 tiny = _mm_cmplt_ps (absOf (yNext), flush);
        yNext = _mm_andnot_ps (tiny, yNext);
        v3 = select (tiny, g10, v3);
        y = yNext;
        previousInput = g;

        const ClipLanes k3 (v3);
        const __m128 scale = _mm_add_ps (k3.base, bias);
        const __m128 u = _mm_mul_ps (scale, k3.quotient);

        power = _mm_add_ps (_mm_mul_ps (u, _mm_mul_ps (_mm_mul_ps (scale, envelopeCoef), k3.quotient)),
                            _mm_mul_ps (envelopeKeep, power));
        const __m128 s = _mm_sqrt_ps (power);
        // Compared with the old envelope, before it is overwritten. A NaN compares false and takes
        // the release side, as the else branch does in the scalar loop.
        const __m128 rising = _mm_cmpgt_ps (s, envelope);
        const __m128 attacked = _mm_add_ps (_mm_mul_ps (attackKeep, s), _mm_mul_ps (attack, envelope));
        const __m128 released = _mm_add_ps (_mm_mul_ps (releaseKeep, s), _mm_mul_ps (release, envelope));
        const __m128 sagAttacked =
            _mm_add_ps (_mm_add_ps (_mm_mul_ps (attackKeep8, s), _mm_mul_ps (attack8, envelope)), sagThreshold8);
        const __m128 sagReleased =
            _mm_add_ps (_mm_add_ps (_mm_mul_ps (releaseKeep8, s), _mm_mul_ps (release8, envelope)), sagThreshold8);
        __m128 nextEnvelope = select (rising, attacked, released);
        const __m128 sag = select (rising, sagAttacked, sagReleased);
        const __m128 silent = _mm_cmplt_ps (nextEnvelope, flush);
        nextEnvelope = _mm_andnot_ps (silent, nextEnvelope);
        power = _mm_andnot_ps (silent, power);
        envelope = nextEnvelope;
        // std::max (sag, -4) keeps sag unless sag < -4, as maxps (-4, sag) does.
        const __m128 sagging = _mm_and_ps (sagEnabled, _mm_cmpgt_ps (nextEnvelope, sagThreshold));
        bias = _mm_and_ps (sagging, _mm_max_ps (_mm_set1_ps (-4.0f), sag));

        // This is runFilter written out per lane, including the flush before the states are
        // updated. There is no second filter, because a stage in a filter crossfade is not
        // settled.
        __m128 filtered = _mm_add_ps (_mm_mul_ps (c0, u), s0);
        filtered = _mm_andnot_ps (_mm_cmplt_ps (absOf (filtered), flush), filtered);
        s0 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c1, u), _mm_mul_ps (c3, filtered)), s1);
        s1 = _mm_sub_ps (_mm_mul_ps (c2, u), _mm_mul_ps (c4, filtered));
        return _mm_mul_ps (filtered, outputGain);
    }
};
} // namespace

// Gives each stage the result its own process call would give, but runs settled stages together.
// Constants and state are gathered into rows with one column per stage, run through the lanes, and
// the state is written back.
void PowerAmpSimulation::processLanes (PowerAmpSimulation* const stages[], float* const samples[], int count,
                                       int numSamples)
{
    if (stages == nullptr || samples == nullptr || numSamples <= 0)
        return;

    // The settled stages go into lanes; the rest run on their own.
    PowerAmpSimulation* lane[StageLanes::kWideLanes] = {};
    float* io[StageLanes::kWideLanes] = {};
    const int used = StageLanes::sortIntoLanes (stages, samples, count, numSamples, lane, io);
    if (used == 0)
        return;

    // Each lane's constants exactly as runSamples<false> forms them; a lane
    // beyond the stages repeats the first stage and writes to scratch only.
    LaneRows v;
    for (int k = 0; k < StageLanes::kWideLanes; ++k)
    {
        const PowerAmpSimulation& a = *lane[k < used ? k : 0];
        const float t = a.mfSamplePeriod;
        const LoopFactors f (a.mRamps[kRampInputGain][kRampLength], a.mRamps[kRampOutputGain][kRampLength],
                             a.mRamps[kRampDamping][kRampLength], a.mRamps[kRampRate][kRampLength],
                             a.mRamps[kRampFeedback][kRampLength], t);
        const float attack = a.mfAttackCoef, release = a.mfReleaseCoef;
        const float attackKeep = 1.0f - a.mfAttackCoef, releaseKeep = 1.0f - a.mfReleaseCoef;
        // The rows hold plain floats, so the switch travels as 1 or 0 and is turned into a bit
        // mask once it is in a register.
        const float enabled = a.mTube.c3 != 1.0f ? 1.0f : 0.0f;
        // The order is a contract with listRows, which names the register for each row. The seven
        // state values must stay last and in this order, since the write-back below counts from
        // kLaneFirstState.
        const float row[kLaneRows] = {f.inputGain,
                                      f.outputGain,
                                      f.feedback,
                                      f.halfRate,
                                      f.halfDecay,
                                      f.fullRate,
                                      f.fullDecay,
                                      a.mfEnvelopeCoef,
                                      1.0f - a.mfEnvelopeCoef,
                                      attack,
                                      attackKeep,
                                      release,
                                      releaseKeep,
                                      -8.0f * attack,
                                      -8.0f * attackKeep,
                                      -8.0f * release,
                                      -8.0f * releaseKeep,
                                      a.mfSagThreshold,
                                      8.0f * a.mfSagThreshold,
                                      enabled,
                                      a.mFilter[0],
                                      a.mFilter[1],
                                      a.mFilter[2],
                                      a.mFilter[3],
                                      a.mFilter[4],
                                      a.mfState,
                                      a.mfPreviousInput,
                                      a.mfEnvelopePower,
                                      a.mfEnvelope,
                                      a.mfBias,
                                      a.mFilterState[0],
                                      a.mFilterState[1]};
        for (int r = 0; r < kLaneRows; ++r)
            v[r][k] = row[r];
    }
    // The wide path is taken only when one narrow group would not hold all stages and the
    // processor has AVX. Otherwise the stages go in groups of kLanes; a short last group still
    // loads full registers, which is why the spare columns were filled.
    if (used > StageLanes::kLanes && gbAvxAvailable)
        runEightLanes (v, io, used, numSamples);
    else
        for (int first = 0; first < used; first += StageLanes::kLanes)
            runFourLanes (v, first, io + first, std::min (StageLanes::kLanes, used - first), numSamples);

    for (int k = 0; k < used; ++k)
    {
        PowerAmpSimulation& a = *lane[k];
        a.mfState = v[kLaneFirstState][k];
        a.mfPreviousInput = v[kLaneFirstState + 1][k];
        a.mfEnvelopePower = v[kLaneFirstState + 2][k];
        a.mfEnvelope = v[kLaneFirstState + 3][k];
        a.mfBias = v[kLaneFirstState + 4][k];
        a.mFilterState[0] = v[kLaneFirstState + 5][k];
        a.mFilterState[1] = v[kLaneFirstState + 6][k];
        // The scalar loop also moves the ring index while settled, so it is advanced here by the
        // same amount. A stage can thus change between the two paths from block to block.
        a.miRampIndex = (a.miRampIndex + numSamples) % kRampLength;
        a.mbSwitching = false;
    }
}

// Loads the four columns starting at first, runs the block and stores only the state rows, since
// the constants do not change. Unaligned loads and stores are used, so the rows need no particular
// alignment.
void PowerAmpSimulation::runFourLanes (LaneRows& rows, int first, float* const io[], int used, int numSamples)
{
    PowerAmpLanes st{};
    __m128* fields[kLaneRows];
    st.listRows (fields);
    for (int r = 0; r < kLaneRows; ++r)
        *fields[r] = _mm_loadu_ps (rows[r] + first);
    // Turns 1 into all bits set and 0 into none, the form the bitwise AND in step needs; the
    // number 1.0 itself would let only some bits of the bias through.
    st.sagEnabled = _mm_cmpneq_ps (st.sagEnabled, _mm_setzero_ps());

    StageLanes::runInLanes (io, used, numSamples, [&st] (__m128 x) { return st.step (x); });

    for (int r = kLaneFirstState; r < kLaneRows; ++r)
        _mm_storeu_ps (rows[r] + first, *fields[r]);
}
