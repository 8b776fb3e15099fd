// The sign-in against the local store server: the request it sends, the reply
// table of both forms with their exact log lines, a stop in the middle of the
// request, the connection test, the host identification, and that no log
// line ever shows the login, the password or the encrypted password.
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"
#include "support/TestWorker.h"

#include "core/EventLoopCaller.h"
#include "core/ProcessWideObjects.h"
#include "network/ConnectThread.h"
#include "network/StoreApi.h"
#include "platform/HostProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <tuple>

namespace
{
using storetest::Fault;
using testhelpers::LogMark;

// The plus and the at sign both change when escaped for a URL. An unescaped plus would reach the
// server as a blank in form decoding, so a login that arrives intact shows that escaping took
// place.
constexpr const char* kLogin = "someone+test@example.com";
// The blank and the capital letter make trimming, splitting or a change of case show up after
// decryption.
constexpr const char* kPassword = "S3cret pass!";

// Counts the notifications. The tests compare the number exactly, so a doubled call fails as much
// as a missing one.
struct CountingListener : ConnectThread::Listener
{
    void connectionStatusChanged() override { ++calls; }
    // Atomic, so that the count can be read while waiting whatever thread the callback runs on.
    std::atomic<int> calls{0};
};

// The two forms of the sign-in.
enum class Form
{
    // Runs on the worker and reports through the listener and miStatus.
    asynchronous,
    // Runs inside the call and returns the status, leaving miStatus as it was.
    synchronous
};

// Holds one worker with its listener and keeps the process-wide sign-in values from leaking
// between tests: they are saved before a test and put back after it. Each test also ends with the
// search of the log for credentials, so a new test in this fixture gets that check without asking.
class SignInTest : public storetest::StoreServerTest
{
protected:
    void SetUp() override
    {
        // First, because the account below is set on the server the base class provides.
        StoreServerTest::SetUp();
        mSavedPwdR = gsRequestPwdR.get();
        mSavedSignedIn = gbSignedIn.load();
        mSavedReachable = gbServerReachable.load();
        server().setAccount (kLogin, kPassword);
        mThread.addListener (&mListener);
    }

    void TearDown() override
    {
        // The worker is stopped before anything else, so that it can neither notify a listener
        // being removed nor write to the flags after they are restored.
        mThread.stop (2000);
        mThread.removeListener (&mListener);
        // Has to run before the base class's TearDown, since it asks the server for the requests
        // it received.
        expectNoCredentialInTheLog();
        gsRequestPwdR.set (mSavedPwdR);
        gbSignedIn = mSavedSignedIn;
        gbServerReachable = mSavedReachable;
        platform::setHostProgramNameForTests ({});
        StoreServerTest::TearDown();
    }

    // One sign-in of the given form; the status it ends with.
    int signIn (Form form, const juce::String& login = kLogin, const juce::String& password = kPassword)
    {
        if (form == Form::synchronous)
            return mThread.verifyPrestashopInfosSync (login, password);

        // Read before the start: a quick reply could otherwise be counted already, and the wait
        // below would run into its time limit.
        const int callsBefore = mListener.calls;
        mThread.setCredentials (login, password);
        mThread.startSignIn();
        EXPECT_TRUE (testhelpers::pumpUntil ([&] { return mListener.calls > callsBefore; }, 10000));
        // The notification can arrive while the thread is still ending, so its end is awaited
        // separately. A further start made too early would be taken for a second start during an
        // attempt and do nothing.
        EXPECT_TRUE (testhelpers::pumpUntil ([&] { return !mThread.isThreadRunning(); }));
        EXPECT_EQ (mListener.calls, callsBefore + 1);
        // Stage 2 belongs to an attempt that ran to its end. One that is stopped stays at 1, as
        // the test of the stop shows.
        EXPECT_EQ (mThread.miRunStage.load(), 2);
        return mThread.miStatus;
    }

