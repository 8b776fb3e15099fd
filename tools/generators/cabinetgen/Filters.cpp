/*
 * Builds filter sections of first and second order and adds impulses at fractional sample times.
 * The factories hand six raw coefficients to the constructor, which divides them by a0; process
 * then runs the section over a buffer in place, and magnitudeAt evaluates the same coefficients at
 * one frequency. addBandLimitedImpulse stands apart and uses no filter.
 */
#include "cabinetgen/Filters.h"

#include <algorithm>
#include <complex>

namespace cabinetgen
{
namespace
{
    struct Prewarped
    {
        double dCos, dSin;
    };

    Prewarped angleOf (double dFrequency)
    {
        // The cap at 0.49 of the sample rate keeps the angle below pi, so for positive frequencies
        // the sine, and with it dAlpha, stays above zero.
        const double dOmega = 2.0 * kPi * std::min (dFrequency, 0.49 * kSampleRate) / kSampleRate;
        return {std::cos (dOmega), std::sin (dOmega)};
    }
} // namespace

// Dividing by a0 gives the current output a weight of 1, which process and magnitudeAt rely on; a0
// must not be zero.
Biquad::Biquad (double b0, double b1, double b2, double a0, double a1, double a2)
    : mdB0 (b0 / a0), mdB1 (b1 / a0), mdB2 (b2 / a0), mdA1 (a1 / a0), mdA2 (a2 / a0)
{
}

Biquad Biquad::lowPass (double dFrequency, double dQ)
{
    const auto w = angleOf (dFrequency);
    const double dAlpha = w.dSin / (2.0 * dQ);
    return {(1.0 - w.dCos) / 2.0, 1.0 - w.dCos, (1.0 - w.dCos) / 2.0, 1.0 + dAlpha, -2.0 * w.dCos, 1.0 - dAlpha};
}

Biquad Biquad::highPass (double dFrequency, double dQ)
{
    const auto w = angleOf (dFrequency);
    const double dAlpha = w.dSin / (2.0 * dQ);
    return {(1.0 + w.dCos) / 2.0, -(1.0 + w.dCos), (1.0 + w.dCos) / 2.0, 1.0 + dAlpha, -2.0 * w.dCos, 1.0 - dAlpha};
}

Biquad Biquad::bandPass (double dFrequency, double dQ)
{
    const auto w = angleOf (dFrequency);
    const double dAlpha = w.dSin / (2.0 * dQ);
    return {dAlpha, 0.0, -dAlpha, 1.0 + dAlpha, -2.0 * w.dCos, 1.0 - dAlpha};
}

Biquad Biquad::peak (double dFrequency, double dQ, double dGainDb)
{
    const auto w = angleOf (dFrequency);
    const double dAlpha = w.dSin / (2.0 * dQ);
    // The square root of the linear gain: the numerator uses dA and the denominator 1 / dA, so the
    // centre gets dA * dA. For 6 dB dA is 1.41 and the gain about 2; for 0 dB both sides are equal
    // and the signal passes unchanged.
    const double dA = std::pow (10.0, dGainDb / 40.0);
    return {1.0 + dAlpha * dA, -2.0 * w.dCos, 1.0 - dAlpha * dA, 1.0 + dAlpha / dA, -2.0 * w.dCos, 1.0 - dAlpha / dA};
}

// Shelves of slope 1: a half-way point at dFrequency.
Biquad Biquad::lowShelf (double dFrequency, double dGainDb)
{
    const auto w = angleOf (dFrequency);
    const double dA = std::pow (10.0, dGainDb / 40.0);
    const double dAlpha = w.dSin / 2.0 * std::sqrt (2.0);
    const double dRoot = 2.0 * std::sqrt (dA) * dAlpha;
    return {dA * ((dA + 1.0) - (dA - 1.0) * w.dCos + dRoot), 2.0 * dA * ((dA - 1.0) - (dA + 1.0) * w.dCos),
            dA * ((dA + 1.0) - (dA - 1.0) * w.dCos - dRoot), (dA + 1.0) + (dA - 1.0) * w.dCos + dRoot,
            -2.0 * ((dA - 1.0) + (dA + 1.0) * w.dCos),       (dA + 1.0) + (dA - 1.0) * w.dCos - dRoot};
}

Biquad Biquad::highShelf (double dFrequency, double dGainDb)
{
    const auto w = angleOf (dFrequency);
    const double dA = std::pow (10.0, dGainDb / 40.0);
    const double dAlpha = w.dSin / 2.0 * std::sqrt (2.0);
    const double dRoot = 2.0 * std::sqrt (dA) * dAlpha;
    return {dA * ((dA + 1.0) + (dA - 1.0) * w.dCos + dRoot), -2.0 * dA * ((dA - 1.0) + (dA + 1.0) * w.dCos),
            dA * ((dA + 1.0) + (dA - 1.0) * w.dCos - dRoot), (dA + 1.0) - (dA - 1.0) * w.dCos + dRoot,
            2.0 * ((dA - 1.0) - (dA + 1.0) * w.dCos),        (dA + 1.0) - (dA - 1.0) * w.dCos - dRoot};
}

// Bilinear transform s = K (1 - z^-1) / (1 + z^-1) with K = 2 fs; the sections
// of this kind sit below 2 kHz, where the warping is negligible.
Biquad Biquad::firstOrder (double dA, double dB, double dPole)
{
    // The analogue section is (dA s + dB) / (s + dPole), with dPole in radians per second and
    // positive for a stable filter. dB is a plain coefficient here, not decibels, and the gain at
    // 0 Hz is dB / dPole.
    const double dK = 2.0 * kSampleRate;
    return {dA * dK + dB, dB - dA * dK, 0.0, dK + dPole, dPole - dK, 0.0};
}

void Biquad::process (std::vector<double>& buffer) const
{
    // The history is local, so each call starts from silence; a signal split over several calls
    // would lose its filter tail at every join.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& sample : buffer)
    {
        const double x0 = sample;
        const double y0 = mdB0 * x0 + mdB1 * x1 + mdB2 * x2 - mdA1 * y1 - mdA2 * y2;
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = y0;
        sample = y0;
    }
}

double Biquad::magnitudeAt (double dFrequency) const
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * dFrequency / kSampleRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((mdB0 + mdB1 * z1 + mdB2 * z2) / (1.0 + mdA1 * z1 + mdA2 * z2));
}

