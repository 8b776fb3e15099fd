// The process-wide sign-in worker (thread "ConnectThread"): makes a sign-in
// attempt for the stored store account in the background and tells its
// listeners on the message thread. No request is sent yet, so an attempt ends
// with no reply. Built when the library loads, not started; the first live
// processor starts it.
#pragma once

#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>

class ConnectThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void connectionStatusChanged (int status) = 0;
    };

    // Sign-in results.
    static constexpr int kStatusNoReply = 0;
    static constexpr int kStatusUnexpectedReply = 1;
    static constexpr int kStatusRefused = 2;
    static constexpr int kStatusSignedIn = 3;
    static constexpr int kStatusNotTried = 4;

    ConnectThread();
    ~ConnectThread() override;

    void setCredentials (const juce::String& login, const juce::String& password);

    // Message thread: registers the worker, sets the run stage to 1 and starts it.
    void startSignIn();

    // Message thread: stopThread, the queue drained, then the thread stopped
    // with the time-out (logged as killed when it is missed).
    void stop (int timeoutMs);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    juce::String msLogin;
    juce::String msPassword;
    std::atomic<int> miStatus{kStatusNotTried};
    std::atomic<int> miRunStage{0}; // 0 not started, 1 started, 2 sign-in finished
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;

private:
    // The body of a run.
    void signIn();

    juce::CriticalSection mCredentialsLock;

    JUCE_DECLARE_NON_COPYABLE (ConnectThread)
};

// Set by the sign-in: the account is signed in; the server answered as expected.
extern std::atomic<bool> gbSignedIn;
extern std::atomic<bool> gbServerReachable;

extern ConnectThread gConnectThread;
