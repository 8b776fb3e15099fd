// The HTTP client against the local store server: what an answer carries
// (status, body, length, Last-Modified), how broken answers end (cut short,
// no length, length 0, errors), that it speaks https alone with the
// certificate checked, that a stop ends a transfer at once, and the helpers
// that build addresses and log lines.
#include "support/StoreServerFixture.h"

#include "network/HttpRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <atomic>
#include <thread>

namespace
{
using storetest::Fault;
using storetest::StoreServerTest;
using Result = HttpResponse::Result;

// Sets nothing but the address, so the tests that call it see HttpRequest's own defaults for
// method, time-outs and size limit. The first test relies on the default method being GET.
HttpResponse get (const juce::String& url)
{
    HttpRequest request;
    request.msUrl = url;
    return performHttpRequest (request);
}

class HttpRequestTest : public StoreServerTest
{
protected:
    // The base set-up has to come first, because server() is used right after it to place the
    // file.
    void SetUp() override
    {
        StoreServerTest::SetUp();
        // 13 characters repeated 200 times make 2600. They are plain ASCII, so characters and
        // bytes are the same number, and mBody.length() can stand for the byte counts the tests
        // compare.
        mBody = juce::String::repeatedString ("cabinet data ", 200);
        mFile = server().writeDataFile ("previews/Box One.pmcab", mBody);
        // The last argument selects UTC instead of local time, so the Last-Modified header reads
        // 10:30:05 GMT whatever time zone the test machine is in. Month 1 is February.
        mFile.setLastModificationTime (juce::Time (2024, 1, 9, 10, 30, 5, 0, false) /* months from 0 */);
    }

    // The space in the file's name is written as %20. The client has to send it on unchanged: the
    // first test compares the recorded path in this escaped form.
    juce::String fileUrl() const { return server().getBaseUrl() + "previews/Box%20One.pmcab"; }

    juce::String mBody;
    juce::File mFile;
};

TEST_F (HttpRequestTest, AnAnswerCarriesItsStatusBodyLengthAndDate)
{
    const auto response = get (fileUrl());
    ASSERT_TRUE (response.isOk()) << response.msError;
    EXPECT_EQ (response.miStatusCode, 200);
    EXPECT_EQ (response.getBodyText(), mBody);
    EXPECT_EQ (response.miContentLength, mBody.length());
    EXPECT_EQ (response.miBytesReceived, mBody.length());
    EXPECT_EQ (response.msLastModified, "Fri, 09 Feb 2024 10:30:05 GMT");
    EXPECT_EQ (response.mHeaders["last-modified"], response.msLastModified);

    // A HEAD answer has the headers of the GET but no body, so the announced length stays 2600
    // while mBody is empty. Code that compares the two sizes must allow for that.
    HttpRequest head;
    head.mMethod = HttpRequest::Method::head;
    head.msUrl = fileUrl();
    const auto headResponse = performHttpRequest (head);
    ASSERT_TRUE (headResponse.isOk()) << headResponse.msError;
    EXPECT_EQ (headResponse.mBody.getSize(), 0u);
    EXPECT_EQ (headResponse.miContentLength, mBody.length());
    EXPECT_EQ (headResponse.msLastModified, "Fri, 09 Feb 2024 10:30:05 GMT");

    const auto requests = server().getRequests();
    // Fatal on purpose: the lines below index the first two records.
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[1].method, "HEAD");
    EXPECT_EQ (requests[0].path, "/previews/Box%20One.pmcab");
}

TEST_F (HttpRequestTest, APostSendsItsFormFieldsInOrder)
{
    HttpRequest request;
    request.mMethod = HttpRequest::Method::post;
    request.msUrl = server().getBaseUrl() + "rate";
    // The values hold characters with a meaning in form data. An unescaped + would be read back as
    // a space, and an unescaped & would start a new field. The empty value checks that a field
    // without content is still sent.
    request.mFormFields = {{"login", "a+b@example.com"}, {"note", "5 & more=yes"}, {"empty", ""}};
    const auto response = performHttpRequest (request);
    // Completed means that the whole answer arrived, whatever its status; isOk() asks for a good
    // status as well.
    EXPECT_TRUE (response.isCompleted()) << response.msError;
    EXPECT_EQ (response.miStatusCode, 404); // no route: the record is what counts

    const auto requests = server().getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    // Comparing vectors of pairs checks the order of the fields too, which a lookup by name would
    // not.
    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"login", "a+b@example.com"}, {"note", "5 & more=yes"}, {"empty", ""}};
    EXPECT_EQ (requests[0].form, expected);
    EXPECT_EQ (requests[0].headers["content-type"], "application/x-www-form-urlencoded");
}

