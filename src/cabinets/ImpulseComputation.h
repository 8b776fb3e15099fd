// The work step of an impulse thread: from a request (cabinet, microphone
// slot, front or back, distance, centre, Phasmir, kernel gains) it builds the
// three convolution kernels of a channel, 1792 samples each, and their spectra
// at every FFT size from 2048 up to the channel's.
//
// Per kernel: the bank impulses of the chosen microphone and position are
// mixed for distance and centre (or the spectral kernel is transformed back,
// or the single impulse is taken), delayed by the Phasmir allpass, cut to 1792
// samples from sample 90 on, weighted by the kernel gain, faded at both ends,
// scaled by the loudness gain of kernel 0, converted from 96 to 88.2 kHz for
// the 44.1 kHz family of host rates and transformed.
//
// Everything is allocated by the constructor, setFftSize and prepareResampler;
// a computation allocates nothing beyond what its load step reads (and the
// converter, when a rate of the 44.1 kHz family arrives unannounced).
//
// A computation built without kept spectra (an impulse thread's, which hands
// them on at once) holds only the final kernels; transformKernelInto writes
// a spectrum where its user wants it.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "cabinets/ImpulseBank.h"
#include "cabinets/ImpulseResampler.h"
#include "dsp/Fft2048Workspace.h"
#include "dsp/FftSetBySize.h"

namespace juce
{
class Thread;
}

class ImpulseComputation
{
public:
    static constexpr int kNumKernels = ImpulseBank::kNumKernels;
    static constexpr int kMixLength = ImpulseBank::kBlockSamples;                  // 1992
    static constexpr int kKernelImpulseLength = ImpulseBank::kKernelImpulseLength; // 2048
    static constexpr int kImpulseLength = ImpulseBank::kImpulseLength;             // 1792
    static constexpr int kSourceOffset = 90;  // first source sample of a finished kernel
    static constexpr int kLeadingZeros = 100; // silent start of spectral and single-impulse mixes
    static constexpr int kMixEnd = 1892;      // first silent sample at their end
    static constexpr int kFadeLength = 5;
    static constexpr int kMinFftSize = FftSetBySize::kMinSize;

    // The level step that goes with the 96 -> 88.2 kHz conversion (+0.72 dB).
    static const float kRateConversionGain; // 10^0.036

    // Asked between the steps of a computation; true ends it at once without result.
    class StopCheck
    {
    public:
        virtual ~StopCheck() = default;
        virtual bool shouldStop() = 0;
    };

    // Stops when a newer request is waiting or the owning thread must exit.
    class FlagStopCheck : public StopCheck
    {
    public:
        FlagStopCheck (const std::atomic<bool>& requestWaiting, const juce::Thread* thread = nullptr)
            : mRequestWaiting (requestWaiting), mpThread (thread)
        {
        }
        bool shouldStop() override;

    private:
        const std::atomic<bool>& mRequestWaiting;
        const juce::Thread* mpThread;
    };

    enum class Outcome
    {
        finished,    // kernels and spectra are complete
        stopped,     // ended early for a newer request or an exit; the results are incomplete
        notComputed, // no host rate or no FFT size yet: the buffers are as they were
        loadFailed   // the cabinet could not be loaded: the buffers hold the previous result
    };

    // cache: where the loader shares unpacked banks; null for the process's.
    // keepSpectra false: no spectra are stored (getSpectrum gives null).
    explicit ImpulseComputation (const BuiltInCabinetSource* builtIns = nullptr, SharedBankCache* cache = nullptr,
                                 bool keepSpectra = true);
    ~ImpulseComputation();

    ImpulseComputation (const ImpulseComputation&) = delete;
    ImpulseComputation& operator= (const ImpulseComputation&) = delete;

    // Gives the kernels an FFT set for the sizes 2048 .. fftSize (and, when
    // kept, zeroed spectra of every size). A size that is not a power of two
    // of at least 2048 leaves no FFT size (computations then do nothing).
    void setFftSize (int fftSize);
    int getFftSize() const noexcept { return miFftSize; }

    // The store preview's computation: the loader is ImpulseBank::loadPreviewCabinet.
    void setPreviewLoading (bool preview) noexcept { mbPreviewLoading = preview; }

    // One computation for the request. The loader is consulted when the
    // request's cabinet-changed flag is set.
    Outcome computeImpulse (ImpulseRequest& request, double hostSampleRate, StopCheck* stopCheck = nullptr);

    //==============================================================================
    // True before the first load and after every load that found nothing usable.
    bool isLoadFailed() const noexcept { return mbLoadFailed; }
    int getLastLoadResult() const noexcept { return miLastLoadResult; }
    float getLoudnessGain() const noexcept { return mfLoudnessGain; }

