#include "dsp/VandrelSimulationHP.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <immintrin.h>
#include <xmmintrin.h>
#endif

#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/ImpulseThread.h"
#include "core/Logging.h"
#include "core/SharedHelpers.h"
#include "dsp/ChannelHost.h"
#include "dsp/ConvolutionScratch.h"
#include "dsp/SpectrumProducts.h"

namespace
{
constexpr int kTail = VandrelSimulationHP::kImpulseLength;

// The Overload path's input flush: tiny non-zero samples (|x| <= 1e-12)
// become 0, NaN stays. Inline twin of flushDenormal.
inline float flushTiny (float x) noexcept
{
    return (x != 0.0f && std::fabs (x) <= 1e-12f) ? 0.0f : x;
}

// out[t] = flush (inv[t]) + previous[t + shift] for t < 1792, and
// out[t] = flush (inv[t]) for 1792 <= t < n + 1792. out may be previous
// (reading ahead of the write position keeps that safe).
void overlapAdd_fpu (const float* inv, const float* previous, float* out, int shift, int n) noexcept
{
    for (int t = 0; t < kTail; ++t)
        out[t] = subnormalOrNanFlushed (inv[t]) + previous[t + shift];
    for (int t = kTail; t < n + kTail; ++t)
        out[t] = subnormalOrNanFlushed (inv[t]);
}

#if defined(__SSE__)
void overlapAdd_sse (const float* inv, const float* previous, float* out, int shift, int n) noexcept
{
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 smallest = _mm_set1_ps (FLT_MIN);
    auto flushed = [&] (const float* p)
    {
        const __m128 x = _mm_loadu_ps (p);
        return _mm_and_ps (x, _mm_cmpgt_ps (_mm_and_ps (x, absMask), smallest));
    };
    int t = 0;
    // With a shift below 4 an in-place group would read lanes it has just
    // written; those few samples go one by one.
    if (out != previous || shift >= 4)
        for (; t + 4 <= kTail; t += 4)
            _mm_storeu_ps (out + t, _mm_add_ps (flushed (inv + t), _mm_loadu_ps (previous + t + shift)));
    for (; t < kTail; ++t)
        out[t] = subnormalOrNanFlushed (inv[t]) + previous[t + shift];
    const int end = n + kTail;
    for (; t + 4 <= end; t += 4)
        _mm_storeu_ps (out + t, flushed (inv + t));
    for (; t < end; ++t)
        out[t] = subnormalOrNanFlushed (inv[t]);
}

// Eight samples of inv, each kept where its magnitude is above FLT_MIN, else 0.
__attribute__ ((target ("avx"), always_inline)) inline __m256 flushedAvx (const float* p) noexcept
{
    const __m256 x = _mm256_loadu_ps (p);
    const __m256 magnitude = _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_and_ps (x, _mm256_cmp_ps (magnitude, _mm256_set1_ps (FLT_MIN), _CMP_GT_OS));
}

// The same flush and sums eight samples at a time where the processor has AVX.
__attribute__ ((target ("avx"))) void overlapAdd_avx (const float* inv, const float* previous, float* out, int shift,
                                                      int n) noexcept
{
    static_assert (kTail % 8 == 0, "the tail is whole groups of eight");
    const auto flushed = flushedAvx;
    int t = 0;
    for (; t < kTail; t += 8)
        _mm256_storeu_ps (out + t, _mm256_add_ps (flushed (inv + t), _mm256_loadu_ps (previous + t + shift)));
    const int end = n + kTail;
    for (; t + 8 <= end; t += 8)
        _mm256_storeu_ps (out + t, flushed (inv + t));
    for (; t < end; ++t)
        out[t] = subnormalOrNanFlushed (inv[t]);
    _mm256_zeroupper();
}
#endif

void overlapAdd (const float* inv, const float* previous, float* out, int shift, int n) noexcept
{
#if defined(__SSE__)
    // In place with a shift below 8 an eight-wide group would read lanes it
    // has just written.
    if (gbAvxAvailable && giSseLevel != 0 && (out != previous || shift >= 8))
    {
        overlapAdd_avx (inv, previous, out, shift, n);
        return;
    }
    if (giSseLevel != 0)
    {
        overlapAdd_sse (inv, previous, out, shift, n);
        return;
    }
#endif
    overlapAdd_fpu (inv, previous, out, shift, n);
}

int microphoneFromValue (float x) noexcept
{
    const float scaled = x * 8.0f;
    if (!(scaled >= 1.0f)) // below one slot, negative or NaN
        return 0;
    return scaled >= 7.0f ? 7 : (int)scaled;
}

juce::uint8 frontFromValue (float x) noexcept
{
    return x <= 0.5f ? 1 : 0;
}
} // namespace

