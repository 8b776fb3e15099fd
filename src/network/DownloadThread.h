// A download worker. Every processor owns one for store previews
// ("previewDownloadThread"); it works off a queue of in-memory downloads and
// tells its listeners on the message thread after each one.
#pragma once

#include "core/AsyncTaskQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>

struct DownloadItem
{
    juce::URL url;
    juce::String target;
    int channel = -1;
    int state = 2; // 2 pending: the only state set, the only one fetched
};

class DownloadThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadThreadStatusChanged (int status) = 0;
    };

    // priority < 0: the framework's default priority.
    DownloadThread (const juce::String& name, int startPriority);
    ~DownloadThread() override;

    // Queues an in-memory download for a channel, worked off once the thread runs.
    void addDownload (const juce::URL& url, const juce::String& name, int channel);
    int getNumQueuedDownloads();

    // Stops a download still running (up to 5000 ms), registers the thread and starts it.
    void launch();

    // Stops the worker: stopThread, the queue drained, then the thread stopped
    // with the time-out; a missed time-out logs "Killed thread" and the stack.
    void stop (int timeoutMs);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    int miPriority;
    juce::MemoryBlock mData;
    juce::String msTargetName;
    int miChannel = -1;
    std::atomic<double> mdProgress{0.0};
    std::atomic<bool> mbDownloadOk{false};
    juce::Array<DownloadItem> mDownloadQueue;
    juce::CriticalSection mListenerLock;
    juce::Array<Listener*> mListeners;
    AsyncTaskQueue mTaskQueue;
    juce::CriticalSection mQueueLock;

private:
    JUCE_DECLARE_NON_COPYABLE (DownloadThread)
};
