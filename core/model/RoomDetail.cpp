#include "core/model/RoomDetail.h"

#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const RoomConnection& c)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("aoo_host", c.aooHost);
    o->setProperty ("aoo_port", c.aooPort);
    o->setProperty ("group_name", c.groupName);
    o->setProperty ("group_password", c.groupPassword);
    o->setProperty ("aoo_username", c.aooUsername);
    o->setProperty ("aoo_user_password", c.aooUserPassword);
    o->setProperty ("members", toJson (c.members));
    return juce::var (o);
}

bool fromJson (const juce::var& value, RoomConnection& c)
{
    FieldReader r (value);
    readText (r, "aoo_host", c.aooHost);
    readInt (r, "aoo_port", c.aooPort);
    readText (r, "group_name", c.groupName);
    readText (r, "group_password", c.groupPassword);
    readText (r, "aoo_username", c.aooUsername);
    readText (r, "aoo_user_password", c.aooUserPassword);
    readTextList (r, "members", c.members);
    return r.ok;
}

juce::var toJson (const RoomDetail& detail)
{
    auto* o = new juce::DynamicObject();
    writeRoomFields (*o, detail);
    putOptional (*o, "invite_code", detail.inviteCode);
    o->setProperty ("connection", toJson (detail.connection));
    return juce::var (o);
}

bool fromJson (const juce::var& value, RoomDetail& detail)
{
    FieldReader r (value);
    readRoomFields (r, detail);
    readOptionalText (r, "invite_code", detail.inviteCode);
    readRecord (r, "connection", detail.connection);
    return r.ok;
}

void readOptionalRoomDetail (FieldReader& reader, const juce::Identifier& key, std::optional<RoomDetail>& detail)
{
    readOptionalRecord (reader, key, detail);
}

juce::String describe (const RoomConnection& c)
{
    return c.aooHost + ":" + juce::String (c.aooPort) + " group " + c.groupName + " as " + c.aooUsername
         + " (" + juce::String (c.members.size()) + " members)";
}

} // namespace ravu::core
