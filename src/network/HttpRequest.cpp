/*
 * Carries out one HTTP request at a time on the calling thread with libcurl's multi interface, and
 * holds the text helpers around it for addresses, replies and log lines. performHttpRequest checks
 * the address, sets up the handles and drives the transfer in a loop; meanwhile libcurl calls
 * readHeader and writeBody, which fill the response through a shared Transfer. When a callback
 * refuses data it leaves a flag there, and the flags are read before libcurl's own code to decide
 * the result. httpGetText wraps this for callers that want just the body text.
 */
#include "network/HttpRequest.h"

#include "core/SharedHelpers.h"

#include <limits>

#include <curl/curl.h>

#include <mutex>

namespace
{
// The stop check's period while a transfer waits for the network.
constexpr int kPollIntervalMs = 5;

// Requests may start on several threads at once. call_once lets one of them initialise libcurl,
// while the others wait until that is done.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one transfer share.
struct Transfer
{
    const HttpRequest& request;
    HttpResponse& response;
    // These record why writeBody refused its data. libcurl reports the same write error for both,
    // so without them a stop could not be told from a failed body.
    bool bStoppedByCaller = false;
    bool bBodyFailed = false;
};

// libcurl takes a return value other than the number of bytes offered as an order to end the
// transfer, so each refusal sets its flag and returns 0.
size_t writeBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto bytes = size * count;
    auto& response = transfer.response;

    // Tested before anything is stored, so the body never exceeds the limit: with a limit of 100
    // and 90 bytes received, a block of 20 is refused whole, while a block of 10 still fits.
    const auto limit = transfer.request.miMaxBodyBytes;
    if (limit > 0 && response.miBytesReceived + static_cast<juce::int64> (bytes) > limit)
    {
        transfer.bBodyFailed = true;
        response.msError = "the body is larger than allowed";
        return 0;
    }

    if (auto* stream = transfer.request.mpBodyStream)
    {
        if (!stream->write (data, bytes))
        {
            transfer.bBodyFailed = true;
            response.msError = "the body could not be written";
            return 0;
        }
    }
    else
    {
        response.mBody.append (data, bytes);
    }
    // Counted after the block was stored and before the progress call, so the callback sees a
    // total that includes this block.
    response.miBytesReceived += static_cast<juce::int64> (bytes);

    if (transfer.request.mProgress && !transfer.request.mProgress (response.miBytesReceived, response.miContentLength))
    {
        transfer.bStoppedByCaller = true;
        return 0;
    }
    return bytes;
}

// libcurl hands over one header line per call, the status line and the closing blank line
// included. Lines that hold no header still return the full byte count, because any other value
// would end the transfer.
size_t readHeader (char* data, size_t size, size_t count, void* user)
{
    auto& response = static_cast<Transfer*> (user)->response;
    const auto bytes = size * count;
    const auto line = textFromServerBytes (data, bytes).trimEnd();

    // A new status line starts the headers of the next answer (a redirect's target).
    if (line.startsWithIgnoreCase ("HTTP/"))
    {
        response.mHeaders.clear();
        response.miContentLength = -1;
        response.msLastModified = {};
        return bytes;
    }

    // A colon in first place would mean an empty name, so such a line is passed over like one
    // without a colon.
    const int colon = line.indexOfChar (':');
    if (colon <= 0)
        return bytes;

    const auto name = line.substring (0, colon).trim().toLowerCase();
    const auto value = line.substring (colon + 1).trim();
    response.mHeaders.set (name, value);

    // Only plain digits count as a length: "1200" gives 1200, while "-5", "12a" or an empty value
    // gives -1, which the progress callback receives as unknown.
    if (name == "content-length")
        response.miContentLength =
            value.isNotEmpty() && value.containsOnly ("0123456789") ? value.getLargeIntValue() : -1;
    else if (name == "last-modified")
        response.msLastModified = value;
    return bytes;
}

// Names and values are escaped before they are joined, so a "&" or "=" inside a value cannot split
// a field: a = "1&2" and b = "3" become "a=1%262&b=3".
juce::String encodeFormFields (const std::vector<std::pair<juce::String, juce::String>>& fields)
{
    juce::String body;
    for (const auto& [name, value] : fields)
    {
        if (body.isNotEmpty())
            body << "&";
        body << juce::URL::addEscapeChars (name, true) << "=" << juce::URL::addEscapeChars (value, true);
    }
    return body;
}

// Owns the handles of one transfer.
struct CurlHandles
{
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;

    ~CurlHandles()
    {
        // The easy handle leaves the multi handle before either is cleaned up, as libcurl
        // requires. The header list goes last, because libcurl keeps a pointer to it and makes no
        // copy.
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle (multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
        if (headers != nullptr)
            curl_slist_free_all (headers);
    }
};
} // namespace