//==============================================================================
bool VandrelSimulationHP::KernelSpectraSet::isComplete() const noexcept
{
    for (auto* p : mpKernel)
        if (p == nullptr)
            return false;
    return miSize > 0;
}

VandrelSimulationHP::VandrelSimulationHP (ChannelHost* host, const RelaxedFloat* channelValues, int channel, Role role)
    : mpHost (host), mpChannelParams (channelValues), mRole (role), miChannel (channel)
{
    if (role != Role::channel)
        return;
    mImpulse.reserve (kImpulseLength);
    mpImpulseThread = std::make_unique<ImpulseThread> (
        *this, [this] { return getHostSampleRate(); }, "ImpulseThread");
}

VandrelSimulationHP::~VandrelSimulationHP()
{
    // The thread first: a delivery under way finishes before the buffers go.
    mpImpulseThread.reset();
    releaseBuffers();
    mpFftSet.reset();
}

void VandrelSimulationHP::releaseBuffers()
{
    freeFloatBuffer (mpDryOut);
    freeFloatBuffer (mpDryHistory);
    for (auto*& p : mpInput)
        freeFloatBuffer (p);
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        freeFloatBuffer (mpInverseOut[slot]);
        freeFloatBuffer (mpOverlap[slot]);
    }
    for (auto*& p : mpInputSpectra)
        freeFloatBuffer (p);
    for (auto& set : mKernelSets)
        for (auto*& p : set.mpKernel)
            freeFloatBuffer (p);
    mKernelSets.clear();
}

//==============================================================================
int VandrelSimulationHP::internalBlockSize (int hostBlockSize, int hostSampleRate) noexcept
{
    if (hostSampleRate == 44100 || hostSampleRate == 48000)
        return hostBlockSize * 2;
    if (hostSampleRate == 176400 || hostSampleRate == 192000)
        return hostBlockSize / 2;
    return hostBlockSize;
}

int VandrelSimulationHP::fftSizeForBlock (int hostBlockSize, int hostSampleRate) noexcept
{
    const int block = std::max (0, internalBlockSize (hostBlockSize, hostSampleRate));
    return FftSetBySize::fftSizeFor (std::min (block, (1 << 28)) + kImpulseLength);
}

int VandrelSimulationHP::dryDelayForRate (double hostSampleRate) noexcept
{
    const int rate = (int)hostSampleRate;
    if (rate == 44100 || rate == 88200 || rate == 176400)
        return 20;
    if (rate == 48000 || rate == 96000 || rate == 192000)
        return 22;
    return 0;
}

double VandrelSimulationHP::getHostSampleRate() const noexcept
{
    return mpHost != nullptr ? mpHost->getHostRate() : (double)miSampleRate;
}

int VandrelSimulationHP::getHostBlockSize() const
{
    return mpHost != nullptr ? mpHost->getHostBlockSize() : 0;
}

void VandrelSimulationHP::setImpulseUnavailable (bool unavailable)
{
    if (mpHost != nullptr)
        mpHost->setImpulseUnavailable (miChannel, unavailable);
}

//==============================================================================
void VandrelSimulationHP::setBlockSizeAndRate (int hostBlockSize, double hostSampleRate)
{
    miBlockSize = hostBlockSize;
    miSampleRate = (int)hostSampleRate;
}

void VandrelSimulationHP::updateAllParameters()
{
    const RelaxedFloat* v = mpChannelParams;
    miMicrophone = microphoneFromValue (v[kDescMikingMicrophone]);
    mbFront = frontFromValue (v[kDescMikingFrontBack]);
    mfDistance = v[kDescMikingDistance];
    mfCenter = v[kDescMikingCenter];
    mfPhasmir = v[kDescMikingPhasmir];
    const bool on = v[kDescMikingOnOff] > 0.5f;
    if (on != mbOn)
    {
        mbOn = on;
        mbOnChanged = true;
    }
    if (!on)
        mbInputSpectraValid = false;
    mfDryWet = v[kDescMikingDryWet];
    mfOverload = v[kDescMikingOverload];

    if (selectCabinetFromParameter())
        prepare();
}

