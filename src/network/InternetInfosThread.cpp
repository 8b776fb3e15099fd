#include "network/InternetInfosThread.h"

#include "core/EventLoopCaller.h"
#include "core/Logging.h"

InternetInfosThread::InternetInfosThread() : juce::Thread ("InternetInfosThread")
{
    writeLog (gsLogText, 1, "InternetInfosThread::InternetInfosThread");
}

InternetInfosThread::~InternetInfosThread()
{
    writeLog (gsLogText, 1, "InternetInfosThread::~InternetInfosThread");
    if (isThreadRunning())
        stop (1000);
    EventLoopCaller::stopThread (this);
}

void InternetInfosThread::stop (int timeoutMs)
{
    EventLoopCaller::stopThread (this);
    mTaskQueue.waitForAll();
    stopWorkerThread (*this, timeoutMs);
}

void InternetInfosThread::stopAndReset()
{
    if (isThreadRunning())
    {
        EventLoopCaller::stopThread (this);
        mTaskQueue.waitForAll();
        stopWorkerThread (*this, 5000, true);
    }
    clearStoreLists();
    mdProgress = 0.0;
    giStoreInfoState = 0;
    mArrayListOfActions.clear();
    mbStoreInfoLoaded = false;
    mfTaxRate = 0.0f;
    gsStoreMinimumVersion = {};
    msVersionGcv = {};
    msVersionGmv = {};
}

void InternetInfosThread::clearStoreLists()
{
    gaStorePromotions.clear();
    gaStoreCategories.clear();
    maStoreCabinetDescriptions.clear();
    gaStoreCabItems.clear();
}

void InternetInfosThread::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock lock (mListenerLock);
    mListeners.addIfNotAlreadyThere (listener);
}

void InternetInfosThread::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (mListenerLock);
    mListeners.removeFirstMatchingValue (listener);
}

// The store actions come with the store services; a run fetches nothing yet
// and reports its end to the toNotify.
void InternetInfosThread::run()
{
    if (!EventLoopCaller::threadStarted (this))
        return;

    try
    {
        mdProgress = 0.0;
        EventLoopCaller::checkAborted();
        mdProgress = 1.0;
        EventLoopCaller::callOnMessageThread (
            [this]
            {
                giStoreInfoState = 2;
                juce::Array<Listener*> toNotify;
                {
                    const juce::ScopedLock lock (mListenerLock);
                    toNotify = mListeners;
                }
                for (int i = toNotify.size(); --i >= 0;)
                    toNotify.getUnchecked (i)->storeInfoChanged (giStoreInfoState, 0);
            });
    }
    catch (...)
    {
    }

    EventLoopCaller::threadFinished (this);
}
