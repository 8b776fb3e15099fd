// Small records of the processor's cabinet-facing channel state.
#pragma once

#include <juce_core/juce_core.h>

// One of the eight microphone slots of a channel's cabinet, copied from the
// cabinet's bank header for the editor.
struct MicSlotInfo
{
    int id = -1;
    juce::String name; // empty when the slot is unused
    juce::String shortName;
    juce::String text;
    int imageIndex = 3; // the microphone picture; 3 when unknown
};

// A cabinet that could not be loaded, shown to the user one by one.
struct CabinetNotice
{
    static constexpr int kUserImpulseMissing = 1;
    static constexpr int kCabinetMissing = 2;

    juce::String cabinetName;
    int code = 0;
};

// Told on the message thread which channel's impulse changed.
class ImpulseUpdatedListener
{
public:
    virtual ~ImpulseUpdatedListener() = default;
    virtual void impulseUpdated (int channel) = 0;
};

// A cabinet file to load into a channel once the store information arrives.
struct PendingCabinetFile
{
    int channel = 0;
    juce::String file;
};
