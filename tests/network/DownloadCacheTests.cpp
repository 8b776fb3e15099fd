// The cache's file names and the "Last-Modified" dates it is revalidated by.
#include "network/DownloadCache.h"
#include "network/HttpRequest.h"

#include <gtest/gtest.h>

namespace
{
juce::int64 utc (int year, int month, int day, int hours, int minutes, int seconds)
{
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, false).toMilliseconds();
}

TEST (LastModifiedDate, OnlyTheFixedHttpDateFormIsRead)
{
    const struct
    {
        const char* text;
        juce::int64 expected;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", utc (1994, 11, 6, 8, 49, 37)},
        {"Mon, 28 Dec 2026 23:59:59 GMT", utc (2026, 12, 28, 23, 59, 59)},
        {"Thu, 01 Jan 1970 00:00:01 gmt", 1000},
        {"Sun,  06   Nov 1994 08:49:37 GMT trailing", utc (1994, 11, 6, 8, 49, 37)},
        {"", 0},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 0}, // the older form
        {"Sun Nov  6 08:49:37 1994", 0},       // the C form
        {"Sun 06 Nov 1994 08:49:37 GMT", 0},   // no comma
        {"Sun, 06 Nov 1994 08:49:37 UTC", 0},  // not GMT
        {"Sun, 06 nov 1994 08:49:37 GMT", 0},  // month names are case-sensitive
        {"Sun, 06 Nov 1994 08:49 GMT", 0},     // two time parts
        {"Sun, 06 Nov 1994 GMT", 0},           // too few tokens
        {"Sun, 32 Nov 1994 08:49:37 GMT", 0},  // day out of range
        {"Sun, 06 Nov 1994 24:00:00 GMT", 0},  // hour out of range
        {"Sun, xx Nov 1994 08:49:37 GMT", 0},  // no day
        {"Sun, 06 Nov 99999999999 08:49:37 GMT", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseLastModifiedDate (juce::String (c.text)), c.expected) << c.text;
    // Bytes that are not UTF-8, as a hostile server may send them.
    EXPECT_EQ (parseLastModifiedDate (juce::String::fromUTF8 ("Sun, 06 Nov 1994 08:49:37 GMT\xe2\x82")), 0);
    // An overlong form, read as the HTTP layer reads a header line.
    const char overlong[] = "Sun, 06 \xe0\x80\x80Nov 1994 08:49:37 GMT";
    EXPECT_EQ (parseLastModifiedDate (textFromServerBytes (overlong, sizeof (overlong) - 1)), 0);
}

TEST (LastModifiedDate, TheHeaderKeyIsFoundInAnyLetterCase)
{
    juce::StringPairArray headers;
    headers.set ("Content-Length", "10");
    headers.set ("last-modified", "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ (parseLastModifiedDate (headers), utc (1994, 11, 6, 8, 49, 37));
    EXPECT_EQ (parseLastModifiedDate (juce::StringPairArray()), 0);
}

TEST (DownloadCacheNames, TheFullAddressNamesTheFile)
{
    using downloadcache::cacheFileNameFor;
    // MD5 of "abc".
    EXPECT_EQ (cacheFileNameFor ("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const auto a = cacheFileNameFor ("https://127.0.0.1/p/Box.pmcab?user=1");
    const auto b = cacheFileNameFor ("https://127.0.0.1/p/Box.pmcab?user=2");
    EXPECT_NE (a, b);
    EXPECT_EQ (a.length(), 32);
    EXPECT_TRUE (a.containsOnly ("0123456789abcdef"));
    // Non-ASCII text is hashed as UTF-8.
    EXPECT_EQ (cacheFileNameFor (juce::CharPointer_UTF8 ("\xc3\xa9")), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}
} // namespace
