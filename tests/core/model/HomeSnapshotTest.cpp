/*
 * Checks that HomeSnapshot, which gathers the user, room, friends, requests, invites, config and
 * sanction notices, survives a trip through JSON text. The other tests take the JSON of one filled
 * snapshot, remove or replace a single key and read it again. They show which keys may be missing,
 * which notices are filtered out, and that a failing key does not stop the ones after it.
 */
#include "core/model/HomeSnapshot.h"

#include <gtest/gtest.h>

namespace
{

using namespace ravu::core;

SanctionItem sanction (const char* id, const char* kind) { return { id, kind, "reason", "2024-01-01T00:00:00Z", "active", {}, {}, false }; }

// Gives the lists and nested records real content, because a key lost on the way would go
// unnoticed if its value equalled the default.
HomeSnapshot filledSnapshot()
{
    HomeSnapshot s;
    s.me.id = "u1";
    s.me.username = "mina";
    s.me.socialLinks = std::vector<SocialLink> { { "youtube", "Mina" } };
    RoomDetail room;
    room.id = "r1";
    room.title = "Jam";
    room.connection.aooHost = "jam.example.invalid";
    room.connection.members = { "a", "b" };
    s.currentRoom = room;
    s.joinRequests.push_back ({ "j1", "r1", { "u3", "jo", {}, {}, {} }, true, "2024-01-01T00:00:00Z", "2024-01-01T00:05:00Z" });
    Friend f;
    f.user = { "u2", "bo", {}, {}, {} };
    f.status = "online";
    s.friends.push_back (f);
    s.hasUnreadNotifications = true;
    s.pendingInvites.push_back ({ "i1", { "u2", "bo", {}, {}, {} }, { "r2", "Other" }, "2024-01-01T00:00:00Z" });
    s.config.discordUrl = "d";
    s.sanctionNotices.push_back (sanction ("s1", "warning"));
    return s;
}

// Goes through text and back, so the tests read a parsed tree as they would a received one, and
// can change its keys without touching the snapshot.
juce::var written (const HomeSnapshot& s) { return juce::JSON::parse (juce::JSON::toString (toJson (s))); }

TEST (HomeSnapshotRecord, RoundTrip)
{
    const auto snapshot = filledSnapshot();
    HomeSnapshot back;
    EXPECT_TRUE (fromJson (written (snapshot), back));
    EXPECT_EQ (back, snapshot);
}

TEST (HomeSnapshotRecord, SanctionNotices)
{
    const struct
    {
        const char* notices; // JSON, or nullptr for a missing key
        bool ok;
        // Ids expected to remain, in order. The kinds "nudge" and "Warning" are skipped without
        // failing the read, so the match is case-sensitive and four notices leave "a" and "c". An
        // entry that does not read, such as the one with id 5, does fail it but keeps the notices
        // before it.
        std::vector<juce::String> ids;
    } cases[] = {
        { nullptr, true, {} },
        { "null", false, {} },
        { "[]", true, {} },
        { R"([{"id": "a", "kind": "warning", "reason": "", "created_at": "", "status": "active"},
              {"id": "b", "kind": "nudge", "reason": "", "created_at": "", "status": "active"},
              {"id": "c", "kind": "suspension", "reason": "", "created_at": "", "status": "active"},
              {"id": "d", "kind": "Warning", "reason": "", "created_at": "", "status": "active"}])", true, { "a", "c" } },
        { R"([{"id": "a", "kind": "warning", "reason": "", "created_at": "", "status": "active"}, {"id": 5}])", false, { "a" } },
    };
    for (const auto& c : cases)
    {
        auto value = written (filledSnapshot());
        if (c.notices == nullptr)
            value.getDynamicObject()->removeProperty ("sanction_notices");
        else
            value.getDynamicObject()->setProperty ("sanction_notices", juce::JSON::parse (c.notices));

        HomeSnapshot s;
        // This notice must disappear in every case, also when the key is missing and nothing
        // replaces it.
        s.sanctionNotices.push_back (sanction ("stale", "warning"));
        EXPECT_EQ (fromJson (value, s), c.ok) << (c.notices ? c.notices : "missing");
        std::vector<juce::String> ids;
        for (const auto& n : s.sanctionNotices)
            ids.push_back (n.id);
        EXPECT_EQ (ids, c.ids) << (c.notices ? c.notices : "missing");
    }
}

TEST (HomeSnapshotRecord, NoCurrentRoomAndMissingFriends)
{
    auto snapshot = filledSnapshot();
    snapshot.currentRoom.reset();
    auto value = written (snapshot);
    // Looking up a missing key gives a void value as well, so the key's presence has to be checked
    // separately from its null.
    EXPECT_TRUE (value.getDynamicObject()->hasProperty ("current_room"));
    EXPECT_TRUE (value["current_room"].isVoid());

    HomeSnapshot back;
    // Gives the target a room first, to show that null clears it rather than leaving it alone.
    back.currentRoom = RoomDetail {};
    EXPECT_TRUE (fromJson (value, back));
    EXPECT_FALSE (back.currentRoom.has_value());

    // friends is required, unlike sanction_notices: without it the read fails, though it still
    // goes on to the end.
    value.getDynamicObject()->removeProperty ("friends");
    HomeSnapshot friendless;
    EXPECT_FALSE (fromJson (value, friendless));
    EXPECT_TRUE (friendless.friends.empty());
    EXPECT_EQ (friendless.pendingInvites.size(), 1u); // later keys are still read
    EXPECT_EQ (friendless.config.discordUrl, "d");
    EXPECT_EQ (friendless.sanctionNotices.size(), 1u);
}

} // namespace
