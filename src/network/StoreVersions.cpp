/*
 * Fetches the version texts one after another, writing each reply through a reference into the
 * caller's own member, and judges the required version against the plug-in's.
 */
#include "network/StoreVersions.h"

#include "core/SharedHelpers.h"
#include "network/StoreApi.h"

bool fetchStoreVersions (juce::Thread& worker, AsyncTaskQueue& queue, StoreVersionValues values)
{
    const std::pair<juce::String*, const char*> requests[] = {
        {&values.msMinimumVersion, "&opt=gbv"},
        {&values.msVersionGcv, "&opt=gcv"},
        {&values.msVersionGmv, "&opt=gmv"},
    };

    for (const auto& [value, operation] : requests)
    {
        if (value->isNotEmpty())
            continue;
        // Checked before each request; values already fetched stay in place when this returns
        // false.
        if (worker.threadShouldExit())
            return false;
        // The raw text: neither trimmed nor parsed.
        *value = sendStoreApiRequestAsync (worker, queue, operation);
    }
    return true;
}

bool isStorePageRefused (const juce::String& minimumVersion)
{
    return isNewerVersion (minimumVersion);
}
