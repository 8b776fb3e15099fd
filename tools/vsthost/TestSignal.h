// Deterministic test signals for the test host: the same name, rate and length
// always give the same samples, on every machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vsthost
{
class TestSignal
{
public:
    // Accepted names: "guitar" (plucked-string notes and strummed chords),
    // "sine:FREQ" (half-scale sine, FREQ in Hz), "impulse" (one full-scale
    // sample at the start, then silence), "noise" (white noise at -12 dBFS),
    // "silence".
    static bool isKnown (const std::string& sName);

    // Fills a mono signal of uFrames samples. Returns false and sets sError for
    // an unknown name or a bad frequency.
    static bool generate (const std::string& sName, double dSampleRate, std::size_t uFrames, std::vector<float>& out,
                          std::string& sError);

    // The length a signal has when the user gives none: 4 seconds.
    static constexpr double kDefaultSeconds = 4.0;

private:
    static void pluckedGuitar (double dSampleRate, std::vector<float>& out);
};
} // namespace vsthost
