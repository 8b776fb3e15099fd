// The process-wide sign-in worker (thread "ConnectThread"): signs in to the
// store account in the background ("&opt=iul" with the login, the encrypted
// password and the host identification), sets gbSignedIn and
// gbServerReachable, stores the status and tells its listeners on the message
// thread. It also offers a synchronous sign-in and a connection test for the
// editors and dialogs. Built when the library loads, not started; the first
// live processor starts it.
#pragma once

#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>

class ConnectThread : public juce::Thread
{
public:
    // Told on the message thread when a sign-in has a result; a listener
    // reads miStatus, gbSignedIn and gbServerReachable itself.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void connectionStatusChanged() = 0;
    };

    // Sign-in results.
    static constexpr int kStatusNoReply = 0;
    static constexpr int kStatusUnexpectedReply = 1;
    static constexpr int kStatusRefused = 2;
    static constexpr int kStatusSignedIn = 3;
    static constexpr int kStatusNotTried = 4;

    ConnectThread();
    ~ConnectThread() override;

    // Stores both for the next sign-in.
    void setCredentials (const juce::String& login, const juce::String& password);

    // Message thread: registers the worker, sets the run stage to 1 and starts
    // it; nothing new starts while an attempt still runs. A thread whose
    // attempt has ended is waited for (kLeavingWaitMs at most) and started again.
    void startSignIn();
    static constexpr int kLeavingWaitMs = 1000;
    static constexpr int kQuickCheckTimeoutMs = 5000;

    // Message thread: stopThread, the queue drained (a request in flight ends
    // within milliseconds), then the thread stopped with the time-out.
    void stop (int timeoutMs);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    // Worker: the asynchronous sign-in. Stores the encrypted password into
    // gsRequestPwdR, sets the two flags and miStatus. Throws
    // EventLoopCaller::Exception when the worker is stopped meanwhile.
    void verifyPrestashopInfos (const juce::String& login, const juce::String& password);

    // Caller's thread (the message thread): the same sign-in within the
    // network settings' request time-out; sets the two flags and returns the
    // status (0..3) without touching miStatus or gsRequestPwdR.
    // A timeoutMs above 0 bounds the whole request instead; the editors' quick
    // checks from the message thread use kQuickCheckTimeoutMs.
    int verifyPrestashopInfosSync (const juce::String& login, const juce::String& password, int timeoutMs = -1);

    // Caller's thread: "&opt=ti" within the request time-out; true when the
    // trimmed reply is "test OK". gbServerReachable takes the result.
    bool testConnection();

    // The "daw" value: the framework's host description, and for an
    // unrecognised host ("Unknown") ":" and the host executable's name
    // without its extension.
    static juce::String getHostIdentification();
    static juce::String makeHostIdentification (const juce::String& hostDescription,
                                                const juce::String& executablePath);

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
    std::atomic<bool> mbAttemptEnded{true};

    JUCE_DECLARE_NON_COPYABLE (ConnectThread)
};

// Set by the sign-ins: the account is signed in; the server answered as expected.
extern std::atomic<bool> gbSignedIn;
extern std::atomic<bool> gbServerReachable;

extern ConnectThread gConnectThread;
