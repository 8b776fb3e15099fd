// The three version values of the store server, fetched by the store
// information worker at the start of a run while signed in: the plug-in
// version the store requires ("&opt=gbv"), and two kept values ("&opt=gcv",
// "&opt=gmv"). Each is the raw reply text; a value already known is not asked
// again, an empty reply leaves it empty for the next run.
#pragma once

#include "core/AsyncTaskQueue.h"

#include <juce_core/juce_core.h>

// The worker's three members, by reference.
struct StoreVersionValues
{
    juce::String& msMinimumVersion; // "&opt=gbv"
    juce::String& msVersionGcv;     // "&opt=gcv"
    juce::String& msVersionGmv;     // "&opt=gmv"
};

// Requests each empty value in that order (asynchronous form, in the worker's
// queue). Returns false, before the request of a value still needed, when the
// worker has been asked to exit; an abort while waiting throws
// EventLoopCaller::Exception. The values are written on the calling thread.
bool fetchStoreVersions (juce::Thread& worker, AsyncTaskQueue& queue, StoreVersionValues values);

// Whether the store refuses this plug-in its store page: the required
// version names a newer version than the plug-in's own (an empty or
// malformed text never refuses).
bool isStorePageRefused (const juce::String& minimumVersion);