    // The warning and error lines since the mark.
    static juce::StringArray codeLines (const LogMark& mark)
    {
        // Whole lines are kept, so the comparisons also catch extra text after a code. "Err "
        // needs its own entry with the blank, as "Err 508" does not start with "Error".
        juce::StringArray codes;
        for (const auto& line : mark.lines())
            if (line.startsWith ("Warning") || line.startsWith ("Error") || line.startsWith ("Err "))
                codes.add (line);
        return codes;
    }

    // Neither the account's values nor any pwdR the server received appear in the log.
    void expectNoCredentialInTheLog()
    {
        const auto log = mLogMark.since();
        // The login is searched for in two spellings, plain and escaped, because a logged URL
        // would show %2B and %40 in place of the plus and the at sign.
        juce::StringArray secrets{kLogin, kPassword, juce::URL::addEscapeChars (kLogin, true)};
        for (const auto& request : server().getRequests())
        {
            secrets.add (request.queryValue ("pwdR"));
            secrets.add (request.queryValue ("login"));
            // The whole query counts as a secret too, so logging a request's address fails the
            // test even where no single value is recognised.
            secrets.add (request.rawQuery);
        }
        // A request without a login or pwdR yields empty texts, and an empty text counts as
        // contained in any log. Left in, it would fail every such test.
        secrets.removeEmptyStrings();
        for (const auto& secret : secrets)
            EXPECT_FALSE (log.contains (secret)) << "the log shows \"" << secret << "\":\n" << log;
    }

