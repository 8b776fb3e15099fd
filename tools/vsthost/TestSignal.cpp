#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vsthost
{
namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // A fixed linear congruential generator, so that noise is the same everywhere.
    class NoiseSource
    {
    public:
        explicit NoiseSource (std::uint32_t uSeed) : muState (uSeed) {}

        // Uniform in -1..1.
        float next()
        {
            muState = muState * 1664525u + 1013904223u;
            return static_cast<float> ((muState >> 8) / 16777216.0 * 2.0 - 1.0);
        }

    private:
        std::uint32_t muState;
    };

    struct Pluck
    {
        double dTime;      // seconds from the start
        double dFrequency; // Hz
        double dDecay;     // seconds to fall by 60 dB
        float fLevel;      // peak of the excitation
    };

    // Single notes on the low strings, a strummed E major and A minor chord and
    // a high note; the strings ring on into each other as on a real guitar.
    const Pluck kGuitarPart[] = {
        {0.00, 82.41, 3.0, 0.28f},   {0.50, 110.00, 3.0, 0.28f},  {1.00, 146.83, 2.5, 0.28f},
        {1.50, 82.41, 3.0, 0.22f},   {1.512, 123.47, 3.0, 0.20f}, {1.524, 164.81, 2.5, 0.20f},
        {1.536, 207.65, 2.5, 0.20f}, {1.548, 246.94, 2.0, 0.20f}, {1.560, 329.63, 2.0, 0.20f},
        {2.50, 110.00, 3.0, 0.22f},  {2.512, 164.81, 2.5, 0.20f}, {2.524, 220.00, 2.5, 0.20f},
        {2.536, 261.63, 2.0, 0.20f}, {2.548, 329.63, 2.0, 0.20f}, {3.25, 392.00, 1.5, 0.32f},
    };
} // namespace

bool TestSignal::isKnown (const std::string& sName)
{
    return sName == "guitar" || sName == "impulse" || sName == "noise" || sName == "silence" ||
           sName.rfind ("sine:", 0) == 0;
}

bool TestSignal::generate (const std::string& sName, double dSampleRate, std::size_t uFrames, std::vector<float>& out,
                           std::string& sError)
{
    out.assign (uFrames, 0.0f);
    if (sName == "silence")
        return true;
    if (sName == "impulse")
    {
        if (uFrames > 0)
            out[0] = 1.0f;
        return true;
    }
    if (sName == "noise")
    {
        NoiseSource noise (12345u);
        for (auto& f : out)
            f = 0.25f * noise.next();
        return true;
    }
    if (sName == "guitar")
    {
        pluckedGuitar (dSampleRate, out);
        return true;
    }
    if (sName.rfind ("sine:", 0) == 0)
    {
        const char* pText = sName.c_str() + 5;
        char* pEnd = nullptr;
        double dFrequency = std::strtod (pText, &pEnd);
        if (pEnd == pText || *pEnd != '\0' || !(dFrequency > 0.0) || dFrequency >= dSampleRate / 2.0)
        {
            sError = "bad sine frequency '" + std::string (pText) + "' (must be above 0 and below half the rate)";
            return false;
        }
        double dStep = 2.0 * kPi * dFrequency / dSampleRate;
        for (std::size_t n = 0; n < uFrames; ++n)
            out[n] = static_cast<float> (0.5 * std::sin (dStep * static_cast<double> (n)));
        return true;
    }
    sError = "unknown signal '" + sName + "' (guitar, sine:FREQ, impulse, noise, silence)";
    return false;
}

// Karplus-Strong plucked strings: each string is a delay line of one period,
// filled with a softened noise burst and fed back through a two-point average,
// which damps the upper harmonics faster than the fundamental.
void TestSignal::pluckedGuitar (double dSampleRate, std::vector<float>& out)
{
    std::uint32_t uSeed = 1;
    for (const Pluck& pluck : kGuitarPart)
    {
        auto uStart = static_cast<std::size_t> (std::llround (pluck.dTime * dSampleRate));
        if (uStart >= out.size())
            continue;
        // The average adds half a sample to the loop delay.
        auto uPeriod = static_cast<std::size_t> (std::max (2.0, std::round (dSampleRate / pluck.dFrequency - 0.5)));
        double dLossPerPeriod = std::pow (10.0, -3.0 / (pluck.dDecay * pluck.dFrequency));

        std::vector<float> line (uPeriod);
        NoiseSource noise (uSeed++);
        float fSmoothed = 0.0f;
        for (auto& f : line)
        {
            fSmoothed += 0.5f * (noise.next() - fSmoothed);
            f = pluck.fLevel * fSmoothed;
        }

        std::size_t uIndex = 0;
        for (std::size_t n = uStart; n < out.size(); ++n)
        {
            std::size_t uNext = uIndex + 1 == uPeriod ? 0 : uIndex + 1;
            float fValue = line[uIndex];
            out[n] += fValue;
            line[uIndex] = static_cast<float> (dLossPerPeriod * 0.5 * (fValue + line[uNext]));
            uIndex = uNext;
        }
    }
}
} // namespace vsthost
