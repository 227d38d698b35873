#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** Why a service call failed. 0-42 are the service's own codes, which travel by wire name in
    an error body; 43-46 arise on the client (no answer, time-out, unreadable answer, a code
    this client does not know). Each code has one wire name and the HTTP status it is
    answered with (0 for the client-side codes). */
enum class ErrorCode : int
{
    invalidRequest = 0,
    unauthorized,
    tokenExpired,
    forbidden,
    notFound,
    conflict,
    clientOutdated,
    rateLimited,
    internal,
    codeInvalid,
    codeExpired,
    invalidCredentials,
    emailNotVerified,
    profileIncomplete,
    notHost,
    kicked,
    notFriend,
    notAccepting,
    roomNotFound,
    invalidCode,
    emailTaken,
    usernameTaken,
    alreadyInRoom,
    roomFull,
    hostAbsent,
    requestUnavailable,
    capacityBelowMembers,
    targetNotInRoom,
    notInRoom,
    targetOffline,
    targetInRoom,
    alreadyInvited,
    alreadyDelivered,
    blockedByMe,
    isFriend,
    roomClosed,
    suspended,
    alreadyReported,
    termsOutdated,
    photoUnavailable,
    reviewTooShort,
    reviewExpired,
    reviewNotTogether,
    network,
    timeout,
    badResponse,
    unknown
};

/** The wire name of a code; "unknown" for a number that is no code. */
const char* errorCodeName (ErrorCode code) noexcept;

/** The code whose wire name equals the text exactly (case-sensitive); unknown when none does. */
ErrorCode errorCodeFromName (const juce::String& name) noexcept;

/** The HTTP status an error of this code is answered with; 0 for client-side codes and for a
    number that is no code. */
int errorCodeStatus (ErrorCode code) noexcept;

} // namespace ravu::core