// The bytes need no terminating zero, since the length goes along with them. Sizes beyond the
// range of int are cut to its maximum.
juce::String textFromServerBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr || size == 0)
        return {};
    const int length = (int)std::min (size, (size_t)std::numeric_limits<int>::max());
    if (isWellFormedUtf8 (bytes, (size_t)length))
        return juce::String::fromUTF8 (bytes, length);
    // The replacement works on a copy, as the caller's bytes are const. One bad sequence affects
    // the whole text: the bytes 'a', 0xE9, 'b' are not valid UTF-8 and read as "a?b", and valid
    // non-ASCII characters elsewhere in the same text turn into '?' as well.
    juce::MemoryBlock plain (bytes, (size_t)length);
    auto* p = static_cast<unsigned char*> (plain.getData());
    for (int i = 0; i < length; ++i)
        if (p[i] >= 0x80)
            p[i] = '?';
    return juce::String::fromUTF8 (static_cast<const char*> (plain.getData()), length);
}

juce::String HttpResponse::getBodyText() const
{
    return textFromServerBytes (mBody.getData(), mBody.getSize());
}

bool isHttpsUrl (const juce::String& url)
{
    if (!url.startsWithIgnoreCase ("https://"))
        return false;
    // Blanks and control characters are refused anywhere in the address, so a line break cannot
    // get into the request through it; callers escape them beforehand.
    for (auto c : url)
        if (c <= ' ' || c == 0x7f)
            return false;
    const auto rest = url.substring (8);
    const int end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);
    return authority.isNotEmpty() && !authority.startsWithChar ('@') && !authority.startsWithChar (':');
}

// The "?" is looked for anew before each parameter, so the first one added supplies it for the
// next: "a" with x = 1 and y = 2 becomes "a?x=1&y=2", and "a?k=0" becomes "a?k=0&x=1&y=2".
juce::String makeUrlWithQuery (const juce::String& url,
                               const std::vector<std::pair<juce::String, juce::String>>& parameters)
{
    juce::String result = url;
    for (const auto& [name, value] : parameters)
        result << (result.containsChar ('?') ? "&" : "?") << juce::URL::addEscapeChars (name, true) << "="
               << juce::URL::addEscapeChars (value, true);
    return result;
}

juce::String describeUrlForLog (const juce::String& url)
{
    const int end = url.indexOfAnyOf ("?#");
    return end < 0 ? url : url.substring (0, end);
}

// maxCharacters counts characters of the reply, not of the result, so escapes can make the text
// longer. A reply of 250 characters with a limit of 200 shows 200 and ends in "... (250
// characters)"; a negative limit shows none.
juce::String describeReplyForLog (const juce::String& reply, int maxCharacters)
{
    const int length = reply.length();
    const int shown = juce::jlimit (0, length, maxCharacters);
    juce::String text;
    text.preallocateBytes (static_cast<size_t> (shown) + 16);

    auto p = reply.getCharPointer();
    for (int i = 0; i < shown; ++i)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case '\\':
                text << "\\\\";
                break;
            case '\n':
                text << "\\n";
                break;
            case '\r':
                text << "\\r";
                break;
            case '\t':
                text << "\\t";
                break;
            default:
                // The range from 0x80 to 0x9f holds the C1 control characters, which are escaped
                // like those below 0x20: 0x01 appears as "\x01" and 0x85 as "\x85".
                if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
                    text << "\\x" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2);
                else
                    text << juce::String::charToString (c);
        }
    }
    if (shown < length)
        text << "... (" << length << " characters)";
    return text;
}

