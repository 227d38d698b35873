#include "core/model/JoinRequest.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const JoinRequest& request)
{
    return jsonObject ({ { "id", request.id },
                         { "room_id", request.roomId },
                         { "user", toJson (request.user) },
                         { "via_invite", request.viaInvite },
                         { "created_at", request.createdAt },
                         { "expires_at", request.expiresAt } });
}

bool fromJson (const juce::var& value, JoinRequest& request)
{
    FieldReader r (value);
    readText (r, "id", request.id);
    readText (r, "room_id", request.roomId);
    readRecord (r, "user", request.user);
    readFlag (r, "via_invite", request.viaInvite);
    readText (r, "created_at", request.createdAt);
    readText (r, "expires_at", request.expiresAt);
    return r.ok;
}

} // namespace ravu::core
