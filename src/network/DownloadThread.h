// The general download worker. Every processor owns one for store previews
// ("previewDownloadThread"). A pass fetches one address into a file (plain),
// one address into memory through the process-wide download cache (cached),
// or a queue of addresses into memory one after the other, and tells its
// listeners on the message thread after each download. A plain download
// replaces its file only when it arrived complete.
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
    int state = 2; // 2 pending, the only state ever set; only pending items are fetched
};

class DownloadThread : public juce::Thread
{
public:
    // Told after each download (a failed one too), on the message thread while
    // the worker waits; it reads mbDownloadOk, mData, msTargetName and miChannel.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadThreadStatusChanged() = 0;
    };

    enum Mode
    {
        kModeNone = 0,
        kModePlain = 1,
        kModeCached = 2
    };

    // An in-memory download above this size is cut short.
    static constexpr juce::int64 kMaxInMemoryBytes = 128 * 1024 * 1024;

    // priority < 0: the framework's default priority (0..10, 5 normal).
    DownloadThread (const juce::String& name, int startPriority);
    ~DownloadThread() override;

    // The single download of the next pass. A pass still running is stopped
    // first, so its result is never taken for the new request's. Blanks of
    // the address become "%20".
    void setDownload (const juce::URL& url, const juce::File& target);
    void setCachedDownload (const juce::URL& url, const juce::String& target, int channel);

    // Queues an in-memory download; the queue goes before the single download.
    // A running pass serves items added before it reaches them.
    void addDownload (const juce::URL& url, const juce::String& target, int channel);
    int getNumQueuedDownloads();

    // Stops a pass still running (up to 5000 ms; when it does not end, nothing
    // starts), then registers the thread and starts a pass.
    void launch();

    // stopThread, the task queue drained, then the thread stopped with the
    // time-out; a missed time-out logs "Killed thread" and the stack. True
    // when the thread has stopped.
    bool stop (int timeoutMs);
    bool stop() { return stop (getStopTimeOutMs()); }

    bool isDownloadOk() const { return mbDownloadOk.load(); }

    // The time-out of a processor's stop of its preview download, 5000 ms;
    // tests lower it.
    static int getStopTimeOutMs() { return giStopTimeOutMs.load(); }
    static void setStopTimeOutMs (int timeoutMs) { giStopTimeOutMs = timeoutMs; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    // The address's full text with every blank as "%20".
    static juce::String escapeBlanks (const juce::URL& url);

    int miPriority;
    juce::String mUrl;
    juce::MemoryBlock mData;
    juce::File mTargetFile;
    juce::String msTargetName;
    std::atomic<int> miChannel{-1}; // read by the editors' ticks
    std::atomic<double> mdProgress{0.0};
    std::atomic<bool> mbDownloadOk{false};
    juce::Array<DownloadItem> mDownloadQueue;
    int miMode = kModeNone;
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;
    juce::CriticalSection mQueueLock;

private:
    static inline std::atomic<int> giStopTimeOutMs{5000};

    void plainDownload();
    void cachedDownload();
    // The cached copy of mUrl into mData when the cache may serve it; false
    // when the network has to.
    bool fetchIfModified();
    void writeCache();
    void notifyListeners();
    void stopRunningPass();

    JUCE_DECLARE_NON_COPYABLE (DownloadThread)
};
