// A download worker. Every processor owns one for store previews
// ("previewDownloadThread"); it works off a queue of in-memory downloads and
// tells its listeners on the message thread after each one. Nothing is
// fetched yet: every download is reported as failed, with no data.
#pragma once

#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>

struct DownloadItem
{
    juce::URL url;
    juce::String target;
    int channel = -1;
    int state = 2; // 2 pending; the other download states are not built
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

    // The time-out of a processor's stop of its preview download, 5000 ms;
    // tests lower it.
    static int getStopTimeOutMs() { return giStopTimeOutMs.load(); }
    static void setStopTimeOutMs (int timeoutMs) { giStopTimeOutMs = timeoutMs; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    int miPriority;
    juce::MemoryBlock mData;
    juce::String msTargetName;
    std::atomic<int> miChannel{-1}; // read by the editors' ticks
    std::atomic<double> mdProgress{0.0};
    std::atomic<bool> mbDownloadOk{false};
    juce::Array<DownloadItem> mDownloadQueue;
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;
    juce::CriticalSection mQueueLock;

private:
    static inline std::atomic<int> giStopTimeOutMs{5000};

    // The next pending item of the queue into msTargetName and miChannel;
    // false when the queue is empty.
    bool takeNextDownload();
    // The download of the item taken, and its report to the listeners.
    void reportDownload();

    JUCE_DECLARE_NON_COPYABLE (DownloadThread)
};
