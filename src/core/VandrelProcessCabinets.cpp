// Cabinet choices: the processor's copy of the catalogue, the channels'
// browser selections and microphone slots, and the cabinet a "Miking Cabinet"
// value selects, with the choices deferred to the message thread.
#include "core/VandrelProcess.h"

#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "core/Logging.h"
#include "core/StoredPaths.h"
#include "dsp/VandrelSimulationHP.h"

#include <algorithm>
#include <array>
#include <cmath>

//==============================================================================
void VandrelProcess::copyCabinetCatalogue()
{
    // The copy is made outside the locks and swapped in under them: parameter
    // calls on host threads and the audio thread read the processor's copy.
    auto copy = gOfficialCabinets;
    {
        const juce::ScopedLock audioLock (getCallbackLock());
        const juce::ScopedLock catalogueLock (mCatalogueLock);
        mOfficialCabinets.swapWith (copy);
        miNumOfficialCabinets = giNumOfficialCabinets;
    }
}

void VandrelProcess::followCabinetCatalogue()
{
    struct Choice
    {
        int index = -1; // the channel's cabinet index before the new catalogue
        bool official = false;
        juce::String name; // an installed cabinet's name
    };
    std::array<Choice, kMaxChannels> choices;
    int oldCount = 0;
    {
        const juce::ScopedLock lock (mCatalogueLock);
        oldCount = miNumOfficialCabinets;
    }
    for (int c = 0; c < kMaxChannels; ++c)
    {
        auto& choice = choices[(size_t)c];
        const int index = cabinetIndexFromValue (mfVandrelParam[hostIndexOf (c, kDescMikingCabinet)]);
        if (visitCabinetRecord (c, index,
                                [&choice] (const CabinetDescription& record, bool official)
                                {
                                    choice.official = official;
                                    choice.name = record.CabName;
                                }))
            choice.index = index;
    }

    copyCabinetCatalogue();

    for (int c = 0; c < kMaxChannels; ++c)
    {
        const auto& choice = choices[(size_t)c];
        if (choice.index < 0)
            continue;
        int index = -1;
        {
            const juce::ScopedLock lock (mCatalogueLock);
            if (choice.official)
            {
                for (int i = 0; i < juce::jmin (miNumOfficialCabinets, mOfficialCabinets.size()) && index < 0; ++i)
                    if (mOfficialCabinets.getReference (i).CabName == choice.name)
                        index = i;
            }
            else
            {
                index = miNumOfficialCabinets + (choice.index - oldCount);
            }
        }
        if (index < 0)
        {
            writeLog (gsLogText, 1, "Cabinet of channel %d left the catalogue: %s", c + 1, choice.name.toRawUTF8());
            continue;
        }
        if (index != choice.index)
            setParameterThroughHost (hostIndexOf (c, kDescMikingCabinet), (float)index * 0.001f);
    }
}

void VandrelProcess::findCabSelectedToLoad (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;

    const int index = cabinetIndexFromValue (getParameter (hostIndexOf (c, kDescMikingCabinet)));
    auto view = mFilterThread.lockResults();

    if (mFilterThread.getPassState() == 2 && !view.mpAllItems->isEmpty())
    {
        for (const auto& item : *view.mpAllItems)
        {
            if (item.location != 0 || item.catalogueIndex != index)
                continue;
            if (mbArcadeMode && !item.isCabinet)
                continue;
            setCabSelected (item, c);
            return;
        }
    }

    CabinetListItem item;
    item.valid = true;
    item.location = 0;
    item.catalogueIndex = index;
    item.isCabinet = false;
    item.instrumentType = 2;
    visitCabinetRecord (c, index,
                        [&item] (const CabinetDescription& cabinet, bool official)
                        {
                            item.name = cabinet.CabName;
                            if (!official)
                            {
                                item.path = cabinet.CabPath;
                                return;
                            }
                            item.isCabinet = true;
                            item.sizeIndex = cabinet.CabSize;
                            item.sizeLabel = juce::isPositiveAndBelow (cabinet.CabSize, 30)
                                                 ? juce::String (gCabinetSizeNames[cabinet.CabSize])
                                                 : juce::String();
                            item.instrumentType = cabinet.CabType;
                            item.description = cabinet.CabDsc;
                            item.studio = cabinet.Studio;
                            item.categories = cabinet.CabCatgs;
                        });
    setCabSelected (item, c);
}