void VandrelSimulationHP::prepare()
{
    const int n = fftSizeForBlock (miBlockSize, miSampleRate);

    // A delivery in progress finishes before the buffers change.
    if (mpImpulseThread != nullptr)
        mpImpulseThread->stop();

    // Everything is built before the lock is taken, so a block that waits for
    // the lock never waits for FFTW's planner. With the host's shared
    // scratch serving this size, the engine keeps no transforms or inverse
    // buffers of its own.
    const bool shared =
        mpHost != nullptr && mpHost->getConvolutionScratch() != nullptr && mpHost->getConvolutionScratch()->covers (n);
    std::unique_ptr<FftSetBySize> fftSet;
    if (!shared)
        fftSet = std::make_unique<FftSetBySize> (n);
    bool ok = shared || fftSet->getNumEntries() > 0;

    float* dryOut = nullptr;
    float* dryHistory = nullptr;
    float* input[kNumKernels] = {};
    float* inverseOut[kNumSlots] = {};
    float* overlap[kNumSlots] = {};
    float* inputSpectra[kNumKernels] = {};
    // A convolved block is at most n - 1792 samples long; the dry history
    // holds only its last kMaxDryDelay samples.
    ok = allocFloatBuffer (dryOut, std::max (1, n - kImpulseLength)) && ok;
    ok = allocFloatBuffer (dryHistory, kMaxDryDelay) && ok;
    for (int k = 0; k < kNumKernels; ++k)
    {
        ok = allocFloatBuffer (input[k], n) && ok;
        ok = allocFloatBuffer (inputSpectra[k], n + 2) && ok;
    }
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        if (!shared)
            ok = allocFloatBuffer (inverseOut[slot], n) && ok;
        ok = allocFloatBuffer (overlap[slot], n) && ok;
    }
    std::vector<KernelSpectraSet> kernelSets;
    for (int size = FftSetBySize::kMinSize; size <= n; size <<= 1)
    {
        KernelSpectraSet set;
        set.miSize = size;
        for (auto*& p : set.mpKernel)
            ok = allocFloatBuffer (p, size) && ok;
        kernelSets.push_back (set);
    }

    {
        // A delivery from another thread than the impulse thread (a tool, a
        // test) finishes first as well.
        const std::lock_guard<std::mutex> delivering (mDeliveryLock);
        const std::lock_guard<std::mutex> lock (mEngineLock);
        std::swap (mpDryOut, dryOut);
        std::swap (mpDryHistory, dryHistory);
        for (int k = 0; k < kNumKernels; ++k)
        {
            std::swap (mpInput[k], input[k]);
            std::swap (mpInputSpectra[k], inputSpectra[k]);
            miInputExtent[k] = 0;
        }
        for (int slot = 0; slot < kNumSlots; ++slot)
        {
            std::swap (mpInverseOut[slot], inverseOut[slot]);
            std::swap (mpOverlap[slot], overlap[slot]);
        }
        std::swap (mKernelSets, kernelSets);
        std::swap (mpFftSet, fftSet);
        // An engine whose buffers could not all be had stays unprepared and
        // leaves every block unchanged.
        miFftSize = ok ? n : 0;
        miLastBlockSize = 0;
        mbTailsStale = false;
        resetBanks();
    }

    // The previous buffers, now swapped out.
    freeFloatBuffer (dryOut);
    freeFloatBuffer (dryHistory);
    for (int k = 0; k < kNumKernels; ++k)
    {
        freeFloatBuffer (input[k]);
        freeFloatBuffer (inputSpectra[k]);
    }
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        freeFloatBuffer (inverseOut[slot]);
        freeFloatBuffer (overlap[slot]);
    }
    for (auto& set : kernelSets)
        for (auto*& p : set.mpKernel)
            freeFloatBuffer (p);
    fftSet.reset();

    if (!ok || mpImpulseThread == nullptr)
        return;

    mpImpulseThread->setFftSize (n);
    copyParametersToThread();
    mpImpulseThread->postRequest();
}

//==============================================================================
void VandrelSimulationHP::parameterChanged (int descriptor)
{
    if (descriptor < kDescMikingOnOff || descriptor > kDescMikingDryWet)
        return;
    const float value = mpChannelParams[descriptor];
    switch (descriptor)
    {
        case kDescMikingOnOff:
        {
            const bool on = value > 0.5f;
            if (on == mbOn)
                return;
            mbOn = on;
            mbOnChanged = true;
            if (!on)
                mbInputSpectraValid = false;
            return;
        }
        case kDescMikingMicrophone:
            miMicrophone = microphoneFromValue (value);
            break;
        case kDescMikingDistance:
            mfDistance = value;
            break;
        case kDescMikingCenter:
            mfCenter = value;
            break;
        case kDescMikingFrontBack:
            mbFront = frontFromValue (value);
            break;
        case kDescMikingPhasmir:
            mfPhasmir = value;
            break;
        case kDescMikingOverload:
            mfOverload = value;
            break;
        case kDescMikingDryWet:
            mfDryWet = value;
            return;
        default:
            return; // the cabinet goes through selectCabinetFromParameter
    }
    requestImpulse();
}

