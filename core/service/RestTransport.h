#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** One REST call as the API client hands it to a transport. The transport puts the API base
    in front of the path and builds the headers. */
struct HttpRequest
{
    juce::String method;      // "GET", "POST", "PUT", "PATCH" or "DELETE"
    juce::String path;        // under the API base, starting with "/", with its query
    juce::var body;           // JSON value; a MemoryBlock for the photo upload; void for none
    juce::String accessToken; // empty: no authorisation
    int build = 0;            // sent in the build header
};

/** What came back: status 0 when no usable answer arrived (timedOut tells a time-out apart,
    tooLarge an answer cut off at the transport's size bound). */
struct HttpResponse
{
    int status = 0;
    juce::var body;            // parsed JSON; a MemoryBlock for an image; void when empty or not JSON
    int retryAfterSeconds = 0; // whole seconds of Retry-After; 0 when absent
    bool timedOut = false;
    bool tooLarge = false;
};

/** Carries REST calls to the service. The real transport calls back on the message thread. */
class RestTransport
{
public:
    virtual ~RestTransport() = default;

    /** Asynchronous; calls onDone exactly once. */
    virtual void send (const HttpRequest& request, std::function<void (HttpResponse)> onDone) = 0;

    /** Runs the request on the calling thread, giving up after timeoutMs. */
    virtual HttpResponse sendBlocking (const HttpRequest& request, int timeoutMs) = 0;
};

} // namespace ravu::core
