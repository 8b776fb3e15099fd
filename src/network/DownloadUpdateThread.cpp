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
    mListeners.add (listener);
}

void DownloadUpdateThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

void DownloadUpdateThread::run()
{
    EventLoopCaller::runWorkerBody (*this, [this] { checkForUpdates(); });
}

// Checks nothing: only reports the end of the run, with the stage unchanged.
void DownloadUpdateThread::checkForUpdates()
{
    // Not built yet: the update request, the update list and the update downloads.
    EventLoopCaller::checkAborted();
    EventLoopCaller::callOnMessageThread (
        [this] { mListeners.callFromLast ([this] (Listener& l) { l.updateStatusChanged (miStage); }); });
}
