// The plug-in's HTTP client, on libcurl: GET, POST (form fields) and HEAD of
// https addresses only, with the server's certificate and host name always
// verified (against the CA file of the network settings, or the system's
// bundle), redirects followed only to https, connect and total time-outs, and
// a stop check polled every few milliseconds that ends a transfer promptly.
// The body goes to memory or to a stream, with a progress report.
//
// Nothing here writes to the log: a caller that logs uses describeUrlForLog
// (no query) and describeReplyForLog (cut short, control characters escaped),
// and never logs a URL, query or body that carries a login or a password.
#pragma once

#include "network/NetworkSettings.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

struct HttpRequest
{
    enum class Method
    {
        get,
        post,
        head
    };

    Method mMethod = Method::get;
    // The whole address with its query, already escaped (see makeUrlWithQuery).
    juce::String msUrl;
    // POST only: sent as an application/x-www-form-urlencoded body, in order.
    std::vector<std::pair<juce::String, juce::String>> mFormFields;
    // Extra request headers, "Name: value".
    juce::StringArray mHeaders;

    // Time-outs; a negative value takes the network settings' value
    // (miConnectTimeoutMs, and miRequestTimeoutMs for the total). A total of 0
    // means none.
    int miConnectTimeoutMs = -1;
    int miTotalTimeoutMs = -1;
    // A transfer slower than miLowSpeedBytes per second for this long ends as
    // timed out; 0: never.
    int miLowSpeedTimeMs = 0;
    int miLowSpeedBytes = 1;
    // Bodies above this size end the transfer as failed; 0: no limit.
    juce::int64 miMaxBodyBytes = 0;

    // Polled while the transfer runs (every few milliseconds, on the
    // transferring thread); true ends it at once as stopped.
    std::function<bool()> mShouldStop;
    // Called as the body arrives: (bytes received, total or -1 when unknown).
    // Returning false ends the transfer as stopped.
    std::function<bool (juce::int64, juce::int64)> mProgress;
    // When set, the body is written here instead of into mBody; a failed
    // write ends the transfer as failed.
    juce::OutputStream* mpBodyStream = nullptr;
};

struct HttpResponse
{
    enum class Result
    {
        completed, // an HTTP answer arrived in full (any status)
        failed,    // no answer or a broken one (connection, TLS, cut short, refused address)
        timedOut,
        stopped // mShouldStop or the progress callback ended it
    };

    Result mResult = Result::failed;
    int miStatusCode = 0; // 0 when no answer arrived
    juce::MemoryBlock mBody;
    // Header names in lower case; the last value of a repeated header.
    juce::StringPairArray mHeaders;
    // "Content-Length" as sent, or -1 when absent or not a number.
    juce::int64 miContentLength = -1;
    // The raw "Last-Modified" text, empty when absent.
    juce::String msLastModified;
    // Bytes of body received (also when it went to a stream).
    juce::int64 miBytesReceived = 0;
    // What went wrong, for a log line (never holds the URL's query).
    juce::String msError;

    bool isCompleted() const { return mResult == Result::completed; }
    // A completed answer with a 2xx status.
    bool isOk() const { return isCompleted() && miStatusCode >= 200 && miStatusCode < 300; }
    // The body as text (textFromServerBytes).
    juce::String getBodyText() const;
};

// Runs one request on the calling thread and returns when it has ended.
// A non-https address is refused without a connection (Result::failed).
HttpResponse performHttpRequest (const HttpRequest& request);

// The body text of a GET, or the empty text when the request fails, times out,
// is stopped or answers another status than 2xx. The time-outs are the network
// settings' text-request ones.
juce::String httpGetText (const juce::String& url, std::function<bool()> shouldStop = {}, int totalTimeoutMs = -1);

// Whether the text is an absolute https address (scheme compared without
// regard to case, a host present).
bool isHttpsUrl (const juce::String& url);

// url followed by the parameters as query parameters ("?" or "&" as needed),
// each name and value escaped the way the framework's URL escapes parameters.
juce::String makeUrlWithQuery (const juce::String& url,
                               const std::vector<std::pair<juce::String, juce::String>>& parameters);

// For log lines: the address without its query and fragment.
juce::String describeUrlForLog (const juce::String& url);

// For log lines: a reply cut to maxCharacters (then "..." and its full length),
// with control characters and backslashes escaped ("\n", "\r", "\t", "\xNN").
juce::String describeReplyForLog (const juce::String& reply, int maxCharacters = 200);

// Text a server sent: UTF-8 when the bytes are valid UTF-8, else every byte
// outside ASCII reads as '?' (the framework would read past the end of a
// sequence cut short).
juce::String textFromServerBytes (const void* data, size_t size);
