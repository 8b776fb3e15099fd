// A finished channel impulse, handed by the channel's impulse thread straight
// to its convolution engine (VandrelSimulationHP::handleMessage, called on the
// impulse thread). The engine drops a message made for another FFT size.
#pragma once

#include <juce_events/juce_events.h>

#include <vector>

#include "cabinets/CabinetDescription.h"

class ImpulseReadyMessage : public juce::Message
{
public:
    static constexpr int kNumKernels = 3;
    static constexpr int kImpulseLength = 1792;

    ImpulseReadyMessage() = default;
    ImpulseReadyMessage (int fftSize, const CabinetDescription& cabinet, bool loadFailed)
        : miFftSize (fftSize), mCabinet (cabinet), mbLoadFailed (loadFailed)
    {
    }

    // The impulse thread's FFT size when the result was made.
    juce::int32 miFftSize = 0;
    // The time-domain samples of kernel 0 (the editors draw them).
    std::vector<float> mImpulse;
    // Per kernel, one split-layout spectrum per FFT size 2048, 4096, ... N
    // (size index i holds 2048 << i floats).
    std::vector<std::vector<float>> mKernelSpectra[kNumKernels];
    // The cabinet the result was computed for.
    CabinetDescription mCabinet;
    // The cabinet could not be loaded; the spectra are those of the previous result.
    bool mbLoadFailed = false;
};
