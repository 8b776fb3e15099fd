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
    mListeners.add (listener);
}

void InternetInfosThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

void InternetInfosThread::run()
{
    EventLoopCaller::runWorkerBody (*this, [this] { fetchStoreInfo(); });
}

// Fetches nothing: marks the store information finished, with the lists as
// they are, and reports that to the listeners.
void InternetInfosThread::fetchStoreInfo()
{
    // Not built yet: the store actions (versions, promotions, categories, products).
    mdProgress = 0.0;
    EventLoopCaller::checkAborted();
    mdProgress = 1.0;
    EventLoopCaller::callOnMessageThread (
        [this]
        {
            giStoreInfoState = 2;
            mListeners.callFromLast ([this] (Listener& l) { l.storeInfoChanged (giStoreInfoState, 0); });
        });
}
