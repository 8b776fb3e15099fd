// The channels' objects: building, replacing and retiring each channel's
// engines, and the channels whose input spectra the others share.
#include "core/VandrelProcess.h"

#include "cabinets/ImpulseThread.h"
#include "dsp/CFIRFilter.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "dsp/VandrelSimulationHP.h"

#include <algorithm>
#include <cmath>

//==============================================================================
void VandrelProcess::buildChannelEngines (int c)
{
    const RelaxedFloat* row = mfVandrelParam + kParamsPerChannel * c;
    if (mpPowerAmp[(size_t)c] == nullptr)
        mpPowerAmp[(size_t)c] = std::make_unique<PowerAmpSimulation> (this, row);
    if (mpSimulation[(size_t)c] == nullptr)
        mpSimulation[(size_t)c] = createChannelSimulation (this, row, c);
    if (mpEqualizer[(size_t)c] == nullptr)
        mpEqualizer[(size_t)c] = std::make_unique<SixBandEqualizer> (this, row);
    if (mpExciter[(size_t)c] == nullptr)
        mpExciter[(size_t)c] = std::make_unique<ExciterFilter> (this);
    if (mpCompressor[(size_t)c] == nullptr)
        mpCompressor[(size_t)c] = std::make_unique<Compressor> (this, row);
    if (mpReverb[(size_t)c] == nullptr)
        mpReverb[(size_t)c] = std::make_unique<ReverbSimulation> (this, row);
}

VandrelProcess::ChannelEngines VandrelProcess::makeChannelEngines (int c)
{
    const RelaxedFloat* row = mfVandrelParam + kParamsPerChannel * c;
    ChannelEngines engines;
    engines.powerAmp = std::make_unique<PowerAmpSimulation> (this, row);
    engines.simulation = createChannelSimulation (this, row, c);
    engines.equalizer = std::make_unique<SixBandEqualizer> (this, row);
    engines.exciter = std::make_unique<ExciterFilter> (this);
    engines.compressor = std::make_unique<Compressor> (this, row);
    engines.reverb = std::make_unique<ReverbSimulation> (this, row);
    return engines;
}

void VandrelProcess::retireChannelEngines (ChannelEngines engines)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return; // destroyed on return

    // Until the timer comes, the old impulse thread delivers no more results
    // for the channel.
    if (engines.simulation != nullptr)
        if (auto* thread = engines.simulation->getImpulseThread())
            thread->signalThreadShouldExit();
    const juce::ScopedLock lock (mRetiredEnginesLock);
    mRetiredEngines.push_back (std::move (engines));
}

void VandrelProcess::deleteChannelEngines (int c)
{
    const auto slot = (size_t)c;
    mpPowerAmp[slot].reset();
    mpSimulation[slot].reset(); // stops the channel's impulse thread
    mpEqualizer[slot].reset();
    mpExciter[slot].reset();
    mpCompressor[slot].reset();
    mpReverb[slot].reset();
}

void VandrelProcess::deleteRemovedChannels()
{
    {
        std::vector<ChannelEngines> retired;
        {
            const juce::ScopedLock lock (mRetiredEnginesLock);
            retired.swap (mRetiredEngines);
        }
    }

    const auto removed = mMixer.takeChannelsToDelete();
    if (removed == 0)
        return;

    // Taken out of the processor under the callback lock, destroyed outside
    // it: an engine stops its impulse thread, which may take a while.
    std::array<ChannelEngines, kMaxChannels> taken;
    std::uint32_t deleted = 0;
    {
        const juce::ScopedLock lock (getCallbackLock());
        for (int c = 0; c < kMaxChannels; ++c)
        {
            // A channel added again before its deletion keeps its engines.
            if ((removed & (1u << c)) == 0 || c < miNumChannels || c < miMixedChannelCount)
                continue;
            const auto slot = (size_t)c;
            taken[slot] = {std::move (mpPowerAmp[slot]), std::move (mpSimulation[slot]), std::move (mpEqualizer[slot]),
                           std::move (mpExciter[slot]),  std::move (mpCompressor[slot]), std::move (mpReverb[slot])};
            deleted |= 1u << c;
        }
    }

    for (int c = 0; c < kMaxChannels; ++c)
    {
        if ((deleted & (1u << c)) == 0)
            continue;
        auto& engines = taken[(size_t)c];
        engines.powerAmp.reset();
        engines.simulation.reset();
        engines.equalizer.reset();
        engines.exciter.reset();
        engines.compressor.reset();
        engines.reverb.reset();
        const juce::ScopedLock lock (mCatalogueLock);
        mUserImpulses[c].clear();
    }
}

