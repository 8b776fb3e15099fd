#include "core/Logging.h"

#include "core/SharedHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::atomic<int> giLogLevel{0};
juce::FileLogger* gpFileLogger = nullptr;
std::mutex gLogLock;

namespace
{
// Guards gsLogText; a process-wide lock of its own, separate from gLogLock.
std::mutex gLogTextLock;

// Length of a format cut to kMaxLogMessageLength bytes, shortened further so
// that it does not end inside a conversion specification ("%-1" at the cut).
size_t safeFormatLength (const char* format)
{
    size_t length = std::strlen (format);
    if (length <= (size_t)kMaxLogMessageLength)
        return length;

    length = (size_t)kMaxLogMessageLength;
    size_t i = 0;
    while (i < length)
    {
        if (format[i] != '%')
        {
            ++i;
            continue;
        }
        if (i + 1 < length && format[i + 1] == '%')
        {
            i += 2;
            continue;
        }
        const size_t start = i++;
        while (i < length && std::strchr ("-+ #0123456789.*'hlLqjzt", format[i]) != nullptr)
            ++i;
        if (i >= length)
            return start; // the conversion was cut: drop it whole
        ++i;
    }
    return length;
}

// Makes text[0..length) valid UTF-8 in place: a malformed byte becomes '?',
// and a sequence that a cut left incomplete at the end is dropped. Returns the
// length to keep. Outside texts in other encodings thus never yield an
// invalid string.
size_t sanitiseUtf8 (char* text, size_t length, bool wasCut)
{
    size_t i = 0;
    while (i < length)
    {
        bool incomplete = false;
        const int n = utf8SequenceLength (reinterpret_cast<const unsigned char*> (text) + i, length - i, &incomplete);
        if (n > 0)
        {
            i += (size_t)n;
            continue;
        }
        if (incomplete && wasCut)
            return i;
        text[i++] = '?';
    }
    return length;
}

juce::String formatMessage (const char* format, va_list args)
{
    if (format == nullptr)
        return {};

    char cutFormat[kMaxLogMessageLength + 1];
    const size_t formatLength = safeFormatLength (format);
    std::memcpy (cutFormat, format, formatLength);
    cutFormat[formatLength] = 0;

    char buffer[kMaxLogMessageLength + 1];
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wformat-nonliteral")
    const int written = std::vsnprintf (buffer, sizeof (buffer), cutFormat, args);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    if (written < 0)
        return {};

    const bool wasCut = written > kMaxLogMessageLength;
    size_t length = std::min ((size_t)written, (size_t)kMaxLogMessageLength);
    length = sanitiseUtf8 (buffer, length, wasCut);
    return juce::String::fromUTF8 (buffer, (int)length);
}

void emitLine (juce::String& logText, const juce::String& text, const char* separator)
{
    const juce::String line = formatLogTime (juce::Time::getCurrentTime()) + separator + text;

    {
        const std::lock_guard<std::mutex> lock (gLogLock);
        if (gpFileLogger != nullptr)
            gpFileLogger->logMessage (line);
        else
            juce::Logger::outputDebugString (line);
    }

    const std::lock_guard<std::mutex> lock (gLogTextLock);
    logText << text << "\n";
}
} // namespace

juce::String formatLogTime (const juce::Time& time)
{
    return time.toString (false, true, true, true);
}

void writeLog (juce::String& logText, int level, const char* format, ...)
{
    if (level > giLogLevel.load (std::memory_order_relaxed))
        return;

    va_list args;
    va_start (args, format);
    const juce::String text = formatMessage (format, args);
    va_end (args);
    emitLine (logText, text, " * ");
}

void writeLogAlways (juce::String& logText, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const juce::String text = formatMessage (format, args);
    va_end (args);
    emitLine (logText, text, "  ");
}

juce::String getLogTextCopy()
{
    const std::lock_guard<std::mutex> lock (gLogTextLock);
    return gsLogText;
}

void setCurrentFileLogger (juce::FileLogger* logger)
{
    const std::lock_guard<std::mutex> lock (gLogLock);
    gpFileLogger = logger;
    juce::Logger::setCurrentLogger (logger);
}