    // Final kernel buffer: 2048 samples, 1792 of impulse, then zeros; the
    // transforms pad it with zeros to their size.
    const float* getFinalKernel (int kernel) const noexcept;
    // The transforms of the sizes 2048 .. getFftSize(), one set for all three
    // kernels (entry i of size 2048 << i), forward only and without buffers.
    const FftSetBySize* getFftSet (int kernel) const noexcept;
    // Spectrum of a kernel at a size index, null outside the set or when the
    // spectra are not kept.
    const float* getSpectrum (int kernel, int sizeIndex) const noexcept;
    int getNumSpectra() const noexcept;
    // The spectrum of a final kernel at a size index (2048 << sizeIndex floats
    // into output), as getSpectrum holds it when kept; false (output
    // untouched) outside the set.
    bool transformKernelInto (int kernel, int sizeIndex, float* output) noexcept;

    ImpulseBank& getBank() noexcept { return mBank; }
    const ImpulseBank& getBank() const noexcept { return mBank; }

    // Compares the integer host rate with the last rate seen and remembers it.
    bool hasSampleRateChanged (double hostSampleRate) noexcept;
    static bool isRate44kFamily (double hostSampleRate) noexcept
    {
        return ImpulseBank::isRate44kFamily (hostSampleRate);
    }
    // Opens the 96,000 -> 88,200 Hz converter for 1792-sample blocks.
    void initResampler();
    // Opens the converter for a host rate of the 44.1 kHz family and lets go
    // of it for any other rate, where nothing is converted.
    void prepareResampler (double hostSampleRate);
    ImpulseResampler& getResampler() noexcept { return *mpResampler; }

    //==============================================================================
    // mix = d c C1 + d (1 - c) C0 + (1 - d)(1 - c) C2 + (1 - d) c C3 over 1992
    // samples, Ck the corner impulses of the microphone slot and position.
    static void interpolateMicPosition (float* mix, const ImpulseBank& bank, int kernel, int microphone, int position,
                                        float distance, float centre) noexcept;

    // Thiran allpass fractional delay of D = v * 32 * 0.99 samples over the
    // 1992 samples of a mix, in place, from zero state: first order below
    // D = 2, second order from there; outputs below 1e-8 in magnitude become 0.
    static void applyPhasmir (float* mix, float phasmir) noexcept;
    static float phasmirDelayOf (float phasmir) noexcept;
    static void applyPhasmirDelay (float* samples, int count, float delay) noexcept;

    // 10^(-(2.5 sqrt (E) + 14) / 20), E the energy of samples 0..1791.
    static float loudnessGainOf (const float* kernel) noexcept;
    void measureImpulseLoudness (const float* kernel) noexcept { mfLoudnessGain = loudnessGainOf (kernel); }
    static void scaleImpulse (float* kernel, float gain) noexcept;

private:
    void buildBankKernelImpulse (int kernel, const ImpulseRequest& request) noexcept;
    void buildSpectralKernelImpulse (int kernel, const ImpulseRequest& request) noexcept;
    void buildSingleImpulseMix (int kernel, const ImpulseRequest& request) noexcept;
    void finishKernel (int kernel, const float* source, float gain, bool convert) noexcept;
    bool hasSpectrum (int kernel, int sizeIndex) const noexcept;
    static size_t spectrumOffset (int sizeIndex) noexcept;
    float* spectrumOf (int kernel, int sizeIndex) noexcept;
    void transformKernel (int kernel) noexcept;

    ImpulseBank mBank;
    std::unique_ptr<ImpulseResampler> mpResampler; // never null; open only while needed
    Fft2048Workspace mWorkspace;

    // Scratch of one kernel at a time: the 1992-sample mix, the 2048-value
    // split spectrum of the spectral kind and its inverse transform.
    std::vector<float> mMix;
    std::vector<float> mSpectrum;
    std::vector<float> mInverse;
    std::vector<float> mFinal[kNumKernels]; // kKernelImpulseLength samples
    std::unique_ptr<FftSetBySize> mpFftSet;
    // When kept: per kernel the spectra of every size, smallest first.
    bool mbKeepSpectra = true;
    std::vector<float> mSpectra[kNumKernels];
    bool mbKernelImpulseValid[kNumKernels] = {false, false, false};

    int miFftSize = 0;
    float mfLoudnessGain = 1.0f;
    float mfSpectralPeak = 1.0f;
    int miLastRate = 0;
    bool mbLoadFailed = true;
    bool mbPreviewLoading = false;
    int miLastLoadResult = ImpulseBank::kLoadFailed;
};
