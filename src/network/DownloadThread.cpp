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
        stop (5000);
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
        stop (5000);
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
    if (listener == nullptr)
        return;
    const juce::ScopedLock lock (mListenerLock);
    mListeners.addIfNotAlreadyThere (listener);
}

void DownloadThread::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (mListenerLock);
    mListeners.removeFirstMatchingValue (listener);
}

// The fetch and the download cache come with the download services; a run
// takes the queued items off and reports each as not downloaded.
void DownloadThread::run()
{
    if (!EventLoopCaller::threadStarted (this))
        return;

    try
    {
        for (;;)
        {
            EventLoopCaller::checkAborted();
            DownloadItem item;
            {
                const juce::ScopedLock lock (mQueueLock);
                if (mDownloadQueue.isEmpty())
                    break;
                item = mDownloadQueue.removeAndReturn (0);
            }
            if (item.state != 2)
                continue;

            msTargetName = item.target;
            miChannel = item.channel;
            mData.reset();
            mbDownloadOk = false;
            mdProgress = 1.0;

            EventLoopCaller::callOnMessageThread (
                [this]
                {
                    juce::Array<Listener*> toNotify;
                    {
                        const juce::ScopedLock lock (mListenerLock);
                        toNotify = mListeners;
                    }
                    for (auto* listener : toNotify)
                        listener->downloadThreadStatusChanged (mbDownloadOk ? 1 : 0);
                });
        }
    }
    catch (...)
    {
    }

    EventLoopCaller::threadFinished (this);
}
