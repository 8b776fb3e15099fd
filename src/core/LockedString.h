// A string guarded by its own mutex: the process-wide folders, server
// addresses and account values, which worker threads read while the message
// thread may rewrite them. Each operation holds the mutex only while it copies.
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

class LockedString
{
public:
    LockedString() = default;

    void set (const juce::String& value)
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        msValue = value;
    }

    juce::String get() const
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        return msValue;
    }

private:
    mutable std::mutex mMutex;
    juce::String msValue;

    JUCE_DECLARE_NON_COPYABLE (LockedString)
};