TEST_F (HttpRequestTest, BrokenAnswersEndAsTheirFaultSays)
{
    // Besides -2, the two counts use other negative values. A contentLength of -1 is a real
    // expectation, reported when the answer announces no length. A contentLength of -3, and -1 or
    // -3 in bytes, skip the check: how much of a cut body arrives, or how long an error page is,
    // is not fixed here.
    struct Case
    {
        const char* kind;
        int status;
        Result result;
        int statusCode;
        juce::int64 contentLength; // -2: the full length
        juce::int64 bytes;         // -2: the full body
    };
    // The truncated row keeps status 200 and the announced 2600 bytes and still ends as failed, so
    // a good status alone does not prove a whole body. The two status rows are the reverse:
    // transfers that completed with a bad status.
    const Case cases[] = {
        {"truncated", 0, Result::failed, 200, -2, -1},    {"unknown-length", 0, Result::completed, 200, -1, -2},
        {"zero-length", 0, Result::completed, 200, 0, 0}, {"empty", 0, Result::completed, 200, 0, 0},
        {"status", 404, Result::completed, 404, -3, -3},  {"status", 500, Result::completed, 500, -3, -3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String (c.status));
        // The rows share one path pattern, so the fault of the row before has to go before the
        // next is added.
        server().clearFaults();
        server().addFault ({"/previews/*", c.kind, {}, c.status});
        const auto response = get (fileUrl());
        EXPECT_EQ (response.mResult, c.result) << response.msError;
        EXPECT_EQ (response.miStatusCode, c.statusCode);
        if (c.contentLength != -3)
        {
            EXPECT_EQ (response.miContentLength, c.contentLength == -2 ? mBody.length() : c.contentLength);
        }
        if (c.bytes == -2)
        {
            EXPECT_EQ (response.getBodyText(), mBody);
        }
        else if (c.bytes >= 0)
        {
            EXPECT_EQ (response.miBytesReceived, c.bytes);
        }
        // Success takes both halves: a completed transfer and a good status. A 404 fails the
        // second half, a truncated 200 the first.
        EXPECT_EQ (response.isOk(), c.result == Result::completed && c.statusCode == 200);
    }

    // The text form gives nothing for any of them but a whole 2xx answer.
    server().clearFaults();
    server().addFault ({"/previews/*", "status", {}, 404});
    EXPECT_EQ (httpGetText (fileUrl()), "");
    server().clearFaults();
    // The part of the body that did arrive is dropped, so a caller of httpGetText() cannot mistake
    // half a text for the reply.
    server().addFault ({"/previews/*", "truncated"});
    EXPECT_EQ (httpGetText (fileUrl()), "");
}

TEST_F (HttpRequestTest, TheDateIsPassedOnAsSentOrMissing)
{
    // This is not the HTTP date format. The client hands the header on as text without parsing it,
    // so judging the date is left to the caller.
    server().addFault ({"/previews/*", "last-modified", "9 Feb 2024 10:30:05"});
    EXPECT_EQ (get (fileUrl()).msLastModified, "9 Feb 2024 10:30:05");
    server().clearFaults();
    server().addFault ({"/previews/*", "no-last-modified"});
    const auto response = get (fileUrl());
    EXPECT_TRUE (response.isOk());
    EXPECT_EQ (response.msLastModified, "");
    // msLastModified is empty for an absent header; the header map tells absent from present but
    // empty.
    EXPECT_FALSE (response.mHeaders.containsKey ("last-modified"));
}

