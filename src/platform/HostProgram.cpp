/*
 * Answers with the name set for tests when there is one, and otherwise with the last part of the
 * path behind /proc/self/exe. That link is read on the first call that needs it and the result is
 * kept, even an empty one.
 */
#include "platform/HostProgram.h"

#include <limits.h>
#include <unistd.h>

namespace platform
{
namespace
{
    juce::SpinLock gNameLock;
    juce::String gsNameForTests; // under gNameLock

    juce::String readExecutableName()
    {
        char path[PATH_MAX + 1] = {};
        const auto length = ::readlink ("/proc/self/exe", path, PATH_MAX);
        if (length <= 0)
            return {};
        // readlink adds no closing null; the array has one spare byte for it.
        path[length] = 0;
        // '/' on this platform; a path without one is the name itself.
        return juce::String::fromUTF8 (path, (int)length).fromLastOccurrenceOf ("/", false, false);
    }
} // namespace

juce::String getHostProgramName()
{
    {
        const juce::SpinLock::ScopedLockType lock (gNameLock);
        if (gsNameForTests.isNotEmpty())
            return gsNameForTests;
    }
    static const juce::String sName = readExecutableName();
    return sName;
}

void setHostProgramNameForTests (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType lock (gNameLock);
    gsNameForTests = name;
}
} // namespace platform
