#include "cabinets/AudioImpulseFile.h"

#include "cabinets/ImpulseResampler.h"
#include "core/StoredPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>

namespace
{
std::atomic<const std::atomic<int>*> gpAlignModeSource{nullptr};

// A smooth cabinet impulse: a steep rise to its peak at sample 11, then a
// damped 500 Hz ring and a slow undershoot below zero.
std::vector<float> makeReferenceImpulse()
{
    static constexpr float kRise[12] = {0.00001f, 0.00241f, 0.01154f, 0.0372f, 0.09422f, 0.19707f,
                                        0.34974f, 0.53705f, 0.72552f, 0.8768f, 0.96667f, 0.99646f};
    constexpr double kPeak = 0.99646, kRingDecay = 28.0, kRingHz = 500.0, kSagDecay = 400.0;
    constexpr double kSagDepth = 0.050978595785579;
    const double pi = juce::MathConstants<double>::pi;

    std::vector<float> r ((size_t)audioimpulse::kImpulseLength);
    std::copy (std::begin (kRise), std::end (kRise), r.begin());
    for (int n = 12; n < audioimpulse::kImpulseLength; ++n)
    {
        const double t = n - 11;
        const double ring = kPeak * std::exp (-t / kRingDecay) * std::cos (2.0 * pi * kRingHz * t / 96000.0);
        const double sag = kSagDepth * (1.0 - std::exp (-t / 8.0)) * std::exp (-t / kSagDecay);
        r[(size_t)n] = (float)(ring - sag);
    }
    return r;
}

// In-place iterative radix-2 transform; inverse unscaled.
void transform (std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    // Twiddles straight from the angle: no accumulated rounding.
    std::vector<std::complex<double>> twiddles (n / 2);
    const double sign = inverse ? 1.0 : -1.0;
    for (size_t k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar (1.0, sign * 2.0 * juce::MathConstants<double>::pi * (double)k / (double)n);

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const size_t half = length / 2, step = n / length;
        for (size_t start = 0; start < n; start += length)
            for (size_t k = 0; k < half; ++k)
            {
                const auto odd = data[start + k + half] * twiddles[k * step];
                data[start + k + half] = data[start + k] - odd;
                data[start + k] += odd;
            }
    }
}

// The framework's WAV reader gives every channel beyond those of the
// speaker mask a channel type of its own; past this many channels those
// types leave the framework's range. No impulse recording has that many.
constexpr int kMaxWavChannels = 64;

// False when a "fmt " chunk of a RIFF or RF64 file declares more channels
// than that or a sample rate outside the rates taken (the framework's reader
// divides by the rate before anything checks it: a rate of 0 or -1 stops the
// process), or when the chunks run on past any real file's; a file of
// another layout is left to the reader to judge.
bool hasReadableFormatChunk (juce::InputStream& in)
{
    char id[4] = {};
    if (in.read (id, 4) != 4 || (std::memcmp (id, "RIFF", 4) != 0 && std::memcmp (id, "RF64", 4) != 0))
        return true;
    in.skipNextBytes (8); // size and "WAVE"
    constexpr int kMaxChunks = 4096;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk)
    {
        if (in.isExhausted() || in.read (id, 4) != 4)
            return true;
        const auto length = (juce::int64) (juce::uint32)in.readInt();
        const auto start = in.getPosition();
        if (std::memcmp (id, "fmt ", 4) == 0 && length >= 4)
        {
            in.skipNextBytes (2);
            if ((int)(juce::uint16)in.readShort() > kMaxWavChannels)
                return false;
            if (length >= 8)
            {
                const auto rate = (juce::uint32)in.readInt();
                if (rate < (juce::uint32)audioimpulse::kMinFileRate || rate > (juce::uint32)audioimpulse::kMaxFileRate)
                    return false;
            }
        }
        if (!in.setPosition (start + length + (length & 1)))
            return true;
    }
    return false;
}

bool hasExtensionOf (const juce::String& extension, std::initializer_list<const char*> accepted)
{
    for (const char* e : accepted)
        if (extension == e)
            return true;
    return false;
}
} // namespace

//==============================================================================
const std::vector<float>& audioimpulse::referenceImpulse()
{
    static const std::vector<float> reference = makeReferenceImpulse();
    return reference;
}

int audioimpulse::targetRateFor (double hostSampleRate)
{
    for (double rate : {11025.0, 22050.0, 44100.0, 88200.0, 176400.0})
        if (hostSampleRate == rate)
            return 88200;
    for (double rate : {12000.0, 24000.0, 48000.0, 96000.0, 192000.0})
        if (hostSampleRate == rate)
            return 96000;
    return 0;
}