TEST_F (HttpRequestTest, OnlyHttpsIsSpokenAndTheCertificateIsChecked)
{
    const auto port = juce::String (server().getPort());
    // Plain http to the same server, and other schemes: refused before any connection.
    for (const auto* url : {"http://127.0.0.1:", "ftp://127.0.0.1:", "file:///etc/passwd#"})
    {
        SCOPED_TRACE (url);
        // With the file address the port and path land behind the #, as a fragment. The address
        // still names a local file, so a client that spoke this scheme would bring back a body.
        const auto response = get (url + port + "/previews/x");
        EXPECT_EQ (response.mResult, Result::failed);
        EXPECT_EQ (response.miStatusCode, 0);
    }
    // A failed result could also come from a connection that went wrong later, so the server's
    // record is checked too.
    EXPECT_TRUE (server().getRequests().empty());

    // A redirect to http is not followed; one to https is.
    server().addFault ({"/previews/*", "redirect", "http://127.0.0.1:" + port + "/elsewhere", 302, 0, 0, 1});
    const auto refused = get (fileUrl());
    EXPECT_FALSE (refused.isOk());
    EXPECT_EQ (server().getRequestsTo ("/elsewhere").size(), 0u);
    server().clearFaults();
    server().addFault ({"/previews/*", "redirect", server().getBaseUrl() + "moved/file.bin", 302, 0, 0, 1});
    server().writeDataFile ("moved/file.bin", "moved");
    const auto followed = get (fileUrl());
    EXPECT_TRUE (followed.isOk()) << followed.msError;
    EXPECT_EQ (followed.getBodyText(), "moved");

    // Without the test CA (the system's bundle) the server's certificate is not trusted.
    auto settings = server().getSettings();
    settings.msCaFile = {};
    {
        // The inner block ends this object before the next settings are put in place.
        const ScopedNetworkSettings untrusted (settings);
        const auto response = get (fileUrl());
        EXPECT_EQ (response.mResult, Result::failed);
        EXPECT_NE (response.msError, "");
    }
    // A CA file that does not exist trusts nothing.
    settings.msCaFile = server().getWorkFolder().getChildFile ("missing.pem").getFullPathName();
    {
        const ScopedNetworkSettings missing (settings);
        EXPECT_EQ (get (fileUrl()).mResult, Result::failed);
    }
}

