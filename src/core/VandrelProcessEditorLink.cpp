// What the processor tells the editors: impulse updates, mode switches, the
// workers' reports, and the timers that run on the message thread.
#include "core/VandrelProcess.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "dsp/VandrelSimulationHP.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/HttpRequest.h"
#include "network/InternetInfosThread.h"
#include "network/PreviewCabinetPackage.h"
#include "network/StoreVersions.h"
#include "ui/editor/MainInterface.h"

//==============================================================================
void VandrelProcess::addImpulseUpdatedListener (ImpulseUpdatedListener* listener)
{
    mImpulseUpdatedListeners.add (listener);
}

void VandrelProcess::removeImpulseUpdatedListener (ImpulseUpdatedListener* listener)
{
    mImpulseUpdatedListeners.remove (listener);
}

void VandrelProcess::callImpulseUpdatedListeners (int c)
{
    mImpulseUpdatedListeners.callInOrder ([c] (ImpulseUpdatedListener& listener) { listener.impulseUpdated (c); });
}

void VandrelProcess::setArcadeMode (bool on, bool force)
{
    if (on == mbArcadeMode && !force)
        return;
    setParameterThroughHost (kDescArcadeMode, on ? 1.0f : 0.0f);
    mbArcadeMode = on;
    convertChannelsForArcadeMode (on);
    requestEditorRebuild();
    saveConfig();
}

void VandrelProcess::loadVendariaCab (const juce::String& name, const juce::MemoryBlock& data, int c)
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots))
    {
        writeLogAlways (gsLogText, "loadVendariaCab: no channel %d", c);
        return;
    }
    if (name.isEmpty() || data.isEmpty())
        return;
    const bool preview = c == kPreviewChannel;
    // The same cabinet again is not reloaded, whatever the bytes.
    if (name == (preview ? mPreviewCabinet.CabName : mChannelCabinet[c].CabName))
        return;
    CabinetDescription record;
    if (!parsePreviewCabinetPackage (data, name, record))
        return; // logged by the parser; nothing changes

    if (preview)
    {
        mPreviewCabinet = record;
        if (auto* engine = mpPreviewSimulation.get())
            engine->setCabinet (mPreviewCabinet);
        fillMicSlots (c, mPreviewCabinet);
    }
    else
    {
        auto install = [this, &record] (int channel)
        {
            mChannelCabinet[channel] = record;
            if (auto* engine = mpSimulation[(size_t)channel].get())
                engine->setCabinet (mChannelCabinet[channel]);
            fillMicSlots (channel, mChannelCabinet[channel]);
        };
        install (c);
        if (isPairLinked (c / 2))
            install ((c & 1) != 0 ? c - 1 : c + 1);
    }
    if (hasEditorFrame())
        mEventHandler.postEvent (kEventCabinetDataReceived, c);
}

juce::AudioProcessorEditor* VandrelProcess::createEditor()
{
    auto* frame = new MainInterface (*this);
    mpMainInterface = frame;
    requestEditorRebuild();
    return frame;
}

void VandrelProcess::requestEditorRebuild()
{
    // State loads ask from host threads; the multi-timer may be started from any thread.
    if (mbEditorRebuildPending.exchange (true))
        return;
    startTimer (kEditorTimer, 100);
}

void VandrelProcess::requestEditorPage (bool store)
{
    if (store && isStorePageRefused (gInternetInfosThread.gsStoreMinimumVersion))
    {
        // The version is the server's raw reply.
        writeLogAlways (gsLogText, "The store needs version %s of the plug-in",
                        describeReplyForLog (gInternetInfosThread.gsStoreMinimumVersion, 40).toRawUTF8());
        miPendingCommand = kCommandStoreNeedsNewerVersion;
        store = false;
    }
    mbStorePageRequested = store;
    requestEditorRebuild();
}

void VandrelProcess::rebuildEditorContent()
{
    // With no frame, or while a page waits in a blocking modal loop, the
    // rebuild stays pending and the timer runs on: the page comes within
    // 100 ms of the next frame or of the loop's end.
    auto* frame = mpMainInterface.load();
    if (!mbEditorRebuildPending || frame == nullptr || miBlockingModalLoops > 0)
        return;
    // The timer stops before the flag clears: a request from a host thread in
    // between is answered by this rebuild, which reads the state after it,
    // and one after it starts the timer again.
    stopTimer (kEditorTimer);
    mbEditorRebuildPending = false;
    miShownPage = mbStorePageRequested ? 2 : (mbArcadeMode ? 1 : 0);
    frame->setContent (miShownPage);
}

