/*
 * Turns a request into finished convolution kernels and, when kept, their spectra. setFftSize has
 * to come first, since computeImpulse returns notComputed while there is no size. computeImpulse
 * then loads if asked, builds each kernel's long impulse according to the data kind, and passes it
 * through finishKernel and transformKernel. Kernel 0 must run before the others, because its peak
 * and its loudness gain stay in members that also scale kernels 1 and 2. Impulses built from bank
 * or spectral data are stored in the bank and flagged valid, so an unchanged request repeats only
 * the finishing and the transforms.
 */
#include "cabinets/ImpulseComputation.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

const float ImpulseComputation::kRateConversionGain = (float)std::pow (10.0, 0.036);

namespace
{
// Sample i gets the factor (i + 1) / 6, so full level is reached at sample 5, the first one the
// fade leaves alone. finishKernel reads the table forward at the start and mirrored at the end.
constexpr float kFadeIn[ImpulseComputation::kFadeLength] = {1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f};
constexpr float kSilenceThreshold = 1.0e-8f;
} // namespace

// A null thread is allowed and leaves only the request flag to end a computation.
bool ImpulseComputation::FlagStopCheck::shouldStop()
{
    return mRequestWaiting.load() || (mpThread != nullptr && mpThread->threadShouldExit());
}

//==============================================================================
ImpulseComputation::ImpulseComputation (const BuiltInCabinetSource* builtIns, SharedBankCache* cache, bool keepSpectra)
    : mBank (builtIns, cache), mpResampler (std::make_unique<ImpulseResampler>()), mbKeepSpectra (keepSpectra)
{
    mMix.assign (kMixLength, 0.0f);
    mSpectrum.assign (Fft2048Workspace::kSize, 0.0f);
    mInverse.assign (Fft2048Workspace::kSize, 0.0f);
}

ImpulseComputation::~ImpulseComputation() = default;

void ImpulseComputation::initResampler()
{
    // The factor is 88200 / 96000 = 0.91875, so 1792 input samples yield at most about 1646; the
    // rest of the 1792-sample output stays zero.
    mpResampler->init (96000.0, 88200.0, kImpulseLength, kImpulseLength);
}

// Replacing the object also frees its output buffer and keeps mpResampler non-null for the loader.
// A reference obtained from getResampler is dangling once the object has been replaced.
void ImpulseComputation::prepareResampler (double hostSampleRate)
{
    // The converter's filter tables are a quarter megabyte per channel; every
    // conversion starts from the just-opened state, so opening it anew later
    // changes no result.
    if (!isRate44kFamily (hostSampleRate))
        mpResampler = std::make_unique<ImpulseResampler>();
    else if (!mpResampler->isOpen())
        initResampler();
}

// Kernels and spectra are zeroed here even when the size is unchanged, so a computation must
// follow before they hold an impulse again. With spectra kept, 8192 gives 2 * 8192 - 2048 = 14336
// values per kernel, which is 2048 + 4096 + 8192.
void ImpulseComputation::setFftSize (int fftSize)
{
    if (FftSetBySize::sizeIndexOf (fftSize) < 0)
        fftSize = 0;

    miFftSize = fftSize;
    mpFftSet.reset();
    if (fftSize > 0)
        mpFftSet = std::make_unique<FftSetBySize> (fftSize, FFT_Real_Lib::kDefaultPlanning, false,
                                                   FFT_Real_Lib::Directions::forwardOnly);
    for (int k = 0; k < kNumKernels; ++k)
    {
        mFinal[k].assign (fftSize > 0 ? (size_t)kKernelImpulseLength : 0, 0.0f);
        // The sizes 2048 .. N add up to 2N - 2048.
        const size_t spectra = fftSize > 0 && mbKeepSpectra ? (size_t)(2 * fftSize - kMinFftSize) : 0;
        mSpectra[k].assign (spectra, 0.0f);
    }
}

// The call uses up the change: a second call with the same rate returns false. Fractions are cut
// off, so 44100.7 and 44100 count as equal.
bool ImpulseComputation::hasSampleRateChanged (double hostSampleRate) noexcept
{
    const int rate = (int)hostSampleRate;
    const bool changed = rate != miLastRate;
    miLastRate = rate;
    return changed;
}

const float* ImpulseComputation::getFinalKernel (int kernel) const noexcept
{
    if (kernel < 0 || kernel >= kNumKernels || mFinal[kernel].empty())
        return nullptr;
    return mFinal[kernel].data();
}

const FftSetBySize* ImpulseComputation::getFftSet (int kernel) const noexcept
{
    return kernel >= 0 && kernel < kNumKernels ? mpFftSet.get() : nullptr;
}