bool VandrelSimulationHP::selectCabinetFromParameter()
{
    if (mpHost == nullptr || miChannel < 0 || miChannel >= kMaxChannels)
        return false;

    CabinetDescription selected;
    if (mpHost->copyCabinetRecord (miChannel, cabinetIndexFromValue (mpChannelParams[kDescMikingCabinet]), selected))
    {
        mpHost->cabinetSelected (miChannel, selected);
        // Swapped in, so the previous record is released outside the lock.
        {
            const std::lock_guard<std::mutex> lock (mCabinetLock);
            std::swap (mCabinet, selected);
        }
        setImpulseUnavailable (false);
        return true;
    }

    mpHost->cabinetNotFound (miChannel);
    setImpulseUnavailable (true);
    return false;
}

void VandrelSimulationHP::setCabinet (const CabinetDescription& cabinet)
{
    CabinetDescription copy (cabinet);
    {
        const std::lock_guard<std::mutex> lock (mCabinetLock);
        std::swap (mCabinet, copy);
    }
    requestImpulse();
}

CabinetDescription VandrelSimulationHP::getCabinet() const
{
    const std::lock_guard<std::mutex> lock (mCabinetLock);
    return mCabinet;
}

juce::String VandrelSimulationHP::getCabinetName() const
{
    const std::lock_guard<std::mutex> lock (mCabinetLock);
    return mCabinet.CabName;
}

void VandrelSimulationHP::requestImpulse()
{
    if (mbSuspended || getHostBlockSize() == 0 || miFftSize == 0 || mpImpulseThread == nullptr)
        return;
    // Posting copies the cabinet record and takes the impulse thread's lock,
    // which its delivery holds: a change from any other thread (a host
    // automating from its audio thread) is posted by the message thread.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        mbImpulseRequestDeferred = true;
        return;
    }
    mbImpulseRequestDeferred = false;
    copyParametersToThread();
    mpImpulseThread->postRequest();
}

bool VandrelSimulationHP::postDeferredImpulseRequest()
{
    if (!mbImpulseRequestDeferred.exchange (false))
        return false;
    requestImpulse();
    return true;
}

void VandrelSimulationHP::copyParametersToThread()
{
    if (mpImpulseThread != nullptr)
        copyParametersToThread (*mpImpulseThread);
}

void VandrelSimulationHP::copyParametersToThread (ImpulseThread& thread)
{
    const std::lock_guard<std::mutex> lock (mCabinetLock);
    const bool cabinetDiffers = mCabinet.CabName != thread.getCabinetName();
    thread.setChanged (cabinetDiffers || miMicrophone != thread.getMicrophone() ||
                       (int)mbFront != thread.getFrontBack() || mfDistance != thread.getDistance() ||
                       mfCenter != thread.getCenter() || mfPhasmir != thread.getPhasmir());
    if (cabinetDiffers)
    {
        thread.setCabinet (mCabinet);
        thread.requestReload();
    }
    thread.setMicrophone (miMicrophone);
    thread.setFrontBack (mbFront != 0 ? 1 : 0);
    thread.setDistance (mfDistance);
    thread.setCenter (mfCenter);
    thread.setPhasmir (mfPhasmir);
    thread.setOverload (mfOverload);
}

void VandrelSimulationHP::reloadImpulse()
{
    if (getHostBlockSize() == 0 || miFftSize == 0 || mpImpulseThread == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock (mCabinetLock);
        mpImpulseThread->setCabinet (mCabinet);
    }
    mpImpulseThread->requestReload();
    mpImpulseThread->forceReload();
    mpImpulseThread->postRequest();
}

void VandrelSimulationHP::setSuspended (bool suspended)
{
    if (suspended)
    {
        mbSuspended = true;
        return;
    }
    mbSuspended = false;
    if (isRequestPending())
        requestImpulse();
}

bool VandrelSimulationHP::isRequestPending() const
{
    if (mpImpulseThread == nullptr)
        return false;
    const auto& thread = *mpImpulseThread;
    const std::lock_guard<std::mutex> lock (mCabinetLock);
    return mCabinet.CabName != thread.getCabinetName() || miMicrophone != thread.getMicrophone() ||
           (int)mbFront != thread.getFrontBack() || mfDistance != thread.getDistance() ||
           mfCenter != thread.getCenter() || mfPhasmir != thread.getPhasmir() || mfOverload != thread.getOverload();
}

std::vector<float> VandrelSimulationHP::getImpulse() const
{
    const std::lock_guard<std::mutex> lock (mImpulseLock);
    return mImpulse;
}

