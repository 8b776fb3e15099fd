// The plug-in's log. Every subsystem writes through writeLog (leveled) and
// writeLogAlways (unconditional). A line goes to the current file logger
// ("OblLogFile.txt" in the product folder) as "time * text" (two blanks in
// place of " * " for writeLogAlways), or to the debugger output when there is
// no logger, and the text alone plus a newline is appended to gsLogText, which
// the log window shows.
//
// Formats are printf formats written in the code. Text from outside (file
// names, server replies) is always passed as an argument of "%s", never as
// the format. Writing a line allocates and takes locks: not for the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

// The level set by the configuration key "CreateTrace": 0 nothing, 1 general
// events, 2 parameter traces, 3 editor event traces. Read without a lock.
extern std::atomic<int> giLogLevel;

// The framework's current logger, owned by the processor that installed it.
// Replaced and cleared only under gLogLock.
extern juce::FileLogger* gpFileLogger;

// Held while a line is handed to the current logger and while a processor
// replaces or clears it.
extern std::mutex gLogLock;

// Every message written in this process, one per line, without time stamps.
extern juce::String gsLogText;

// The most characters a formatted message keeps.
constexpr int kMaxLogMessageLength = 4096;

#if defined(__GNUC__)
#define VANDREL_PRINTF_FORMAT(formatIndex, firstArg) __attribute__ ((format (printf, formatIndex, firstArg)))
#else
#define VANDREL_PRINTF_FORMAT(formatIndex, firstArg)
#endif

// Writes when level <= giLogLevel. Callers pass gsLogText as logText.
void writeLog (juce::String& logText, int level, const char* format, ...) VANDREL_PRINTF_FORMAT (3, 4);

// Writes whatever the level.
void writeLogAlways (juce::String& logText, const char* format, ...) VANDREL_PRINTF_FORMAT (2, 3);

// A copy of gsLogText taken under its lock (the log window shows it).
juce::String getLogTextCopy();

// Makes logger the current one (or none), under gLogLock. The caller keeps
// ownership and must not delete a logger while it is current.
void setCurrentFileLogger (juce::FileLogger* logger);

// The time-of-day text at the start of a file line: 24-hour clock without a
// leading zero, minutes and seconds in two digits ("9:05:07").
juce::String formatLogTime (const juce::Time& time);
