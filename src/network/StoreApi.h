// The store API request: every "&opt=" request is the store API URL
// (gsStoreApiUrl) with the operation and its parameters in the query, sent as
// a GET whose whole body is read as text; a failed request reads as the empty
// text. The synchronous form runs on the calling thread within the network
// settings' request time-out; the asynchronous form runs as a task of a
// worker's queue, awaited in short slices with an abort check between them,
// and the transfer itself ends promptly once the worker is being stopped.
#pragma once

#include "core/AsyncTaskQueue.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

using StoreApiParameters = std::vector<std::pair<juce::String, juce::String>>;

// gsStoreApiUrl + operation ("&opt=iul", ...) + the parameters in order.
juce::String makeStoreApiUrl (const juce::String& operation, const StoreApiParameters& parameters = {});

// Synchronous form: the body text of the reply, or the empty text.
juce::String sendStoreApiRequest (const juce::String& operation, const StoreApiParameters& parameters = {},
                                  int timeoutMs = -1);

// Asynchronous form, on a worker thread: the GET runs in the worker's queue.
// Throws EventLoopCaller::Exception when the worker is stopped or asked to
// exit meanwhile, also when the reply is already in (the task stays in the
// queue until waitForAll, and ends within milliseconds).
juce::String sendStoreApiRequestAsync (juce::Thread& worker, AsyncTaskQueue& queue, const juce::String& operation,
                                       const StoreApiParameters& parameters = {});

// Runs a text GET of any address in a worker's queue, as the asynchronous form
// above does (for the update script and the other workers' text requests).
juce::String getTextInWorkerQueue (juce::Thread& worker, AsyncTaskQueue& queue, const juce::String& url);

// The stop check for a transfer started by a worker: true once the worker has
// been asked to exit or has left the worker registry (EventLoopCaller::stopThread).
std::function<bool()> makeWorkerStopCheck (juce::Thread& worker);