bool ImpulseComputation::hasSpectrum (int kernel, int sizeIndex) const noexcept
{
    return mbKeepSpectra && kernel >= 0 && kernel < kNumKernels && sizeIndex >= 0 && sizeIndex < getNumSpectra();
}

// Index 2 gives 2048 * 3 = 6144, just past the 2048 and 4096 spectra. The index must not be
// negative, which callers ensure through hasSpectrum.
size_t ImpulseComputation::spectrumOffset (int sizeIndex) noexcept
{
    // Sizes 2048 .. 2048 << (i - 1) come first: 2048 * (2^i - 1) values.
    return (size_t)kMinFftSize * (((size_t)1 << sizeIndex) - 1);
}

float* ImpulseComputation::spectrumOf (int kernel, int sizeIndex) noexcept
{
    if (!hasSpectrum (kernel, sizeIndex))
        return nullptr;
    return mSpectra[kernel].data() + spectrumOffset (sizeIndex);
}

const float* ImpulseComputation::getSpectrum (int kernel, int sizeIndex) const noexcept
{
    if (!hasSpectrum (kernel, sizeIndex))
        return nullptr;
    return mSpectra[kernel].data() + spectrumOffset (sizeIndex);
}

int ImpulseComputation::getNumSpectra() const noexcept
{
    return mpFftSet != nullptr ? mpFftSet->getNumEntries() : 0;
}

// Works from the finished time-domain kernel, so it is meaningful only after finishKernel has run
// for that kernel.
bool ImpulseComputation::transformKernelInto (int kernel, int sizeIndex, float* output) noexcept
{
    if (kernel < 0 || kernel >= kNumKernels || sizeIndex < 0 || sizeIndex >= getNumSpectra() || output == nullptr)
        return false;
    FFT_Real_Lib::FFT_float* fft = mpFftSet->getFft (sizeIndex);
    if (fft == nullptr)
        return false;
    fft->forwardTransformPadded (mFinal[kernel].data(), kKernelImpulseLength, output);
    return true;
}

void ImpulseComputation::transformKernel (int kernel) noexcept
{
    if (!mbKeepSpectra)
        return;
    for (int i = 0; i < getNumSpectra(); ++i)
        transformKernelInto (kernel, i, spectrumOf (kernel, i));
}

//==============================================================================
void ImpulseComputation::interpolateMicPosition (float* mix, const ImpulseBank& bank, int kernel, int microphone,
                                                 int position, float distance, float centre) noexcept
{
    const float* c0 = bank.getBankImpulse (kernel, ImpulseBank::impulseIndexOf (microphone, position, 0));
    const float* c1 = bank.getBankImpulse (kernel, ImpulseBank::impulseIndexOf (microphone, position, 1));
    const float* c2 = bank.getBankImpulse (kernel, ImpulseBank::impulseIndexOf (microphone, position, 2));
    const float* c3 = bank.getBankImpulse (kernel, ImpulseBank::impulseIndexOf (microphone, position, 3));
    const float d = distance, c = centre;
    // The four weights add up to 1, so equal corner impulses pass through unchanged. For d = 0.25
    // and c = 0.5, w0 and w1 are 0.125 each, w2 and w3 0.375 each. Corners 0 and 1 belong to d =
    // 1, corners 2 and 3 to d = 0.
    const float w1 = d * c, w0 = d * (1.0f - c), w2 = (1.0f - d) * (1.0f - c), w3 = (1.0f - d) * c;

    for (int i = 0; i < kMixLength; ++i)
        mix[i] = w1 * c1[i] + w0 * c0[i] + w2 * c2[i] + w3 * c3[i];
}

// A setting of 1 gives 31.68 samples; the second-order filter takes over from a setting of about
// 0.063.
float ImpulseComputation::phasmirDelayOf (float phasmir) noexcept
{
    return phasmir * 32.0f * 0.99f;
}

void ImpulseComputation::applyPhasmir (float* mix, float phasmir) noexcept
{
    applyPhasmirDelay (mix, kMixLength, phasmirDelayOf (phasmir));
}

void ImpulseComputation::applyPhasmirDelay (float* x, int count, float delay) noexcept
{
    const float D = delay;
    if (D < 2.0f)
    {
        // D = 0 gives a = 1, where pole and zero cancel and the signal passes through; D = 1 gives
        // a = 0, a plain delay of one sample.
        const float a = (1.0f - D) / (1.0f + D);
        float x1 = 0.0f, y1 = 0.0f;
        for (int n = 0; n < count; ++n)
        {
            const float in = x[n];
            float y = a * in + x1 - a * y1;
            x1 = in;
            // The feedback state takes y before small values are zeroed, so the cut affects only
            // the stored sample and not the filter's further course.
            y1 = y;
            if (std::abs (y) < kSilenceThreshold)
                y = 0.0f;
            x[n] = y;
        }
        return;
    }

    // At D = 2 both coefficients are 0 and the filter is a plain delay of two samples; D = 3 gives
    // a1 = -0.5 and a2 = 0.1.
    const float a1 = -2.0f * (D - 2.0f) / (D + 1.0f);
    const float a2 = (D - 1.0f) * (D - 2.0f) / ((D + 1.0f) * (D + 2.0f));
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    for (int n = 0; n < count; ++n)
    {
        const float in = x[n];
        float y = a2 * in + a1 * x1 + x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        if (std::abs (y) < kSilenceThreshold)
            y = 0.0f;
        x[n] = y;
    }
}

