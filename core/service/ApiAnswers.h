#pragma once

#include "core/model/Block.h"
#include "core/model/ChatMessage.h"
#include "core/model/Config.h"
#include "core/model/Friend.h"
#include "core/model/JoinRequest.h"
#include "core/model/Me.h"
#include "core/service/RestTransport.h"
#include "core/base/Result.h"
#include "core/model/Review.h"
#include "core/model/RoomCreate.h"
#include "core/model/RoomDetail.h"
#include "core/model/RoomPatch.h"
#include "core/model/SanctionItem.h"
#include "core/model/ServerNotification.h"
#include "core/model/UserProfile.h"

#include <functional>
#include <vector>

namespace ravu::core
{

/** The value of a successful room invite: the invite's id and the time text at which the
    service hands it to the invited user. */
struct InviteSent
{
    juce::String id;
    juce::String deliverAt;
};

// How a REST answer becomes the Result of a call. A success is decided on the status alone
// (200..299); the readers below look only at the body of a success and give bad_response
// (with status 0) when it does not hold the value. Message thread; nothing is logged here.

/** True for a status in 200..299. */
bool isSuccess (const HttpResponse& response) noexcept;

/** The error of an answer that is no success: network or timeout without an answer, else the
    error body read with ApiError::fromResponse and the answer's Retry-After. */
ApiError errorOfAnswer (const HttpResponse& response);

/** The error of a success answer that cannot be read. */
inline ApiError badResponse() { return ApiError (ErrorCode::badResponse); }

Result<Done> readDone (const HttpResponse& response);

/** The member under the key must be JSON true or false. */
Result<bool> readFlagMember (const HttpResponse& response, const char* key);

/** The member under the key must be a JSON string. */
Result<juce::String> readTextMember (const HttpResponse& response, const char* key);

/** The whole body read with the record's fromJson. */
template <typename Record>
Result<Record> readWholeBody (const HttpResponse& response)
{
    Record record {};
    if (! fromJson (response.body, record))
        return badResponse();

    return record;
}

/** One room: a room detail when the body has "connection" (even null), else a room with an
    empty connection block and no invite code. */
Result<RoomDetail> readOneRoom (const HttpResponse& response);

/** Status 202: a pending join request with its "request_until"; any other 2xx: the room
    detail of the room entered, connection required. */
Result<JoinResult> readJoin (const HttpResponse& response);

Result<InviteSent> readInviteSent (const HttpResponse& response);

/** A block of at least one byte, copied. */
Result<juce::MemoryBlock> readPhoto (const HttpResponse& response);

/** The array under the key, every element a record that reads; one failing element fails all. */
template <typename Record>
Result<std::vector<Record>> readStrictList (const HttpResponse& response, const char* key)
{
    std::vector<Record> records;
    if (! fromJson (response.body[key], records))
        return badResponse();

    return records;
}

/** The "notifications" array; elements that do not read are skipped. */
Result<std::vector<ServerNotification>> readNotifications (const HttpResponse& response);

/** The "sanctions" array read strictly, then only the kinds this client shows are kept. */
Result<std::vector<SanctionItem>> readSanctions (const HttpResponse& response);

/** The success reader applied to a success answer, else the answer's error. */
template <typename Value, typename Reader>
Result<Value> readAnswer (const HttpResponse& response, const Reader& read)
{
    if (! isSuccess (response))
        return errorOfAnswer (response);

    return read (response);
}

/** Hands the result to the callback once, moved into its argument. */
template <typename Value>
void deliver (const std::function<void (Result<Value>)>& callback, Result<Value>&& result)
{
    callback (std::move (result));
}

/** The answer handler of one request: reads the final answer and delivers it. */
template <typename Value, typename Reader>
std::function<void (const HttpResponse&)> answerHandler (std::function<void (Result<Value>)> callback, Reader read)
{
    return [callback = std::move (callback), read = std::move (read)] (const HttpResponse& response)
    {
        deliver (callback, readAnswer<Value> (response, read));
    };
}

} // namespace ravu::core
