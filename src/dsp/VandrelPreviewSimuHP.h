// The store preview's cabinet stage: the convolution of every output channel
// (one or two) with the impulse of the store cabinet being previewed, while
// the store page is shown. It is the channel engine's twin: each output is
// convolved by an engine of the preview kind (the same block convolution,
// overload model, kernel banks, delayed dry path, dry/wet mix and fades), and
// one PreviewImpulseThread computes the kernels for all of them.
//
// A new impulse runs beside the old one for ceil (d / n) blocks, d the
// transform size of a block of n samples, and is crossfaded in during the
// block after them. Both outputs take a delivered impulse in the same block:
// a delivery writes a bank into every output and publishes them as one pair,
// which the audio thread hands on at the start of a block, whether that block
// convolves or not.
//
// Threads: process runs on the audio thread and takes only each output's
// engine lock, which no other thread holds while blocks run; deliveries come
// on the preview thread. The set-up calls (setBlockSizeAndRate, prepare,
// parameterChanged, setCabinet, requestImpulse) take mSetupLock, which the
// audio thread and deliveries never take; prepare waits a bounded time for
// the thread and for a delivery under way, and otherwise tries again later.
// Lock order: mSetupLock, an output's cabinet lock, the thread's request
// lock, mDeliveryLock, an output's delivery lock.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "cabinets/CabinetDescription.h"
#include "core/RelaxedFloat.h"
#include "dsp/VandrelSimulationHP.h"

class PreviewImpulseThread;

class VandrelPreviewSimuHP : public juce::MessageListener
{
public:
    static constexpr int kMaxOutputs = 2;
    // The longest prepare waits for the thread or for a delivery under way.
    static constexpr int kThreadWaitMs = 200;

    // previewValues: the preview's 18 values by descriptor index; descriptors
    // 9 to 17 are its miking values, read as a channel's are.
    explicit VandrelPreviewSimuHP (const RelaxedFloat* previewValues);
    ~VandrelPreviewSimuHP() override;

    //==============================================================================
    // Set-up. The host's block size and rate (the rate truncated) and the
    // number of outputs (limited to 1 .. 2), taken by the next prepare.
    void setBlockSizeAndRate (int hostBlockSize, double hostSampleRate, int numOutputs);
    // Re-reads every miking value, then prepare.
    void updateAllParameters();
    // Rebuilds every output for the block size, rate and output count set
    // (silent kernels until the next delivery), gives the thread the new
    // transform size and asks for the impulse of the cabinet set. A thread
    // or delivery that does not let go in time is logged and leaves the
    // outputs unprepared (they pass their blocks unchanged) or the thread at
    // its old size, which the next request tries again.
    void prepare();

    //==============================================================================
    // A miking value changed (descriptors 9 and 11 to 17; the cabinet comes
    // through setCabinet). Asks for no impulse: see needsNewImpulse.
    void parameterChanged (int descriptor);
    // Takes the record when its name differs from the cabinet in place and
    // asks for its impulse; the same name again changes nothing.
    void setCabinet (const CabinetDescription& cabinet);
    CabinetDescription getCabinet() const;
    juce::String getCabinetName() const;
    // Hands the current values and cabinet to the thread and queues one
    // computation (a waiting one is replaced), once the engine is prepared.
    void requestImpulse();
    // True for the descriptors whose change needs a new impulse.
    static bool needsNewImpulse (int descriptor) noexcept;

    //==============================================================================
    // Audio thread: every channel of buffer, up to the outputs prepared, in
    // place at the channel rate; a block longer than prepared passes unchanged.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);
    // One output's block (samples of channel c), at the transform size
    // fftSize (the smallest power of two of at least n + 1792) and its index.
    void processConvolution (float* samples, int n, int c, int sizeIndex, int fftSize);

    // Takes an ImpulseReadyMessage from the preview thread (on that thread):
    // every prepared output writes it into a free bank, and the banks are
    // published together.
    void handleMessage (const juce::Message& message) override;

    //==============================================================================
    int getNumOutputs() const noexcept { return miNumOutputs.load(); }
    int getFftSize() const noexcept { return miFftSize.load(); }
    int getBlockSize() const noexcept { return miBlockSize.load(); }
    int getSampleRate() const noexcept { return miSampleRate.load(); }
    PreviewImpulseThread* getImpulseThread() const noexcept { return mpImpulseThread.get(); }
    VandrelSimulationHP* getOutput (int c) const noexcept;
    // Deliveries published to the outputs so far (counts up).
    unsigned getNumDeliveries() const noexcept { return muDeliveries.load(); }

private:
    // A published pair: output 0's bank in the low byte, output 1's in the
    // next; kNoPair when none waits.
    static constexpr int kNoPair = -1;
    static constexpr int kNoBank = 0xff;
    static int bankOf (int pair, int c) noexcept { return (pair >> (8 * c)) & 0xff; }
    // Gives the banks of a pair nobody took back to their outputs.
    void releasePair (int pair) noexcept;
    // The thread at the prepared size, within the bound; false when it did not stop.
    bool ensureThreadAtFftSize();

    std::unique_ptr<VandrelSimulationHP> mpOutputs[kMaxOutputs];
    std::unique_ptr<PreviewImpulseThread> mpImpulseThread;
    mutable std::mutex mSetupLock;
    // What setBlockSizeAndRate asked for, taken by prepare (under mSetupLock).
    int miPendingBlockSize = 0;
    int miPendingSampleRate = 0;
    int miPendingOutputs = 1;
    // The prepared state: written by prepare, read by any thread.
    std::atomic<int> miBlockSize{0};
    std::atomic<int> miSampleRate{0};
    std::atomic<int> miNumOutputs{1};
    std::atomic<int> miFftSize{0}; // N, 0 before a successful prepare
    std::atomic<int> miPublishedPair{kNoPair};
    std::atomic<unsigned> muDeliveries{0};
    // One delivery at a time, and none while prepare rebuilds the outputs.
    std::mutex mDeliveryLock;

    JUCE_DECLARE_NON_COPYABLE (VandrelPreviewSimuHP)
};