// The louder the kernel, the smaller the gain: zero energy gives 10^-0.7, about 0.2, and an energy
// of 4 gives 10^-0.95, about 0.112. The result is thus above zero for silence too.
float ImpulseComputation::loudnessGainOf (const float* kernel) noexcept
{
    double energy = 0.0;
    for (int i = 0; i < kImpulseLength; ++i)
        energy += (double)kernel[i] * (double)kernel[i];
    return (float)std::pow (10.0, -(2.5 * std::sqrt (energy) + 14.0) / 20.0);
}

void ImpulseComputation::scaleImpulse (float* kernel, float gain) noexcept
{
    for (int i = 0; i < kImpulseLength; ++i)
        kernel[i] *= gain;
}

//==============================================================================
void ImpulseComputation::buildBankKernelImpulse (int kernel, const ImpulseRequest& request) noexcept
{
    float* mix = mMix.data();
    interpolateMicPosition (mix, mBank, kernel, request.miMicrophone, request.miPosition, request.mfDistance,
                            request.mfCenter);
    applyPhasmir (mix, request.mfPhasmir);

    // The result goes into the bank's own kernel buffer because mMix is overwritten by the next
    // kernel; this copy is what a later computation reuses while its valid flag holds.
    float* impulse = mBank.getKernelImpulse (kernel);
    std::copy_n (mix, kMixLength, impulse);
    std::fill (impulse + kMixLength, impulse + kKernelImpulseLength, 0.0f);
}

void ImpulseComputation::buildSpectralKernelImpulse (int kernel, const ImpulseRequest& request) noexcept
{
    constexpr int half = Fft2048Workspace::kSize / 2; // 1024, the Nyquist bin
    const float* magnitudes = mBank.getMagnitudes (kernel);
    const float* phases = mBank.getPhases (kernel);
    float* spectrum = mSpectrum.data();

    // Split layout: real parts of bins 0..1024 first, then the stored
    // (negated) imaginary parts of bins 1..1023; a file's phase is thus the
    // argument of X[k] of the impulse's forward transform.
    spectrum[0] = magnitudes[0] * std::cos (phases[0]);
    spectrum[half] = magnitudes[half] * std::cos (phases[half]);
    for (int k = 1; k < half; ++k)
    {
        spectrum[k] = magnitudes[k] * std::cos (phases[k]);
        spectrum[half + k] = -magnitudes[k] * std::sin (phases[k]);
    }

    float* output = mInverse.data();
    inverseFft2048 (mWorkspace, spectrum, output);

    // The peak is taken from kernel 0 alone and divides all kernels, which keeps their levels
    // relative to each other. It stays in a member, so kernels 1 and 2 can still be rebuilt when
    // kernel 0 was already valid.
    if (kernel == 0)
    {
        float peak = 0.0f;
        for (int i = 0; i < kMixLength; ++i)
            peak = std::max (peak, std::abs (output[i]));
        // No peak (a silent kernel) leaves the samples as they are.
        mfSpectralPeak = (peak > 0.0f && std::isfinite (peak)) ? peak : 1.0f;
    }

    float* mix = mMix.data();
    std::fill (mix, mix + kLeadingZeros, 0.0f);
    // Samples keep their index here, so the first 100 of the inverse transform are dropped, not
    // shifted.
    for (int i = kLeadingZeros; i < kMixEnd; ++i)
        mix[i] = output[i] / mfSpectralPeak;
    std::fill (mix + kMixEnd, mix + kMixLength, 0.0f);
    applyPhasmir (mix, request.mfPhasmir);

    float* impulse = mBank.getKernelImpulse (kernel);
    std::copy_n (mix, kMixLength, impulse);
    std::fill (impulse + kMixLength, impulse + kKernelImpulseLength, 0.0f);
}

// The bank buffer is the input here, so the result stays in mMix and is built anew in each
// computation; writing it back would delay the impulse again every time. Impulse sample 0 lands at
// mix sample 100 and, after the cut at 90, at sample 10 of the finished kernel.
void ImpulseComputation::buildSingleImpulseMix (int kernel, const ImpulseRequest& request) noexcept
{
    const float* impulse = mBank.getKernelImpulse (kernel);
    float* mix = mMix.data();
    std::fill (mix, mix + kLeadingZeros, 0.0f);
    for (int i = kLeadingZeros; i < kMixEnd; ++i)
        mix[i] = impulse[i - kLeadingZeros];
    std::fill (mix + kMixEnd, mix + kMixLength, 0.0f);
    applyPhasmir (mix, request.mfPhasmir);
}