void VandrelSimulationHP::clearOverlap()
{
    // The audio thread's buffers: between blocks only.
    const std::lock_guard<std::mutex> lock (mEngineLock);
    for (auto* p : mpOverlap)
        if (p != nullptr && miFftSize > 0)
            std::memset (p, 0, sizeof (float) * (size_t)miFftSize);
}

bool VandrelSimulationHP::settleForFirstBlock()
{
    const std::lock_guard<std::mutex> lock (mEngineLock);
    mbOnChanged = false;
    takePublishedBank();
    if (miIncomingBank < 0)
        return false;
    releaseBank (miActiveBank);
    miActiveBank = miIncomingBank;
    miIncomingBank = -1;
    miSwitchWait = -1;
    // A newer impulse published meanwhile is switched in by the usual
    // crossfade; the second look catches one published after the first.
    if (miPublishedBank.load() < 0)
    {
        mbNewImpulseReady = false;
        if (miPublishedBank.load() >= 0)
            mbNewImpulseReady = true;
    }
    return true;
}

//==============================================================================
void VandrelSimulationHP::resetBanks() noexcept
{
    miActiveBank = 0;
    miIncomingBank = -1;
    miActiveSlot = 0;
    miSwitchWait = -1;
    mbIncomingReplaced = false;
    miPublishedBank = -1;
    miFreeBanks = ((1u << kNumBanks) - 1u) & ~1u;
    mbNewImpulseReady = false;
}

int VandrelSimulationHP::claimFreeBank() noexcept
{
    // The audio thread only ever adds bits, so the loop ends within a few tries.
    unsigned mask = miFreeBanks.load (std::memory_order_acquire);
    while (mask != 0)
    {
        int bank = 0;
        while ((mask & (1u << bank)) == 0)
            ++bank;
        if (miFreeBanks.compare_exchange_weak (mask, mask & ~(1u << bank), std::memory_order_acquire,
                                               std::memory_order_acquire))
            return bank;
    }
    return -1;
}

void VandrelSimulationHP::releaseBank (int bank) noexcept
{
    // Release: the reads of a bank the audio thread gives back come before a
    // writer's next use of it.
    miFreeBanks.fetch_or (1u << bank, std::memory_order_release);
}

void VandrelSimulationHP::takePublishedBank() noexcept
{
    if (miPublishedBank.load (std::memory_order_relaxed) < 0)
        return;
    // Only this thread takes a published bank, so it is still there. The
    // incoming bank it replaces goes back first, so that the audio thread never
    // holds more than two banks and a writer always finds a free one. The
    // switch count goes on: the incoming slot keeps its tail.
    if (miIncomingBank >= 0)
        releaseBank (miIncomingBank);
    miIncomingBank = miPublishedBank.exchange (-1, std::memory_order_acq_rel);
    mbNewImpulseReady = true;
}

void VandrelSimulationHP::receiveBank (int bank) noexcept
{
    if (bank < 0 || bank >= kNumBanks)
        return;
    // A newer impulse during the wait: its tail starts again from the
    // active one, and it gets at least the impulse's length beside it.
    if (miIncomingBank >= 0)
    {
        releaseBank (miIncomingBank);
        mbIncomingReplaced = true;
    }
    miIncomingBank = bank;
    mbNewImpulseReady = true;
}

int VandrelSimulationHP::writeBank (const ImpulseReadyMessage& ready)
{
    const std::lock_guard<std::mutex> delivering (mDeliveryLock);
    if (ready.miFftSize != miFftSize || miFftSize == 0)
        return -1;
    return copyIntoFreeBank (ready);
}

int VandrelSimulationHP::copyIntoFreeBank (const ImpulseReadyMessage& ready)
{
    // One writer at a time, the audio thread holding two banks and one
    // published: a bank is always free. Should one not be, the result is
    // dropped rather than written over a bank in use.
    const int bank = claimFreeBank();
    if (bank < 0)
    {
        writeLogAlways (gsLogText, "VandrelSimulationHP :: no free kernel bank on channel %d, impulse dropped",
                        miChannel);
        return -1;
    }

    // A spectrum the message lacks, or the part of one it lacks, is silence
    // rather than an older kernel.
    for (int k = 0; k < kNumKernels; ++k)
    {
        const auto& spectra = ready.mKernelSpectra[k];
        for (size_t i = 0; i < mKernelSets.size(); ++i)
        {
            float* dest = mKernelSets[i].get (bank, k);
            const int size = mKernelSets[i].miSize;
            if (dest == nullptr)
                continue;
            const int count = i < spectra.size() ? std::min (size, (int)spectra[i].size()) : 0;
            if (count > 0)
                std::memcpy (dest, spectra[i].data(), sizeof (float) * (size_t)count);
            if (count < size)
                std::memset (dest + count, 0, sizeof (float) * (size_t)(size - count));
        }
    }

    if (mOnBankWritten != nullptr)
        mOnBankWritten();
    return bank;
}

