/*
 * Names cache files after their addresses, remembers in a process-wide set which of them were
 * revalidated this run, and turns the server's date header into milliseconds. The plain set
 * functions lock for one step each; a caller that needs several steps as one takes cacheLock() and
 * uses the ...Locked forms. The date parser shares no state with the set and returns 0 for
 * whatever it cannot read.
 */
#include "network/DownloadCache.h"

#include "core/ProcessFolders.h"
#include "core/SharedHelpers.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

namespace downloadcache
{
namespace
{
    std::mutex gCacheLock;
    std::set<juce::String> gCheckedCacheFiles; // guarded by gCacheLock
} // namespace

juce::String cacheFileNameFor (const juce::String& urlText)
{
    return juce::MD5 (urlText.toUTF8()).toHexString().toLowerCase();
}

juce::File cacheFileFor (const juce::String& urlText)
{
    return juce::File (gsCacheFolder.get()).getChildFile (cacheFileNameFor (urlText));
}

bool wasChecked (const juce::String& fileName)
{
    const std::lock_guard<std::mutex> lock (gCacheLock);
    return gCheckedCacheFiles.count (fileName) != 0;
}

void markChecked (const juce::String& fileName)
{
    const std::lock_guard<std::mutex> lock (gCacheLock);
    gCheckedCacheFiles.insert (fileName);
}

void forgetChecked (const juce::String& fileName)
{
    const std::lock_guard<std::mutex> lock (gCacheLock);
    gCheckedCacheFiles.erase (fileName);
}

// std::mutex is not recursive: a thread that already holds cacheLock() must use this form, because
// wasChecked would lock the same mutex again.
bool wasCheckedLocked (const juce::String& fileName)
{
    return gCheckedCacheFiles.count (fileName) != 0;
}

void markCheckedLocked (const juce::String& fileName)
{
    gCheckedCacheFiles.insert (fileName);
}

void forgetCheckedLocked (const juce::String& fileName)
{
    gCheckedCacheFiles.erase (fileName);
}

void forgetAllChecked()
{
    const std::lock_guard<std::mutex> lock (gCacheLock);
    gCheckedCacheFiles.clear();
}

std::mutex& cacheLock()
{
    return gCacheLock;
}
} // namespace downloadcache

namespace
{
// The leading decimal integer of a token; -1 when it starts with none.
int leadingInteger (const juce::String& token)
{
    const auto t = token.trimStart();
    if (t.isEmpty() || !juce::CharacterFunctions::isDigit (t[0]))
        return -1;
    int value = 0;
    for (auto p = t.getCharPointer(); !p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        // The limit below keeps value at 100000 or less before each multiplication, so the next
        // step reaches 1000009 at most and an overlong number cannot overflow.
        value = value * 10 + (int)(*p - '0');
        if (value > 100000)
            return -1;
    }
    return value;
}
} // namespace

juce::int64 parseLastModifiedDate (const juce::String& headerValue)
{
    // A date is ASCII; bytes that are not UTF-8 are not even read further.
    if (headerValue.isEmpty() || !isWellFormedUtf8 (headerValue.toRawUTF8(), std::strlen (headerValue.toRawUTF8())) ||
        !headerValue.contains (", "))
        return 0;
    // "Sun, 06 Nov 1994 08:49:37 GMT" leaves the tokens "06", "Nov", "1994", "08:49:37" and "GMT",
    // and ends as 784111777000.
    juce::StringArray tokens;
    tokens.addTokens (headerValue.fromFirstOccurrenceOf (", ", false, false), " \t\r\n", {});
    tokens.removeEmptyStrings();
    if (tokens.size() < 5 || tokens[4].toUpperCase() != "GMT")
        return 0;

    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Stays 0 when no name matches, which the range check refuses. Month names are compared with
    // their case, unlike "GMT".
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (tokens[1].trim() == months[m])
            month = m + 1;
    const int day = leadingInteger (tokens[0]);
    const int year = leadingInteger (tokens[2]);

    juce::StringArray time;
    time.addTokens (tokens[3].trim(), ":", {});
    if (time.size() < 3)
        return 0;
    const int hours = leadingInteger (time[0]);
    const int minutes = leadingInteger (time[1]);
    const int seconds = leadingInteger (time[2]);

    // A field without a leading digit arrives as -1 and fails its lower bound here. Second 60 is
    // let through for leap seconds.
    if (month == 0 || day < 1 || day > 31 || year < 1970 || year > 9999 || hours < 0 || hours > 23 || minutes < 0 ||
        minutes > 59 || seconds < 0 || seconds > 60)
        return 0;
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, false).toMilliseconds();
}

// The first matching key decides, even when its value turns out unreadable.
juce::int64 parseLastModifiedDate (const juce::StringPairArray& headers)
{
    const auto& keys = headers.getAllKeys();
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].equalsIgnoreCase ("Last-Modified"))
            return parseLastModifiedDate (headers.getAllValues()[i]);
    return 0;
}
