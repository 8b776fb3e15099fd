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
    mListeners.add (listener);
}

void ConnectThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

void ConnectThread::run()
{
    EventLoopCaller::runWorkerBody (*this, [this] { signIn(); });
}

// One sign-in attempt. No request is sent: the attempt always ends signed out
// with no reply, and the listeners are told so.
void ConnectThread::signIn()
{
    // Not built yet: the sign-in request to the store server.
    EventLoopCaller::checkAborted();
    gbServerReachable = false;
    gbSignedIn = false;
    miStatus = kStatusNoReply;
    miRunStage = 2;

    EventLoopCaller::callOnMessageThread (
        [this] { mListeners.callFromLast ([this] (Listener& l) { l.connectionStatusChanged (miStatus); }); });
}
