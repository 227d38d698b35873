#include "core/model/Invite.h"

#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const Invite& invite)
{
    return jsonObject ({ { "id", invite.id },
                         { "from", toJson (invite.from) },
                         { "room", toJson (invite.room) },
                         { "created_at", invite.createdAt } });
}

bool fromJson (const juce::var& value, Invite& invite)
{
    FieldReader r (value);
    readText (r, "id", invite.id);
    readRecord (r, "from", invite.from);
    readRecord (r, "room", invite.room);
    readText (r, "created_at", invite.createdAt);
    return r.ok;
}

} // namespace ravu::core