void VandrelSimulationHP::handleMessage (const juce::Message& message)
{
    const auto* ready = dynamic_cast<const ImpulseReadyMessage*> (&message);
    if (ready == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> delivering (mDeliveryLock);
        // A result made for another preparation is dropped.
        if (ready->miFftSize != miFftSize || miFftSize == 0)
            return;

        const int bank = copyIntoFreeBank (*ready);
        if (bank < 0)
            return;
        setImpulseUnavailable (ready->mbLoadFailed);
        {
            const std::lock_guard<std::mutex> impulseLock (mImpulseLock);
            mImpulse.assign (ready->mImpulse.begin(), ready->mImpulse.end());
        }

        // A newer impulse that comes before the audio thread took the previous
        // one replaces it; that bank was never read. Sequentially consistent,
        // as the audio thread's double look at the end of a crossfade needs.
        const int previous = miPublishedBank.exchange (bank);
        if (previous >= 0)
            releaseBank (previous);
        mbNewImpulseReady = true;
    }

    notifyImpulseUpdated();
}

void VandrelSimulationHP::notifyImpulseUpdated()
{
    if (mpHost != nullptr)
        mpHost->channelImpulseUpdated (miChannel);
}

//==============================================================================
void VandrelSimulationHP::processDelayedDry (const float* input, int n)
{
    // mpDryOut[k] = the input delayed by D samples; the history holds the
    // previous kMaxDryDelay input samples, oldest first. Requires n <= N - 1792.
    const int delay = dryDelayForRate (getHostSampleRate());
    const float* history = mpDryHistory;
    const int fromHistory = std::min (delay, n);
    for (int k = 0; k < fromHistory; ++k)
        mpDryOut[k] = history[kMaxDryDelay - delay + k];
    if (n > delay)
        std::memcpy (mpDryOut + delay, input, sizeof (float) * (size_t)(n - delay));

    // The new history: the last kMaxDryDelay samples of history + input.
    if (n >= kMaxDryDelay)
    {
        std::memcpy (mpDryHistory, input + n - kMaxDryDelay, sizeof (float) * kMaxDryDelay);
    }
    else
    {
        std::memmove (mpDryHistory, mpDryHistory + n, sizeof (float) * (size_t)(kMaxDryDelay - n));
        std::memcpy (mpDryHistory + kMaxDryDelay - n, input, sizeof (float) * (size_t)n);
    }
}

void VandrelSimulationHP::bypassWithDelayedDry (float* buffer, int n)
{
    // In place and for any block length, even one beyond the prepared size.
    const int delay = dryDelayForRate (getHostSampleRate());
    float newHistory[kMaxDryDelay];
    for (int k = 0; k < kMaxDryDelay; ++k)
    {
        const int fromEnd = kMaxDryDelay - k; // 22 .. 1 samples before the end of history + buffer
        newHistory[k] = fromEnd <= n ? buffer[n - fromEnd] : mpDryHistory[kMaxDryDelay - (fromEnd - n)];
    }
    for (int k = n - 1; k >= delay; --k)
        buffer[k] = buffer[k - delay];
    for (int k = 0; k < std::min (delay, n); ++k)
        buffer[k] = mpDryHistory[kMaxDryDelay - delay + k];
    std::memcpy (mpDryHistory, newHistory, sizeof (newHistory));
}

const ConvolutionScratch* VandrelSimulationHP::sharedScratch() const noexcept
{
    // An engine prepared beside a shared scratch kept no set of its own.
    if (mpFftSet != nullptr || mpHost == nullptr)
        return nullptr;
    const auto* scratch = mpHost->getConvolutionScratch();
    return scratch != nullptr && scratch->covers (miFftSize) ? scratch : nullptr;
}

VandrelSimulationHP::BlockTransforms VandrelSimulationHP::blockTransformsFor (int n, int fftSize,
                                                                              int sizeIndex) const noexcept
{
    if (sizeIndex < 0 || sizeIndex >= (int)mKernelSets.size())
        return {};
    const auto& set = mKernelSets[(size_t)sizeIndex];
    if (!set.isComplete() || set.miSize != fftSize || n < 1 || n + kImpulseLength > fftSize)
        return {};
    // One look at the host's scratch for the whole block.
    BlockTransforms transforms;
    if (mpFftSet != nullptr)
    {
        transforms.fft = mpFftSet->getFft (sizeIndex);
        for (int slot = 0; slot < kNumSlots; ++slot)
            transforms.inverseOut[slot] = mpInverseOut[slot];
    }
    else if (const auto* scratch = sharedScratch())
    {
        transforms.fft = scratch->getFft (sizeIndex);
        for (int slot = 0; slot < kNumSlots; ++slot)
            transforms.inverseOut[slot] = scratch->getInverseOut (slot);
    }
    if (transforms.fft == nullptr || !transforms.fft->isValid() || transforms.inverseOut[0] == nullptr ||
        transforms.inverseOut[1] == nullptr)
        return {};
    return transforms;
}

