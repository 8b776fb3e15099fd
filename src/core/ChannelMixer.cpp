#include "core/ChannelMixer.h"

#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "dsp/VandrelSimulationHP.h"

#include <cmath>

namespace
{

// A gain ramp over the first n samples of one channel, sample j getting
// start + j (end - start) / n; a constant gain when both ends are equal.
void applyRamp (juce::AudioBuffer<float>& buffer, int channel, int n, float start, float end)
{
    if (start == end)
        buffer.applyGain (channel, 0, n, end);
    else
        buffer.applyGainRamp (channel, 0, n, start, end);
}

} // namespace

float ChannelMixer::levelForVolume (float normalised)
{
    int step = 0;
    if (normalised >= 1.0f)
        step = kNumSteps - 1;
    else if (normalised > 0.0f)
        step = (int)(normalised * (float)(kNumSteps - 1));
    return (float)std::pow (10.0, gStepTableLevelDb[step] / 20.0);
}

void ChannelMixer::panGains (float level, float pan, float& left, float& right)
{
    const double p = pan >= 1.0f ? 1.0 : (pan > 0.0f ? (double)pan : 0.0);
    left = (float)(level * std::sin ((1.0 - p) * juce::MathConstants<double>::halfPi));
    right = (float)(level * std::sin (p * juce::MathConstants<double>::halfPi));
}

bool ChannelMixer::isSwitchSet (float value, bool halfThreshold) noexcept
{
    return halfThreshold ? value >= 0.5f : value != 0.0f;
}

void ChannelMixer::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    auto& p = mProcessor;
    if (p.mpMixBuffer == nullptr || p.mpChannelBuffer == nullptr)
        return;

    auto& mix = *p.mpMixBuffer;
    auto& work = *p.mpChannelBuffer;
    const int n = juce::jmin (numSamples, mix.getNumSamples(), work.getNumSamples());
    if (n <= 0)
        return;

    // The sources' input transforms are of the last block until the sources
    // run again in this one; a source that does not run leaves them invalid,
    // so no other channel convolves an old block's input.
    for (const int source : p.miSpectraSourceChannel)
        if (juce::isPositiveAndBelow (source, kMaxChannels) && p.mpSimulation[(size_t)source] != nullptr)
            p.mpSimulation[(size_t)source]->mbInputSpectraValid = false;

    mix.clear();
    const bool stereo = buffer.getNumChannels() >= 2 && mix.getNumChannels() >= 2 && work.getNumChannels() >= 2;
    const int count = juce::jlimit (0, kMaxChannels, p.miNumChannels);
    auto value = [&p] (int c, int d) { return p.mfVandrelParam[hostIndexOf (c, d)]; };

    bool anySolo = false;
    for (int c = 0; c < count && !anySolo; ++c)
        anySolo = value (c, kDescChannelSolo) != 0.0f;

    // Removed channels are switched off, so that they fade out in this block,
    // and are still run until the end of it.
    if (count < p.miMixedChannelCount)
    {
        for (int c = count; c < p.miMixedChannelCount; ++c)
            p.mfVandrelParam[hostIndexOf (c, kDescChannelOnOff)] = 0.0f;
    }
    else if (count > p.miMixedChannelCount)
    {
        p.miMixedChannelCount = count;
    }
    const int mixed = juce::jlimit (0, kMaxChannels, p.miMixedChannelCount);

    // Up to eight channels run as a group (their power amplifiers, equalisers
    // and exciters side by side in SIMD lanes), each in its own lane buffer;
    // without the lane buffers, or with lanes off, one at a time in the work
    // buffer. Either way each channel gives the same samples, and the
    // channels are mixed in order, so the sum is the same.
    bool lanes = p.mbChannelsInLanes;
    for (const auto& laneBuffer : p.mpLaneBuffer)
        lanes = lanes && laneBuffer != nullptr && laneBuffer->getNumChannels() == work.getNumChannels() &&
                laneBuffer->getNumSamples() >= n;
    const int groupSize = lanes ? kLanes : 1;
    auto bufferOf = [&p, &work, lanes] (int k) -> juce::AudioBuffer<float>&
    { return lanes ? *p.mpLaneBuffer[k] : work; };

    struct Running
    {
        int channel, own;
        bool on, switching;
    };
    Running group[kLanes]{};
    int grouped = 0;

    auto runGroup = [&]
    {
        if (grouped == 0)
            return;
        float* samples[kLanes]{};
        int channels[kLanes]{};
        for (int k = 0; k < grouped; ++k)
        {
            // Stereo: the even channel of a pair takes the left input, the odd
            // one the right. Mono: every channel takes channel 0.
            auto& own = bufferOf (k);
            own.copyFrom (group[k].own, 0, buffer, stereo ? group[k].own : 0, 0, n);
            samples[k] = own.getWritePointer (group[k].own);
            channels[k] = group[k].channel;
        }
        if (lanes)
            p.processChannelGroup (samples, channels, grouped, n);
        else
            p.processChannel (samples[0], n, channels[0]);

        for (int k = 0; k < grouped; ++k)
            mixChannel (bufferOf (k), group[k].channel, group[k].own, group[k].on, group[k].switching, anySolo, stereo,
                        n);
        grouped = 0;
    };

    for (int c = 0; c < mixed / 2 * 2; ++c)
    {
        const bool odd = (c & 1) != 0;
        const bool on = isChannelOn (value (c, kDescChannelOnOff));
        const bool switching = on != p.mbChannelWasOn[c];
        p.mbChannelWasOn[c] = on;
        if (!on && !switching)
            continue;
        group[grouped++] = {c, stereo && odd ? 1 : 0, on, switching};
        if (grouped == groupSize)
            runGroup();
    }
    runGroup();

    // The removed channels have faded out: they are no longer run, and their
    // engines go on the message thread.
    if (count < p.miMixedChannelCount)
    {
        std::uint32_t removed = 0;
        for (int c = count; c < p.miMixedChannelCount; ++c)
            removed |= 1u << c;
        mChannelsToDelete.fetch_or (removed);
        p.miMixedChannelCount = count;
    }

    buffer.copyFrom (0, 0, mix, 0, 0, n);
    if (buffer.getNumChannels() >= 2 && mix.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, mix, 1, 0, n);
}