    // Set when the fixture is built, so the credential check covers the whole test, its SetUp
    // included.
    LogMark mLogMark;
    ConnectThread mThread;
    // Declared after the thread and therefore destroyed before it, which is why TearDown has to
    // unregister it.
    CountingListener mListener;
    juce::String mSavedPwdR;
    bool mSavedSignedIn = false, mSavedReachable = false;
};

TEST_F (SignInTest, TheRequestCarriesTheLoginTheEncryptedPasswordAndTheHost)
{
    // The extension is dropped in the identification, so "Studio Host.bin" is expected as
    // "Unknown:Studio Host".
    platform::setHostProgramNameForTests ("Studio Host.bin");
    for (const auto form : {Form::asynchronous, Form::synchronous})
    {
        SCOPED_TRACE (form == Form::asynchronous ? "asynchronous" : "synchronous");
        // Each form has to send exactly one request of its own; without this the second pass would
        // count both.
        server().clearRequests();
        // A marker that shows whether the form writes the value: the synchronous pass must still
        // find "before".
        gsRequestPwdR.set ("before");
        EXPECT_EQ (signIn (form), ConnectThread::kStatusSignedIn);

        const auto requests = server().getRequestsTo ("api:iul");
        ASSERT_EQ (requests.size(), 1u);
        const auto& request = requests[0];
        EXPECT_EQ (request.method, "GET");
        EXPECT_EQ (request.path, "/modules/pmLicenses/api.php");
        ASSERT_EQ (request.query.size(), 6u);
        const char* names[] = {"device", "ver", "opt", "login", "pwdR", "daw"};
        // Names are compared by position, so the order of the parameters is part of what is
        // checked, not just their presence.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (request.query[i].first, names[i]);
        EXPECT_EQ (request.queryValue ("device"), "obl");
        EXPECT_EQ (request.queryValue ("ver"), "4.4.4");
        EXPECT_EQ (request.queryValue ("login"), kLogin);
        EXPECT_EQ (request.queryValue ("daw"), ConnectThread::getHostIdentification());
        EXPECT_EQ (request.queryValue ("daw"), "Unknown:Studio Host");

        const auto pwdR = request.queryValue ("pwdR");
        EXPECT_EQ (pwdR.length(), 128);
        // Checked by decrypting, which holds even if encrypting the same password twice gives
        // different texts.
        EXPECT_EQ (server().decryptPwdR (pwdR), kPassword);
        // Only the asynchronous form keeps the encrypted password for later requests.
        EXPECT_EQ (gsRequestPwdR.get(), form == Form::asynchronous ? pwdR : juce::String ("before"));
    }
}

// Runs the reply table through both forms. Blanks around the reply are trimmed and the rest must
// be exactly "true" or "false": "TRUE" counts as unexpected. The server is marked reachable for
// those two replies alone, so an unexpected page clears that flag just as an empty body does.
TEST_F (SignInTest, TheReplyDecidesTheStatusTheFlagsAndTheLogLine)
{
    struct Case
    {
        const char* label;
        std::function<void (storetest::LocalStoreServer&)> prepare;
        int status;
        bool reachable;
        bool signedIn;
        const char* asyncLine; // empty: no line
        const char* syncLine;
    };
    // The closure keeps the pointer and not a copy of the text, so it is to be given string
    // literals.
    const auto reply = [] (const char* text) {
        return [text] (storetest::LocalStoreServer& s) { s.addFault ({"api:iul", "body", text}); };
    };
    // Status 3 is signed in, 2 refused, 1 a reply that is neither word and 0 no usable reply. A
    // line break inside a reply is expected in the log as a backslash and an n, which keeps the
    // entry on one line.
    const Case cases[] = {
        {"the account", [] (storetest::LocalStoreServer&) {}, 3, true, true, "", ""},
        {"true with blanks", reply (" true\r\n"), 3, true, true, "", ""},
        {"false", reply ("false"), 2, true, false, "Warning 1101", "Warning 421"},
        {"false with a line break", reply ("false\n"), 2, true, false, "Warning 1101", "Warning 421"},
        {"a wrong password", [] (storetest::LocalStoreServer& s) { s.setAccount (kLogin, "another"); }, 2, true, false,
         "Warning 1101", "Warning 421"},
        {"an empty body",
         [] (storetest::LocalStoreServer& s) {
             // An empty body and one of blanks have the same outcome, so trimming comes before the
             // test for emptiness.
             s.addFault ({"api:iul", "empty"});
         },
         0, false, false, "Warning 1100", "Warning 420"},
        {"blanks only", reply (" \n "), 0, false, false, "Warning 1100", "Warning 420"},
        {"a status 500",
         [] (storetest::LocalStoreServer& s) {
             s.addFault ({"api:iul", "status", {}, 500});
         },
         0, false, false, "Warning 1100", "Warning 420"},
        {"capitals", reply ("TRUE"), 1, false, false, "Error 1102 : TRUE", "Error 422: TRUE"},
        {"a page", reply ("<html>\n<b>busy</b></html>"), 1, false, false, "Error 1102 : <html>\\n<b>busy</b></html>",
         "Error 422: <html>\\n<b>busy</b></html>"},
    };

    for (const auto form : {Form::asynchronous, Form::synchronous})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + (form == Form::asynchronous ? " (asynchronous)" : " (synchronous)"));
            // The previous case may have left a fault or another password on the server. Both are
            // reset before this case prepares its own.
            server().clearFaults();
            server().setAccount (kLogin, kPassword);
            c.prepare (server());
            // Flags opposite to the expected ones, so that each is seen to be set.
            gbServerReachable = !c.reachable;
            gbSignedIn = !c.signedIn;
            // No case ends with this value, so a status written by the asynchronous form is told
            // apart from one left alone.
            mThread.miStatus = ConnectThread::kStatusNotTried;

            // Placed after the preparation, so that just the lines of this sign-in are compared.
            const LogMark mark;
            EXPECT_EQ (signIn (form), c.status);
            EXPECT_EQ (gbServerReachable.load(), c.reachable);
            EXPECT_EQ (gbSignedIn.load(), c.signedIn);
            // The synchronous form leaves the worker's status alone.
            EXPECT_EQ (mThread.miStatus.load(), form == Form::asynchronous ? c.status : ConnectThread::kStatusNotTried);