void VandrelSimulationHP::transformInput (float* buffer, int n, FFT_Real_Lib::FFT_float& fft, bool withPowers)
{
    float* x = mpInput[0];
    if (withPowers)
    {
        float* x2 = mpInput[1];
        float* x3 = mpInput[2];
        for (int i = 0; i < n; ++i)
        {
            const float s = flushTiny (buffer[i]);
            buffer[i] = s;
            x[i] = s;
            x2[i] = s * s;
            x3[i] = x2[i] * s;
        }
    }
    else
    {
        std::memcpy (x, buffer, sizeof (float) * (size_t)n);
    }

    // Zero from n to d: only what an earlier, longer block left behind.
    const int count = withPowers ? kNumKernels : 1;
    for (int k = 0; k < count; ++k)
    {
        if (miInputExtent[k] > n)
            std::memset (mpInput[k] + n, 0, sizeof (float) * (size_t)(miInputExtent[k] - n));
        miInputExtent[k] = n;
        fft.forwardTransformInterleaved (mpInput[k], mpInputSpectra[k]);
    }
}

//==============================================================================
void VandrelSimulationHP::process (float* buffer, int n, int fftSize, int sizeIndex)
{
    const std::lock_guard<std::mutex> lock (mEngineLock);
    convolveBlock (buffer, n, fftSize, sizeIndex, nullptr, true);
}

void VandrelSimulationHP::processConvolution (float* buffer, int n, int fftSize, int sizeIndex,
                                              const float* const* sharedSpectra)
{
    const std::lock_guard<std::mutex> lock (mEngineLock);
    convolveBlock (buffer, n, fftSize, sizeIndex, sharedSpectra != nullptr ? sharedSpectra : mpInputSpectra, false);
}

void VandrelSimulationHP::computeInputSpectra (float* buffer, int n, int sizeIndex)
{
    // As process does: prepare swaps the input buffers under this lock.
    const std::lock_guard<std::mutex> lock (mEngineLock);
    if (!mbOn && !mbOnChanged)
    {
        mbInputSpectraValid = false;
        return;
    }
    if (sizeIndex < 0 || sizeIndex >= (int)mKernelSets.size())
        return;
    const int d = mKernelSets[(size_t)sizeIndex].miSize;
    const BlockTransforms transforms = blockTransformsFor (n, d, sizeIndex);
    if (transforms.fft == nullptr)
    {
        mbInputSpectraValid = false;
        return;
    }

    const bool anyOverload = mpHost != nullptr && mpHost->isOverloadOnInAnyChannel();
    transformInput (buffer, n, *transforms.fft, anyOverload);
    mbInputSpectraValid = true;
}