void ChannelMixer::mixChannel (juce::AudioBuffer<float>& work, int c, int own, bool on, bool switching, bool anySolo,
                               bool stereo, int n)
{
    auto& p = mProcessor;
    auto& mix = *p.mpMixBuffer;
    auto value = [&p] (int channel, int d) { return p.mfVandrelParam[hostIndexOf (channel, d)]; };

    const bool halfThreshold = stereo && (c & 1) != 0;
    const bool audible = anySolo ? isSwitchSet (value (c, kDescChannelSolo), halfThreshold)
                                 : !isSwitchSet (value (c, kDescChannelMute), halfThreshold);
    const bool audibilityChanged = audible != p.mbChannelWasAudible[c];
    p.mbChannelWasAudible[c] = audible;
    if (!audible && !audibilityChanged)
        return;

    float start = 1.0f, end = 1.0f;
    if (switching)
    {
        start = on ? 0.0f : 1.0f;
        end = on ? 1.0f : 0.0f;
    }
    else if (audibilityChanged)
    {
        start = audible ? 0.0f : 1.0f;
        end = audible ? 1.0f : 0.0f;
    }

    const float level = levelForVolume (value (c, kDescChannelVolume));
    float gains[2] = {level, level};
    if (stereo)
        panGains (level, value (c, kDescChannelPan), gains[0], gains[1]);
    const int sides = stereo ? 2 : 1;

    // Steady gains and no fade: level, pan and sum in one pass over the
    // channel's block.
    if (start == end && p.mfChannelGain[c][0] == gains[0] && (!stereo || p.mfChannelGain[c][1] == gains[1]))
    {
        const float* channel = work.getReadPointer (own);
        for (int ch = 0; ch < sides; ++ch)
            if (gains[ch] != 0.0f) // a silent side adds nothing
                juce::FloatVectorOperations::addWithMultiply (mix.getWritePointer (ch), channel, gains[ch], n);
        return;
    }

    if (stereo)
        work.copyFrom (1 - own, 0, work, own, 0, n);
    for (int ch = 0; ch < sides; ++ch)
    {
        applyRamp (work, ch, n, p.mfChannelGain[c][ch], gains[ch]);
        p.mfChannelGain[c][ch] = gains[ch];
    }
    for (int ch = 0; ch < sides; ++ch)
    {
        if (start == end)
            mix.addFrom (ch, 0, work, ch, 0, n);
        else
            mix.addFromWithRamp (ch, 0, work.getReadPointer (ch), n, start, end);
    }
}
