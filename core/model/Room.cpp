/*
 * Maps the room records to and from the service's JSON through one constant table per record, each
 * row pairing a member with its wire key. The same table drives the writer and the reader, so a
 * changed row takes effect in both directions at once. RoomRef, RoomBrief and RoomMember are
 * converted as whole values. Room also has a pair of functions that work on an object or reader
 * the caller already holds, so that a larger record can put its own keys beside the room's.
 */
#include "core/model/Room.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<RoomRef> refFields[] = {
    field<&RoomRef::id> ("id"),
    field<&RoomRef::title> ("title"),
    field<&RoomRef::joinable> ("joinable"),
};

constexpr Field<RoomBrief> briefFields[] = {
    field<&RoomBrief::id> ("id"),
    field<&RoomBrief::title> ("title"),
};

constexpr Field<RoomMember> memberFields[] = {
    field<&RoomMember::user> ("user"),
    field<&RoomMember::isHost> ("is_host"),
    field<&RoomMember::isFriend> ("is_friend"),
    field<&RoomMember::joinedAt> ("joined_at"),
    field<&RoomMember::newcomer, FieldForm::lenient | FieldForm::omitted> ("newcomer"),
};

// A member added to Room also needs a row here, or it stays out of the JSON while operator== still
// compares it. The quoted key is the wire name, so a member can be renamed in C++ without changing
// the exchange.
constexpr Field<Room> roomFields[] = {
    field<&Room::id> ("id"),
    field<&Room::type> ("type"),
    field<&Room::entryMode> ("entry_mode"),
    field<&Room::title> ("title"),
    field<&Room::description> ("description"),
    field<&Room::capacity> ("capacity"),
    field<&Room::memberCount> ("member_count"),
    field<&Room::hostId> ("host_id"),
    field<&Room::hostPresent> ("host_present"),
    field<&Room::hostRttMs> ("host_rtt_ms"),
    field<&Room::members> ("members"),
    field<&Room::myJoinRequestUntil> ("my_join_request_until"),
    field<&Room::createdAt> ("created_at"),
};
} // namespace

juce::var toJson (const RoomRef& room) { return writeFields (refFields, room); }
bool fromJson (const juce::var& value, RoomRef& room) { return readFields (value, refFields, room); }

juce::var toJson (const RoomBrief& room) { return writeFields (briefFields, room); }
bool fromJson (const juce::var& value, RoomBrief& room) { return readFields (value, briefFields, room); }

juce::var toJson (const RoomMember& member) { return writeFields (memberFields, member); }
bool fromJson (const juce::var& value, RoomMember& member) { return readFields (value, memberFields, member); }

// Neither of these two returns a result: after reading, the caller takes the outcome from the
// reader's flag.
void writeRoomFields (juce::DynamicObject& object, const Room& room) { writeFields (object, roomFields, room); }
void readRoomFields (FieldReader& reader, Room& room) { readFields (reader, roomFields, room); }

juce::var toJson (const Room& room) { return writeFields (roomFields, room); }
bool fromJson (const juce::var& value, Room& room) { return readFields (value, roomFields, room); }

} // namespace ravu::core
