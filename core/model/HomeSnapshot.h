#pragma once

#include "core/model/Config.h"
#include "core/model/Friend.h"
#include "core/model/Invite.h"
#include "core/model/JoinRequest.h"
#include "core/model/Me.h"
#include "core/model/RoomDetail.h"
#include "core/model/SanctionItem.h"

#include <optional>
#include <vector>

namespace ravu::core
{

/** Everything the home screen needs at once: the data of the realtime channel's hello, which
    the in-process fake service writes. Plain value; any thread. */
struct HomeSnapshot
{
    Me me;
    std::optional<RoomDetail> currentRoom;
    std::vector<JoinRequest> joinRequests;
    std::vector<Friend> friends;
    bool hasUnreadNotifications = false;
    std::vector<Invite> pendingInvites;
    Config config;
    std::vector<SanctionItem> sanctionNotices;

    bool operator== (const HomeSnapshot&) const = default;
};

/** Lists as arrays (an empty one as []); no current room as null. */
juce::var toJson (const HomeSnapshot& snapshot);

/** A missing "sanction_notices" is no notices without failure; notices of a kind other than
    "warning", "suspension" and "photo_removal" are dropped. Lists that stop at a bad element
    keep the good ones before it. */
bool fromJson (const juce::var& value, HomeSnapshot& snapshot);

} // namespace ravu::core
