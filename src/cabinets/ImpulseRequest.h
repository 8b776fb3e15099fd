// One queued impulse computation of a channel: a copy of the cabinet and
// microphone settings at posting time. The impulse thread takes it out of its
// request list and hands it to its ImpulseComputation, whose loaders also use
// it for the reload flag and the bank's running check sums.
#pragma once

#include "cabinets/CabinetDescription.h"

struct ImpulseRequest
{
    static constexpr int kNumKernels = 3; // kernel 0 convolves the signal, 1 its square, 2 its cube

    CabinetDescription mCabinet;
    juce::int32 miMicrophone = 0;                          // microphone slot 0..7
    juce::int32 miPosition = 0;                            // 1 front, 0 back
    float mfDistance = 0.0f;                               // normalised Miking Distance
    float mfCenter = 0.0f;                                 // normalised Miking Center
    float mfPhasmir = 0.0f;                                // normalised Miking Phasmir
    float mfOverload = 0.0f;                               // normalised Miking Overload
    float mfKernelGains[kNumKernels] = {0.0f, 0.0f, 0.0f}; // 1, 2 x overload, 2 x overload
    bool mbParametersChanged = true; // a cabinet or microphone setting changed since the last request
    bool mbCabinetChanged = true;    // the loader must be consulted
    bool mbReload = false;           // read the cabinet even when its name is unchanged
    juce::int32 miSumA = 0;          // the bank's running check sums while it is unpacked
    juce::int32 miSumB = 0;

    // Stores the overload and the three kernel gains that follow from it.
    void setOverload (float x)
    {
        mfOverload = x;
        mfKernelGains[0] = 1.0f;
        mfKernelGains[1] = 2.0f * x;
        mfKernelGains[2] = 2.0f * x;
    }
};
