/*
 * Keeps asynchronous requests in one list with their callbacks until a test answers them by index,
 * and blocking ones in a second list while returning a preset answer at once. A callback runs
 * inside answer(), on the test's own thread of control. Nothing here removes entries, so an index
 * keeps naming the same request.
 */
#pragma once

#include "core/service/RestTransport.h"

#include <utility>
#include <vector>

namespace ravu::test
{

/** A REST transport that records every request and answers only when a test says so. */
class FakeRestTransport : public core::RestTransport
{
public:
    struct Sent
    {
        core::HttpRequest request;
        std::function<void (core::HttpResponse)> onDone;
    };

    void send (const core::HttpRequest& request, std::function<void (core::HttpResponse)> onDone) override
    {
        sent.push_back ({ request, std::move (onDone) });
    }

    core::HttpResponse sendBlocking (const core::HttpRequest& request, int timeoutMs) override
    {
        blocking.push_back ({ request, timeoutMs });
        return blockingAnswer;
    }

    /** Answers the index-th sent request (once). */
    void answer (size_t index, core::HttpResponse response)
    {
        // Moved out before the call, since the callback may send again and growing the vector
        // would relocate the function while it runs. A second answer to the same index finds it
        // empty and throws std::bad_function_call.
        auto onDone = std::exchange (sent.at (index).onDone, {});
        onDone (std::move (response));
    }

    // With nothing sent the index wraps round and at() throws std::out_of_range.
    void answerLast (core::HttpResponse response) { answer (sent.size() - 1, std::move (response)); }

    // Needs a sent request; the next send may invalidate the reference.
    const core::HttpRequest& last() const { return sent.back().request; }

    /** Requests on the given path so far. */
    size_t countOf (const juce::String& path) const
    {
        size_t n = 0;
        for (const auto& s : sent)
            n += s.request.path == path ? 1 : 0;
        return n;
    }

    static core::HttpResponse json (int status, const char* jsonText, int retryAfterSeconds = 0)
    {
        return { status, juce::JSON::parse (juce::String::fromUTF8 (jsonText)), retryAfterSeconds, false };
    }

    static core::HttpResponse noAnswer (bool timedOut = false) { return { 0, {}, 0, timedOut }; }

    std::vector<Sent> sent;
    std::vector<std::pair<core::HttpRequest, int>> blocking;
    core::HttpResponse blockingAnswer { 204, {}, 0, false };
};

} // namespace ravu::test
