/*
 * Converts the home screen's whole state to and from JSON with one table, then filters the
 * sanction notices it read.
 */
#include "core/model/HomeSnapshot.h"

#include "core/base/FieldTable.h"
#include "core/model/RecordLists.h"

namespace ravu::core
{
namespace
{
constexpr Field<HomeSnapshot> snapshotFields[] = {
    field<&HomeSnapshot::me> ("me"),
    field<&HomeSnapshot::currentRoom> ("current_room"),
    field<&HomeSnapshot::joinRequests> ("join_requests"),
    field<&HomeSnapshot::friends> ("friends"),
    field<&HomeSnapshot::hasUnreadNotifications> ("has_unread_notifications"),
    field<&HomeSnapshot::pendingInvites> ("pending_invites"),
    field<&HomeSnapshot::config> ("config"),
    field<&HomeSnapshot::sanctionNotices, FieldForm::ifPresent> ("sanction_notices"),
};
} // namespace

juce::var toJson (const HomeSnapshot& snapshot) { return writeFields (snapshotFields, snapshot); }

bool fromJson (const juce::var& value, HomeSnapshot& snapshot)
{
    const bool ok = readFields (value, snapshotFields, snapshot);
    // Runs even when the read failed, since a failed read can still leave good notices in the
    // list. Dropping a notice does not change the result, so an unknown kind alone is no failure.
    removeUnknownSanctionKinds (snapshot.sanctionNotices);
    return ok;
}

} // namespace ravu::core