void ImpulseComputation::finishKernel (int kernel, const float* source, float gain, bool convert) noexcept
{
    float* out = mFinal[kernel].data();
    // A gain of exactly zero, as kernels 1 and 2 have without overload, skips the scaling and the
    // conversion, whose result would be silence anyway.
    if (gain == 0.0f)
    {
        std::fill_n (out, kKernelImpulseLength, 0.0f);
        return;
    }

    // Reads source samples 90 to 1881, within the 1992 samples of a mix.
    for (int i = 0; i < kImpulseLength; ++i)
        out[i] = source[i + kSourceOffset] * gain;

    for (int i = 0; i < kFadeLength; ++i)
    {
        out[i] *= kFadeIn[i];
        out[kImpulseLength - 1 - i] *= kFadeIn[i];
    }

    // Measured after gain and fade but before the rate conversion, so the converter does not
    // influence the loudness gain. Kernels 1 and 2 reuse the value, which keeps the balance
    // between the three.
    if (kernel == 0)
        measureImpulseLoudness (out);
    scaleImpulse (out, mfLoudnessGain);

    if (convert)
    {
        mpResampler->process (out);
        for (int i = 0; i < kImpulseLength; ++i)
            out[i] *= kRateConversionGain;
    }

    std::fill (out + kImpulseLength, out + kKernelImpulseLength, 0.0f);
}

ImpulseComputation::Outcome ImpulseComputation::computeImpulse (ImpulseRequest& request, double hostSampleRate,
                                                                StopCheck* stopCheck)
{
    if ((int)hostSampleRate == 0 || miFftSize == 0)
        return Outcome::notComputed;

    // Must come before the load, since the loader is handed the converter too.
    if (isRate44kFamily (hostSampleRate) && !mpResampler->isOpen())
        initResampler();

    bool loaded = false;
    if (request.mbCabinetChanged)
    {
        miLastLoadResult = mbPreviewLoading ? mBank.loadPreviewCabinet (request)
                                            : mBank.loadCabinetData (request, hostSampleRate, *mpResampler);
        mbLoadFailed =
            miLastLoadResult == ImpulseBank::kLoadFailed || miLastLoadResult == ImpulseBank::kLoadUnavailable;
        // Leaving before the rate comparison keeps a pending rate change unseen, so the next
        // computation still notices it. The finished kernels have not been touched yet.
        if (mbLoadFailed)
            return Outcome::loadFailed;
        loaded = true;
    }

    const bool rateChanged = hasSampleRateChanged (hostSampleRate);
    // A kernel impulse left unfinished by a stopped computation is rebuilt
    // even when nothing has changed since.
    if (rateChanged || request.mbParametersChanged || loaded)
        std::fill (std::begin (mbKernelImpulseValid), std::end (mbKernelImpulseValid), false);

    const int kind = mBank.getDataKind();
    // Single impulses are not converted in finishKernel; for them only the loader gets the host
    // rate and the converter.
    const bool convert = kind != ImpulseBank::kDataKindSingleImpulse && isRate44kFamily (hostSampleRate);

    for (int kernel = 0; kernel < kNumKernels; ++kernel)
    {
        if (stopCheck != nullptr && stopCheck->shouldStop())
            return Outcome::stopped;

        // Taken before the build steps, which fill this same bank buffer; only the single-impulse
        // branch redirects it to the scratch mix.
        const float* source = mBank.getKernelImpulse (kernel);
        if (kind == ImpulseBank::kDataKindBank)
        {
            if (!mbKernelImpulseValid[kernel])
                buildBankKernelImpulse (kernel, request);
            // Set only after the build, and no stop check lies between, so a flagged impulse is
            // complete.
            mbKernelImpulseValid[kernel] = true;
        }
        else if (kind == ImpulseBank::kDataKindSpectra)
        {
            if (!mbKernelImpulseValid[kernel])
                buildSpectralKernelImpulse (kernel, request);
            mbKernelImpulseValid[kernel] = true;
        }
        else
        {
            buildSingleImpulseMix (kernel, request);
            source = mMix.data();
        }

        finishKernel (kernel, source, request.mfKernelGains[kernel], convert);

        // Asked again here to spare the transforms of every size when the result is no longer
        // wanted.
        if (stopCheck != nullptr && stopCheck->shouldStop())
            return Outcome::stopped;

        transformKernel (kernel);
    }

    return Outcome::finished;
}
