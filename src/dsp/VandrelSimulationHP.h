// The cabinet stage of one mixer channel: block FFT convolution of the
// channel's signal with the impulse of the chosen cabinet and microphone
// position, using the three-kernel overload model (x, x^2 and x^3 convolved
// with kernels 0, 1 and 2, whose gains the impulse thread bakes in), mixed with
// a dry signal delayed by the plug-in's latency, and switched to a newly
// computed impulse without a click.
//
// Every block of n samples is convolved whole at an FFT size d of at
// least n + 1792, with kernel spectra prepared at that same size, so the wet
// path adds no latency. Kernel spectra exist for every size from 2048 up to
// the engine's largest, so a host that sends shorter blocks than announced is
// served by a smaller transform without allocating.
//
// Four banks of kernels exist per size. The audio thread owns the active bank
// (heard) and at most one incoming bank (convolved beside it for one block and
// crossfaded in over the next); at most one more is published and not yet
// taken, so a delivery always finds a free bank to write into. The overlap and
// inverse buffers belong to the two roles (slots), active and incoming, not to
// the banks.
//
// Threads: process, processConvolution and computeInputSpectra run on the
// audio thread under mEngineLock, which only prepare and clearOverlap also
// take. handleMessage runs on the channel's impulse thread and never takes it:
// it claims a free bank from miFreeBanks, writes it and publishes it through
// miPublishedBank; the audio thread takes it at the start of its next
// convolving block and hands banks it no longer reads back to miFreeBanks.
// Deliveries are serialised by mDeliveryLock, which prepare takes before
// mEngineLock; the audio thread never takes it. Parameter calls run under the
// host's callback lock or on the message thread.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cabinets/CabinetDescription.h"
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/FftSetBySize.h"

class ChannelHost;
class ConvolutionScratch;
class ImpulseReadyMessage;
class ImpulseThread;

class VandrelSimulationHP : public juce::MessageListener
{
public:
    static constexpr int kImpulseLength = 1792;
    static constexpr int kNumKernels = 3;
    static constexpr int kNumBanks = 4; // kernel banks per size
    static constexpr int kNumSlots = 2; // overlap roles: active and incoming
    static constexpr int kMaxDryDelay = 22;

    // The kernel spectra of one FFT size: bank 0 kernels 0, 1, 2, then bank 1
    // kernels 0, 1, 2 and so on, each miSize floats in the split layout.
    struct KernelSpectraSet
    {
        int miSize = 0;
        float* mpKernel[kNumBanks * kNumKernels] = {};

        float* get (int bank, int kernel) const noexcept { return mpKernel[bank * kNumKernels + kernel]; }
        bool isComplete() const noexcept;
    };

    // How an engine gets its impulses and switches to a new one.
    enum class Role
    {
        // A mixer channel's: its own impulse thread, and a new impulse runs
        // beside the old one for one block before the crossfade.
        channel,
        // One output of the store preview, whose impulse thread (shared by
        // its outputs) delivers through the preview: the new impulse runs
        // beside the old one for ceil (d / n) blocks (and, when a newer one
        // replaces it during the wait, for at least the impulse's length
        // after that), and the preview hands each output its written bank
        // in the same block (writeBank, receiveBank).
        previewOutput
    };

    // channelValues: the host's values at host index 70 x channel, so element
    // d (3 to 72) is the channel's value of descriptor d. Without a host
    // (benchmarks, tools, the preview) the engine takes the dry delay from its
    // own rate, posts no requests and selects no cabinet.
    VandrelSimulationHP (ChannelHost* host, const RelaxedFloat* channelValues, int channel, Role role = Role::channel);
    ~VandrelSimulationHP() override;

    //==============================================================================
    // Set-up (message thread, or the host's preparation).
    void setBlockSizeAndRate (int hostBlockSize, double hostSampleRate);
    // Re-reads every miking value; prepares the engine when the cabinet
    // parameter selects a cabinet. Posts no request for the single values.
    void updateAllParameters();
    // Rebuilds every buffer and kernel set for the current block size and
    // rate (silent kernels until the first impulse), restarts the impulse
    // thread at the new FFT size and posts a request.
    void prepare();

