// The background worker of one channel's convolution engine. The engine writes
// its cabinet and microphone settings into the request fields and posts a
// request; the thread computes the three kernels (ImpulseComputation) and hands
// the result, an ImpulseReadyMessage, straight to the engine's handleMessage on
// its own thread, while holding its request lock.
//
// Only the newest request counts: a post replaces a request still waiting,
// and a post that arrives during a computation makes that computation stop at
// its next check without delivering anything.
//
// Threads: the request fields, the request list and the waiting-request flag
// belong to the request lock. The engine's callers (message thread, host
// threads) set and read the fields through the accessors below, each of which
// takes the lock, and postRequest copies them, together with the owner's host
// sample rate, under the same lock; the worker reads only that copy.
// Lock order: the engine's cabinet lock, then the request lock, then the
// engine's delivery lock, which the delivery takes while the request lock is
// held; nobody may hold the delivery lock while calling anything here.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "cabinets/CabinetDescription.h"
#include "cabinets/ImpulseComputation.h"
#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/ImpulseRequest.h"

// The built-in cabinets every impulse thread built without its own source
// loads from; set by the owner of the built-in banks before the first
// channel computes, read by the impulse threads at every computation.
extern std::atomic<const BuiltInCabinetSource*> gpBuiltInCabinetSource;

class ImpulseThread : public juce::Thread
{
public:
    static constexpr int kStopTimeoutMs = 400;

    // Results go to receiver.handleMessage (a channel engine's, or a tool's or
    // test's) and the host rate of each request is hostSampleRate(). builtIns
    // null: the process-wide gpBuiltInCabinetSource. cache: where unpacked
    // banks are shared, null for the process's. Built, not started:
    // setFftSize starts it.
    ImpulseThread (juce::MessageListener& receiver, std::function<double()> hostSampleRate, const juce::String& name,
                   const BuiltInCabinetSource* builtIns = nullptr, SharedBankCache* cache = nullptr);

    // Stops the thread (see stop), then frees everything with the queued request.
    ~ImpulseThread() override;

    void run() override;

    //==============================================================================
    // Request fields, written by the engine before postRequest; each call takes
    // the request lock.
    void setMicrophone (int slot);
    int getMicrophone() const;
    // 1 front, 0 back.
    void setFrontBack (int position);
    int getFrontBack() const;
    void setDistance (float value);
    float getDistance() const;
    void setCenter (float value);
    float getCenter() const;
    void setPhasmir (float value);
    float getPhasmir() const;
    // Stores x and the kernel gains 1, 2x, 2x.
    void setOverload (float x);
    float getOverload() const;
    float getKernelGain (int kernel) const;
    // The engine saw a change of cabinet or of a microphone setting.
    void setChanged (bool changed);
    bool isChanged() const;
    void setCabinet (const CabinetDescription& cabinet);
    CabinetDescription getCabinet() const;
    juce::String getCabinetName() const;
    // Every later computation consults the loader (which answers "unchanged"
    // for the cabinet it loaded last).
    void requestReload();
    bool isCabinetChanged() const;
    // The next computation that consults the loader reads the cabinet again,
    // even under the same name; the flag clears once one has (a reload forced
    // while that computation runs stays for the one after).
    void forceReload();
    bool isReloadForced() const;

    // Queues one computation from the current fields and the owner's current
    // host rate, replacing a waiting one, and wakes the thread. A request
    // posted while the thread is stopped waits for its next start.
    void postRequest();

    // Stops the thread, gives the kernels an FFT set for the sizes 2048 ..
    // fftSize (the spectra are transformed into each result), opens the rate converter
    // when the owner's host rate needs it (and lets go of it otherwise), and
    // starts the thread again. fftSize must be a power of two of at least 2048 (anything else
    // leaves no FFT size, and every result is then for size 0).
    void setFftSize (int fftSize);
    int getFftSize() const noexcept { return miFftSize; }
    // setFftSize that waits no longer than timeoutMs for the thread to stop:
    // false, with nothing changed, when it still runs (it leaves at its next
    // check, and a later call finds it gone).
    bool setFftSizeWithin (int fftSize, int timeoutMs);

    // Tells the thread to exit and marks a request as waiting, so a
    // computation under way stops at its next check and delivers nothing;
    // waits up to timeoutMs for it to end. A thread that misses the time-out
    // is logged ("Killed thread: <name>") and waited for until it has left: it
    // is never cancelled. True when it ended in time or was not running.
    bool stop (int timeoutMs = kStopTimeoutMs);
    // The same, but without waiting on after the time-out: false when the
    // thread still runs.
    bool stopWithin (int timeoutMs);

    // The load-failed flag of the last computation (true before the first).
    bool isLoadFailed() const noexcept { return mbLoadFailed; }
    // Final kernel 0 (2048 samples); only to be read while the thread is
    // stopped.
    const float* getImpulse() const noexcept { return mComputation.getFinalKernel (0); }
    // The unpacked bank the thread computes from (shared with every thread of
    // the same cabinet data); only to be read while the thread is stopped.
    const SharedImpulseBank* getSharedBank() const noexcept { return mComputation.getBank().getSharedBank(); }

protected:
    // The store preview's thread (PreviewImpulseThread): only a cabinet held
    // in memory is loaded, whole or not at all; a failed load delivers silent
    // kernels; it runs below the channels' threads.
    struct PreviewMode
    {
    };
    ImpulseThread (PreviewMode, juce::MessageListener& receiver, std::function<double()> hostSampleRate,
                   const juce::String& name);

private:
    // A queued computation and the host rate it is made for.
    struct PendingRequest
    {
        ImpulseRequest request;
        double hostSampleRate = 0.0;
        juce::uint32 forcedReloads = 0; // the count of forced reloads at posting
    };

    // A computation that has read its cabinet because a reload was forced
    // clears the flag, unless another reload was forced since it was posted.
    void clearConsumedReload (const PendingRequest& pending, bool reloadWasForced);

    // The new size into the stopped thread, which then starts.
    void startAtFftSize (int fftSize);
    ImpulseComputation::Outcome compute (PendingRequest& pending, bool& loadFailed);
    juce::Message::Ptr makeImpulseReadyMessage (const CabinetDescription& cabinet, bool loadFailed);

    juce::MessageListener& mReceiver;
    std::function<double()> mHostSampleRate;
    const BuiltInCabinetSource* mpBuiltIns;

    mutable std::mutex mRequestMutex;

    // A request field written or read under the request lock.
    template <typename T>
    void storeField (T ImpulseRequest::*field, T value)
    {
        const std::lock_guard<std::mutex> lock (mRequestMutex);
        mFields.*field = value;
    }
    template <typename T>
    T loadField (T ImpulseRequest::*field) const
    {
        const std::lock_guard<std::mutex> lock (mRequestMutex);
        return mFields.*field;
    }

    std::condition_variable mRequestCondition;
    ImpulseRequest mFields;                // guarded by mRequestMutex
    juce::uint32 muForcedReloads = 0;      // guarded by mRequestMutex
    std::vector<PendingRequest> mRequests; // guarded by mRequestMutex; at most one
    // Set by every post and by stop (under mRequestMutex), cleared when the
    // thread takes a request; the computation polls it without the lock.
    std::atomic<bool> mbRequestWaiting{false};

    // Touched by the worker only, and by setFftSize while it is stopped.
    ImpulseComputation mComputation;
    std::atomic<int> miFftSize{0};
    std::atomic<bool> mbLoadFailed{true};
    const bool mbPreview = false;

    JUCE_DECLARE_NON_COPYABLE (ImpulseThread)
};
