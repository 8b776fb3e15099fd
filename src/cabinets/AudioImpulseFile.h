// WAV and AIFF recordings as user impulses: the first channel of the file,
// at most ten seconds of it, converted to the channel rate (88.2 or 96 kHz),
// normalised to a peak of 1 and aligned in time, as one impulse of 1792
// samples followed by 256 zeros.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class ImpulseResampler;

namespace audioimpulse
{
constexpr int kImpulseLength = 1792;
constexpr int kOutputLength = 2048;
constexpr int kMaxSeconds = 10;
// Rates a file may declare; anything else is a damaged header.
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 768000;

// Alignment modes (giUserImpulseAlignMode).
constexpr int kAlignToReference = 0; // "Min. phase"
constexpr int kAlignToOnset = 1;     // "Min. IR latency"
constexpr int kAlignOriginal = 2;    // "Original"

// The built-in cabinet impulse a file is correlated with in mode 0: peak
// 0.99646 at sample 11, energy 13.48, mean -0.00016.
const std::vector<float>& referenceImpulse();

// 88200 for hosts of the 44.1 kHz family, 96000 for the 48 kHz family, 0 for
// any other rate.
int targetRateFor (double hostSampleRate);

// The normalised correlation of x (length count, at least 1792) with the
// reference for every lag k from -count to count, element k + count: the
// mean-free sum over the overlap divided by the root of both energies, in
// double precision, computed by FFT. All zero when x has no energy.
std::vector<double> correlateWithReference (const float* x, int count);

// The first sample of the impulse in the given mode, limited to count - 1792.
int findImpulseStart (const float* x, int count, int mode);

// Scales samples to a peak magnitude of 1; non-finite samples become 0 first.
// False (and all zero) when nothing is left to normalise by.
bool normalisePeak (float* samples, int count);

// The process-wide alignment mode the loader follows; mode 1 until one is given.
void setAlignModeSource (const std::atomic<int>* mode);
int currentAlignMode();
} // namespace audioimpulse

// Reads the file at path into output (2048 floats) at the rate the host rate
// asks for, aligned by the process-wide mode. False, with output untouched,
// when the extension is not exactly ".wav", ".aif" or ".aiff", or the file
// cannot be opened or decoded. The path is opened as it is stored.
bool loadImpulseAudioFile (ImpulseResampler& resampler, const juce::String& path, float* output, double hostSampleRate);

// The same with the alignment mode given.
bool loadImpulseAudioFileAligned (ImpulseResampler& resampler, const juce::String& path, float* output,
                                  double hostSampleRate, int alignMode);