void VandrelSimulationHP::convolveBlock (float* buffer, int n, int fftSize, int sizeIndex,
                                         const float* const* sharedSpectra, bool copyOverlapAtSwitch)
{
    if (miFftSize == 0 || buffer == nullptr || n <= 0)
        return;

    // 1. Miking off and no fade pending: the delayed dry signal only. The
    // overlap tails keep their contents; a block longer than the prepared
    // size moves the next overlap-add by no more than the tails allow.
    if (!mbOn && !mbOnChanged)
    {
        bypassWithDelayedDry (buffer, n);
        miLastBlockSize = std::min (n, miFftSize - kImpulseLength);
        mbTailsStale = true;
        return;
    }

    // 2. A block this engine has no kernels for passes unchanged.
    const BlockTransforms transforms = blockTransformsFor (n, fftSize, sizeIndex);
    if (transforms.fft == nullptr)
        return;

    const int d = fftSize;
    const KernelSpectraSet& set = mKernelSets[(size_t)sizeIndex];
    FFT_Real_Lib::FFT_float& fft = *transforms.fft;
    const bool overload = mfOverload != 0.0f; // NaN counts as on
    takePublishedBank();
    const bool newImpulse = miIncomingBank >= 0;
    // Overlap slots by role, and the kernel banks they convolve with.
    const int s = miActiveSlot;
    const int o = 1 - s;
    const int activeBank = miActiveBank;
    const int incomingBank = miIncomingBank;

    // Switching on after bypassed blocks: the wet path starts from silence,
    // not from the tails left when Miking was switched off, which belong to
    // the signal of back then.
    if (mbTailsStale)
    {
        for (auto* p : mpOverlap)
            std::memset (p, 0, sizeof (float) * (size_t)miFftSize);
        mbTailsStale = false;
    }

    // 4. Input spectra (interleaved; the kernels are in the split layout).
    if (sharedSpectra == nullptr)
    {
        transformInput (buffer, n, fft, overload);
        sharedSpectra = mpInputSpectra;
    }

    // 5. Products straight into the transform's own spectrum, K0 X1 (+ K1 X2
    // + K2 X3 under Overload), the last one applying the inverse's 1 / d; then
    // the inverse, slot by slot.
    float* spectrum = fft.getInverseSpectrum();
    const float scale = 1.0f / (float)d;
    auto convolve = [&] (int slot, int bank)
    {
        if (overload)
        {
            spectrumMultiplyInterleaved (sharedSpectra[0], set.get (bank, 0), spectrum, d, 0.0f);
            spectrumMultiplyAccumulateInterleaved (sharedSpectra[1], set.get (bank, 1), spectrum, d, 0.0f);
            spectrumMultiplyAccumulateInterleaved (sharedSpectra[2], set.get (bank, 2), spectrum, d, scale);
        }
        else
        {
            spectrumMultiplyInterleaved (sharedSpectra[0], set.get (bank, 0), spectrum, d, scale);
        }
        fft.inverseTransformSpectrum (transforms.inverseOut[slot]);
    };

    // 6. Overlap-add. The first block that convolves a new impulse continues
    // from the active slot's tail (the old kernel's response to the input so
    // far), so the incoming slot carries no stale tail of its own into the
    // crossfade. It runs before the active slot's own in-place update.
    const int shift = miLastBlockSize;
    if (newImpulse)
    {
        convolve (o, incomingBank);
        const float* previous = (miSwitchWait == -1 || mbIncomingReplaced) ? mpOverlap[s] : mpOverlap[o];
        overlapAdd (transforms.inverseOut[o], previous, mpOverlap[o], shift, n);
    }
    convolve (s, activeBank);
    overlapAdd (transforms.inverseOut[s], mpOverlap[s], mpOverlap[s], shift, n);

    // 7. A channel runs the new kernels beside the old ones for one block, the
    // preview for as many blocks as the transform is long.
    if (newImpulse && miSwitchWait == -1)
        miSwitchWait = mRole == Role::channel ? 1 : (int)std::ceil ((float)d / (float)n);
    else if (newImpulse && mbIncomingReplaced)
        miSwitchWait = std::max (miSwitchWait, (kImpulseLength + n - 1) / n);
    mbIncomingReplaced = false;

    // 8.
    processDelayedDry (buffer, n);
    miLastBlockSize = n;

    // 9. Output.
    const float wet = mfDryWet;
    const float dry = 1.0f - wet;
    const float step = 1.0f / (float)n;
    const float* active = mpOverlap[s];
    const float* dryOut = mpDryOut;
    if (mbOn && mbOnChanged)
    {
        for (int i = 0; i < n; ++i)
        {
            const float r = (float)i * step;
            buffer[i] = r * (wet * active[i] + dry * dryOut[i]) + (1.0f - r) * dryOut[i];
        }
        mbOnChanged = false;
    }
    else if (mbOn && (!newImpulse || miSwitchWait != 0))
    {
        for (int i = 0; i < n; ++i)
            buffer[i] = wet * active[i] + dry * dryOut[i];
        if (miSwitchWait > 0)
            --miSwitchWait;
    }
    else if (mbOn)
    {
        const float* incoming = mpOverlap[o];
        for (int i = 0; i < n; ++i)
        {
            const float r = (float)i * step;
            buffer[i] = wet * ((1.0f - r) * active[i] + r * incoming[i]) + dry * dryOut[i];
        }
        miSwitchWait = -1;
        if (copyOverlapAtSwitch)
            std::memcpy (mpOverlap[s], mpOverlap[o], sizeof (float) * (size_t)d);
        miActiveSlot = o;
        releaseBank (activeBank);
        miActiveBank = incomingBank;
        miIncomingBank = -1;
        // The flag stays set while a newer impulse is published; one published
        // between the first look and the store is caught by the second.
        if (miPublishedBank.load() < 0)
        {
            mbNewImpulseReady = false;
            if (miPublishedBank.load() >= 0)
                mbNewImpulseReady = true;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float r = (float)i * step;
            buffer[i] = (1.0f - r) * (wet * active[i] + dry * dryOut[i]) + r * dryOut[i];
        }
        mbOnChanged = false;
    }
}
