#include "core/Logging.h"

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
        const auto lead = (unsigned char)text[i];
        size_t need = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            need = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            need = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            need = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            text[i++] = '?';
            continue;
        }

        if (i + need >= length)
        {
            if (wasCut)
                return i;
            text[i++] = '?';
            continue;
        }

        bool ok = (unsigned char)text[i + 1] >= low && (unsigned char)text[i + 1] <= high;
        for (size_t k = 2; k <= need; ++k)
            ok = ok && ((unsigned char)text[i + k] & 0xC0) == 0x80;

        if (!ok)
        {
            text[i++] = '?';
            continue;
        }
        i += need + 1;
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
