/*
 * Passes JUCE's backtrace of the calling thread through as text.
 */
#include "platform/StackTrace.h"

namespace platform
{
juce::String getStackTrace()
{
    return juce::SystemStats::getStackBacktrace();
}
} // namespace platform