void VandrelProcess::setCabSelected (const CabinetListItem& item, int c)
{
    if (c == -1)
        c = miSelectedChannel;
    if (juce::isPositiveAndBelow (c, kNumCabinetSlots))
        mCabSelected[c] = item;
}

CabinetListItem VandrelProcess::getCabSelected (int c) const
{
    if (c == -1)
        c = miSelectedChannel;
    // Copied under the lock it is written under: a host thread's conversion or
    // preset save may read while the message thread renames the selection.
    auto view = const_cast<FilterThread&> (mFilterThread).lockResults();
    return juce::isPositiveAndBelow (c, kMaxChannels) ? mCabSelected[c] : mCabSelected[0];
}

void VandrelProcess::fillMicSlots (int c, const CabinetDescription& record)
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots))
        return;
    // Built outside the lock and swapped in: a reader copies a name while it
    // holds the lock, and neither side allocates there.
    MicSlotInfo slots[kCabNumMicSlots];
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
    {
        auto& info = slots[slot];
        info.id = record.getMicId (slot);
        info.imageIndex = record.getMicPictureIndex (slot);
        info.name = info.shortName = record.getMicName (slot);
    }
    const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
        std::swap (mMicSlots[c][slot], slots[slot]);
}

void VandrelProcess::updateCabInfo (int c, const CabinetDescription& record)
{
    if (record.CabType == kCabTypeGuitar || record.CabType == kCabTypeBass)
        fillMicSlots (c, record);
    postMicSlotsChanged (c);
}

void VandrelProcess::postMicSlotsChanged (int c)
{
    if (hasEditorFrame() && c == miSelectedChannel)
        mEventHandler.postEvent (kEventMicSlotsChanged, -1);
}

MicSlotInfo VandrelProcess::getMicSlot (int c, int slot) const
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots) || !juce::isPositiveAndBelow (slot, kCabNumMicSlots))
        return {};
    const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
    return mMicSlots[c][slot];
}

bool VandrelProcess::isCabinetChoiceDeferredOnThisThread()
{
    return !juce::MessageManager::existsAndIsCurrentThread() && !ScopedLoadingFlag::isLoadingOnThisThread();
}

void VandrelProcess::applyDeferredCabinetChoices()
{
    const std::uint32_t channels = muDeferredCabinetChannels.exchange (0);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        if ((channels & (1u << c)) == 0 || c >= miNumChannels)
            continue;
        const float value = mfAudioParam[c][kDescMikingCabinet];
        {
            const juce::ScopedLock lock (getCallbackLock());
            applyCabinetValue (c, value);
        }
        selectCabinetItemForValue (c, value);
    }
}

void VandrelProcess::postDeferredImpulseRequests()
{
    applyDeferredCabinetChoices();

    // Under the callback lock, as every miking change is handed to a channel.
    const juce::ScopedLock lock (getCallbackLock());
    for (auto& engine : mpSimulation)
        if (engine != nullptr)
            engine->postDeferredImpulseRequest();
}

juce::String VandrelProcess::getCabinetNameForIndex (int c, int index) const
{
    juce::String name;
    visitCabinetRecord (c, index, [&name] (const CabinetDescription& record, bool) { name = record.CabName; });
    return name;
}

