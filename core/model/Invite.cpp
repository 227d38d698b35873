/*
 * Reads and writes a room invite through one table, so a key changed there changes in both
 * directions at once.
 */
#include "core/model/Invite.h"

#include "core/base/FieldTable.h"

namespace ravu::core
{
namespace
{
constexpr Field<Invite> inviteFields[] = {
    field<&Invite::id> ("id"),
    field<&Invite::from> ("from"),
    field<&Invite::room> ("room"),
    field<&Invite::createdAt> ("created_at"),
};
} // namespace

juce::var toJson (const Invite& invite) { return writeFields (inviteFields, invite); }
bool fromJson (const juce::var& value, Invite& invite) { return readFields (value, inviteFields, invite); }

} // namespace ravu::core
