/*
 * Runs one channel's impulse computation on a worker thread and hands each finished result to the
 * receiver. Setters only change mFields; postRequest snapshots those fields into a queue of at
 * most one, and run takes the snapshot, computes it and delivers a message. mRequestMutex guards
 * the fields, queue and reload count, while mbRequestWaiting is also polled without the lock to
 * cut a computation short. mComputation has no lock of its own, so it is reconfigured only while
 * the worker is stopped, which is why changing the FFT size means stop, configure, start.
 */
#include "cabinets/ImpulseThread.h"

#include <algorithm>
#include <exception>

#include "core/EventLoopCaller.h"
#include "core/Logging.h"

// Only the pointer is atomic. The object behind it is not owned here and has to outlive the
// computations that use it.
std::atomic<const BuiltInCabinetSource*> gpBuiltInCabinetSource{nullptr};

ImpulseThread::ImpulseThread (juce::MessageListener& receiver, std::function<double()> hostSampleRate,
                              const juce::String& name, const BuiltInCabinetSource* builtIns, SharedBankCache* cache)
    : juce::Thread (name), mReceiver (receiver), mHostSampleRate (std::move (hostSampleRate)), mpBuiltIns (builtIns),
      mComputation (builtIns, cache, false)
{
    // The queue never holds more than one request, so this one allocation serves every later post.
    mRequests.reserve (1);
}

ImpulseThread::ImpulseThread (PreviewMode, juce::MessageListener& receiver, std::function<double()> hostSampleRate,
                              const juce::String& name)
    : juce::Thread (name), mReceiver (receiver), mHostSampleRate (std::move (hostSampleRate)), mpBuiltIns (nullptr),
      mComputation (nullptr, nullptr, false), mbPreview (true)
{
    // Set before the thread can start, because the worker uses mComputation without a lock.
    mComputation.setPreviewLoading (true);
    mRequests.reserve (1);
}

ImpulseThread::~ImpulseThread()
{
    // The worker uses this object's members, so it has to be gone before they are destroyed.
    stop();
}

//==============================================================================
void ImpulseThread::setMicrophone (int slot)
{
    // Changes the shared fields only; a computation already queued or running keeps the value
    // copied when it was posted.
    storeField (&ImpulseRequest::miMicrophone, slot);
}

int ImpulseThread::getMicrophone() const
{
    return loadField (&ImpulseRequest::miMicrophone);
}

void ImpulseThread::setFrontBack (int position)
{
    storeField (&ImpulseRequest::miPosition, position);
}

int ImpulseThread::getFrontBack() const
{
    return loadField (&ImpulseRequest::miPosition);
}

void ImpulseThread::setDistance (float value)
{
    storeField (&ImpulseRequest::mfDistance, value);
}

float ImpulseThread::getDistance() const
{
    return loadField (&ImpulseRequest::mfDistance);
}

void ImpulseThread::setCenter (float value)
{
    storeField (&ImpulseRequest::mfCenter, value);
}

float ImpulseThread::getCenter() const
{
    return loadField (&ImpulseRequest::mfCenter);
}

void ImpulseThread::setPhasmir (float value)
{
    storeField (&ImpulseRequest::mfPhasmir, value);
}

float ImpulseThread::getPhasmir() const
{
    return loadField (&ImpulseRequest::mfPhasmir);
}

void ImpulseThread::setChanged (bool changed)
{
    storeField (&ImpulseRequest::mbParametersChanged, changed);
}

bool ImpulseThread::isChanged() const
{
    return loadField (&ImpulseRequest::mbParametersChanged);
}

void ImpulseThread::setOverload (float x)
{
    // Locks directly instead of using storeField, because the overload and the kernel gains
    // derived from it must change together under one lock.
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    mFields.setOverload (x);
}

float ImpulseThread::getOverload() const
{
    return loadField (&ImpulseRequest::mfOverload);
}

float ImpulseThread::getKernelGain (int kernel) const
{
    // An index outside the gain array reads as gain 0 rather than past its end.
    if (kernel < 0 || kernel >= ImpulseRequest::kNumKernels)
        return 0.0f;
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    return mFields.mfKernelGains[kernel];
}

void ImpulseThread::setCabinet (const CabinetDescription& cabinet)
{
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    mFields.mCabinet = cabinet;
}

CabinetDescription ImpulseThread::getCabinet() const
{
    return loadField (&ImpulseRequest::mCabinet);
}

