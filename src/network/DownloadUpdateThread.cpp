#include "network/DownloadUpdateThread.h"

#include "core/EventLoopCaller.h"
#include "core/Logging.h"

DownloadUpdateThread::DownloadUpdateThread() : juce::Thread ("DownloadUpdate")
{
    writeLog (gsLogText, 1, "DownloadUpdateThread::DownloadUpdateThread");
}

DownloadUpdateThread::~DownloadUpdateThread()
{
    writeLog (gsLogText, 1, "DownloadUpdateThread::~DownloadUpdateThread");
    if (isThreadRunning())
        stop (1000);
    EventLoopCaller::stopThread (this);
}

void DownloadUpdateThread::resetRequests()
{
    miStage = 0;
    maCabinetUpdates.clear();
}

void DownloadUpdateThread::stop (int timeoutMs)
{
    EventLoopCaller::stopThread (this);
    mTaskQueue.waitForAll();
    stopWorkerThread (*this, timeoutMs);
}

void DownloadUpdateThread::addListener (Listener* listener)
{
    if (listener != nullptr)
        mListeners.addIfNotAlreadyThere (listener);
}

void DownloadUpdateThread::removeListener (Listener* listener)
{
    mListeners.removeFirstMatchingValue (listener);
}

// The update check comes with the update services; a run only reports its end.
void DownloadUpdateThread::run()
{
    if (!EventLoopCaller::threadStarted (this))
        return;

    try
    {
        EventLoopCaller::checkAborted();
        EventLoopCaller::callOnMessageThread (
            [this]
            {
                const auto toNotify = mListeners;
                for (int i = toNotify.size(); --i >= 0;)
                    toNotify.getUnchecked (i)->updateStatusChanged (miStage);
            });
    }
    catch (...)
    {
    }

    EventLoopCaller::threadFinished (this);
}
