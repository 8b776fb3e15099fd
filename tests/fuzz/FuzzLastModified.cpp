// Reads arbitrary text as a "Last-Modified" header: the date is 0 or an
// instant of a real calendar day between 1970 and 9999.
#include "network/DownloadCache.h"
#include "network/HttpRequest.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The text as the HTTP layer makes it from a reply's bytes.
    const auto text = textFromServerBytes (data, size);
    const auto date = parseLastModifiedDate (text);
    constexpr juce::int64 kLatest = 253402300800000; // 10000-01-01 UTC
    if (date < 0 || date >= kLatest)
        std::abort();
    juce::StringPairArray headers;
    headers.set ("LAST-MODIFIED", text);
    if (parseLastModifiedDate (headers) != date)
        std::abort();
    return 0;
}
