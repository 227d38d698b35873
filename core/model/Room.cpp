#include "core/model/Room.h"

#include "core/base/Json.h"

namespace ravu::core
{

juce::var toJson (const RoomRef& room)
{
    return jsonObject ({ { "id", room.id }, { "title", room.title }, { "joinable", room.joinable } });
}

bool fromJson (const juce::var& value, RoomRef& room)
{
    FieldReader r (value);
    readText (r, "id", room.id);
    readText (r, "title", room.title);
    readFlag (r, "joinable", room.joinable);
    return r.ok;
}

juce::var toJson (const RoomBrief& room)
{
    return jsonObject ({ { "id", room.id }, { "title", room.title } });
}

bool fromJson (const juce::var& value, RoomBrief& room)
{
    FieldReader r (value);
    readText (r, "id", room.id);
    readText (r, "title", room.title);
    return r.ok;
}

juce::var toJson (const RoomMember& member)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("user", toJson (member.user));
    o->setProperty ("is_host", member.isHost);
    o->setProperty ("is_friend", member.isFriend);
    o->setProperty ("joined_at", member.joinedAt);
    putIfPresent (*o, "newcomer", member.newcomer);
    return juce::var (o);
}

bool fromJson (const juce::var& value, RoomMember& member)
{
    FieldReader r (value);
    readRecord (r, "user", member.user);
    readFlag (r, "is_host", member.isHost);
    readFlag (r, "is_friend", member.isFriend);
    readText (r, "joined_at", member.joinedAt);

    const auto& newcomer = propertyOf (r, "newcomer");
    member.newcomer = newcomer.isBool() ? std::optional<bool> (static_cast<bool> (newcomer)) : std::nullopt;
    return r.ok;
}

void writeRoomFields (juce::DynamicObject& o, const Room& room)
{
    o.setProperty ("id", room.id);
    o.setProperty ("type", room.type);
    putOptional (o, "entry_mode", room.entryMode);
    o.setProperty ("title", room.title);
    o.setProperty ("description", room.description);
    o.setProperty ("capacity", room.capacity);
    o.setProperty ("member_count", room.memberCount);
    o.setProperty ("host_id", room.hostId);
    o.setProperty ("host_present", room.hostPresent);
    putOptional (o, "host_rtt_ms", room.hostRttMs);
    o.setProperty ("members", toJsonArray (room.members));
    putOptional (o, "my_join_request_until", room.myJoinRequestUntil);
    o.setProperty ("created_at", room.createdAt);
}

void readRoomFields (FieldReader& r, Room& room)
{
    readText (r, "id", room.id);
    readText (r, "type", room.type);
    readOptionalText (r, "entry_mode", room.entryMode);
    readText (r, "title", room.title);
    readText (r, "description", room.description);
    readInt (r, "capacity", room.capacity);
    readInt (r, "member_count", room.memberCount);
    readText (r, "host_id", room.hostId);
    readFlag (r, "host_present", room.hostPresent);
    readOptionalInt (r, "host_rtt_ms", room.hostRttMs);
    readList (r, "members", room.members);
    readOptionalText (r, "my_join_request_until", room.myJoinRequestUntil);
    readText (r, "created_at", room.createdAt);
}

juce::var toJson (const Room& room)
{
    auto* o = new juce::DynamicObject();
    writeRoomFields (*o, room);
    return juce::var (o);
}

bool fromJson (const juce::var& value, Room& room)
{
    FieldReader r (value);
    readRoomFields (r, room);
    return r.ok;
}

void putOptionalRoomRef (juce::DynamicObject& object, const juce::Identifier& key, const std::optional<RoomRef>& room)
{
    putOptionalRecord (object, key, room);
}

void readOptionalRoomRef (FieldReader& reader, const juce::Identifier& key, std::optional<RoomRef>& room)
{
    readOptionalRecord (reader, key, room);
}

} // namespace ravu::core