            const juce::String line = form == Form::asynchronous ? c.asyncLine : c.syncLine;
            // An array made from an empty string would hold one empty line, so "no line" needs an
            // empty array of its own.
            EXPECT_EQ (codeLines (mark), line.isEmpty() ? juce::StringArray() : juce::StringArray (line));
        }
    }
}

TEST_F (SignInTest, AnUnreachableServerIsNoReply)
{
    const auto savedApi = gsStoreApiUrl.get();
    // Loopback port 9, where the test relies on nothing listening: the connection itself fails,
    // and no reply can be read.
    gsStoreApiUrl.set ("https://127.0.0.1:9/modules/pmLicenses/api.php?device=obl&ver=4.4.4");
    const std::pair<Form, const char*> cases[] = {{Form::asynchronous, "Warning 1100"},
                                                  {Form::synchronous, "Warning 420"}};
    for (const auto& [form, line] : cases)
    {
        gbServerReachable = true;
        const LogMark mark;
        EXPECT_EQ (signIn (form), ConnectThread::kStatusNoReply);
        EXPECT_FALSE (gbServerReachable.load());
        EXPECT_EQ (codeLines (mark), juce::StringArray (line));
    }
    // The checks in the loop are EXPECT, which do not leave the test, so this restore is reached
    // even after a failure.
    gsStoreApiUrl.set (savedApi);
}

TEST_F (SignInTest, AReplyIsLoggedCutShortEscapedAndWithoutTheCredentials)
{
    // The reply repeats both credentials, adds one control character and ends in 400 dashes, 462
    // characters in all. Hiding, escaping and shortening therefore all apply to the same line.
    const auto echo = juce::String ("Hello ") + kLogin + ", your password is " + kPassword + "\x01" +
                      juce::String::repeatedString ("-", 400);
    server().addFault ({"api:iul", "body", echo});
    for (const auto form : {Form::asynchronous, Form::synchronous})
    {
        const LogMark mark;
        EXPECT_EQ (signIn (form), ConnectThread::kStatusUnexpectedReply);
        const auto lines = codeLines (mark);
        // ASSERT, because the next statement reads the first line.
        ASSERT_EQ (lines.size(), 1);
        const auto shown =
            lines[0].fromFirstOccurrenceOf (form == Form::asynchronous ? "Error 1102 : " : "Error 422: ", false, false);
        EXPECT_TRUE (shown.startsWith ("Hello ***, your password is ***\\x01---")) << shown;
        // The length in the log is that of the text after hiding and before escaping. The 24 and
        // 12 characters of login and password become 3 each, so 462 turns into 432, and the
        // control character counts as one although four are shown for it.
        const auto hidden = echo.replace (kLogin, "***").replace (kPassword, "***");
        EXPECT_TRUE (shown.endsWith ("... (" + juce::String (hidden.length()) + " characters)")) << shown;
        // An upper bound well under the 432 characters, which shows that the line was cut and not
        // merely given the suffix.
        EXPECT_LT (shown.length(), 260);
    }
}

TEST_F (SignInTest, APasswordThatCannotBeEncryptedSendsNothing)
{
    auto settings = server().getSettings();
    // Has the frame of a PEM key but no key inside, so encryption fails before there is anything
    // to send.
    settings.msRsaPublicKeyPem = "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n";
    const ScopedNetworkSettings broken (settings);
    // Stands for a value left by an earlier sign-in. It has to be empty afterwards, so that later
    // requests cannot use a password that does not belong to the failed attempt.
    gsRequestPwdR.set ("old value");

    for (const auto form : {Form::asynchronous, Form::synchronous})
    {
        gbServerReachable = true;
        gbSignedIn = true;
        const LogMark mark;
        // Ends with the status of a missing reply, but with its own log line in place of "Warning
        // 1100" or "Warning 420", and that line is the same for both forms.
        EXPECT_EQ (signIn (form), ConnectThread::kStatusNoReply);
        EXPECT_FALSE (gbServerReachable.load());
        EXPECT_FALSE (gbSignedIn.load());
        EXPECT_EQ (codeLines (mark), juce::StringArray ("Err 508"));
    }
    EXPECT_EQ (gsRequestPwdR.get(), "");
    EXPECT_TRUE (server().getRequestsTo ("api:iul").empty());
}

