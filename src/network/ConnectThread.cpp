#include "network/ConnectThread.h"

#include "core/EventLoopCaller.h"
#include "core/Logging.h"

std::atomic<bool> gbSignedIn{false};
std::atomic<bool> gbServerReachable{false};

ConnectThread::ConnectThread() : juce::Thread ("ConnectThread")
{
    writeLog (gsLogText, 1, "ConnectThread::ConnectThread()");
}

ConnectThread::~ConnectThread()
{
    writeLog (gsLogText, 1, "ConnectThread::~ConnectThread()");
    if (isThreadRunning())
        stop (500);
    EventLoopCaller::stopThread (this);
}

void ConnectThread::setCredentials (const juce::String& login, const juce::String& password)
{
    const juce::ScopedLock lock (mCredentialsLock);
    msLogin = login;
    msPassword = password;
}

void ConnectThread::startSignIn()
{
    EventLoopCaller::registerThread (this);
    miRunStage = 1;
    startThread();
}

void ConnectThread::stop (int timeoutMs)
{
    EventLoopCaller::stopThread (this);
    mTaskQueue.waitForAll();
    stopWorkerThread (*this, timeoutMs);
}

void ConnectThread::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock lock (mListenerLock);
    mListeners.addIfNotAlreadyThere (listener);
}

void ConnectThread::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (mListenerLock);
    mListeners.removeFirstMatchingValue (listener);
}

// One sign-in attempt. The store request itself comes with the store
// services; until then the attempt gets no reply.
void ConnectThread::run()
{
    if (!EventLoopCaller::threadStarted (this))
        return;

    try
    {
        {
            const juce::ScopedLock lock (mCredentialsLock);
            juce::ignoreUnused (msLogin, msPassword);
        }
        EventLoopCaller::checkAborted();
        gbServerReachable = false;
        gbSignedIn = false;
        miStatus = kStatusNoReply;
        miRunStage = 2;

        EventLoopCaller::callOnMessageThread (
            [this]
            {
                juce::Array<Listener*> toNotify;
                {
                    const juce::ScopedLock lock (mListenerLock);
                    toNotify = mListeners;
                }
                for (int i = toNotify.size(); --i >= 0;)
                    toNotify.getUnchecked (i)->connectionStatusChanged (miStatus);
            });
    }
    catch (...)
    {
    }

    EventLoopCaller::threadFinished (this);
}
