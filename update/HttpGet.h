#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace ravu::update
{

/** What a GET brought back: status 0 when no answer came. */
struct HttpAnswer
{
    int status = 0;
    juce::MemoryBlock body;
    bool tooBig = false; // the body passed the byte limit and was not read further
};

/** Receives an answer's body block by block once the status is known; false stops the transfer. */
using BodySink = std::function<bool (int status, const void* bytes, size_t size)>;

/** How a streamed GET ended. */
struct HttpStreamEnd
{
    int status = 0;          // 0 when no answer came
    bool complete = false;   // the whole body arrived and the sink took every block
};

/** GETs the address over HTTP or HTTPS (nothing else), following at most `redirects` redirects,
    and hands the body to the sink. The transfer gives up when connecting takes longer than the
    time-out, when it stalls below one byte a second for 30 seconds, and, checked at least once
    a second, when shouldStop (may be empty) answers true. Any thread; blocks the caller. */
HttpStreamEnd httpStream (const juce::String& url, int redirects, int connectTimeoutMs,
                          const std::function<bool()>& shouldStop, const BodySink& sink);

/** The whole body of a 200 answer up to byteLimit bytes; over it, tooBig and the body so far.
    A transfer that broke off counts as no answer (status 0). */
HttpAnswer httpGet (const juce::String& url, int redirects, size_t byteLimit, int connectTimeoutMs,
                    const std::function<bool()>& shouldStop = {});

} // namespace ravu::update