juce::String ImpulseThread::getCabinetName() const
{
    // Taking the lock here copies just the name; going through getCabinet would copy the whole
    // description.
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    return mFields.mCabinet.CabName;
}

void ImpulseThread::requestReload()
{
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    // Nothing in this class resets this flag, so each request posted from now on carries it.
    mFields.mbCabinetChanged = true;
}

bool ImpulseThread::isCabinetChanged() const
{
    return loadField (&ImpulseRequest::mbCabinetChanged);
}

void ImpulseThread::forceReload()
{
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    mFields.mbReload = true;
    // The flag alone cannot tell one forced reload from two. The count lets clearConsumedReload
    // see that another was forced after a request was posted.
    ++muForcedReloads;
}

bool ImpulseThread::isReloadForced() const
{
    return loadField (&ImpulseRequest::mbReload);
}

//==============================================================================
void ImpulseThread::postRequest()
{
    // Read on the caller's thread, where the preparation that sets the rate runs.
    const double hostSampleRate = mHostSampleRate != nullptr ? mHostSampleRate() : 0.0;

    const std::lock_guard<std::mutex> lock (mRequestMutex);
    // The newest post wins: a request the worker has not taken yet is dropped, and its settings
    // are superseded by the current fields.
    mRequests.clear();
    mRequests.push_back ({mFields, hostSampleRate, muForcedReloads});
    // The check sums start from zero in the queued copy only; mFields is left as it is.
    mRequests.back().request.miSumA = 0;
    mRequests.back().request.miSumB = 0;
    // Also reaches a computation already under way, which polls this flag and gives up in favour
    // of the new request.
    mbRequestWaiting = true;
    mRequestCondition.notify_one();
}

void ImpulseThread::setFftSize (int fftSize)
{
    // The worker must have left before startAtFftSize touches mComputation.
    stop();
    startAtFftSize (fftSize);
}

bool ImpulseThread::setFftSizeWithin (int fftSize, int timeoutMs)
{
    // On a time-out nothing is reconfigured, as the worker may still be using mComputation. The
    // exit signal stands, so the thread still ends and stays stopped until a later call starts it.
    if (!stopWithin (timeoutMs))
        return false;
    startAtFftSize (fftSize);
    return true;
}

void ImpulseThread::startAtFftSize (int fftSize)
{
    mComputation.setFftSize (fftSize);
    mComputation.prepareResampler (mHostSampleRate != nullptr ? mHostSampleRate() : 0.0);
    // Read back rather than copied from the argument, since a size the computation rejects leaves
    // 0 here.
    miFftSize = mComputation.getFftSize();
    startThread (mbPreview ? juce::Thread::Priority::low : juce::Thread::Priority::normal);
}

bool ImpulseThread::stop (int timeoutMs)
{
    {
        const std::lock_guard<std::mutex> lock (mRequestMutex);
        signalThreadShouldExit();
        // Makes a running computation stop and its result count as stale. The flag may stay set
        // after the thread ends; run waits on the queue, not on this flag, so that alone starts no
        // computation.
        mbRequestWaiting = true;
        mRequestCondition.notify_all();
    }
    // Waits with the lock released: the worker needs mRequestMutex to wake from its wait, so
    // holding it here would block both threads.
    return stopWorkerThread (*this, timeoutMs);
}

bool ImpulseThread::stopWithin (int timeoutMs)
{
    {
        const std::lock_guard<std::mutex> lock (mRequestMutex);
        signalThreadShouldExit();
        mbRequestWaiting = true;
        mRequestCondition.notify_all();
    }
    return waitForThreadToExit (timeoutMs);
}

