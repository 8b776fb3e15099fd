// Spectra of test signals and what the tests measure on them: a naive DFT in
// the split spectrum layout to check transforms against, power spectra, the
// share of the energy in a band, and how far apart two sounds are in
// sixth-octave bands.
#pragma once

#include "dsp/FFT_Real_Lib.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>
#include <vector>

namespace SpectrumMeasures
{
// Split-layout spectrum of x (count samples, zero-padded to n), computed from
// the definition in double precision: element k Re X[k] for k <= n/2, element
// n/2 + k the negated imaginary part.
inline std::vector<double> naiveSplitSpectrum (const float* x, int count, int n)
{
    std::vector<double> cosTable ((size_t)n), sinTable ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        cosTable[(size_t)i] = std::cos (2.0 * juce::MathConstants<double>::pi * i / n);
        sinTable[(size_t)i] = std::sin (2.0 * juce::MathConstants<double>::pi * i / n);
    }
    std::vector<double> out ((size_t)n, 0.0);
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        size_t phase = 0;
        for (int t = 0; t < count; ++t)
        {
            re += x[t] * cosTable[phase];
            im -= x[t] * sinTable[phase];
            phase = (phase + (size_t)k) % (size_t)n;
        }
        out[(size_t)k] = re;
        if (k > 0 && k < n / 2)
            out[(size_t)(n / 2 + k)] = -im;
    }
    return out;
}

// |X[k]|^2, k = 0 .. n / 2, of the first count samples of x zero-padded to n
// (samples past n are left out).
inline std::vector<double> powerSpectrum (const float* x, int count, int n)
{
    FFT_Real_Lib::FFT_float fft (n, FFT_Real_Lib::Planning::estimate);
    std::vector<float> in ((size_t)n, 0.0f), out ((size_t)n);
    std::copy (x, x + std::min (count, n), in.begin());
    fft.forwardTransform (in.data(), out.data());
    std::vector<double> power ((size_t)n / 2 + 1);
    power[0] = (double)out[0] * out[0];
    power[(size_t)n / 2] = (double)out[(size_t)n / 2] * out[(size_t)n / 2];
    for (int k = 1; k < n / 2; ++k)
        power[(size_t)k] =
            (double)out[(size_t)k] * out[(size_t)k] + (double)out[(size_t)(n / 2 + k)] * out[(size_t)(n / 2 + k)];
    return power;
}

// Bin k of a power spectrum of n / 2 + 1 bins taken at sampleRate lies at
// k sampleRate / n.
inline double binSpacing (const std::vector<double>& power, double sampleRate)
{
    return sampleRate / (2.0 * (double)(power.size() - 1));
}

// The share of the energy between two frequencies, in dB.
inline double bandShareDb (const std::vector<double>& power, double sampleRate, double from, double to)
{
    const double spacing = binSpacing (power, sampleRate);
    double band = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        const double f = (double)k * spacing;
        total += power[k];
        if (f >= from && f < to)
            band += power[k];
    }
    return 10.0 * std::log10 (band / total);
}

// Level in dB of bands a sixth of an octave wide from 80 Hz to 6 kHz.
inline std::vector<double> sixthOctaveLevels (const std::vector<double>& power, double sampleRate)
{
    const double spacing = binSpacing (power, sampleRate);
    std::vector<double> levels;
    for (double f = 80.0; f < 6000.0; f *= std::pow (2.0, 1.0 / 6.0))
    {
        double sum = 0.0;
        for (auto k = (size_t)(f / spacing); k < (size_t)(f * 1.1225 / spacing); ++k)
            sum += power[k];
        levels.push_back (10.0 * std::log10 (sum + 1e-30));
    }
    return levels;
}

// RMS difference in dB of the sixth-octave levels of two power spectra taken
// at sampleRate, after matching their mean level: how differently two sounds
// sound, loudness aside.
inline double spectralDistanceDb (const std::vector<double>& a, const std::vector<double>& b, double sampleRate)
{
    const auto la = sixthOctaveLevels (a, sampleRate), lb = sixthOctaveLevels (b, sampleRate);
    double mean = 0.0;
    for (size_t i = 0; i < la.size(); ++i)
        mean += (la[i] - lb[i]) / (double)la.size();
    double sum = 0.0;
    for (size_t i = 0; i < la.size(); ++i)
        sum += std::pow (la[i] - lb[i] - mean, 2.0);
    return std::sqrt (sum / (double)la.size());
}
} // namespace SpectrumMeasures