std::vector<double> audioimpulse::correlateWithReference (const float* x, int count)
{
    std::vector<double> result ((size_t)(2 * juce::jmax (0, count) + 1), 0.0);
    if (x == nullptr || count < kImpulseLength)
        return result;

    const auto& reference = referenceImpulse();
    double mx = 0.0, mr = 0.0;
    for (int i = 0; i < count; ++i)
        mx += x[i];
    mx /= count;
    for (float v : reference)
        mr += v;
    mr /= kImpulseLength;

    double ex = 0.0, er = 0.0;
    for (int i = 0; i < count; ++i)
        ex += (x[i] - mx) * (x[i] - mx);
    for (float v : reference)
        er += (v - mr) * (v - mr);
    const double norm = std::sqrt (ex * er);
    if (!(norm > 0.0) || !std::isfinite (norm))
        return result;

    // Beyond its own samples the reference is 0, that is -mr once its mean is
    // taken off: the correlation is that of the first 1792 samples (by FFT)
    // plus -mr times a running sum of the mean-free signal.
    size_t n = 1;
    while (n < (size_t)count + (size_t)kImpulseLength)
        n <<= 1;
    std::vector<std::complex<double>> signal (n), kernel (n);
    for (int i = 0; i < count; ++i)
        signal[(size_t)i] = x[i] - mx;
    for (int j = 0; j < kImpulseLength; ++j)
        kernel[(size_t)j] = reference[(size_t)j] - mr;
    transform (signal, false);
    transform (kernel, false);
    for (size_t k = 0; k < n; ++k)
        signal[k] *= std::conj (kernel[k]);
    transform (signal, true);

    std::vector<double> prefix ((size_t)count + 1, 0.0);
    for (int i = 0; i < count; ++i)
        prefix[(size_t)i + 1] = prefix[(size_t)i] + (x[i] - mx);

    for (int k = -count; k <= count; ++k)
    {
        double sum = 0.0;
        if (k > -kImpulseLength && k < count)
            sum = signal[(size_t)((k + (long long)n) % (long long)n)].real() / (double)n;
        const int lo = juce::jmax (k + kImpulseLength, 0);
        const int hi = juce::jmin (count + k, count);
        if (hi > lo)
            sum -= mr * (prefix[(size_t)hi] - prefix[(size_t)lo]);
        result[(size_t)(k + count)] = sum / norm;
    }
    return result;
}

int audioimpulse::findImpulseStart (const float* x, int count, int mode)
{
    int start = 0;
    if (mode == kAlignToOnset)
    {
        for (int i = 0; i < count; ++i)
            if (std::fabs (x[i]) >= 0.1f)
            {
                start = i;
                break;
            }
    }
    else if (mode == kAlignToReference)
    {
        const auto correlation = correlateWithReference (x, count);
        // The largest magnitude, the most negative lag on ties; a lag whose
        // value differs from the best by rounding only is a tie.
        double best = 0.0;
        int lag = 0;
        for (int k = -count; k <= count; ++k)
        {
            const double v = std::fabs (correlation[(size_t)(k + count)]);
            if (v > best + 1e-12)
            {
                best = v;
                lag = k;
            }
        }
        start = std::abs (lag);
    }
    return juce::jlimit (0, juce::jmax (0, count - kImpulseLength), start);
}

bool audioimpulse::normalisePeak (float* samples, int count)
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite (samples[i]))
            samples[i] = 0.0f;
        peak = std::max (peak, std::fabs (samples[i]));
    }
    // Samples that are all subnormal have no finite inverse peak: silent.
    const float gain = 1.0f / peak;
    if (!(peak > 0.0f) || !std::isfinite (gain))
        return false;
    for (int i = 0; i < count; ++i)
        samples[i] *= gain;
    return true;
}

void audioimpulse::setAlignModeSource (const std::atomic<int>* mode)
{
    gpAlignModeSource = mode;
}

int audioimpulse::currentAlignMode()
{
    const auto* source = gpAlignModeSource.load();
    return source != nullptr ? source->load() : kAlignToOnset;
}

//==============================================================================
bool loadImpulseAudioFile (ImpulseResampler& resampler, const juce::String& path, float* output, double hostSampleRate)
{
    return loadImpulseAudioFileAligned (resampler, path, output, hostSampleRate, audioimpulse::currentAlignMode());
}

bool loadImpulseAudioFileAligned (ImpulseResampler& resampler, const juce::String& path, float* output,
                                  double hostSampleRate, int alignMode)
{
    using namespace audioimpulse;
    if (output == nullptr)
        return false;

    const auto extension = storedpath::extensionOf (path);
    std::unique_ptr<juce::AudioFormat> format;
    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (hasExtensionOf (extension, {".aif", ".aiff"}))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        return false;

    // Opened exactly as stored: no separator is rewritten.
    if (!storedpath::isExistingFile (path))
        return false;
    auto stream = juce::File (path).createInputStream();
    if (stream == nullptr)
        return false;
    if (extension == ".wav")
    {
        if (!hasReadableFormatChunk (*stream))
            return false;
        stream->setPosition (0);
    }
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1 ||
        !std::isfinite (reader->sampleRate))
        return false;
    const int fileRate = (int)reader->sampleRate;
    if (fileRate < kMinFileRate || fileRate > kMaxFileRate)
        return false;
    // No recording has more channels or wider samples; a header that claims
    // them would have the reader step through gigabytes of frames.
    if (reader->numChannels > (unsigned int)kMaxWavChannels || reader->bitsPerSample > 64)
        return false;
    // Samples narrower than a byte, or not a whole number of bytes, make the
    // reader's frame size wrong or zero; no impulse recording uses them.
    if (reader->bitsPerSample < 8 || reader->bitsPerSample % 8 != 0)
        return false;

    // Ten seconds at most: a longer file is never read past them.
    const int length = (int)std::min (reader->lengthInSamples, (juce::int64)fileRate * kMaxSeconds);
    const int total = std::max (length, kImpulseLength);
    juce::AudioBuffer<float> buffer (1, total);
    buffer.clear();
    if (!reader->read (&buffer, 0, length, 0, true, false))
        return false;
    reader.reset();
    float* samples = buffer.getWritePointer (0);

    // A host rate of neither family has no channel rate; the file stays at its own.
    const int target = targetRateFor (hostSampleRate);
    if (target != 0 && fileRate != target)
    {
        if (!resampler.init ((double)fileRate, (double)target, total, total))
            return false;
        resampler.process (samples);
    }

    // A silent file stays silent.
    if (!normalisePeak (samples, total))
    {
        std::fill (output, output + kOutputLength, 0.0f);
        return true;
    }

    const int start = findImpulseStart (samples, total, alignMode);
    std::copy (samples + start, samples + start + kImpulseLength, output);
    std::fill (output + kImpulseLength, output + kOutputLength, 0.0f);
    return true;
}
