/*
 * Builds the workers' GET and HEAD requests from the network settings and sorts the result of a
 * GET into one of four outcomes. The body goes straight to the caller's stream while it arrives,
 * so that stream may hold a partial body unless the outcome is complete.
 */
#include "network/DownloadTransfer.h"

DownloadTransfer downloadInto (const juce::String& url, juce::OutputStream& out, std::function<bool()> shouldStop,
                               std::function<void (double)> onFraction, juce::int64 maxBytes)
{
    const auto settings = getNetworkSettings();
    HttpRequest request;
    request.msUrl = url;
    request.miTotalTimeoutMs = settings.miDownloadTimeoutMs;
    request.miLowSpeedTimeMs = settings.miLowSpeedTimeMs;
    request.miLowSpeedBytes = settings.miLowSpeedBytes;
    request.miMaxBodyBytes = maxBytes;
    request.mShouldStop = std::move (shouldStop);
    request.mpBodyStream = &out;
    if (onFraction)
        request.mProgress = [onFraction] (juce::int64 received, juce::int64 total)
        {
            // An unknown total reports no fraction, which also avoids dividing by zero. 512 of
            // 2048 bytes give 0.25.
            if (total > 0)
                onFraction (juce::jlimit (0.0, 1.0, (double)received / (double)total));
            return true;
        };

    const auto response = performHttpRequest (request);
    out.flush();

    DownloadTransfer transfer;
    transfer.miStatusCode = response.miStatusCode;
    transfer.miContentLength = response.miContentLength;
    transfer.miBytesReceived = response.miBytesReceived;

    // A transfer ended by a stop or by the size cap keeps no status code; the
    // body bytes it received show that an answer was under way.
    const bool bodyInterrupted =
        response.miStatusCode == 0 && response.miBytesReceived > 0 &&
        (response.mResult == HttpResponse::Result::stopped || response.mResult == HttpResponse::Result::failed);
    // A stop after 600 bytes thus ends as cutShort, one before the first byte as noReply.
    const bool answered = (response.miStatusCode >= 200 && response.miStatusCode < 300) || bodyInterrupted;
    // The order matters: an announced length of 0 is emptyBody before completeness is looked at.
    // Completed with 600 of 1000 bytes is cutShort; completed with 600 bytes and an unknown length
    // (-1) is complete.
    if (!answered)
        transfer.mOutcome = DownloadTransfer::Outcome::noReply;
    else if (response.miContentLength == 0 || (response.isCompleted() && response.miBytesReceived == 0))
        transfer.mOutcome = DownloadTransfer::Outcome::emptyBody;
    else if (!response.isCompleted() ||
             (response.miContentLength > 0 && response.miBytesReceived != response.miContentLength))
        transfer.mOutcome = DownloadTransfer::Outcome::cutShort;
    else
        transfer.mOutcome = DownloadTransfer::Outcome::complete;
    return transfer;
}

HttpResponse headRequest (const juce::String& url, std::function<bool()> shouldStop)
{
    // The download time-outs are not set here, so HttpRequest's own defaults apply;
    // fetchIfModified holds the cache lock for that long.
    HttpRequest request;
    request.mMethod = HttpRequest::Method::head;
    request.msUrl = url;
    request.mShouldStop = std::move (shouldStop);
    return performHttpRequest (request);
}