void VandrelProcess::updateSpectraSourceChannels()
{
    const int count = juce::jlimit (0, kMaxChannels, miNumChannels);
    for (int side = 0; side < 2; ++side)
    {
        int first = -1, last = -1;
        for (int c = side; c < count; c += 2)
        {
            last = c;
            if (first < 0 && ChannelMixer::isChannelOn (mfVandrelParam[hostIndexOf (c, kDescChannelOnOff)]))
                first = c;
        }
        if (last < 0)
            continue;
        const int start = first >= 0 ? first : last;
        int source = start;
        if (!mbPowerAmpLinked)
        {
            for (int c = start; c < count; c += 2)
            {
                if (!ChannelMixer::isPowerAmpOn (mfVandrelParam[hostIndexOf (c, kDescPowerAmpOnOff)]))
                {
                    source = c;
                    break;
                }
            }
        }
        miSpectraSourceChannel[side] = source;
    }
}

//==============================================================================
// The channel count: channels are added at the end, one at a time, with their
// defaults and engines, and dropped from the end; the Arcade conversion's entry
// and the hand-over of a channel's cabinet record.
void VandrelProcess::setNumChannels (int count, bool notify)
{
    // Channels come in pairs, at least one pair: an odd count takes the whole
    // last pair, so that no channel is counted and saved but never mixed.
    count = juce::jlimit (2, kMaxChannels, count + (count & 1));
    if (count == miNumChannels)
        return;

    while (miNumChannels < count)
        addChannel();

    // The dropped channels keep their engines until block processing has
    // faded them out.
    while (miNumChannels > count)
        removeLastChannel();

    if (notify && hasEditorFrame())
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
        mfVandrelParam[hostIndexOf (c, kDescChannelOnOff)] = 0.0f;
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

void VandrelProcess::removeLastChannel()
{
    const juce::ScopedLock lock (getCallbackLock());
    if (miNumChannels <= 2)
        return;
    --miNumChannels;
    updateSpectraSourceChannels();
}

void VandrelProcess::initChannelValues (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;

    // Plain stores: nothing is applied. Channel 0 carries the globals.
    for (int d = c == 0 ? 0 : kNumGlobalParams; d < kNumDescriptors; ++d)
        mfVandrelParam[hostIndexOf (c, d)] = defaultHostValue (hostIndexOf (c, d));
    for (int d = 0; d < kNumDescriptors; ++d)
        mfAudioParam[c][d] = gParameterDescriptors[d].normalisedDefault;
}

void VandrelProcess::updateMicSlots (int c)
{
    if (c == kPreviewChannel)
    {
        if (auto* engine = mpPreviewSimulation.get())
            engine->setCabinet (mPreviewCabinet);
        fillMicSlots (c, mPreviewCabinet);
        return;
    }
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;
    if (auto* engine = mpSimulation[(size_t)c].get())
        engine->setCabinet (mChannelCabinet[c]);
    fillMicSlots (c, mChannelCabinet[c]);
    if (hasEditorFrame() && c == miSelectedChannel)
        mEventHandler.postEvent (kEventMicSlotsChanged, -1);
}

void VandrelProcess::convertChannelsForArcadeMode (bool on)
{
    if (!on)
    {
        // The full simulation goes on with what the Arcade controls made.
        for (int c = 0; c < 2; ++c)
            for (int d = kDescPowerAmpOnOff; d < kNumDescriptors; ++d)
                if (gParameterDescriptors[d].kind == kKindSimulationOnly)
                    mfVandrelParam[hostIndexOf (c, d)] = mfAudioParam[c][d];
        return;
    }

    // Arcade mode works on channels 0 and 1 only. Each call below takes the
    // callback lock for itself, so blocks go on between the steps.
    setNumChannels (2, false);
    for (int c = 0; c < 2; ++c)
        convertChannelToArcade (c);
}

void VandrelProcess::convertChannelToArcade (int c)
{
    auto P = [this, c] (int d) -> float { return mfVandrelParam[hostIndexOf (c, d)]; };
    auto H = [this, c] (int d, float value) { mfVandrelParam[hostIndexOf (c, d)] = value; };
    auto A = [this, c] (int d, float value) { setChannelAudioParameter (c, d, value); };
    auto setHostAndAudio = [&] (int d, float value)
    {
        H (d, value);
        A (d, value);
    };

    // A user impulse file (or nothing) gives way to the first catalogue entry.
    const auto selected = getCabSelected (c);
    if (!selected.isCabinet)
        A (kDescMikingCabinet, 0.0f);

    H (kDescArcadeLevel, P (kDescChannelVolume));
    setHostAndAudio (kDescArcadePowerAmp, P (kDescPowerAmpOnOff) != 0.0f ? P (kDescPowerAmpVolume) : 0.0f);

    H (kDescArcadeDistance, P (kDescMikingDistance));
    H (kDescArcadeTone, 1.0f - P (kDescMikingCenter));
    H (kDescReverbDryWet, P (kDescMikingDistance));
    A (kDescArcadeDistance, P (kDescArcadeDistance));
    A (kDescArcadeTone, P (kDescArcadeTone));
    A (kDescReverbDryWet, P (kDescReverbDryWet));

    const float contour = P (kDescEqOnOff) != 0.0f ? P (kDescEqGain0 + 5) : 0.5f;
    setHostAndAudio (kDescArcadeContour, contour);
    A (kDescEqGain0 + 1, contour);
    A (kDescEqGain0 + 5, contour);

    const float harmonics = P (kDescExciterOnOff) != 0.0f ? P (kDescExciterHighGain) : 0.0f;
    setHostAndAudio (kDescArcadeHarmonics, harmonics);
    A (kDescExciterHighGain, harmonics);
    A (kDescExciterLowGain, 0.67f * harmonics);

    // The destroy switch is on when the overload is above its plain range.
    setParameter (hostIndexOf (c, kDescArcadeDestroy), P (kDescMikingOverload) > 25.0f / 127.0f ? 1.0f : 0.0f);

    // 51/63 is the compressor's default threshold of -12 dB.
    const float compression =
        P (kDescCompOnOff) != 0.0f ? std::max (0.0f, 51.0f / 63.0f - P (kDescCompThreshold)) : 0.0f;
    H (kDescArcadeCompression, compression);
    mfPrevArcadeCompression[c] = compression;
    A (kDescArcadeCompression, compression);
    A (kDescCompThreshold, (42.0f - 35.0f * compression) / 63.0f);
    A (kDescCompRatio, (117.0f * compression + 10.0f) / 127.0f);
    A (kDescCompAttack, ((1.0f - compression) * 20.0f + 37.0f) / 127.0f);

    if (63.0f * P (kDescCompMakeUp) > 36.0f)
        setHostAndAudio (kDescCompMakeUp, 36.0f / 63.0f);

    // The Arcade level keeps the channel as loud as its fader made it.
    const double p = P (kDescArcadePowerAmp);
    const double t = P (kDescArcadeContour);
    const int faderStep = juce::jlimit (0, kNumSteps - 1, roundHalfEven (127.0 * P (kDescChannelVolume)));
    const double level = gStepTableLevelDb[faderStep] + 0.2 * 30.0 * p + 0.15 * 40.0 * (t - 0.5) +
                         (p != 0.0 ? 2.0 : 0.0) + (P (kDescArcadeDestroy) == 1.0f ? 1.0 : 0.0) +
                         3.0 * P (kDescArcadeHarmonics);
    setHostAndAudio (kDescArcadeLevel, (float)findParameterStep (kDescArcadeLevel, level) / 127.0f);

    // The fixed set-up: microphone on, solo off, presence and depth full,
    // pentode, front position, no Phasmir, fully wet, equaliser on with the
    // low cut at its lowest step and only bands 1 and 5 on, gains 0, 2, 3
    // and 4 at 0 dB, exciter on, compressor on when there is compression,
    // release at step 107, reverb on.
    const std::pair<int, float> setUp[] = {
        {kDescMikingOnOff, 1.0f},
        {kDescChannelSolo, 0.0f},
        {kDescPowerAmpPresence, 1.0f},
        {kDescPowerAmpDepth, 1.0f},
        {kDescPowerAmpCharacter, 1.0f},
        {kDescMikingFrontBack, 0.0f},
        {kDescMikingPhasmir, 0.0f},
        {kDescMikingDryWet, 1.0f},
        {kDescEqOnOff, 1.0f},
        {kDescEqFreq0, 0.0f},
        {kDescEqGain0, 0.5f},
        {kDescEqGain0 + 2, 0.5f},
        {kDescEqGain0 + 3, 0.5f},
        {kDescEqGain0 + 4, 0.5f},
        {kDescEqBandOn0 + 1, 1.0f},
        {kDescEqBandOn0 + 5, 1.0f},
        {kDescEqBandOn0, 0.0f},
        {kDescEqBandOn0 + 2, 0.0f},
        {kDescEqBandOn0 + 3, 0.0f},
        {kDescEqBandOn0 + 4, 0.0f},
        {kDescExciterOnOff, 1.0f},
        {kDescCompOnOff, P (kDescArcadeCompression) != 0.0f ? 1.0f : 0.0f},
        {kDescCompRelease, 107.0f / 127.0f},
        {kDescReverbOnOff, 1.0f},
    };
    for (const auto& [d, value] : setUp)
        A (d, value);

    // The custom room has no Arcade control: "Studio A" stands in, unheard
    // until the full simulation's own reverb hears of it.
    if (P (kDescReverbRoom) >= 8.0f / 9.0f)
        H (kDescReverbRoom, 0.0f);

    // Guitar or not: a user impulse (type 2) or no item at all counts as bass,
    // and the host value stays within 0 to 1.
    H (kDescArcadeInstrument, getCabSelected (c).instrumentType == 0 ? 0.0f : 1.0f);
    applyArcadeInstrument (c, P (kDescArcadeInstrument) == 0.0f);
}

//==============================================================================
// Editing channels: a pair reset, the clipboard, copies and the links.
void VandrelProcess::resetChannelPair (int pair)
{
    if (!juce::isPositiveAndBelow (pair, kNumPairs))
        return;
    const int even = 2 * pair, odd = even + 1;
    for (int d = kDescPowerAmpOnOff; d <= kDescChannelPan; ++d)
    {
        for (const int c : {even, odd})
        {
            // Under the link, every amplifier keeps the settings all share.
            const bool shared = mbPowerAmpLinked && pair > 0 && kPowerAmpDescriptors.contains (d);
            const float value = shared ? getParameter (hostIndexOf (c - 2, d)) : defaultHostValue (hostIndexOf (c, d));
            applyParameterValue (hostIndexOf (c, d), value);
        }
    }
    const juce::ScopedLock lock (getCallbackLock());
    for (const int c : {even, odd})
        if (auto* engine = mpSimulation[(size_t)c].get())
            engine->selectCabinetFromParameter();
}

void VandrelProcess::copyChannelToClipboard (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;
    for (int i = 0; i < kParamsPerChannel; ++i)
        mfClipboardParam[i] = getParameter (hostIndexOf (c, kNumGlobalParams + i));
    copyUserImpulses (c, kClipboardSlot);
    mCabSelected[kClipboardSlot] = mCabSelected[c];
    mChannelCabinet[kClipboardSlot] = mChannelCabinet[c];
}

void VandrelProcess::pasteChannel (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;
    copyUserImpulses (kClipboardSlot, c);
    for (int i = 0; i < kParamsPerChannel; ++i)
        applyParameterValue (hostIndexOf (c, kNumGlobalParams + i), mfClipboardParam[i]);
    takeBrowserItemOf (kClipboardSlot, c);
}

void VandrelProcess::copyChannelSettings (int source, int destination, bool keepMixer)
{
    if (!juce::isPositiveAndBelow (source, kMaxChannels) || !juce::isPositiveAndBelow (destination, kMaxChannels))
        return;
    copyUserImpulses (source, destination);
    for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
    {
        if (keepMixer && (d == kDescChannelVolume || d == kDescChannelPan))
            continue;
        applyParameterValue (hostIndexOf (destination, d), getParameter (hostIndexOf (source, d)));
    }
    takeBrowserItemOf (source, destination);
}

void VandrelProcess::takeBrowserItemOf (int source, int destination)
{
    setCabSelected (mCabSelected[source], destination);
    // A store cabinet is in neither the catalogue nor the channel's user
    // impulses, so no cabinet value names it: its record goes over as well.
    if (mCabSelected[destination].location == 1)
    {
        mChannelCabinet[destination] = mChannelCabinet[source];
        updateMicSlots (destination);
    }
}

void VandrelProcess::copyUserImpulses (int source, int destination)
{
    if (!juce::isPositiveAndBelow (source, kNumCabinetSlots) ||
        !juce::isPositiveAndBelow (destination, kNumCabinetSlots))
        return;
    const juce::ScopedLock lock (mCatalogueLock);
    mUserImpulses[destination] = mUserImpulses[source];
}

void VandrelProcess::syncLinkedPair (int pair, int changedChannel)
{
    if (!isPairLinked (pair))
        return;
    if (changedChannel / 2 == pair && changedChannel >= 0)
        copyChannelSettings (changedChannel, changedChannel % 2 != 0 ? changedChannel - 1 : changedChannel + 1, true);
    else
        copyChannelSettings (2 * pair, 2 * pair + 1, true);
}

bool VandrelProcess::isPairLinked (int pair) const
{
    return mbPairLinked != nullptr && juce::isPositiveAndBelow (pair, kNumPairs) && mbPairLinked[(size_t)pair];
}

void VandrelProcess::setPairLinked (int pair, bool linked)
{
    if (mbPairLinked != nullptr && juce::isPositiveAndBelow (pair, kNumPairs))
        mbPairLinked[(size_t)pair] = linked;
}

void VandrelProcess::setPowerAmpLink (bool linked, bool resend)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        mbPowerAmpLinked = linked;
        updateSpectraSourceChannels();
    }
    if (!linked || !resend)
        return;
    // Sent again through the host, so every channel takes them and the host records them.
    const int selected = juce::jlimit (0, kMaxChannels - 1, miSelectedChannel.load());
    for (int d = kPowerAmpDescriptors.first; d <= kPowerAmpDescriptors.last; ++d)
        setParameterThroughHost (hostIndexOf (selected, d), getParameter (hostIndexOf (selected, d)));
}
