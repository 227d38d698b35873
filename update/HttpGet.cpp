/*
 * Runs blocking GETs over libcurl's easy interface. httpStream creates a handle per call and lends
 * its callbacks a Transfer on its own stack: takeBody passes body blocks with the current status
 * to the sink, and checkStop polls the caller's stop function. httpGet builds on it with a sink
 * that keeps a 200 body in memory. The callbacks run inside curl_easy_perform on the calling
 * thread, so the pointers in Transfer stay valid for as long as curl uses them.
 */
#include "update/HttpGet.h"

#include <curl/curl.h>

#include <memory>

namespace ravu::update
{

namespace
{
struct Transfer
{
    CURL* curl = nullptr;
    const std::function<bool()>* shouldStop = nullptr;
    const BodySink* sink = nullptr;
    bool refused = false;
};

size_t takeBody (char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*> (user);
    long status = 0;
    curl_easy_getinfo (t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (! (*t.sink) (static_cast<int> (status), data, size * count))
    {
        // curl takes a short count as a write error, but for an empty block 0 is the full count,
        // so the flag is what makes sure a refused transfer is not reported as complete.
        t.refused = true;
        return 0; // makes the transfer stop
    }
    return size * count;
}

int checkStop (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& t = *static_cast<Transfer*> (user);
    return *t.shouldStop && (*t.shouldStop)() ? 1 : 0;
}

void initialiseCurlOnce()
{
    [[maybe_unused]] static const bool done = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
} // namespace

HttpStreamEnd httpStream (const juce::String& url, int redirects, int connectTimeoutMs,
                          const std::function<bool()>& shouldStop, const BodySink& sink)
{
    initialiseCurlOnce();
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), curl_easy_cleanup);
    if (curl == nullptr)
        return {};

    Transfer t { curl.get(), &shouldStop, &sink, false };
    auto* c = curl.get();
    curl_easy_setopt (c, CURLOPT_URL, url.toRawUTF8());
    curl_easy_setopt (c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (c, CURLOPT_FOLLOWLOCATION, redirects > 0 ? 1L : 0L);
    curl_easy_setopt (c, CURLOPT_MAXREDIRS, static_cast<long> (std::max (0, redirects)));
    // curl reads 0 as its own default time-out, so the smallest value passed on is 1 ms.
    curl_easy_setopt (c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (std::max (1, connectTimeoutMs)));
    curl_easy_setopt (c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (c, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt (c, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt (c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt (c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (c, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt (c, CURLOPT_XFERINFODATA, &t);

    const auto result = curl_easy_perform (c);
    long status = 0;
    curl_easy_getinfo (c, CURLINFO_RESPONSE_CODE, &status);

    HttpStreamEnd end;
    end.status = static_cast<int> (status);
    end.complete = result == CURLE_OK && ! t.refused;
    return end;
}

HttpAnswer httpGet (const juce::String& url, int redirects, size_t byteLimit, int connectTimeoutMs,
                    const std::function<bool()>& shouldStop)
{
    HttpAnswer answer;
    juce::MemoryOutputStream body (answer.body, false);
    const auto end = httpStream (url, redirects, connectTimeoutMs, shouldStop, [&] (int status, const void* bytes, size_t size)
    {
        if (status != 200)
            return true; // the body of another status is not kept
        if (body.getDataSize() + size > byteLimit)
        {
            // Fills the body exactly to the limit: with a limit of 100, 90 bytes held and a block
            // of 20, 10 are written and the rest is dropped.
            body.write (bytes, byteLimit - body.getDataSize());
            answer.tooBig = true;
            return false;
        }
        return body.write (bytes, size);
    });
    body.flush();
    // Refusing the block leaves complete false, so tooBig is tested as well to keep the status of
    // an over-long answer.
    answer.status = end.complete || answer.tooBig ? end.status : 0;
    return answer;
}

} // namespace ravu::update
