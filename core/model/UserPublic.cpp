#include "core/model/UserPublic.h"

#include "core/base/FieldReader.h"
#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const UserPublic& user)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("id", user.id);
    o->setProperty ("username", user.username);
    putOptional (*o, "nickname", user.nickname);
    putOptional (*o, "part", user.part);
    putOptional (*o, "photo_version", user.photoVersion);
    return juce::var (o);
}

bool fromJson (const juce::var& value, UserPublic& user)
{
    FieldReader r (value);
    readText (r, "id", user.id);
    readText (r, "username", user.username);
    readOptionalText (r, "nickname", user.nickname);
    readOptionalText (r, "part", user.part);
    readOptionalText (r, "photo_version", user.photoVersion);
    return r.ok;
}

} // namespace ravu::core
