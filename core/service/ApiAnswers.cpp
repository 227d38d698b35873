/*
 * Turns the answer of a REST request into a typed value or an ApiError. answerHandler calls
 * readAnswer, which sends a failed status to errorOfAnswer and a 2xx answer to the reader it was
 * given. The readers check the JSON type before they convert, because juce::var would otherwise
 * turn a missing or wrong member into a default value.
 */
#include "core/service/ApiAnswers.h"

#include "core/model/RecordLists.h"

namespace ravu::core
{

bool isSuccess (const HttpResponse& response) noexcept
{
    return response.status >= 200 && response.status <= 299;
}

ApiError errorOfAnswer (const HttpResponse& response)
{
    // Status 0 leaves no body to read an error from. The size test comes first, so an answer
    // marked both tooLarge and timedOut gives badResponse.
    if (response.status == 0)
        return ApiError (response.tooLarge ? ErrorCode::badResponse
                         : response.timedOut ? ErrorCode::timeout : ErrorCode::network);

    auto error = ApiError::fromResponse (response.status, response.body);
    error.retryAfterSeconds = response.retryAfterSeconds;
    return error;
}

Result<Done> readDone (const HttpResponse&)
{
    return Done {};
}

Result<bool> readFlagMember (const HttpResponse& response, const char* key)
{
    // A missing key, or a body that is no object, gives a void var here, which the type check
    // refuses. The number 1 is refused too.
    const auto& value = response.body[key];
    if (! value.isBool())
        return badResponse();

    return static_cast<bool> (value);
}

Result<juce::String> readTextMember (const HttpResponse& response, const char* key)
{
    const auto& value = response.body[key];
    if (! value.isString())
        return badResponse();

    return value.toString();
}

Result<RoomDetail> readOneRoom (const HttpResponse& response)
{
    const auto* object = response.body.getDynamicObject();
    // hasProperty can tell a null connection from an absent one; looking at the value could not.
    if (object != nullptr && object->hasProperty ("connection"))
        return readWholeBody<RoomDetail> (response);

    RoomDetail detail {};
    // The cast makes fromJson read a plain Room, so the members RoomDetail adds keep their
    // defaults.
    if (! fromJson (response.body, static_cast<Room&> (detail)))
        return badResponse();

    return detail;
}

Result<JoinResult> readJoin (const HttpResponse& response)
{
    JoinResult join;

    if (response.status == 202)
    {
        const auto& until = response.body["request_until"];
        if (! until.isString())
            return badResponse();

        join.requestUntil = until.toString();
        return join;
    }

    auto detail = readWholeBody<RoomDetail> (response);
    if (! detail.ok())
        return badResponse();

    join.room = std::move (*detail.value);
    return join;
}

Result<InviteSent> readInviteSent (const HttpResponse& response)
{
    const auto& id = response.body["id"];
    const auto& deliverAt = response.body["deliver_at"];
    if (! id.isString() || ! deliverAt.isString())
        return badResponse();

    return InviteSent { id.toString(), deliverAt.toString() };
}

Result<juce::MemoryBlock> readPhoto (const HttpResponse& response)
{
    const auto* bytes = response.body.getBinaryData();
    if (bytes == nullptr || bytes->isEmpty())
        return badResponse();

    return juce::MemoryBlock (*bytes);
}

Result<std::vector<ServerNotification>> readNotifications (const HttpResponse& response)
{
    const auto* array = response.body["notifications"].getArray();
    if (array == nullptr)
        return badResponse();

    std::vector<ServerNotification> notifications;
    for (const auto& element : *array)
    {
        ServerNotification notification {};
        // An array in which no element reads therefore gives an empty list, not an error.
        if (fromJson (element, notification))
            notifications.push_back (std::move (notification));
    }

    return notifications;
}

Result<std::vector<SanctionItem>> readSanctions (const HttpResponse& response)
{
    auto sanctions = readStrictList<SanctionItem> (response, "sanctions");
    if (sanctions.ok())
        removeUnknownSanctionKinds (*sanctions.value);

    return sanctions;
}

} // namespace ravu::core
