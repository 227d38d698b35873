/*
 * Merges friend requests and shown server notifications into one list of references, sorted by
 * time. Entries hold positions and not copies, so they fit only the two lists they were built
 * from.
 */
#include "core/model/NotificationFeed.h"

#include "core/base/IsoTime.h"
#include "core/model/ReviewItems.h"

#include <algorithm>

namespace ravu::core
{

std::vector<FeedEntry> buildNotificationFeed (const std::vector<FriendRequest>& requests,
                                              const std::vector<ServerNotification>& notifications)
{
    std::vector<FeedEntry> feed;
    // The index counts hidden notifications too: if the first one is hidden, the next shown one
    // still gets index 1.
    for (size_t i = 0; i < notifications.size(); ++i)
        if (review::isShownNotification (notifications[i]))
            feed.push_back ({ true, static_cast<int> (i), parseIsoTime (notifications[i].createdAt) });
    for (size_t i = 0; i < requests.size(); ++i)
        feed.push_back ({ false, static_cast<int> (i), parseIsoTime (requests[i].createdAt) });

    // Equal times keep the order of insertion, so the notifications must be added before the
    // requests.
    std::stable_sort (feed.begin(), feed.end(), [] (const FeedEntry& a, const FeedEntry& b) { return a.createdAt > b.createdAt; });
    return feed;
}

} // namespace ravu::core
