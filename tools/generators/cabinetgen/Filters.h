// The filter sections the cabinet model is built from, at the bank's rate of
// 96 kHz: second-order sections from the usual analogue prototypes through the
// bilinear transform with the centre frequency prewarped, first-order sections
// for the microphones' pressure-gradient behaviour, and a band-limited unit
// impulse at a fractional time for the path delays.
#pragma once

#include <cmath>
#include <vector>

namespace cabinetgen
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kSampleRate = 96000.0;
constexpr double kSpeedOfSound = 343.0; // m/s at 20 degrees C

// One second-order section, direct form I, double precision.
class Biquad
{
public:
    static Biquad lowPass (double dFrequency, double dQ);
    static Biquad highPass (double dFrequency, double dQ);
    static Biquad bandPass (double dFrequency, double dQ); // 0 dB at the centre
    static Biquad peak (double dFrequency, double dQ, double dGainDb);
    static Biquad lowShelf (double dFrequency, double dGainDb);
    static Biquad highShelf (double dFrequency, double dGainDb);

    // First-order analogue section (dA s + dB) / (s + dPole), s in rad/s.
    static Biquad firstOrder (double dA, double dB, double dPole);

    // Runs the section over the buffer in place from zero state.
    void process (std::vector<double>& buffer) const;

    // |H| at a frequency, for the generator's own checks.
    double magnitudeAt (double dFrequency) const;

private:
    Biquad (double b0, double b1, double b2, double a0, double a1, double a2);

    double mdB0 = 1.0, mdB1 = 0.0, mdB2 = 0.0, mdA1 = 0.0, mdA2 = 0.0;
};

using FilterChain = std::vector<Biquad>;

inline void applyChain (const FilterChain& chain, std::vector<double>& buffer)
{
    for (const auto& section : chain)
        section.process (buffer);
}

// Adds dAmplitude times a unit impulse delayed by dTime samples (fractional),
// as a Kaiser-windowed sinc of 48 taps, so that distances give exact delays.
void addBandLimitedImpulse (std::vector<double>& buffer, double dTime, double dAmplitude);
} // namespace cabinetgen
