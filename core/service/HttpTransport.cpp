#include "core/service/HttpTransport.h"

#include "core/base/Json.h"
#include "core/base/Text.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ravu::core
{

/** Worker threads taking jobs in the order they were added, and the transfers they are running,
    so that a stop can wake a transfer that waits inside the library. Every worker is joined. */
class HttpTransport::WorkerPool
{
public:
    WorkerPool (int threadCount, const char* threadName)
    {
        for (int i = 0; i < threadCount; ++i)
            threads.emplace_back ([this, threadName] { work (threadName); });
    }

    /** Drops the queued jobs, wakes the running transfers, whose progress check then ends them,
        and joins every worker. */
    ~WorkerPool()
    {
        {
            const std::lock_guard lock (mutex);
            stopping = true;
            jobs.clear();
            for (auto* transfer : transfers)
                curl_multi_wakeup (transfer);
        }
        wake.notify_all();
        for (auto& t : threads)
            t.join();
    }

    void add (std::function<void()> job)
    {
        const std::lock_guard lock (mutex);
        jobs.push_back (std::move (job));
        wake.notify_one();
    }

    /** Any thread: set once the pool is being destroyed. */
    const std::atomic<bool>& stoppingFlag() const { return stopping; }

    /** A worker's transfer, to be woken by a stop; false when the pool is stopping already. */
    bool enter (CURLM* transfer)
    {
        const std::lock_guard lock (mutex);
        if (stopping)
            return false;
        transfers.push_back (transfer);
        return true;
    }

    void leave (CURLM* transfer)
    {
        const std::lock_guard lock (mutex);
        transfers.erase (std::find (transfers.begin(), transfers.end(), transfer));
    }

private:
    void work (const char* threadName)
    {
        juce::Thread::setCurrentThreadName (threadName);
        std::unique_lock lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return stopping || ! jobs.empty(); });
            if (stopping)
                return;

            auto job = std::move (jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<CURLM*> transfers;
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;
};

namespace
{
/** One transfer's state, shared with the library's callbacks. */
struct Exchange
{
    const std::atomic<bool>* stopping = nullptr; // the pool's flag; none for a blocking request
    const juce::File* extraCaFile = nullptr;
    std::vector<std::pair<juce::String, juce::String>> headers; // of the last response
    juce::MemoryOutputStream answer;
    bool answerTooLarge = false;
};

size_t takeHeader (char* data, size_t size, size_t count, void* user)
{
    auto& x = *static_cast<Exchange*> (user);
    const auto bytes = static_cast<int> (size * count);
    if (! text::isValidUtf8 (data, (size_t) bytes))
        return size * count; // not one of the headers read here, which are plain ASCII

    const auto line = juce::String::fromUTF8 (data, bytes).trim();
    if (line.startsWith ("HTTP/"))
        x.headers.clear(); // an interim answer (100 Continue) came before this one
    else if (line.containsChar (':'))
        x.headers.emplace_back (line.upToFirstOccurrenceOf (":", false, false).trim(),
                                line.fromFirstOccurrenceOf (":", false, false).trim());
    return size * count;
}

size_t takeBody (char* data, size_t size, size_t count, void* user)
{
    auto& x = *static_cast<Exchange*> (user);
    const auto bytes = size * count;
    if (x.answer.getDataSize() + bytes > HttpTransport::maxAnswerBytes)
    {
        x.answerTooLarge = true;
        return 0; // makes the transfer stop
    }
    x.answer.write (data, bytes);
    return bytes;
}

int checkProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& x = *static_cast<Exchange*> (user);
    return x.stopping->load() ? 1 : 0; // non-zero aborts the transfer
}

CURLcode addExtraCa (CURL*, void* sslContext, void* user)
{
    const auto& x = *static_cast<Exchange*> (user);
    auto* store = SSL_CTX_get_cert_store (static_cast<SSL_CTX*> (sslContext));
    return X509_STORE_load_file (store, x.extraCaFile->getFullPathName().toRawUTF8()) == 1
               ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

juce::String findHeader (const Exchange& x, const char* name)
{
    for (const auto& [key, value] : x.headers)
        if (key.equalsIgnoreCase (name))
            return value;
    return {};
}

/** Leading decimal digits after optional white space and sign, saturating; below 1 gives 0. */
int parseRetryAfter (const juce::String& value)
{
    auto p = value.trimStart().getCharPointer();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    long long seconds = 0;
    for (; p.isDigit() && seconds < INT_MAX; ++p)
        seconds = seconds * 10 + (*p - '0');

    return negative || seconds < 1 ? 0 : static_cast<int> (std::min<long long> (seconds, INT_MAX));
}

juce::var readAnswerBody (const Exchange& x)
{
    if (x.answerTooLarge || x.answer.getDataSize() == 0)
        return {};

    if (findHeader (x, "Content-Type").startsWithIgnoreCase ("image/"))
        return juce::var (x.answer.getMemoryBlock());

    juce::var parsed;
    return parseJson (x.answer.getData(), x.answer.getDataSize(), parsed).wasOk() ? parsed : juce::var();
}

/** What goes on the wire besides the URL: the verb, the body bytes and the header lines. */
struct Outgoing
{
    bool sendable = false;
    juce::String method;
    bool hasBody = false;
    juce::MemoryBlock payload;
    juce::StringArray headerLines;
};

Outgoing describe (const HttpRequest& request)
{
    Outgoing out;
    out.method = request.method.toUpperCase();
    // A token or verb that could end a header line would let the service's data add headers.
    out.sendable = ! request.accessToken.containsAnyOf ("\r\n") && ! out.method.containsAnyOf ("\r\n ");

    const bool isGet = out.method == "GET";
    out.hasBody = ! isGet && ! request.body.isVoid() && ! request.body.isUndefined();
    const bool isImage = out.hasBody && request.body.isBinaryData();
    if (isImage)
        out.payload = *request.body.getBinaryData();
    else if (out.hasBody)
    {
        const auto json = juce::JSON::toString (request.body, true, 15);
        out.payload.append (json.toRawUTF8(), json.getNumBytesAsUTF8());
    }

    out.headerLines = { "Accept: application/json", "X-Ravu-Build: " + juce::String (request.build) };
    if (out.hasBody)
        out.headerLines.add (juce::String ("Content-Type: ") + (isImage ? "image/jpeg" : "application/json"));
    if (request.accessToken.isNotEmpty())
        out.headerLines.add ("Authorization: Bearer " + request.accessToken);
    // Drop what the library would add by itself: a form content type and the 100-continue wait.
    if (! out.hasBody)
        out.headerLines.add ("Content-Type:");
    out.headerLines.add ("Expect:");
    return out;
}

void configure (CURL* c, const juce::String& url, long deadlineMs, curl_slist* headers, const Outgoing& out, Exchange& x)
{
    curl_easy_setopt (c, CURLOPT_URL, url.toRawUTF8());
    curl_easy_setopt (c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (c, CURLOPT_NOSIGNAL, 1L);
    // A transfer given up while the library's resolver thread still waits for the system's
    // look-up (which nothing can interrupt) leaves that thread to end by itself; without this
    // the clean-up would wait for the look-up, and a stop or a deadline with it.
    curl_easy_setopt (c, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt (c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (c, CURLOPT_CONNECTTIMEOUT_MS, deadlineMs);
    curl_easy_setopt (c, CURLOPT_TIMEOUT_MS, deadlineMs);
    curl_easy_setopt (c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt (c, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt (c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt (c, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt (c, CURLOPT_WRITEDATA, &x);

    if (out.method == "GET")
        curl_easy_setopt (c, CURLOPT_HTTPGET, 1L);
    else
    {
        curl_easy_setopt (c, CURLOPT_POST, 1L);
        curl_easy_setopt (c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (out.payload.getSize()));
        curl_easy_setopt (c, CURLOPT_POSTFIELDS, out.payload.isEmpty() ? "" : static_cast<const char*> (out.payload.getData()));
        if (out.method != "POST")
            curl_easy_setopt (c, CURLOPT_CUSTOMREQUEST, out.method.toRawUTF8());
    }

    if (x.stopping != nullptr)
    {
        curl_easy_setopt (c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt (c, CURLOPT_XFERINFOFUNCTION, checkProgress);
        curl_easy_setopt (c, CURLOPT_XFERINFODATA, &x);
    }

    if (x.extraCaFile->existsAsFile())
    {
        curl_easy_setopt (c, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        curl_easy_setopt (c, CURLOPT_SSL_CTX_DATA, &x);
    }
}

void initialiseCurlOnce()
{
    [[maybe_unused]] static const bool done = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    jassert (done);
}
} // namespace

HttpTransport::HttpTransport (juce::String base, PostFunction postFunction, juce::File extraCa)
    : apiBase (std::move (base)), post (std::move (postFunction)), extraCaFile (std::move (extraCa)),
      alive (std::make_shared<std::atomic<bool>> (true))
{
    jassert (post != nullptr);
    initialiseCurlOnce();
    pool = std::make_unique<WorkerPool> (4, "RAVU http");
}

HttpTransport::~HttpTransport()
{
    alive->store (false);
    pool.reset();
}

void HttpTransport::send (const HttpRequest& request, std::function<void (HttpResponse)> onDone)
{
    // The callback moves on with the answer, so what it holds is released on the message thread.
    pool->add ([request, onDone = std::move (onDone), base = apiBase, ca = extraCaFile, flag = alive, post = post,
                workers = pool.get()]() mutable
    {
        if (! flag->load())
            return;

        auto response = perform (base, request, timeoutMs, ca, workers);
        if (! flag->load())
            return;

        post ([flag, onDone = std::move (onDone), response = std::move (response)]
        {
            if (flag->load() && onDone)
                onDone (response);
        });
    });
}

HttpResponse HttpTransport::sendBlocking (const HttpRequest& request, int timeout)
{
    return perform (apiBase, request, timeout, extraCaFile, nullptr);
}

HttpResponse HttpTransport::perform (const juce::String& apiBase, const HttpRequest& request, int timeout,
                                     const juce::File& extraCaFile, WorkerPool* workers)
{
    HttpResponse response;
    const auto out = describe (request);
    if (! out.sendable)
        return response;

    initialiseCurlOnce();
    std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)> headers (nullptr, curl_slist_free_all);
    for (const auto& line : out.headerLines)
        headers.reset (curl_slist_append (headers.release(), line.toRawUTF8()));

    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), curl_easy_cleanup);
    if (curl == nullptr || headers == nullptr)
        return response;

    Exchange x;
    x.stopping = workers != nullptr ? &workers->stoppingFlag() : nullptr;
    x.extraCaFile = &extraCaFile;
    configure (curl.get(), apiBase + request.path, std::max (1, timeout), headers.get(), out, x);

    const auto started = juce::Time::getMillisecondCounter();
    const auto result = transfer (curl.get(), workers);
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    if (x.answerTooLarge)
    {
        response.tooLarge = true;
        return response;
    }

    if (result != CURLE_OK)
    {
        response.timedOut = result == CURLE_OPERATION_TIMEDOUT
                            || elapsed >= static_cast<juce::uint32> (std::max (0, timeout - 100));
        return response;
    }

    long status = 0;
    curl_easy_getinfo (curl.get(), CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int> (status);
    response.retryAfterSeconds = parseRetryAfter (findHeader (x, "Retry-After"));
    response.body = readAnswerBody (x);
    return response;
}

int HttpTransport::transfer (void* easy, WorkerPool* workers)
{
    auto* c = static_cast<CURL*> (easy);
    std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)> multi (curl_multi_init(), curl_multi_cleanup);
    if (multi == nullptr || curl_multi_add_handle (multi.get(), c) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    if (workers != nullptr && ! workers->enter (multi.get()))
    {
        curl_multi_remove_handle (multi.get(), c);
        return CURLE_ABORTED_BY_CALLBACK;
    }

    // Waits at most a second at a time; a stop wakes the wait at once.
    for (int running = 1; running != 0;)
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK
            || (running != 0 && curl_multi_poll (multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK))
            break;

    CURLcode result = CURLE_RECV_ERROR;
    int left = 0;
    while (const auto* message = curl_multi_info_read (multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == c)
            result = message->data.result;

    if (workers != nullptr)
        workers->leave (multi.get());
    curl_multi_remove_handle (multi.get(), c);
    return result;
}

} // namespace ravu::core
