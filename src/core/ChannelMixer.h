// The mixer of the processor's cabinet channels, at the channel rate. Pair by
// pair, every channel that is on (or switching) runs its chain of stages on
// its own copy of the input, four channels at a time; the audible ones are
// then levelled, panned and summed in channel order. Switching a channel on
// or off, muting, soloing and removing it fade over exactly one block, so
// nothing clicks.
//
// The fade state lives in the processor (mbChannelWasOn, mbChannelWasAudible,
// mfChannelGain, miMixedChannelCount) with the buffers the processor sizes in
// prepareToPlay; the mixer is the algorithm over them. process runs on the
// audio thread under the processor's callback lock and never allocates.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

class VandrelProcess;

class ChannelMixer
{
public:
    explicit ChannelMixer (VandrelProcess& processor) : mProcessor (processor) {}

    // Mixes the channels over the first numSamples samples of buffer, in place:
    // channel 0 (and 1) of buffer in, the mix out. Needs the processor's mix
    // and channel buffers; without them the buffer is left as it is.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    // The channels (one bit each) that were faded out after a removal and are
    // no longer run, so that their engines can go; the set is emptied. The
    // engines are deleted on the message thread, never on the audio thread.
    std::uint32_t takeChannelsToDelete() noexcept { return mChannelsToDelete.exchange (0); }
    bool hasChannelsToDelete() const noexcept { return mChannelsToDelete.load() != 0; }

    // The linear gain of a normalised "Channel Vol" value: step int (127 x)
    // of the level table (in single precision, so 90/127 is step 90, 0 dB).
    static float levelForVolume (float normalised);
    // Sine pan law: left = level sin ((1 - pan) pi/2), right = level sin (pan pi/2).
    static void panGains (float level, float pan, float& left, float& right);
    // Mute and solo of a channel: set when non-zero, or from 0.5 on when
    // halfThreshold (the odd channel of a pair in stereo processing).
    static bool isSwitchSet (float value, bool halfThreshold) noexcept;
    // Whether a channel runs: its "Channel On/Off" value from 0.5 on. Whether
    // its power amplifier runs: its power amplifier value above 0.5. Every
    // decision about running channels and sharing their input uses these.
    static bool isChannelOn (float onOffValue) noexcept { return onOffValue >= 0.5f; }
    static bool isPowerAmpOn (float powerAmpValue) noexcept { return powerAmpValue > 0.5f; }

    // The channels run side by side, at most.
    static constexpr int kLanes = 8;

private:
    // Levels, pans and fades channel c's processed block (channel own of
    // work) into the mix buffer.
    void mixChannel (juce::AudioBuffer<float>& work, int c, int own, bool on, bool switching, bool anySolo, bool stereo,
                     int n);

    VandrelProcess& mProcessor;
    std::atomic<std::uint32_t> mChannelsToDelete{0};

    JUCE_DECLARE_NON_COPYABLE (ChannelMixer)
};
