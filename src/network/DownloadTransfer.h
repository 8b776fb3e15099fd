// One GET of a download worker, its body going to a stream, and what became
// of it in the terms the workers log: no reply, an empty body, cut short, or
// complete. A body is complete only when the answer arrived in full: with a
// known length every byte of it, with an unknown one a transfer the client
// saw end properly (a connection cut in a chunked reply is not complete).
#pragma once

#include "network/HttpRequest.h"
#include "network/StoreApi.h"

#include <juce_core/juce_core.h>

#include <functional>

struct DownloadTransfer
{
    enum class Outcome
    {
        noReply,   // no answer, or a status other than 2xx
        emptyBody, // a 2xx answer of length 0, or one that carried no byte
        cutShort,  // stopped, timed out, broken, or fewer bytes than announced
        complete
    };

    Outcome mOutcome = Outcome::noReply;
    int miStatusCode = 0;
    juce::int64 miContentLength = -1;
    juce::int64 miBytesReceived = 0;
};

// GETs url into out. onFraction gets received / total after each piece when
// the total is known. maxBytes > 0 caps the body (a larger one is cut short).
DownloadTransfer downloadInto (const juce::String& url, juce::OutputStream& out, std::function<bool()> shouldStop,
                               std::function<void (double)> onFraction, juce::int64 maxBytes = 0);

// A HEAD of url: the status code (0 without an answer) and the headers.
HttpResponse headRequest (const juce::String& url, std::function<bool()> shouldStop);
