#pragma once

#include "core/base/ErrorCode.h"

namespace ravu::core
{

/** A failed service call: its code, the HTTP status of the answer that carried it (the
    code's own status for a locally made error, 0 without an answer), the service's message
    and the request field it concerns. The suspension details stay unparsed until needed.
    A plain value; any thread. */
struct ApiError
{
    ErrorCode code = ErrorCode::unknown;
    int httpStatus = 0;
    juce::String message;
    juce::String field;
    int retryAfterSeconds = 0;
    juce::var suspension;

    ApiError() = default;

    /** An error of local origin: the status is the code's own. */
    ApiError (ErrorCode c, const juce::String& messageText = {}, const juce::String& fieldText = {});

    /** Reads the JSON error body {"error": {"code", "message", "field", "suspension"}} of an
        answer. A body without an "error" object gives bad_response; a code name this client
        does not know gives unknown, with the rest of the body still taken. */
    static ApiError fromResponse (int status, const juce::var& body);

    /** The service did not get to judge the request: no answer, a 5xx or a 429. */
    bool unserved() const;
};

/** The JSON error body of an error; "field" and "suspension" only when they hold something. */
juce::var toJson (const ApiError& error);

} // namespace ravu::core