TEST_F (SignInTest, AStopDuringTheRequestCallsNoListenerAndChangesNothing)
{
    // The server would answer after a minute; the request time-out is longer.
    auto settings = server().getSettings();
    settings.miRequestTimeoutMs = 120000;
    const ScopedNetworkSettings patient (settings);
    server().addFault ({"api:iul", "delay", {}, 0, 60000});

    // Both flags and the status get values that a failed attempt would overwrite, so a stop
    // treated as a missing reply would show in all three.
    gbSignedIn = true;
    gbServerReachable = true;
    mThread.miStatus = ConnectThread::kStatusRefused;
    mThread.setCredentials (kLogin, kPassword);
    mThread.startSignIn();
    // Waits until the server has the request, so that the stop meets a transfer under way and not
    // a thread that is still starting.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return !server().getRequestsTo ("api:iul").empty(); }, 10000));
    EXPECT_EQ (mThread.miRunStage.load(), 1);

    const auto started = juce::Time::getMillisecondCounter();
    mThread.stop (1000);
    // A stop that waited for the reply would take the whole minute.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u);
    EXPECT_FALSE (mThread.isThreadRunning());
    EXPECT_EQ (mThread.mTaskQueue.getNumPendingTasks(), 0);

    // Gives a notification that was already posted the time to arrive; without it the count of 0
    // could be read too early.
    testhelpers::pumpFor (50);
    EXPECT_EQ (mListener.calls, 0);
    EXPECT_EQ (mThread.miStatus.load(), ConnectThread::kStatusRefused);
    EXPECT_EQ (mThread.miRunStage.load(), 1);
    EXPECT_TRUE (gbSignedIn.load());
    EXPECT_TRUE (gbServerReachable.load());
}

TEST_F (SignInTest, ASecondStartWhileAnAttemptRunsStartsNothing)
{
    // Half a second keeps the first attempt running while the second start is made.
    server().addFault ({"api:iul", "delay", {}, 0, 500});
    mThread.setCredentials (kLogin, kPassword);
    mThread.startSignIn();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return !server().getRequestsTo ("api:iul").empty(); }, 10000));
    mThread.startSignIn();
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return mListener.calls == 1 && !mThread.isThreadRunning(); }, 10000));
    // The first attempt is over here. A second one that had merely been queued would start now and
    // raise the counts checked below.
    testhelpers::pumpFor (100);
    EXPECT_EQ (mListener.calls, 1);
    EXPECT_EQ (server().getRequestsTo ("api:iul").size(), 1u);
    EXPECT_EQ (mThread.miStatus.load(), ConnectThread::kStatusSignedIn);
}

