// The background worker of one channel's convolution engine: the engine
// writes its cabinet and microphone settings into the request fields and posts
// a request; the thread computes the three kernels and hands them back as an
// ImpulseReadyMessage through VandrelSimulationHP::handleMessage, on its own
// thread, while holding its request lock. A new request replaces a waiting one.
//
// This form holds the request fields, the request list and the thread's
// lifecycle; it takes requests and computes nothing yet.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "cabinets/CabinetDescription.h"
#include "cabinets/ImpulseRequest.h"

class VandrelSimulationHP;

class ImpulseThread : public juce::Thread
{
public:
    static constexpr int kStopTimeoutMs = 400;

    // Built, not started: setFftSize starts it.
    ImpulseThread (VandrelSimulationHP* owner, const juce::String& name);
    ~ImpulseThread() override;

    void run() override;

    //==============================================================================
    // Request fields, written by the engine before postRequest.
    void setMicrophone (int slot) { mFields.miMicrophone = slot; }
    int getMicrophone() const { return mFields.miMicrophone; }
    void setFrontBack (int position) { mFields.miPosition = position; }
    int getFrontBack() const { return mFields.miPosition; }
    void setDistance (float value) { mFields.mfDistance = value; }
    float getDistance() const { return mFields.mfDistance; }
    void setCenter (float value) { mFields.mfCenter = value; }
    float getCenter() const { return mFields.mfCenter; }
    void setPhasmir (float value) { mFields.mfPhasmir = value; }
    float getPhasmir() const { return mFields.mfPhasmir; }
    // Stores x and the kernel gains 1, 2x, 2x.
    void setOverload (float x) { mFields.setOverload (x); }
    float getOverload() const { return mFields.mfOverload; }
    float getKernelGain (int kernel) const;
    void setChanged (bool changed) { mFields.mbParametersChanged = changed; }
    bool isChanged() const { return mFields.mbParametersChanged; }
    void setCabinet (const CabinetDescription& cabinet) { mFields.mCabinet = cabinet; }
    CabinetDescription getCabinet() const { return mFields.mCabinet; }
    const juce::String& getCabinetName() const { return mFields.mCabinet.CabName; }
    void requestReload() { mFields.mbCabinetChanged = true; }
    bool isCabinetChanged() const { return mFields.mbCabinetChanged; }
    void forceReload() { mFields.mbReload = true; }
    bool isReloadForced() const { return mFields.mbReload; }

    // Queues one computation from the current fields, replacing a waiting one.
    void postRequest();

    // Stops the thread, takes the new FFT size (a power of two of at least
    // 2048) and starts the thread again.
    void setFftSize (int fftSize);
    int getFftSize() const { return miFftSize; }

    // Tells the thread to end, so a computation under way delivers nothing,
    // and waits up to timeoutMs for it (the framework kills it after that).
    // True when the thread ended in time or was not running.
    bool stop (int timeoutMs = kStopTimeoutMs);

    bool isLoadFailed() const { return mbLoadFailed; }

private:
    VandrelSimulationHP* mpOwner;
    ImpulseRequest mFields;

    std::mutex mRequestMutex;
    std::condition_variable mRequestCondition;
    std::vector<ImpulseRequest> mRequests; // at most one
    std::atomic<bool> mbRequestWaiting{false};

    int miFftSize = 0;
    bool mbLoadFailed = true;

    JUCE_DECLARE_NON_COPYABLE (ImpulseThread)
};