//==============================================================================
void ImpulseThread::run()
{
    writeLog (gsLogText, 1, "ImpulseThread :: run");

    while (!threadShouldExit())
    {
        PendingRequest pending;
        {
            std::unique_lock<std::mutex> lock (mRequestMutex);
            // The predicate is tested under the lock that posts and stops also take, so a wake-up
            // cannot slip in between the test and the sleep. A request queued before the thread
            // started is found at once.
            mRequestCondition.wait (lock, [this] { return !mRequests.empty() || threadShouldExit(); });
            // On exit a queued request stays for the next start.
            if (threadShouldExit() || mRequests.empty())
                continue;
            pending = std::move (mRequests.front());
            mRequests.clear();
            // Cleared in the same locked step that takes the request. Clearing it later could wipe
            // out the mark of a newer post, and the outdated computation would run on and deliver.
            mbRequestWaiting = false;
        }

        // Remembered now because the computation may clear the flag in pending.request.
        const bool reloadWasForced = pending.request.mbReload;
        bool loadFailed = true;
        const auto outcome = compute (pending, loadFailed);
        clearConsumedReload (pending, reloadWasForced);
        if (outcome == ImpulseComputation::Outcome::stopped)
            continue; // a newer request or a stop: the buffers are half done

        // Built from the worker's own buffers before the lock is taken, so a
        // post waits only for the engine's copy.
        const juce::Message::Ptr message = makeImpulseReadyMessage (pending.request.mCabinet, loadFailed);

        // Held through handleMessage, so no post or stop can come between the staleness test and
        // the delivery. The mutex is not recursive: a receiver that calls an accessor of this
        // class from handleMessage would deadlock.
        const std::lock_guard<std::mutex> lock (mRequestMutex);
        // A request posted or a stop begun since this one was taken makes
        // the result stale.
        if (!mbRequestWaiting && !threadShouldExit())
            mReceiver.handleMessage (*message);
    }

    writeLog (gsLogText, 1, "exit ImpulseThread :: run");
}

void ImpulseThread::clearConsumedReload (const PendingRequest& pending, bool reloadWasForced)
{
    // The loader clears the request's copy once it has read the cabinet; a
    // computation stopped before its load keeps the flag for the next one.
    if (!reloadWasForced || pending.request.mbReload)
        return;
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    // If the request was posted at count 3 and another reload was forced meanwhile, the count is
    // now 4 and the flag stays set for the next request.
    if (muForcedReloads == pending.forcedReloads)
        mFields.mbReload = false;
}

ImpulseComputation::Outcome ImpulseThread::compute (PendingRequest& pending, bool& loadFailed)
{
    // Looked up for each computation, so a source published after this thread was built is still
    // picked up. A thread given its own source skips this.
    if (mpBuiltIns == nullptr)
        mComputation.getBank().setBuiltInCabinets (gpBuiltInCabinetSource.load());

    ImpulseComputation::FlagStopCheck stopCheck (mbRequestWaiting, this);
    // Stays at this value if computeImpulse throws, so run treats the exception as a failed load
    // to deliver, not as a stop.
    auto outcome = ImpulseComputation::Outcome::loadFailed;
    try
    {
        outcome = mComputation.computeImpulse (pending.request, pending.hostSampleRate, &stopCheck);
        loadFailed = mComputation.isLoadFailed();
    }
    catch (const std::exception& e)
    {
        // Out of memory while reading a cabinet, say: the channel is marked
        // unavailable rather than left waiting for an impulse.
        writeLogAlways (gsLogText, "ImpulseThread :: computation failed: %s", e.what());
        loadFailed = true;
    }
    mbLoadFailed = loadFailed;
    return outcome;
}

juce::Message::Ptr ImpulseThread::makeImpulseReadyMessage (const CabinetDescription& cabinet, bool loadFailed)
{
    auto* message = new ImpulseReadyMessage (miFftSize, cabinet, loadFailed);
    // Takes ownership at once, so the message is freed if a later allocation throws; the raw
    // pointer remains for access to the derived type's members.
    const juce::Message::Ptr owner (message);

    if (const float* kernel0 = mComputation.getFinalKernel (0))
        message->mImpulse.assign (kernel0, kernel0 + ImpulseReadyMessage::kImpulseLength);
    else
        message->mImpulse.assign (ImpulseReadyMessage::kImpulseLength, 0.0f);

    // The spectra are transformed straight into the message: the thread
    // keeps only the final kernels, which make the same spectra again. The
    // preview's failed load is heard as silence.
    const bool silent = mbPreview && loadFailed;
    if (silent)
        std::fill (message->mImpulse.begin(), message->mImpulse.end(), 0.0f);
    const int numSpectra = mComputation.getNumSpectra();
    for (int k = 0; k < ImpulseReadyMessage::kNumKernels; ++k)
    {
        auto& spectra = message->mKernelSpectra[k];
        spectra.resize ((size_t)numSpectra);
        for (int i = 0; i < numSpectra; ++i)
        {
            auto& spectrum = spectra[(size_t)i];
            // Each size doubles the one before, so index 2 gets four times kMinSize floats. The
            // zero fill is what a silent preview delivers, as the transform is then skipped.
            spectrum.assign ((size_t)(FftSetBySize::kMinSize << i), 0.0f);
            if (!silent)
                mComputation.transformKernelInto (k, i, spectrum.data());
        }
    }
    return owner;
}
