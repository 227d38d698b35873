/*
 * Reads and writes a join request through one table. Both times pass through as plain text here,
 * so code that compares them has to parse them first.
 */
#include "core/model/JoinRequest.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<JoinRequest> requestFields[] = {
    field<&JoinRequest::id> ("id"),
    field<&JoinRequest::roomId> ("room_id"),
    field<&JoinRequest::user> ("user"),
    field<&JoinRequest::viaInvite> ("via_invite"),
    field<&JoinRequest::createdAt> ("created_at"),
    field<&JoinRequest::expiresAt> ("expires_at"),
};
} // namespace

juce::var toJson (const JoinRequest& request) { return writeFields (requestFields, request); }
bool fromJson (const juce::var& value, JoinRequest& request) { return readFields (value, requestFields, request); }

} // namespace ravu::core