void addBandLimitedImpulse (std::vector<double>& buffer, double dTime, double dAmplitude)
{
    constexpr int kHalfTaps = 24;
    const auto iCentre = (long)std::floor (dTime);
    // Covers 48 samples: dTime = 10.25 gives n from -13 to 34, and those outside the buffer are
    // dropped. At a whole-numbered dTime the sinc is practically zero except at t = 0, so one
    // sample takes the full dAmplitude.
    for (long n = iCentre - kHalfTaps + 1; n <= iCentre + kHalfTaps; ++n)
    {
        if (n < 0 || n >= (long)buffer.size())
            continue;
        const double t = (double)n - dTime;
        const double dSinc = std::abs (t) < 1e-12 ? 1.0 : std::sin (kPi * t) / (kPi * t);
        // Blackman window over the 48 taps around dTime.
        const double u = (t + kHalfTaps) / (2.0 * kHalfTaps);
        const double dWindow = 0.42 - 0.5 * std::cos (2.0 * kPi * u) + 0.08 * std::cos (4.0 * kPi * u);
        // Adds to the buffer, so impulses can overlap. The max removes tiny negative window values
        // that rounding can leave at the ends.
        buffer[(size_t)n] += dAmplitude * dSinc * std::max (0.0, dWindow);
    }
}
} // namespace cabinetgen