void VandrelProcess::updateStatusChanged()
{
    mEventHandler.postEvent (kEventUpdateCheckFinished, -1);
}

// A finished preview download: the package goes to its channel when that
// channel still shows an online cabinet, or to the store preview when the
// store page is wanted.
void VandrelProcess::downloadThreadStatusChanged()
{
    auto* download = mpPreviewDownloadThread.get();
    if (download == nullptr || !download->mbDownloadOk.load())
        return;
    int channel = download->miChannel.load();
    if (channel < 0)
        channel = miSelectedChannel.load();
    if (!mbStorePageRequested.load())
    {
        const auto item = getCabSelected (channel >= kPreviewChannel ? 0 : channel);
        if (!item.valid || item.location != 1)
            return;
    }
    loadVendariaCab (download->msTargetName, download->mData, channel);
    juce::MouseCursor::hideWaitCursor();
}

void VandrelProcess::storeInfoChanged()
{
    if (gInternetInfosThread.threadShouldExit())
        return;
    {
        auto view = mFilterThread.lockResults();
        writeLogAlways (gsLogText, "IIS Status Arg1 = %i Arg2 = %i", 0, gInternetInfosThread.mbStoreInfoLoaded ? 1 : 0);
        mFilterThread.setOnlineCabinets (gInternetInfosThread.maStoreCabinetDescriptions);
        if (!gInternetInfosThread.maStoreCabinetDescriptions.isEmpty())
            mFilterThread.requestUpdate (false);
    }
    mEventHandler.postEvent (kEventStoreInfoLoaded, -1);

    // Lists loaded without the account's cabinets: refresh those too, so that
    // cabinets not yet on this computer get their information and are listed.
    if (gInternetInfosThread.mbStoreInfoLoaded &&
        !gInternetInfosThread.getQueuedActions().contains (InternetInfosThread::kActionOwnedCabinets))
        gInternetInfosThread.requestStoreRefresh();
}

void VandrelProcess::connectionStatusChanged()
{
    writeLogAlways (gsLogText, "CT status Arg1 = %i", gConnectThread.miStatus.load());

    // A reachable store fills the store lists, unless a run is already under way.
    if (gbServerReachable)
    {
        auto& store = gInternetInfosThread;
        if (store.giStoreInfoState == InternetInfosThread::kStateRunning)
            return;
        if (store.giStoreInfoState == InternetInfosThread::kStateFinished)
            store.clearActionList();
        store.addAction (InternetInfosThread::kActionProducts);
        store.addAction (InternetInfosThread::kActionCategories);
        store.addAction (InternetInfosThread::kActionPromotions);
        store.startIfIdle();
    }
    mEventHandler.postEvent (kEventConnectionChanged, -1);
}

void VandrelProcess::filterThreadUpdated (FilterThread* thread)
{
    if (thread == nullptr)
        return;

    auto view = thread->lockResults();
    if (!mbStorePageRequested && thread->getState() == 0)
    {
        for (int c = 0; c < miNumChannels; ++c)
        {
            for (const auto& item : *view.mpAllItems)
            {
                if (item.name == mCabSelected[c].name)
                {
                    setCabSelected (item, c);
                    break;
                }
            }
        }
    }
    if (hasEditorFrame())
        mEventHandler.postEvent (kEventBrowserListsRebuilt, -1);
}

void VandrelProcess::handleSyncEvent()
{
    mFilterThread.requestUpdate (true);
}

void VandrelProcess::timerCallback (int timerID)
{
    if (timerID == kChannelCleanupTimer)
    {
        deleteRemovedChannels();
        return;
    }

    if (timerID == kParameterTraceTimer)
    {
        writeQueuedParameterTraces();
        return;
    }

    if (timerID == kDeferredImpulseTimer)
    {
        postDeferredImpulseRequests();
        return;
    }

    if (timerID == kEditorTimer)
        rebuildEditorContent();
}
