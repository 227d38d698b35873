#pragma once

#include "core/model/Friend.h"
#include "core/model/ServerNotification.h"

#include <cstdint>
#include <vector>

namespace ravu::core
{

/** One line of the notification feed: a friend request or a shown server notification. */
struct FeedEntry
{
    bool isServerNotification = false;
    int index = 0;          // position in the list it comes from
    int64_t createdAt = 0;  // milliseconds since 1970; 0 when unreadable

    bool operator== (const FeedEntry&) const = default;
};

/** The feed, latest first: the server notifications that review::isShownNotification accepts
    and every friend request. Equal times keep server notifications before friend requests,
    each in list order; unreadable times come last. Pure; any thread. */
std::vector<FeedEntry> buildNotificationFeed (const std::vector<FriendRequest>& requests,
                                              const std::vector<ServerNotification>& notifications);

} // namespace ravu::core
