/*
 * Pins the number, name and status of every error code against a table written out by hand. The
 * first test casts each number to an ErrorCode and checks both directions, from code to name and
 * from name to code. The second feeds numbers and names the table does not hold and expects the
 * fallback to unknown.
 */
#include "core/base/ErrorCode.h"

#include <gtest/gtest.h>

using ravu::core::ErrorCode;

namespace
{
struct WireEntry
{
    int number;
    const char* name;
    int status;
};

// Rows stand in numeric order without gaps, from 0 to 46. The last four have status 0, which is no
// HTTP status.
constexpr WireEntry wireTable[] = {
    { 0, "invalid_request", 400 }, { 1, "unauthorized", 401 }, { 2, "token_expired", 401 },
    { 3, "forbidden", 403 }, { 4, "not_found", 404 }, { 5, "conflict", 409 },
    { 6, "client_outdated", 426 }, { 7, "rate_limited", 429 }, { 8, "internal", 500 },
    { 9, "code_invalid", 400 }, { 10, "code_expired", 400 }, { 11, "invalid_credentials", 401 },
    { 12, "email_not_verified", 403 }, { 13, "profile_incomplete", 403 }, { 14, "not_host", 403 },
    { 15, "kicked", 403 }, { 16, "not_friend", 403 }, { 17, "not_accepting", 403 },
    { 18, "room_not_found", 404 }, { 19, "invalid_code", 404 }, { 20, "email_taken", 409 },
    { 21, "username_taken", 409 }, { 22, "already_in_room", 409 }, { 23, "room_full", 409 },
    { 24, "host_absent", 409 }, { 25, "request_unavailable", 409 }, { 26, "capacity_below_members", 409 },
    { 27, "target_not_in_room", 409 }, { 28, "not_in_room", 409 }, { 29, "target_offline", 409 },
    { 30, "target_in_room", 409 }, { 31, "already_invited", 409 }, { 32, "already_delivered", 409 },
    { 33, "blocked_by_me", 409 }, { 34, "is_friend", 409 }, { 35, "room_closed", 410 },
    { 36, "suspended", 403 }, { 37, "already_reported", 409 }, { 38, "terms_outdated", 409 },
    { 39, "photo_unavailable", 409 }, { 40, "review_too_short", 409 }, { 41, "review_expired", 409 },
    { 42, "review_not_together", 409 }, { 43, "network", 0 }, { 44, "timeout", 0 },
    { 45, "bad_response", 0 }, { 46, "unknown", 0 },
};
} // namespace

TEST (ErrorCode, EveryEntryRoundTripsByNumberNameAndStatus)
{
    for (const auto& entry : wireTable)
    {
        SCOPED_TRACE (entry.name);
        const auto code = static_cast<ErrorCode> (entry.number);
        // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ (ravu::core::errorCodeName (code), entry.name);
        EXPECT_EQ (ravu::core::errorCodeStatus (code), entry.status);
        EXPECT_EQ (ravu::core::errorCodeFromName (entry.name), code);
    }

    // The loop reaches codes by number alone, so these two lines tie enumerators to their places:
    // one inside the table and the last one.
    EXPECT_EQ (static_cast<int> (ErrorCode::reviewNotTogether), 42);
    EXPECT_EQ (static_cast<int> (ErrorCode::unknown), 46);
}

TEST (ErrorCode, NumbersAndNamesOutsideTheTableFallBack)
{
    // 47 is the first number past the table. A new code that takes it with a name of its own fails
    // here until its row is added and this list moves on.
    for (const int number : { 47, 99, -1 })
    {
        EXPECT_STREQ (ravu::core::errorCodeName (static_cast<ErrorCode> (number)), "unknown");
        EXPECT_EQ (ravu::core::errorCodeStatus (static_cast<ErrorCode> (number)), 0);
    }

    // Names match exactly: other case, a trailing space, an empty text and a mere beginning of
    // "room_full" all give unknown.
    for (const char* name : { "ROOM_FULL", "room_full ", "", "room" })
        EXPECT_EQ (ravu::core::errorCodeFromName (name), ErrorCode::unknown) << name;
}
