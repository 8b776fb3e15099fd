// Sample-rate conversion of impulses: one libresample converter behind a
// small wrapper. Every call converts one block as if the converter had just
// been opened, so blocks of the same length always come out with the same
// alignment, independent of what was converted before.
#pragma once

#include <vector>

class ImpulseResampler
{
public:
    ImpulseResampler() = default;
    ~ImpulseResampler();

    ImpulseResampler (const ImpulseResampler&) = delete;
    ImpulseResampler& operator= (const ImpulseResampler&) = delete;

    // Opens a high-quality converter for outputRate / inputRate (closing one
    // already open) that takes inputLength samples and writes outputLength
    // samples back per process call. False when the rates or lengths are not
    // positive or the converter cannot be opened; process then does nothing.
    bool init (double inputRate, double outputRate, int inputLength, int outputLength);

    // Converts the first inputLength samples of buffer and writes outputLength
    // samples back over its start; positions the converter does not reach are
    // zero. buffer holds at least max (inputLength, outputLength) samples.
    void process (float* buffer);

    bool isOpen() const noexcept { return mpConverter != nullptr; }
    int getInputLength() const noexcept { return miInputLength; }
    int getOutputLength() const noexcept { return miOutputLength; }
    double getFactor() const noexcept { return mdFactor; }

private:
    void close();

    void* mpConverter = nullptr; // pristine converter, never run: each block runs a duplicate of it
    int miInputLength = 0;
    int miOutputLength = 0;
    double mdFactor = 0.0;
    std::vector<float> mOutput;
};
