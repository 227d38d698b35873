#include "core/model/ServerNotification.h"
#include "support/JsonTesting.h"

using ravu::core::ServerNotification;
using ravu::core::UserPublic;
using ravu::test::text;

namespace
{
const char* const fullNotification = R"({"id": "n1", "type": "report_actioned", "created_at": "2024-01-01T00:00:00Z", )"
                                     R"("unread": true, "count": 3, "user": {"id": "u7", "username": "g", "nickname": null, )"
                                     R"("part": null, "photo_version": null}})";

ServerNotification fullNotificationRecord()
{
    return { "n1", "report_actioned", "2024-01-01T00:00:00Z", true, 3, UserPublic { "u7", "g", {}, {}, {} } };
}
} // namespace

TEST (ServerNotification, WritesCountAndUserOnlyWhenPresent)
{
    EXPECT_EQ (text (toJson (fullNotificationRecord())), fullNotification);
    EXPECT_EQ (text (toJson (ServerNotification { "n2", "praise_milestone", "c", false, {}, {} })),
               R"({"id": "n2", "type": "praise_milestone", "created_at": "c", "unread": false})");
}

TEST (ServerNotification, ReadsEachKeyOnItsOwn)
{
    ravu::test::expectKeyCases<ServerNotification> (fullNotification, fullNotificationRecord(), {
        { "user", R"({"id": "u7"})", true, [] (auto& n) { n.user.reset(); } },
        { "user", "null", true, [] (auto& n) { n.user.reset(); } },
        { "user", "[]", true, [] (auto& n) { n.user.reset(); } },
        { "user", "\"u7\"", true, [] (auto& n) { n.user.reset(); } },
        { "unread", "1", true, [] (auto& n) { n.unread = false; } },
        { "unread", nullptr, true, [] (auto& n) { n.unread = false; } },
        { "count", "\"3\"", false, [] (auto& n) { n.count.reset(); } },
        { "count", "4.0", true, [] (auto& n) { n.count = 4; } },
        { "count", "1e20", false, [] (auto& n) { n.count.reset(); } },
        { "count", nullptr, true, [] (auto& n) { n.count.reset(); } },
        { "type", "\"something_new\"", true, [] (auto& n) { n.type = "something_new"; } },
        { "created_at", nullptr, false, [] (auto& n) { n.createdAt = {}; } },
    }, ServerNotification { "", "", "", true, 9, UserPublic { "stale", "stale", {}, {}, {} } });

    ravu::test::expectRoundTrip (fullNotificationRecord());
    ravu::test::expectRoundTrip (ServerNotification { "n2", "praise_milestone", "c", false, 10, {} });
}