    //==============================================================================
    // Parameters and impulses (the host's callback lock, or message thread).
    void parameterChanged (int descriptor);
    // Picks mCabinet from the Miking Cabinet value; false (and the channel's
    // impulse marked unavailable) when the value points beyond the channel's list.
    bool selectCabinetFromParameter();
    void setCabinet (const CabinetDescription& cabinet);
    void requestImpulse();
    // Posts a request that a change on another thread left for the message
    // thread; true when there was one.
    bool postDeferredImpulseRequest();
    void copyParametersToThread();
    // The same into another engine's thread (the preview's, shared by its outputs).
    void copyParametersToThread (ImpulseThread& thread);
    // Makes the impulse thread read the cabinet data again, suspended or not.
    void reloadImpulse();
    void setSuspended (bool suspended);
    // True when a miking value differs from the impulse thread's copy.
    bool isRequestPending() const;

    // The time-domain impulse of the last accepted result (a copy); never
    // waits for a block or a delivery's kernel copy.
    std::vector<float> getImpulse() const;
    CabinetDescription getCabinet() const;
    juce::String getCabinetName() const;
    // Silences the overlap-add tails of both slots.
    void clearOverlap();
    // Between blocks only, after the host's preparation (processing
    // suspended): nothing has been heard yet, so a delivered impulse becomes
    // the one heard and the Miking switch is taken as it stands, with no
    // crossfade. True when an impulse was installed.
    bool settleForFirstBlock();

    //==============================================================================
    // Block processing (audio thread). buffer holds the channel's n samples
    // and receives the result in place; fftSize is the smallest power of two
    // of at least n + 1792 and sizeIndex its log2 minus 11. A block without a
    // kernel set of that size is left unchanged.
    void process (float* buffer, int n, int fftSize, int sizeIndex);
    // Only the input spectra of the block, for the partner of a linked pair.
    void computeInputSpectra (float* buffer, int n, int sizeIndex);
    // process with the input spectra taken from sharedSpectra (the three
    // mpInputSpectra of the engine that ran computeInputSpectra on this block)
    // or, when it is null, from this engine's own mpInputSpectra.
    void processConvolution (float* buffer, int n, int fftSize, int sizeIndex, const float* const* sharedSpectra);

    //==============================================================================
    // Takes an ImpulseReadyMessage (called directly on the impulse thread);
    // any other message is ignored, as is a result for another FFT size.
    // Writes a free bank and publishes it without taking mEngineLock, so a
    // block never waits for a delivery.
    void handleMessage (const juce::Message& message) override;

    // The preview's delivery, in two steps. writeBank (delivering thread)
    // writes the message's kernels into a free bank and gives it, or -1 when
    // the message is for another transform size or no bank is free;
    // releaseUnheardBank gives back a written bank that was never handed on;
    // receiveBank (audio thread, or between blocks) makes it the incoming one.
    int writeBank (const ImpulseReadyMessage& ready);
    void releaseUnheardBank (int bank) noexcept { releaseBank (bank); }
    void receiveBank (int bank) noexcept;

    //==============================================================================
    // The internal block of a host block (doubled at 44.1 and 48 kHz, halved
    // at 176.4 and 192 kHz) and the largest FFT size it needs.
    static int internalBlockSize (int hostBlockSize, int hostSampleRate) noexcept;
    static int fftSizeForBlock (int hostBlockSize, int hostSampleRate) noexcept;
    // The dry delay at a host rate: 20 for the 44.1 kHz family, 22 for the
    // 48 kHz family, 0 for any other rate.
    static int dryDelayForRate (double hostSampleRate) noexcept;

    ImpulseThread* getImpulseThread() const noexcept { return mpImpulseThread.get(); }
    // The host rate the impulse thread computes for (0 until a host has set
    // one); without a host, the rate given to setBlockSizeAndRate.
    double getHostSampleRate() const noexcept;
    int getChannel() const noexcept { return miChannel; }
    int getFftSize() const noexcept { return miFftSize; }

    //==============================================================================
    // Members. The channel management and block processing read
    // mbNewImpulseReady, mbInputSpectraValid and mpInputSpectra; the preset
    // loader sets mbSuspended.
    float* mpDryOut = nullptr;     // the delayed dry block, N - 1792 samples
    float* mpDryHistory = nullptr; // the last kMaxDryDelay input samples, oldest first
    std::unique_ptr<ImpulseThread> mpImpulseThread;
    mutable std::mutex mEngineLock;
    float* mpInput[kNumKernels] = {}; // x, x^2, x^3
    int miFftSize = 0;                // N, 0 before the first prepare
    int miLastBlockSize = 0;          // the shift of the next overlap-add
    // The cabinet record the impulse thread is given: set by whichever thread
    // selects a cabinet (a state restore runs on a host thread), read by the
    // message thread's request posting; under mCabinetLock, which the audio
    // thread never takes. The impulse thread's request lock nests inside it.
    CabinetDescription mCabinet;
    mutable std::mutex mCabinetLock;