// Blanks at both ends are ignored, but the rest must be "test OK" in this letter case, in full and
// with a good status. A status 500 fails even with the right text, and so does a body cut short.
TEST_F (SignInTest, TheConnectionTestWantsTestOk)
{
    struct Case
    {
        const char* label;
        std::optional<Fault> fault;
        bool expected;
    };
    const Case cases[] = {
        {"the server", std::nullopt, true},
        {"trailing blanks and a line break", Fault ("api:ti", "body", "test OK  \r\n"), true},
        {"leading blanks", Fault ("api:ti", "body", "\t test OK"), true},
        {"other letter case", Fault ("api:ti", "body", "test ok"), false},
        {"more text", Fault ("api:ti", "body", "test OK!"), false},
        {"an empty body", Fault ("api:ti", "empty"), false},
        {"a status 500", Fault ("api:ti", "body", "test OK", 500), false},
        {"a body cut short", Fault ("api:ti", "truncated"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        server().clearFaults();
        server().clearRequests();
        // Without a fault the server gives its own answer, which is the one plain success of the
        // table.
        if (c.fault)
            server().addFault (*c.fault);
        // Set to the opposite of what is expected, so that the test sees the flag being written in
        // both directions.
        gbServerReachable = !c.expected;
        EXPECT_EQ (mThread.testConnection(), c.expected);
        EXPECT_EQ (gbServerReachable.load(), c.expected);

        const auto requests = server().getRequestsTo ("api:ti");
        ASSERT_EQ (requests.size(), 1u);
        // The exact query shows that the connection test sends no login and no password.
        EXPECT_EQ (requests[0].rawQuery, "device=obl&ver=4.4.4&opt=ti");
    }
}

// A store API request on a worker that is asked to exit: the transfer ends
// and reads as an abort, never as an empty reply a caller would take for the
// server's answer ("Warning 1100" and a changed status in the sign-in).
class StoreApiRequest : public storetest::StoreServerTest
{
};

TEST_F (StoreApiRequest, ARequestEndedByTheWorkersExitIsAnAbortNotAnEmptyReply)
{
    // The reply would come after a minute, while the waits below give up after 10 seconds, so a
    // worker that finishes in time was ended by the exit request.
    server().addFault ({"api:ti", "delay", {}, 0, 60000});
    for (const bool exitBeforeTheRequest : {true, false})
    {
        SCOPED_TRACE (exitBeforeTheRequest ? "asked to exit before the request" : "asked to exit while it waits");
        server().clearRequests();
        // Declared before the worker, whose function refers to it, so it outlives the worker.
        std::atomic<bool> returned{false};
        testhelpers::TestWorker worker (
            [&] (testhelpers::TestWorker& self)
            {
                if (exitBeforeTheRequest)
                    self.signalThreadShouldExit();
                sendStoreApiRequestAsync (self, self.queue, "&opt=ti");
                // Reached when the call returns normally. An abort leaves by exception and skips
                // it, which is how the two are told apart.
                returned = true;
            });
        worker.launch();
        if (!exitBeforeTheRequest)
        {
            // The request has to be at the server before the exit is asked for; otherwise this
            // pass could repeat the first one.
            ASSERT_TRUE (testhelpers::pumpUntil ([&] { return !server().getRequestsTo ("api:ti").empty(); }, 10000));
            worker.signalThreadShouldExit();
        }
        ASSERT_TRUE (testhelpers::pumpUntil ([&] { return worker.finished.load(); }, 10000));
        EXPECT_FALSE (returned.load());
        EXPECT_EQ (worker.caught, "Current processing aborted");
        // A worker already asked to exit must not contact the server at all, while the other had
        // its one request under way.
        EXPECT_EQ (server().getRequestsTo ("api:ti").size(), exitBeforeTheRequest ? 0u : 1u);
    }
}

// A description other than "Unknown" is passed on unchanged and the path ignored. For "Unknown"
// the name after the last slash or backslash is added without its last extension: "my.host.bin"
// gives "my.host", and the dot in the folder "x.y" does not count. An empty path still leaves the
// colon.
TEST (HostIdentification, AnUnknownHostAddsItsExecutableName)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Unknown", "C:\\Program Files\\Hosts\\Studio One.exe", "Unknown:Studio One"},
        {"Unknown", "/opt/hosts/tracktion", "Unknown:tracktion"},
        {"Unknown", "my.host.bin", "Unknown:my.host"},
        {"Unknown", "/usr/lib/x.y/host", "Unknown:host"},
        {"Unknown", "", "Unknown:"},
        {"REAPER", "/usr/bin/reaper.exe", "REAPER"},
        {"Ardour", "", "Ardour"},
    };
    for (const auto& [description, path, expected] : cases)
        EXPECT_EQ (ConnectThread::makeHostIdentification (description, path), expected) << path;
}
} // namespace