TEST_F (HttpRequestTest, AStopEndsATransferThatWaitsOrStreams)
{
    struct Case
    {
        const char* label;
        Fault fault;
    };
    // Both faults last far longer than the test waits. The body of 2600 bytes in pieces of 16
    // takes 163 pieces, so the second transfer is still in its body when the stop comes.
    const Case cases[] = {
        {"waiting for the answer", {"/previews/*", "delay", {}, 0, 20000}},
        {"in the middle of the body", {"/previews/*", "slow", {}, 0, 1000, 16}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        server().clearFaults();
        server().addFault (c.fault);
        // Both flags are shared between the two threads and so are atomic. The response is a plain
        // object written by the transfer thread; this thread may read it only after join().
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        HttpResponse response;
        std::thread transfer (
            [&]
            {
                HttpRequest request;
                request.msUrl = fileUrl();
                // Zero must not act as a time-out that has already passed: the transfer has to be
                // running at the check below, so that the stop is what ends it.
                request.miTotalTimeoutMs = 0;
                // The stop is a question the transfer asks, so the other thread has only to set a
                // flag and needs no handle on the connection.
                request.mShouldStop = [&] { return stop.load(); };
                response = performHttpRequest (request);
                ended = true;
            });
        // Until the server has the request, then a little longer.
        for (int i = 0; i < 500 && server().getRequests().empty(); ++i)
            juce::Thread::sleep (10);
        // The loop above gives up after about 500 x 10 ms = 5 s. The extra pause lets the second
        // case get past the headers and into the body.
        juce::Thread::sleep (100);
        // Without this check a transfer that had already ended by itself would make the rest prove
        // nothing.
        EXPECT_FALSE (ended.load());
        stop = true;
        transfer.join();
        EXPECT_EQ (response.mResult, Result::stopped);
        EXPECT_FALSE (response.isOk());
        // The waiting loop takes a non-empty record as its sign. A request left over from this
        // case would let the next one stop its transfer before it had started.
        server().clearRequests();
    }
}

TEST_F (HttpRequestTest, TheProgressReportCanEndTheTransferAndABodyGoesToAStream)
{
    // Pieces far enough apart that a busy machine still reads them one by one.
    server().addFault ({"/previews/*", "slow", {}, 0, 25, 512});
    juce::MemoryOutputStream stream;
    std::vector<juce::int64> reports;
    HttpRequest request;
    request.msUrl = fileUrl();
    // The request holds a bare pointer, so the stream has to live until the call returns. With a
    // stream set, the response's own mBody stays empty.
    request.mpBodyStream = &stream;
    request.mProgress = [&] (juce::int64 received, juce::int64 total)
    {
        reports.push_back (received);
        // The total is the announced length and is the same in each report, while received grows.
        EXPECT_EQ (total, mBody.length());
        return true;
    };
    const auto response = performHttpRequest (request);
    ASSERT_TRUE (response.isOk()) << response.msError;
    EXPECT_EQ (response.mBody.getSize(), 0u);
    EXPECT_EQ (stream.toString(), mBody);
    ASSERT_FALSE (reports.empty());
    // More than one report shows that progress is told during the transfer and not just at its
    // end. The last one, 2600, shows that received is a running sum and not the size of a piece.
    EXPECT_GT (reports.size(), 1u);
    EXPECT_EQ (reports.back(), mBody.length());

    // The request is used again; with the pointer still set, the second transfer would write on
    // into the same stream.
    request.mpBodyStream = nullptr;
    // Returning false ends the transfer. The limit of 1000 lies well inside the 2600 bytes, so the
    // end comes early, and it counts as stopped and not as failed.
    request.mProgress = [] (juce::int64 received, juce::int64) { return received < 1000; };
    const auto stopped = performHttpRequest (request);
    EXPECT_EQ (stopped.mResult, Result::stopped);

    // A body above the allowed size fails.
    HttpRequest limited;
    limited.msUrl = fileUrl();
    // 100 is far below the body's 2600 bytes. Going over the limit is a failure, unlike an end the
    // caller asked for.
    limited.miMaxBodyBytes = 100;
    EXPECT_EQ (performHttpRequest (limited).mResult, Result::failed);
}

TEST_F (HttpRequestTest, ATotalTimeOutEndsASlowAnswer)
{
    server().addFault ({"/previews/*", "delay", {}, 0, 3000});
    HttpRequest request;
    request.msUrl = fileUrl();
    // A tenth of the server's delay, so the limit passes long before an answer could. The result
    // is a value of its own, which lets callers tell a slow server from a broken one.
    request.miTotalTimeoutMs = 300;
    const auto response = performHttpRequest (request);
    EXPECT_EQ (response.mResult, Result::timedOut);
}

TEST_F (HttpRequestTest, ANetworkFailureIsAnEmptyText)
{
    // A port nobody listens on.
    const auto response = get ("https://127.0.0.1:9/x");
    EXPECT_EQ (response.mResult, Result::failed);
    // Status 0 means that no answer came. The text form cannot show that: it gives the same empty
    // string as for a 404.
    EXPECT_EQ (response.miStatusCode, 0);
    EXPECT_EQ (httpGetText ("https://127.0.0.1:9/x"), "");
}

TEST (HttpHelpers, OnlyAbsoluteHttpsAddressesCount)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://store.example/", true},
        {"HTTPS://127.0.0.1:8443/api.php?x=1", true},
        {"https://h", true},
        {"http://store.example/", false},
        {"https:/store.example/", false},
        {"https://", false},
        {"https:///path", false},
        {" https://store.example/", false},
        {"https://store.example/a b", false},
        {"https://store.example/\n", false},
        {"ftp://store.example/", false},
        {"", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ (isHttpsUrl (url), expected) << url;
}

TEST (HttpHelpers, QueryParametersAreEscapedAndJoined)
{
    struct Case
    {
        const char* url;
        std::vector<std::pair<juce::String, juce::String>> parameters;
        const char* expected;
    };
    // The first parameter is joined with & when the address already has a query and with ? when it
    // has none; an empty list leaves the address untouched. A space becomes %20 and not +, and a
    // literal + becomes %2B, so a+b keeps its meaning.
    const Case cases[] = {
        {"https://s/api.php?device=obl&ver=4.4.4&opt=iul",
         {{"login", "a+b@example.com"}, {"pwdR", "00ff"}, {"daw", "Unknown:my host"}},
         "https://s/api.php?device=obl&ver=4.4.4&opt=iul&login=a%2Bb%40example.com&pwdR=00ff&daw=Unknown%3Amy%20host"},
        {"https://s/update.php", {{"os", "win"}, {"x", "&=?#"}}, "https://s/update.php?os=win&x=%26%3D%3F%23"},
        {"https://s/a", {}, "https://s/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeUrlWithQuery (c.url, c.parameters), c.expected);
}

TEST (HttpHelpers, LogTextsHideTheQueryAndEscapeTheReply)
{
    // The query is cut off because it carries the login and pwdR, which must not reach the log. A
    // fragment goes with it.
    EXPECT_EQ (describeUrlForLog ("https://s/api.php?login=a&pwdR=ff"), "https://s/api.php");
    EXPECT_EQ (describeUrlForLog ("https://s/p#frag"), "https://s/p");
    EXPECT_EQ (describeUrlForLog ("https://s/p"), "https://s/p");

    // A backslash is doubled so that a reply holding the two characters \n differs from one with a
    // real line break. The bell row is joined from pieces because a hex escape takes in the hex
    // digits that follow it: \x07 directly before esc would swallow the e.
    const std::pair<juce::String, juce::String> cases[] = {
        {"plain", "plain"},
        {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
        {juce::String ("bell") + juce::String::charToString (7) + "esc" + juce::String::charToString (0x1b),
         "bell\\x07esc\\x1b"},
        {"back\\slash %s", "back\\\\slash %s"},
        {juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f"), juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f")},
    };
    for (const auto& [reply, expected] : cases)
        EXPECT_EQ (describeReplyForLog (reply), expected);

    const auto longReply = juce::String::repeatedString ("x", 1000);
    EXPECT_EQ (describeReplyForLog (longReply, 10), "xxxxxxxxxx... (1000 characters)");
    // Without a limit the cut comes at 200 characters. The note adds 21, which makes 221, and it
    // gives the length before the cut.
    EXPECT_EQ (describeReplyForLog (longReply).length(), 200 + juce::String ("... (1000 characters)").length());
}

// Each byte that is not part of a valid sequence becomes its own question mark, so the two bytes
// of a cut sequence give two and a surrogate's three bytes give three. The text around them is
// kept.
TEST (HttpHelpers, ServerBytesThatAreNotUtf8ReadAsQuestionMarks)
{
    // Each input is copied into a buffer of exactly its size, so that a read
    // past a sequence cut short at the end shows under the address sanitizer.
    const std::pair<std::string, juce::String> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"gr\xc3\xbc\xc3\x9f", juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f")},
        {"cut \xe2\x82", "cut ??"},
        {"lone \x80 byte", "lone ? byte"},
        {"\xf4", "?"},
        {"latin \xe9t\xe9", "latin ?t?"},
        // Overlong forms (the framework's own test passes them, and its
        // strings then write past their end), a surrogate, past U+10FFFF.
        {"S07, 06 \xe0\x80\x80No@ 991994 087 GMT", "S07, 06 ???No@ 991994 087 GMT"},
        {"nul \xc0\x80 A \xc1\x81", "nul ?? A ??"},
        {"\xed\xa0\x80 \xf4\x90\x80\x80", "??? ????"},
    };
    for (const auto& [bytes, expected] : cases)
    {
        // For the empty input data() may be a null pointer, so the function has to accept null
        // together with size 0.
        std::vector<char> exact (bytes.begin(), bytes.end());
        const auto text = textFromServerBytes (exact.data(), exact.size());
        EXPECT_EQ (text, expected) << bytes;
        // Searching for the space walks the new string character by character, a second look at
        // its inner form. Without a space both sides are empty.
        EXPECT_EQ (text.fromFirstOccurrenceOf (" ", false, false), expected.fromFirstOccurrenceOf (" ", false, false));
    }
}
} // namespace