    int miMicrophone = 0;
    juce::uint8 mbFront = 0; // 1 front, 0 back
    float mfDistance = 0.0f;
    float mfCenter = 0.0f;
    float mfPhasmir = 0.0f;
    float mfDryWet = 0.0f; // wet gain; dry gain 1 - mfDryWet
    float mfOverload = 0.0f;
    bool mbOn = true;
    bool mbOnChanged = false;

    ChannelHost* mpHost; // null without a host
    const RelaxedFloat* mpChannelParams;

    std::atomic<bool> mbInputSpectraValid{false};
    std::vector<KernelSpectraSet> mKernelSets; // one per size 2048 .. N
    std::unique_ptr<FftSetBySize> mpFftSet;
    float* mpInverseOut[kNumSlots] = {};
    float* mpOverlap[kNumSlots] = {};
    // The spectra of x, x^2, x^3 in FFTW's interleaved layout (N + 2 floats),
    // read by the products as they are: no split pass per block.
    float* mpInputSpectra[kNumKernels] = {};
    // A delivered impulse not yet switched in (published or incoming).
    std::atomic<bool> mbNewImpulseReady{false};
    // Set when a miking change arrived off the message thread (a host
    // automating from its audio thread); the host's timer posts it.
    std::atomic<bool> mbImpulseRequestDeferred{false};
    int miSwitchWait = -1;
    // Audio thread (and prepare, under mEngineLock): the bank heard, the bank
    // being switched in (-1: none) and the overlap slot of the active role.
    int miActiveBank = 0;
    int miIncomingBank = -1;
    int miActiveSlot = 0;
    // The bank a delivery wrote and the audio thread has not taken yet (-1:
    // none), and one bit per bank no thread holds.
    std::atomic<int> miPublishedBank{-1};
    std::atomic<unsigned> miFreeBanks{0};
    // Called by handleMessage once the claimed bank is written and before it
    // is published; tests hold a delivery there.
    std::function<void()> mOnBankWritten;
    const Role mRole;
    int miBlockSize = 0;
    int miSampleRate = 0;
    int miChannel;
    bool mbSuspended = false;
    std::vector<float> mImpulse; // guarded by mImpulseLock
    mutable std::mutex mImpulseLock;
    // One delivery at a time, and none during prepare's swap.
    std::mutex mDeliveryLock;

private:
    // The block path shared by process and processConvolution.
    void convolveBlock (float* buffer, int n, int fftSize, int sizeIndex, const float* const* sharedSpectra,
                        bool copyOverlapAtSwitch);
    // Builds x (and x^2, x^3 when withPowers) from buffer and transforms them
    // into mpInputSpectra.
    void transformInput (float* buffer, int n, FFT_Real_Lib::FFT_float& fft, bool withPowers);
    // The transform and inverse buffers of a block of n samples at a size
    // index, all null when the engine has no kernels or transforms for it.
    struct BlockTransforms
    {
        FFT_Real_Lib::FFT_float* fft = nullptr;
        float* inverseOut[kNumSlots] = {};
    };
    BlockTransforms blockTransformsFor (int n, int fftSize, int sizeIndex) const noexcept;
    void processDelayedDry (const float* input, int n);
    void bypassWithDelayedDry (float* buffer, int n);
    int getHostBlockSize() const;
    void setImpulseUnavailable (bool unavailable);
    void notifyImpulseUpdated();
    // The host's shared scratch when it serves this engine's FFT sizes.
    const ConvolutionScratch* sharedScratch() const noexcept;
    void releaseBuffers();
    // The bank state of freshly prepared, silent kernel sets.
    void resetBanks() noexcept;
    // Writer side: a free bank taken out of miFreeBanks, or -1.
    int claimFreeBank() noexcept;
    void releaseBank (int bank) noexcept;
    // Audio thread: makes a published bank the incoming one.
    void takePublishedBank() noexcept;
    // Claims a free bank and copies the message's kernels into it (under
    // mDeliveryLock); -1 when none is free.
    int copyIntoFreeBank (const ImpulseReadyMessage& ready);

    // How many leading samples of each mpInput buffer may be non-zero; the
    // rest is zero, so a block only clears what the previous one wrote.
    int miInputExtent[kNumKernels] = {};
    // Set by a bypassed block: the overlap tails were not advanced and belong
    // to the signal from before Miking was switched off.
    bool mbTailsStale = false;
    // The incoming bank was replaced during the preview's wait: the next
    // block starts its tail again from the active one.
    bool mbIncomingReplaced = false;

    JUCE_DECLARE_NON_COPYABLE (VandrelSimulationHP)
};
