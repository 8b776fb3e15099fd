// The download cache shared by every download worker: one file per address
// in the cache folder, named by the MD5 digest of the address's full text,
// revalidated at most once per run against the server's "Last-Modified"
// date. Nothing is saved besides the files: the set of files checked this
// run starts empty when the library loads.
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <set>

namespace downloadcache
{
// The 32 lower-case hexadecimal digits of the MD5 digest of the UTF-8 text.
juce::String cacheFileNameFor (const juce::String& urlText);

// The cache file of an address in the cache folder (gsCacheFolder).
juce::File cacheFileFor (const juce::String& urlText);

// Whether the name was revalidated this run, and recording or forgetting it.
// Each takes the cache lock; the ...Locked forms expect the caller to hold it.
bool wasChecked (const juce::String& fileName);
void markChecked (const juce::String& fileName);
void forgetChecked (const juce::String& fileName);
bool wasCheckedLocked (const juce::String& fileName);
void markCheckedLocked (const juce::String& fileName);
void forgetCheckedLocked (const juce::String& fileName);
// Tests: a new run.
void forgetAllChecked();

// Guards the checked set and the cache files. Whoever holds it across a
// request bounds the request by its time-out.
std::mutex& cacheLock();
} // namespace downloadcache

// The instant of an HTTP date in the fixed form "Sun, 06 Nov 1994 08:49:37
// GMT", in milliseconds since 1970 (UTC); 0 for an empty text or any other
// form. Out-of-range fields (a 13th month, a 25th hour) and text that is not
// well-formed UTF-8 give 0 as well.
juce::int64 parseLastModifiedDate (const juce::String& headerValue);

// The "Last-Modified" value among response headers, the key compared ignoring
// case; 0 when it is missing or unreadable.
juce::int64 parseLastModifiedDate (const juce::StringPairArray& headers);
