// The processor's channel count: channels are added at the end, one at a time,
// with their defaults and engines, and dropped from the end; the Arcade
// conversion's entry and the hand-over of a channel's cabinet record.
#include "core/VandrelProcess.h"

#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelSimulationHP.h"

void VandrelProcess::setNumChannels (int count, bool notify)
{
    // Channels come in pairs, at least one pair.
    count = juce::jlimit (2, kMaxChannels, count);
    if (count == miNumChannels)
        return;

    while (miNumChannels < count)
        addChannel();

    // The dropped channels keep their engines until block processing has
    // faded them out.
    while (miNumChannels > count)
    {
        const juce::ScopedLock lock (getCallbackLock());
        --miNumChannels;
        updateSpectraSourceChannels();
    }

    if (notify && getActiveEditor() != nullptr)
        mEventHandler.postEvent (kEventChannelCountChanged, -1);
}

void VandrelProcess::addChannel()
{
    const int c = miNumChannels;
    if (c >= kMaxChannels)
        return;

    // A channel removed a moment ago may still be fading out, its engines run
    // by the mixer: its values change under the callback lock only, and its
    // new engines are built and prepared beside the running ones, then
    // swapped in under the lock. The new channel starts switched off.
    {
        const juce::ScopedLock lock (getCallbackLock());
        initChannelValues (c);
        mfVandrelParam[hostIndexOf (c, 68)] = 0.0f;
    }
    auto engines = makeChannelEngines (c);
    prepareEngines (engines.powerAmp.get(), engines.simulation.get(), engines.equalizer.get(), engines.exciter.get(),
                    engines.compressor.get(), engines.reverb.get());
    findCabSelectedToLoad (c);

    {
        const auto slot = (size_t)c;
        const juce::ScopedLock lock (getCallbackLock());
        std::swap (mpPowerAmp[slot], engines.powerAmp);
        std::swap (mpSimulation[slot], engines.simulation);
        std::swap (mpEqualizer[slot], engines.equalizer);
        std::swap (mpExciter[slot], engines.exciter);
        std::swap (mpCompressor[slot], engines.compressor);
        std::swap (mpReverb[slot], engines.reverb);
        ++miNumChannels;
        updateSpectraSourceChannels();
    }
    // The engines it had, if any, go outside the lock.
    retireChannelEngines (std::move (engines));
}

void VandrelProcess::initChannelValues (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;

    // Plain stores: nothing is applied.
    for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
        mfVandrelParam[hostIndexOf (c, d)] = gParameterDescriptors[d].normalisedDefault;
    if (c == 0)
        for (int d = 0; d < kNumGlobalParams; ++d)
            mfVandrelParam[d] = gParameterDescriptors[d].normalisedDefault;
    if (c % 2 == 1)
        mfVandrelParam[hostIndexOf (c, 72)] = 1.0f;

    for (int d = 0; d < kNumDescriptors; ++d)
        mfAudioParam[c][d] = gParameterDescriptors[d].normalisedDefault;
}

void VandrelProcess::updateMicSlots (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;
    if (auto* engine = mpSimulation[(size_t)c].get())
        engine->setCabinet (mChannelCabinet[c]);
    fillMicSlots (c, mChannelCabinet[c]);
    if (getActiveEditor() != nullptr && c == miSelectedChannel)
        mEventHandler.postEvent (kEventMicSlotsChanged, -1);
}

void VandrelProcess::convertChannelsForArcadeMode (bool on)
{
    // Arcade mode works on channels 0 and 1 only. Turning the simulation's
    // settings into the Arcade controls and back comes with the Arcade mapping.
    if (on)
        setNumChannels (2, false);
}
