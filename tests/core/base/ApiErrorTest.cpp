/*
 * Checks how ApiError is read from a response body, written as JSON and built from a code, and
 * what a Result holds on success and on failure. The reading test runs a table of bodies through
 * the JSON parser and fromResponse. The writing test feeds toJson's text back to fromResponse, so
 * a key renamed on one side alone would fail there.
 */
#include "core/base/Result.h"
#include "core/base/Text.h"

#include <gtest/gtest.h>

using ravu::core::text::utf8;
using ravu::core::ApiError;
using ravu::core::ErrorCode;

namespace
{
// One response and what must be read from it; the status is an input that has to come through
// unchanged.
struct BodyCase
{
    const char* body;
    int status;
    ErrorCode code;
    const char* message;
    const char* field;
    bool hasSuspension;
};

// A body that cannot be read as an error gives badResponse: a missing error key, a string or
// number under it, an array at the top, or text that does not parse. If error is there but its
// code is missing or not known, the result is unknown and the message is kept. Codes are matched
// with their case, so ROOM_FULL is unknown. An array under error is treated like an object without
// a code.
const BodyCase bodyCases[] = {
    { R"({"error":{"code":"room_full","message":"가득 찼어요","field":""}})", 409, ErrorCode::roomFull, "가득 찼어요", "", false },
    { R"({"error":{"code":"ROOM_FULL","message":"m"}})", 409, ErrorCode::unknown, "m", "", false },
    { R"({"error":{"code":"timeout"}})", 504, ErrorCode::timeout, "", "", false },
    { R"({"error":{"code":"brand_new","message":"m","field":"email","extra":1}})", 400, ErrorCode::unknown, "m", "email", false },
    { R"({"error":{"code":"suspended","message":"m","suspension":{"permanent":true}}})", 403, ErrorCode::suspended, "m", "", true },
    { R"({"error":{"message":"no code"}})", 400, ErrorCode::unknown, "no code", "", false },
    { R"({"error":"room_full"})", 409, ErrorCode::badResponse, "", "", false },
    { R"({"error":5})", 500, ErrorCode::badResponse, "", "", false },
    { R"({"message":"m"})", 409, ErrorCode::badResponse, "", "", false },
    { R"([{"error":{"code":"room_full"}}])", 409, ErrorCode::badResponse, "", "", false },
    { R"({"error":["room_full"]})", 409, ErrorCode::unknown, "", "", false },
    { "", 502, ErrorCode::badResponse, "", "", false },
    { "not json", 502, ErrorCode::badResponse, "", "", false },
};
} // namespace

TEST (ApiError, ReadsErrorBodies)
{
    for (const auto& c : bodyCases)
    {
        SCOPED_TRACE (c.body);
        // JSON::parse returns a void value for text it cannot read, so that is what fromResponse
        // gets for such a body.
        const auto error = ApiError::fromResponse (c.status, juce::JSON::parse (utf8 (c.body)));
        EXPECT_EQ (error.code, c.code);
        EXPECT_EQ (error.httpStatus, c.status);
        EXPECT_EQ (error.message, utf8 (c.message));
        EXPECT_EQ (error.field, juce::String (c.field));
        EXPECT_EQ (! error.suspension.isVoid(), c.hasSuspension);
        EXPECT_EQ (error.retryAfterSeconds, 0);
    }
}

TEST (ApiError, WritesOnlyTheKeysThatHoldSomethingAndReadsBack)
{
    ApiError plain (ErrorCode::roomFull, "m");
    // The field and the suspension are empty here, so their keys are left out.
    EXPECT_EQ (juce::JSON::toString (toJson (plain), true), R"({"error": {"code": "room_full", "message": "m"}})");

    ApiError full (ErrorCode::suspended, utf8 ("정지"), "nickname");
    full.suspension = juce::JSON::parse (R"({"permanent": true, "reason": "r"})");
    const auto text = juce::JSON::toString (toJson (full), true);
    // The JSON writer escapes characters beyond ASCII; in this raw string the backslashes are
    // literal.
    EXPECT_EQ (text, juce::String (R"({"error": {"code": "suspended", "message": "\uc815\uc9c0", "field": "nickname", "suspension": {"permanent": true, "reason": "r"}}})"));

    // The status is passed in again because the JSON does not carry it.
    const auto back = ApiError::fromResponse (403, juce::JSON::parse (text));
    EXPECT_EQ (back.code, full.code);
    EXPECT_EQ (back.message, full.message);
    EXPECT_EQ (back.field, full.field);
    // Compared as text, since two var objects are equal only if they are the same object.
    EXPECT_EQ (juce::JSON::toString (back.suspension), juce::JSON::toString (full.suspension));
}

TEST (ApiError, CodeConstructorTakesTheCodesOwnStatus)
{
    EXPECT_EQ (ApiError (ErrorCode::suspended).httpStatus, 403);
    // badResponse has no HTTP status of its own, so it gets 0.
    EXPECT_EQ (ApiError (ErrorCode::badResponse).httpStatus, 0);

    const ApiError byDefault;
    EXPECT_EQ (byDefault.code, ErrorCode::unknown);
    EXPECT_EQ (byDefault.httpStatus, 0);
    EXPECT_TRUE (byDefault.suspension.isVoid());
}

TEST (Result, HoldsEitherTheValueOrTheError)
{
    const ravu::core::Result<ravu::core::Done> failed (ApiError (ErrorCode::network));
    EXPECT_FALSE (failed.ok());
    EXPECT_FALSE (failed.value.has_value());
    EXPECT_EQ (failed.error.code, ErrorCode::network);

    const ravu::core::Result<ravu::core::Done> done (ravu::core::Done {});
    EXPECT_TRUE (done.ok());
    EXPECT_TRUE (done.value.has_value());
    // A successful Result still has an error member in its default state, with the code unknown,
    // so callers must ask ok() and not look at the code.
    EXPECT_EQ (done.error.code, ErrorCode::unknown);
    EXPECT_EQ (done.error.httpStatus, 0);

    auto moved = ravu::core::Result<juce::String> (juce::String ("v"));
    const auto copy = moved;
    EXPECT_EQ (*copy.value, "v");
}