// The result starts as failed, so the early returns need to set just the error text.
HttpResponse performHttpRequest (const HttpRequest& request)
{
    HttpResponse response;
    if (!isHttpsUrl (request.msUrl))
    {
        response.msError = "refused: not an https address";
        return response;
    }

    initialiseCurlOnce();
    const auto settings = getNetworkSettings();
    // What the handles point at lives longer than they do: they are cleaned
    // up first, also when a stop leaves the transfer unfinished.
    Transfer transfer{request, response};
    char errorText[CURL_ERROR_SIZE] = {};
    std::string postBody;
    CurlHandles handles;
    if (handles.easy == nullptr || handles.multi == nullptr)
    {
        response.msError = "no HTTP client";
        return response;
    }

    auto* easy = handles.easy;
    // libcurl copies string options such as the address and the CA file, so these locals may go
    // before the handle. The POST body set through CURLOPT_POSTFIELDS is not copied, which is why
    // postBody is declared ahead of the handles.
    const auto url = request.msUrl.toStdString();
    curl_easy_setopt (easy, CURLOPT_URL, url.c_str());
    // https alone, also after a redirect; the certificate and the host name
    // are always checked. A library that refuses any of these gets no request.
    const auto caFile = settings.msCaFile.toStdString();
    // With a CA file configured, the directory of certificates is switched off too, so that the
    // file alone decides which authorities are accepted.
    const bool safe = curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
                      curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
                      curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                      curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                      (caFile.empty() || (curl_easy_setopt (easy, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK &&
                                          curl_easy_setopt (easy, CURLOPT_CAPATH, nullptr) == CURLE_OK));
    if (!safe)
    {
        response.msError = "refused: the HTTP client cannot restrict the request to verified https";
        return response;
    }
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, 5L);
    // The loopback address is never sent through a proxy.
    curl_easy_setopt (easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    // Keeps libcurl from using signals for its time-outs, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);

    // A time-out of 0 in the request is kept and does not fall back to the settings. libcurl reads
    // 0 as no limit for the total, but as its own default for the connection.
    const int connectMs = request.miConnectTimeoutMs >= 0 ? request.miConnectTimeoutMs : settings.miConnectTimeoutMs;
    const int totalMs = request.miTotalTimeoutMs >= 0 ? request.miTotalTimeoutMs : settings.miRequestTimeoutMs;
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (juce::jmax (0, connectMs)));
    curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, static_cast<long> (juce::jmax (0, totalMs)));
    if (request.miLowSpeedTimeMs > 0)
    {
        // libcurl takes whole seconds here, so the time is rounded up: 1500 ms becomes 2 s, and 1
        // ms becomes 1 s where plain division would give 0 and switch the test off.
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, static_cast<long> ((request.miLowSpeedTimeMs + 999) / 1000));
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long> (juce::jmax (1, request.miLowSpeedBytes)));
    }

    switch (request.mMethod)
    {
        case HttpRequest::Method::head:
            curl_easy_setopt (easy, CURLOPT_NOBODY, 1L);
            break;
        case HttpRequest::Method::post:
            postBody = encodeFormFields (request.mFormFields).toStdString();
            curl_easy_setopt (easy, CURLOPT_POST, 1L);
            curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (postBody.size()));
            curl_easy_setopt (easy, CURLOPT_POSTFIELDS, postBody.c_str());
            break;
        case HttpRequest::Method::get:
            curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
            break;
    }

    for (const auto& header : request.mHeaders)
        handles.headers = curl_slist_append (handles.headers, header.toRawUTF8());
    if (handles.headers != nullptr)
        curl_easy_setopt (easy, CURLOPT_HTTPHEADER, handles.headers);

    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt (easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt (easy, CURLOPT_ERRORBUFFER, errorText);

    if (curl_multi_add_handle (handles.multi, easy) != CURLM_OK)
    {
        response.msError = "the request could not be started";
        return response;
    }

    // The transfer runs in short steps, so that a stop is seen within milliseconds.
    CURLcode code = CURLE_OK;
    bool finished = false;
    while (!finished)
    {
        // Asked before the first step as well, so a request whose stop is already due ends without
        // contacting the server.
        if (request.mShouldStop && request.mShouldStop())
        {
            transfer.bStoppedByCaller = true;
            break;
        }

        int running = 0;
        if (curl_multi_perform (handles.multi, &running) != CURLM_OK)
        {
            code = CURLE_FAILED_INIT;
            break;
        }

        int queued = 0;
        while (auto* message = curl_multi_info_read (handles.multi, &queued))
        {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            {
                code = message->data.result;
                finished = true;
            }
        }
        // Nothing is running and no completion message came, so none will follow; without this
        // exit the loop would go on forever.
        if (!finished && running == 0)
        {
            code = CURLE_RECV_ERROR;
            finished = true;
        }
        // Waits for network activity, but no longer than the poll interval, so the loop neither
        // spins nor delays the next stop check.
        if (!finished)
            curl_multi_poll (handles.multi, nullptr, 0, kPollIntervalMs, nullptr);
    }

    long status = 0;
    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);

    // The flags come before the code: a stop seen in the loop leaves code at CURLE_OK and would
    // otherwise pass for a completed answer. An HTTP error such as 404 also gives CURLE_OK, so it
    // counts as completed, and isOk() tells it apart.
    if (transfer.bStoppedByCaller)
    {
        response.mResult = HttpResponse::Result::stopped;
        response.msError = "stopped";
    }
    else if (transfer.bBodyFailed)
    {
        response.mResult = HttpResponse::Result::failed;
    }
    else if (code == CURLE_OK)
    {
        response.mResult = HttpResponse::Result::completed;
        response.miStatusCode = static_cast<int> (status);
    }
    else
    {
        response.mResult =
            code == CURLE_OPERATION_TIMEDOUT ? HttpResponse::Result::timedOut : HttpResponse::Result::failed;
        response.miStatusCode = static_cast<int> (status);
        // libcurl fills errorText for some failures only; the general text for the code stands in
        // when it is empty.
        response.msError =
            errorText[0] != 0 ? juce::String::fromUTF8 (errorText) : juce::String::fromUTF8 (curl_easy_strerror (code));
    }
    return response;
}

// An empty result can mean a failure or an empty 2xx body; a caller that must tell them apart uses
// performHttpRequest.
juce::String httpGetText (const juce::String& url, std::function<bool()> shouldStop, int totalTimeoutMs)
{
    HttpRequest request;
    request.msUrl = url;
    request.mShouldStop = std::move (shouldStop);
    if (totalTimeoutMs > 0)
    {
        request.miTotalTimeoutMs = totalTimeoutMs;
        // The connection gets no more time than the whole request: with a total of 3000 and a
        // setting of 10000, it is 3000.
        request.miConnectTimeoutMs = std::min (totalTimeoutMs, getNetworkSettings().miConnectTimeoutMs);
    }
    const auto response = performHttpRequest (request);
    return response.isOk() ? response.getBodyText() : juce::String();
}
