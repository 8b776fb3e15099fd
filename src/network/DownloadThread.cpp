#include "network/DownloadThread.h"

#include "core/EventLoopCaller.h"
#include "core/Logging.h"

namespace
{
// Priorities are given on a 0 to 10 scale, 5 being normal.
juce::Thread::Priority priorityOf (int value)
{
    if (value < 0 || value == 5)
        return juce::Thread::Priority::normal;
    if (value < 5)
        return juce::Thread::Priority::low;
    return value >= 9 ? juce::Thread::Priority::highest : juce::Thread::Priority::high;
}
} // namespace

DownloadThread::DownloadThread (const juce::String& name, int startPriority)
    : juce::Thread (name), miPriority (startPriority)
{
    writeLog (gsLogText, 1, "DownloadThread :: DownloadThread");
}

DownloadThread::~DownloadThread()
{
    writeLog (gsLogText, 1, "DownloadThread :: ~DownloadThread");
    if (isThreadRunning())
        stop (getStopTimeOutMs());
    EventLoopCaller::stopThread (this);
}

void DownloadThread::addDownload (const juce::URL& url, const juce::String& name, int channel)
{
    const juce::ScopedLock lock (mQueueLock);
    mDownloadQueue.add ({url, name, channel, 2});
}

int DownloadThread::getNumQueuedDownloads()
{
    const juce::ScopedLock lock (mQueueLock);
    return mDownloadQueue.size();
}

void DownloadThread::launch()
{
    if (isThreadRunning())
        stop (getStopTimeOutMs());
    EventLoopCaller::registerThread (this);
    startThread (priorityOf (miPriority));
}

void DownloadThread::stop (int timeoutMs)
{
    EventLoopCaller::stopThread (this);
    mTaskQueue.waitForAll();
    stopWorkerThread (*this, timeoutMs, true);
}

void DownloadThread::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void DownloadThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

// A run takes the queued items off one by one and reports each as not
// downloaded (status 0), with no data: nothing is fetched.
void DownloadThread::run()
{
    EventLoopCaller::runWorkerBody (*this,
                                    [this]
                                    {
                                        while (takeNextDownload())
                                            reportDownload();
                                    });
}

bool DownloadThread::takeNextDownload()
{
    for (;;)
    {
        EventLoopCaller::checkAborted();
        DownloadItem item;
        {
            const juce::ScopedLock lock (mQueueLock);
            if (mDownloadQueue.isEmpty())
                return false;
            item = mDownloadQueue.removeAndReturn (0);
            if (item.state != 2)
                continue;
            msTargetName = item.target;
            miChannel = item.channel;
        }
        return true;
    }
}

void DownloadThread::reportDownload()
{
    // Not built yet: the fetch, the download cache and the MD5 check; every download ends as failed.
    mData.reset();
    mbDownloadOk = false;
    mdProgress = 1.0;

    EventLoopCaller::callOnMessageThread (
        [this]
        { mListeners.callInOrder ([this] (Listener& l) { l.downloadThreadStatusChanged (mbDownloadOk ? 1 : 0); }); });
}
