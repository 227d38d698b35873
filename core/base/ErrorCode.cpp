/*
 * Translates error codes to wire names and HTTP statuses, and names back to codes, through linear
 * scans of one constant table. Nothing here changes at run time, so calls from several threads do
 * not disturb each other. A new code needs an enumerator and a row with the same number, and the
 * array size must match the rows: a spare entry would hold number 0 and a null name.
 */
#include "core/base/ErrorCode.h"

#include <array>

namespace ravu::core
{
namespace
{
// The number must equal the enumerator's value, and names must stay unique because the first match
// wins.
struct ErrorEntry
{
    int32_t number;
    const char* name;
    int32_t httpStatus;
};

// Lookups search by number and name, never index, so an out-of-range code is harmless.
constexpr std::array<ErrorEntry, 47> errorTable { {
    { 0, "invalid_request", 400 },
    { 1, "unauthorized", 401 },
    { 2, "token_expired", 401 },
    { 3, "forbidden", 403 },
    { 4, "not_found", 404 },
    { 5, "conflict", 409 },
    { 6, "client_outdated", 426 },
    { 7, "rate_limited", 429 },
    { 8, "internal", 500 },
    { 9, "code_invalid", 400 },
    { 10, "code_expired", 400 },
    { 11, "invalid_credentials", 401 },
    { 12, "email_not_verified", 403 },
    { 13, "profile_incomplete", 403 },
    { 14, "not_host", 403 },
    { 15, "kicked", 403 },
    { 16, "not_friend", 403 },
    { 17, "not_accepting", 403 },
    { 18, "room_not_found", 404 },
    { 19, "invalid_code", 404 },
    { 20, "email_taken", 409 },
    { 21, "username_taken", 409 },
    { 22, "already_in_room", 409 },
    { 23, "room_full", 409 },
    { 24, "host_absent", 409 },
    { 25, "request_unavailable", 409 },
    { 26, "capacity_below_members", 409 },
    { 27, "target_not_in_room", 409 },
    { 28, "not_in_room", 409 },
    { 29, "target_offline", 409 },
    { 30, "target_in_room", 409 },
    { 31, "already_invited", 409 },
    { 32, "already_delivered", 409 },
    { 33, "blocked_by_me", 409 },
    { 34, "is_friend", 409 },
    { 35, "room_closed", 410 },
    { 36, "suspended", 403 },
    { 37, "already_reported", 409 },
    { 38, "terms_outdated", 409 },
    { 39, "photo_unavailable", 409 },
    { 40, "review_too_short", 409 },
    { 41, "review_expired", 409 },
    { 42, "review_not_together", 409 },
    { 43, "network", 0 },
    { 44, "timeout", 0 },
    { 45, "bad_response", 0 },
    { 46, "unknown", 0 },
} };

// The pointer leads into the static table, so it stays valid for the whole run; a number without a
// row, such as 99, gives nullptr.
const ErrorEntry* findByNumber (ErrorCode code) noexcept
{
    for (const auto& entry : errorTable)
        if (entry.number == static_cast<int> (code))
            return &entry;

    return nullptr;
}
} // namespace

// The trip through the name can lose the number: 99 becomes "unknown", which reads back as 46.
const char* errorCodeName (ErrorCode code) noexcept
{
    const auto* entry = findByNumber (code);
    return entry != nullptr ? entry->name : "unknown";
}

// The client-side rows are searched too, so "timeout" gives code 44 even when it came in an
// answer. An empty name matches no row and ends as unknown.
ErrorCode errorCodeFromName (const juce::String& name) noexcept
{
    for (const auto& entry : errorTable)
        if (name == entry.name)
            return static_cast<ErrorCode> (entry.number);

    return ErrorCode::unknown;
}

// A result of 0 does not tell a client-side code from a number without a row; roomClosed, for
// example, gives 410.
int errorCodeStatus (ErrorCode code) noexcept
{
    const auto* entry = findByNumber (code);
    return entry != nullptr ? entry->httpStatus : 0;
}

} // namespace ravu::core