void VandrelProcess::applyCabinetValue (int channel, float value)
{
    const auto c = (size_t)channel;
    auto* engine = mpSimulation[c].get();
    juce::String path, name;
    bool official = false;
    visitCabinetRecord (channel, cabinetIndexFromValue (value),
                        [&] (const CabinetDescription& record, bool isOfficial)
                        {
                            official = isOfficial;
                            path = record.CabPath;
                            if (isOfficial)
                                name = record.CabName;
                        });

    // An installed cabinet already applied is not loaded again; the built-in
    // ones and user impulses always are.
    const bool builtIn = name == kBuiltInCabinetCaldora || name == kBuiltInCabinetMorvenna;
    if (!official || path != msAppliedCabinetPath[c] || builtIn)
    {
        msAppliedCabinetPath[c] = path;
        if (engine != nullptr && engine->selectCabinetFromParameter())
            engine->reloadImpulse();
    }
}

void VandrelProcess::selectCabinetItemForValue (int channel, float value)
{
    const auto c = (size_t)channel;
    const int index = cabinetIndexFromValue (value);
    bool official = false;
    CabinetListItem user;
    const bool found = visitCabinetRecord (channel, index,
                                           [&] (const CabinetDescription& record, bool isOfficial)
                                           {
                                               official = isOfficial;
                                               user.path = record.CabPath;
                                           });

    // The selection is written under the browser's results lock (the filter
    // thread's listener renames it on the message thread), so it is compared
    // under the same lock.
    auto view = mFilterThread.lockResults();

    // A user impulse chosen through its value is the channel's selection, as
    // when it is chosen from the menu, so that the state chunk stores its path.
    if (found && !official && user.path != mCabSelected[c].path)
    {
        user.valid = true;
        user.name = storedpath::fileNameOf (user.path);
        user.isCabinet = false;
        user.instrumentType = 2;
        user.location = 0;
        user.catalogueIndex = index;
        user.favourite = false;
        setCabSelected (user, channel);
        return;
    }

    if (official && index != mCabSelected[c].catalogueIndex && view.mpAllItems != nullptr)
    {
        for (const auto& item : *view.mpAllItems)
        {
            if (item.catalogueIndex == index)
            {
                setCabSelected (item, channel);
                break;
            }
        }
    }
}

CabinetDescription VandrelProcess::getChannelCabinet (int c) const
{
    if (c == -1)
        c = miSelectedChannel;
    return juce::isPositiveAndBelow (c, kNumCabinetSlots) ? mChannelCabinet[c] : CabinetDescription();
}

juce::Array<CabinetDescription> VandrelProcess::getUserImpulses (int c) const
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots))
        return {};
    const juce::ScopedLock lock (mCatalogueLock);
    return mUserImpulses[c];
}

const int* VandrelProcess::getImpulseDisplay()
{
    // Only user impulses are drawn.
    const int s = miSelectedChannel;
    if (mpImpulseDisplay == nullptr || !juce::isPositiveAndBelow (s, kMaxChannels) || mCabSelected[s].isCabinet)
        return nullptr;
    const auto* engine = mpSimulation[(size_t)s].get();
    if (engine == nullptr)
        return nullptr;
    const std::vector<float> impulse = engine->getImpulse();
    if (impulse.empty())
        return nullptr;

    // Scaled by the whole part of 1 / peak (an impulse louder than 1 draws
    // flat), positive samples upwards, that is to negative numbers; each point
    // the extreme of four samples, of the sign of the first.
    const size_t length = std::min (impulse.size(), (size_t)VandrelSimulationHP::kImpulseLength);
    float peak = 0.0f;
    for (size_t i = 0; i < length; ++i)
        peak = std::max (peak, std::fabs (impulse[i]));
    const double inverse = peak > 0.0f ? 1.0 / (double)peak : 0.0;
    const double scale = -73.0 * std::min (std::floor (inverse), 2147483647.0);
    for (int i = 0; i < kImpulseDisplayPoints; ++i)
    {
        const size_t first = 4 * (size_t)i;
        float v = first < length ? impulse[first] : 0.0f;
        const bool positive = v >= 0.0f;
        for (size_t j = first + 1; j < std::min (first + 4, length); ++j)
            v = positive ? std::max (v, impulse[j]) : std::min (v, impulse[j]);
        mpImpulseDisplay[(size_t)i] = (int)(scale * (double)v);
    }
    return mpImpulseDisplay.get();
}
