/*
 * Checks how friend requests and server notifications merge into one feed, newest first. Each
 * expected entry holds a flag that is true for a server notification, an index into that entry's
 * own input list and the parsed time.
 */
#include "core/model/NotificationFeed.h"

#include "core/base/IsoTime.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;

TEST (NotificationFeed, LatestFirstWithServerNotificationsFirstOnEqualTimes)
{
    const UserPublic someone { "u1", "mina", {}, {}, {} };
    const std::vector<FriendRequest> requests { { "f0", someone, "2024-01-01T10:00:00Z" },
                                                { "f1", someone, "2024-01-01T11:00:00Z" },
                                                { "f2", someone, "garbage" } };
    const std::vector<ServerNotification> notifications { { "n0", "report_actioned", "2024-01-01T12:00:00Z", true, {}, {} },
                                                          { "n1", "praise_milestone", "2024-01-01T10:00:00Z", true, 5, {} },
                                                          { "n2", "praise_milestone", "", false, 3, {} },
                                                          { "n3", "report_actioned", "2024-01-01T09:00:00Z", false, {}, someone } };
    const auto t = [] (const char* text) { return parseIsoTime (text); };
    // At 10:00 n1 and f0 tie, and the server entry goes first. The empty time of n2 and the
    // "garbage" of f2 both count as 0, so they sink to the end under the same tie rule. n0 has the
    // latest time yet yields no entry: it holds no user, while n3, of the same type with a user,
    // is kept.
    EXPECT_EQ (buildNotificationFeed (requests, notifications),
               (std::vector<FeedEntry> { { false, 1, t ("2024-01-01T11:00:00Z") },
                                         { true, 1, t ("2024-01-01T10:00:00Z") },
                                         { false, 0, t ("2024-01-01T10:00:00Z") },
                                         { true, 3, t ("2024-01-01T09:00:00Z") },
                                         { true, 2, 0 },
                                         { false, 2, 0 } }));
    EXPECT_TRUE (buildNotificationFeed ({}, {}).empty());
}

} // namespace
