/*
 * Converts the jam-server block and the joined room's detail to and from JSON, and gives the block
 * a text form for logs. A detail is a Room with two more keys on the same JSON level, so both
 * directions run the room's own functions first and then the short detail table on the same object
 * or reader.
 */
#include "core/model/RoomDetail.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<RoomConnection> connectionFields[] = {
    field<&RoomConnection::aooHost> ("aoo_host"),
    field<&RoomConnection::aooPort> ("aoo_port"),
    field<&RoomConnection::groupName> ("group_name"),
    field<&RoomConnection::groupPassword> ("group_password"),
    field<&RoomConnection::aooUsername> ("aoo_username"),
    field<&RoomConnection::aooUserPassword> ("aoo_user_password"),
    field<&RoomConnection::members> ("members"),
};

// The keys after the room's own.
constexpr Field<RoomDetail> detailFields[] = {
    field<&RoomDetail::inviteCode> ("invite_code"),
    field<&RoomDetail::connection> ("connection"),
};
} // namespace

juce::var toJson (const RoomConnection& c) { return writeFields (connectionFields, c); }
bool fromJson (const juce::var& value, RoomConnection& c) { return readFields (value, connectionFields, c); }

juce::var toJson (const RoomDetail& detail)
{
    // Nothing owns this object until the var returned below takes a reference to it; from then on
    // it lives as long as the last var that refers to it.
    auto* o = new juce::DynamicObject();
    writeRoomFields (*o, detail);
    writeFields (*o, detailFields, detail);
    return juce::var (o);
}

// One reader serves both parts, so its flag is true only if the room keys and the detail keys all
// read well. The detail keys are read even after a room key has failed, so a false result can come
// with a partly overwritten detail.
bool fromJson (const juce::var& value, RoomDetail& detail)
{
    FieldReader r (value);
    readRoomFields (r, detail);
    readFields (r, detailFields, detail);
    return r.ok;
}

void readOptionalRoomDetail (FieldReader& reader, const juce::Identifier& key, std::optional<RoomDetail>& detail)
{
    readOptionalRecord (reader, key, detail);
}

// Host "h", port 5000, group "g", user "u" and two members give "h:5000 group g as u (2 members)".
juce::String describe (const RoomConnection& c)
{
    return c.aooHost + ":" + juce::String (c.aooPort) + " group " + c.groupName + " as " + c.aooUsername
         + " (" + juce::String (c.members.size()) + " members)";
}

} // namespace ravu::core
