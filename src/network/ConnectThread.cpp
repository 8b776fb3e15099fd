#include "network/ConnectThread.h"

#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "network/HttpRequest.h"
#include "network/PasswordEncryption.h"
#include "network/StoreApi.h"
#include "platform/HostProgram.h"

#include <juce_audio_processors/juce_audio_processors.h>

std::atomic<bool> gbSignedIn{false};
std::atomic<bool> gbServerReachable{false};

namespace
{
// The two forms of the sign-in log different codes.
enum class SignInForm
{
    asynchronous, // "Warning 1100", "Warning 1101", "Error 1102 : %s"
    synchronous   // "Warning 420", "Warning 421", "Error 422: %s"
};

// A reply as a log line may show it: cut short, escaped, and without any of
// the credentials a careless or hostile server might echo.
juce::String replyForLog (const juce::String& reply, const juce::StringArray& credentials)
{
    auto text = reply;
    for (const auto& secret : credentials)
        if (secret.isNotEmpty())
            text = text.replace (secret, "***");
    return describeReplyForLog (text);
}

// The sign-in reply table: sets both flags and gives the status.
int decideSignIn (const juce::String& reply, SignInForm form, const juce::StringArray& credentials)
{
    const auto trimmed = reply.trim();
    if (trimmed.isEmpty())
    {
        gbServerReachable = false;
        gbSignedIn = false;
        writeLogAlways (gsLogText, "%s", form == SignInForm::asynchronous ? "Warning 1100" : "Warning 420");
        return ConnectThread::kStatusNoReply;
    }
    if (trimmed == "true")
    {
        gbServerReachable = true;
        gbSignedIn = true;
        return ConnectThread::kStatusSignedIn;
    }
    if (trimmed == "false")
    {
        gbServerReachable = true;
        gbSignedIn = false;
        writeLogAlways (gsLogText, "%s", form == SignInForm::asynchronous ? "Warning 1101" : "Warning 421");
        return ConnectThread::kStatusRefused;
    }
    gbServerReachable = false;
    gbSignedIn = false;
    const auto shown = replyForLog (trimmed, credentials);
    if (form == SignInForm::asynchronous)
        writeLogAlways (gsLogText, "Error 1102 : %s", shown.toRawUTF8());
    else
        writeLogAlways (gsLogText, "Error 422: %s", shown.toRawUTF8());
    return ConnectThread::kStatusUnexpectedReply;
}

// A password that cannot be encrypted sends nothing: the flags drop and the
// status is "no reply" ("Err 508" is already logged).
int refuseUnencryptedSignIn()
{
    gbServerReachable = false;
    gbSignedIn = false;
    return ConnectThread::kStatusNoReply;
}

StoreApiParameters signInParameters (const juce::String& login, const juce::String& pwdR)
{
    return {{"login", login}, {"pwdR", pwdR}, {"daw", ConnectThread::getHostIdentification()}};
}
} // namespace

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
    // One attempt at a time: the running one carries on. A thread whose
    // attempt has ended is only leaving; the new start waits for that rather
    // than being lost.
    if (isThreadRunning())
    {
        if (!mbAttemptEnded)
            return;
        if (!waitForThreadToExit (kLeavingWaitMs))
        {
            writeLogAlways (gsLogText, "ConnectThread still leaving: sign-in not started");
            return;
        }
    }
    mbAttemptEnded = false;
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
    mbAttemptEnded = true;
}

void ConnectThread::signIn()
{
    juce::String login, password;
    {
        const juce::ScopedLock lock (mCredentialsLock);
        login = msLogin;
        password = msPassword;
    }

    verifyPrestashopInfos (login, password);
    miRunStage = 2;

    EventLoopCaller::callOnMessageThread (
        [this] { mListeners.callFromLast ([] (Listener& l) { l.connectionStatusChanged(); }); });
}

void ConnectThread::verifyPrestashopInfos (const juce::String& login, const juce::String& password)
{
    const auto pwdR = encryptPassword (password);
    gsRequestPwdR.set (pwdR);
    if (pwdR.isEmpty())
    {
        miStatus = refuseUnencryptedSignIn();
        return;
    }

    const auto reply = sendStoreApiRequestAsync (*this, mTaskQueue, "&opt=iul", signInParameters (login, pwdR));
    // An abort above leaves the status and the flags as they were.
    miStatus = decideSignIn (reply, SignInForm::asynchronous, {login, password, pwdR});
}

int ConnectThread::verifyPrestashopInfosSync (const juce::String& login, const juce::String& password, int timeoutMs)
{
    const auto pwdR = encryptPassword (password);
    if (pwdR.isEmpty())
        return refuseUnencryptedSignIn();

    const auto reply = sendStoreApiRequest ("&opt=iul", signInParameters (login, pwdR), timeoutMs);
    return decideSignIn (reply, SignInForm::synchronous, {login, password, pwdR});
}

bool ConnectThread::testConnection()
{
    const bool ok = sendStoreApiRequest ("&opt=ti").trim() == "test OK";
    gbServerReachable = ok;
    return ok;
}

juce::String ConnectThread::makeHostIdentification (const juce::String& hostDescription,
                                                    const juce::String& executablePath)
{
    if (hostDescription != "Unknown")
        return hostDescription;

    auto name = executablePath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    return hostDescription + ":" + name;
}

juce::String ConnectThread::getHostIdentification()
{
    return makeHostIdentification (juce::PluginHostType().getHostDescription(), platform::getHostProgramName());
}
