#pragma once

#include "core/service/RestTransport.h"
#include "core/service/Scheduler.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace ravu::core
{

/** The REST transport over HTTP and HTTPS. Each request opens its own connection, follows no
    redirects and has one overall deadline. Asynchronous requests run on four worker threads
    ("RAVU http") and their answers are posted to the message thread; blocking requests run on
    the caller's thread.

    Constructed, used and destroyed on the message thread; sendBlocking may be called from any
    thread. */
class HttpTransport : public RestTransport
{
public:
    /** apiBase ends in "/v1" and every request path is appended to it; post must not be empty.
        When extraCaFile exists its certificates are trusted besides the system's root store
        (tests give their own CA this way); verification itself is always on. */
    HttpTransport (juce::String apiBase, PostFunction post, juce::File extraCaFile = {});

    /** Drops queued requests, ends running ones at once and joins the workers. No callback runs
        afterwards, not even for a request that was already answered. */
    ~HttpTransport() override;

    /** Queues the request for a worker; onDone gets the answer on the message thread. */
    void send (const HttpRequest& request, std::function<void (HttpResponse)> onDone) override;

    /** Performs the request on the calling thread within timeoutMs. */
    HttpResponse sendBlocking (const HttpRequest& request, int timeoutMs) override;

    /** Deadline of every asynchronous request, from connecting to the last byte of the answer. */
    static constexpr int timeoutMs = 15000;

    /** An answer body above this size is not read: the answer counts as none (status 0, tooLarge). */
    static constexpr size_t maxAnswerBytes = 32u << 20;

private:
    class WorkerPool;

    /** The exchange itself. A request of the workers (workers given) ends early, answering
        status 0, once the pool stops. */
    static HttpResponse perform (const juce::String& apiBase, const HttpRequest& request, int timeoutMs,
                                 const juce::File& extraCaFile, WorkerPool* workers);

    /** Runs one prepared transfer (a CURL handle) on this thread; its libcurl result code. */
    static int transfer (void* curl, WorkerPool* workers);

    juce::String apiBase;
    PostFunction post;
    juce::File extraCaFile;
    std::shared_ptr<std::atomic<bool>> alive;
    std::unique_ptr<WorkerPool> pool;
};

} // namespace ravu::core
