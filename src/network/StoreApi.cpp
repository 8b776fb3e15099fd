#include "network/StoreApi.h"

#include "core/EventLoopCaller.h"
#include "core/ProcessWideObjects.h"
#include "network/HttpRequest.h"

juce::String makeStoreApiUrl (const juce::String& operation, const StoreApiParameters& parameters)
{
    return makeUrlWithQuery (gsStoreApiUrl.get() + operation, parameters);
}

juce::String sendStoreApiRequest (const juce::String& operation, const StoreApiParameters& parameters, int timeoutMs)
{
    return httpGetText (makeStoreApiUrl (operation, parameters), {}, timeoutMs);
}

std::function<bool()> makeWorkerStopCheck (juce::Thread& worker)
{
    auto* thread = &worker;
    return [thread] { return !EventLoopCaller::isRegistered (thread) || thread->threadShouldExit(); };
}

juce::String getTextInWorkerQueue (juce::Thread& worker, AsyncTaskQueue& queue, const juce::String& url)
{
    auto shouldStop = makeWorkerStopCheck (worker);
    auto text = queue.runStringTask ([url, shouldStop] { return httpGetText (url, shouldStop); });
    // A transfer the stop ended reads as the empty text, which is not a reply:
    // the task may end between two abort checks, or the worker may only have
    // been asked to exit.
    EventLoopCaller::checkAborted();
    if (shouldStop())
        throw EventLoopCaller::Exception ("Current processing aborted");
    return text;
}

juce::String sendStoreApiRequestAsync (juce::Thread& worker, AsyncTaskQueue& queue, const juce::String& operation,
                                       const StoreApiParameters& parameters)
{
    return getTextInWorkerQueue (worker, queue, makeStoreApiUrl (operation, parameters));
}
