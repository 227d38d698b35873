/*
 * Checks how AppStore turns connection changes, hello snapshots and single realtime events into
 * state, and what it announces on the way. The tests call the store directly, and a StoreRecorder
 * attached to it collects change ids, notices, chat messages and resyncs. Change ids and notices
 * are compared as ordered lists, so an extra, a missing or a reordered announcement fails. A
 * recorder therefore has to be attached, or cleared with forget, after the set-up, or the set-up's
 * own changes would be counted.
 */
#include "StoreRecorder.h"

#include <gtest/gtest.h>

#include <functional>

using ravu::core::AppStore;
using ravu::core::Realtime;
using namespace ravu::test;
using Ids = std::vector<int>;

namespace
{

using EventType = ravu::core::Realtime::EventType;

// Builds a small snapshot for the user "me". Without an argument it says that the user is in no
// room, which is how the tests make a held room disappear.
ravu::core::HomeSnapshot hello (std::optional<ravu::core::RoomDetail> room = std::nullopt)
{
    ravu::core::HomeSnapshot h;
    h.me.id = "me";
    h.currentRoom = std::move (room);
    return h;
}

/** A store that held room R ("jam") and went through lost → connected. */
struct Rig
{
    // The recorder is already listening when this body runs, as members are built first, so it
    // hears all the steps below and has to be cleared at the end.
    Rig()
    {
        store.setCurrentRoom (roomDetail ("R", "jam"));
        store.realtimeStateChanged (Realtime::Connecting);
        store.realtimeStateChanged (Realtime::Connected);
        // Going from Reconnecting back to Connected is what lets the next hello report a room as
        // lost or changed while away.
        store.realtimeStateChanged (Realtime::Reconnecting);
        store.realtimeStateChanged (Realtime::Connected);
        recorder.forget();
    }

    // Must stay above the recorder, which attaches to it while being built.
    AppStore store;
    StoreRecorder recorder { store };
};

// The change ids one hello announces, in order. The list is the same for a snapshot without a room
// and for one whose room is dropped as stale.
const Ids helloIds { 0, 1, 7, 8, 3, 5, 6, 12 };

} // namespace

TEST (AppStoreRealtime, RoomLostWhileAwayOnlyAfterAReconnection)
{
    Rig t;
    t.store.helloReceived (hello());
    EXPECT_EQ (t.recorder.changeIds(), helloIds);
    // The store held R and the snapshot has no room, so there is one notice. Its id and title can
    // only come from the room held before the hello, since the snapshot names none.
    ASSERT_EQ (t.recorder.noticeKinds(), (Ids { AppStore::roomLostWhileAway }));
    EXPECT_EQ (t.recorder.notices[0].roomId, "R");
    EXPECT_EQ (t.recorder.notices[0].roomTitle, "jam");
    EXPECT_EQ (t.recorder.resyncs, 1);

    // Without a reconnection (or after a later state change) the same hello raises nothing.
    Rig u;
    // Any later state change takes back the reconnection mark, so R vanishes here without a
    // notice.
    u.store.realtimeStateChanged (Realtime::Off);
    u.store.helloReceived (hello());
    EXPECT_TRUE (u.recorder.notices.empty());

    Rig v;
    // This hello still contains R, so nothing was lost, but it uses up the reconnection mark. R is
    // missing only from the second hello, which is too late for a notice.
    v.store.helloReceived (hello (roomDetail ("R")));
    v.recorder.forget();
    v.store.helloReceived (hello()); // the flag only affects the next hello
    EXPECT_TRUE (v.recorder.notices.empty());
}

TEST (AppStoreRealtime, StaleRoomIsDroppedOnceAndHandedBack)
{
    Rig t;
    // Marks R as a room the user has left although the service may still report it.
    t.store.staleRoomId = "R";
    juce::StringArray handedBack;
    t.store.onStaleRoom = [&] (const juce::String& id)
    {
        // Checked inside the callback, because only there can it be seen that the announcements
        // came before the room was handed back.
        EXPECT_EQ (t.recorder.changeIds(), helloIds); // after the changes
        handedBack.add (id);
    };
    auto h = hello (roomDetail ("R", "jam"));
    // Join requests belong to the room, so they have to go together with it.
    h.joinRequests = { joinRequest ("j1") };

    t.store.helloReceived (h);
    EXPECT_EQ (handedBack, juce::StringArray ("R"));
    EXPECT_FALSE (t.store.state().currentRoom.has_value());
    EXPECT_TRUE (t.store.state().joinRequests.empty());
    EXPECT_TRUE (t.recorder.notices.empty()); // no roomLostWhileAway for a room we left
    EXPECT_TRUE (t.store.staleRoomId.isEmpty());

    t.store.helloReceived (h); // consumed: the room the service still reports is kept
    EXPECT_EQ (handedBack.size(), 1);
    EXPECT_TRUE (t.store.state().currentRoom.has_value());

    Rig other;
    // The snapshot's room is S, so nothing matches "gone", yet the id is cleared: it counts for
    // one hello only. The store held R, so S is reported as a changed room, and the notice carries
    // the new room's id and title.
    other.store.staleRoomId = "gone";
    other.store.helloReceived (hello (roomDetail ("S", "new")));
    EXPECT_TRUE (other.store.staleRoomId.isEmpty()); // consumed without a match
    ASSERT_EQ (other.recorder.noticeKinds(), (Ids { AppStore::roomChangedWhileAway }));
    EXPECT_EQ (other.recorder.notices[0].roomId, "S");
    EXPECT_EQ (other.recorder.notices[0].roomTitle, "new");
}

TEST (AppStoreRealtime, HelloMergesSanctionNotices)
{
    AppStore store;
    auto first = hello();
    first.sanctionNotices = { sanction ("B"), sanction ("A") }; // oldest first: the store holds [A, B]
    store.helloReceived (first);
    // Marking as seen does not remove the notice; both are still held afterwards.
    store.markSanctionsSeen ({ "A" });
    ASSERT_EQ (store.state().sanctionNotices.size(), 2u);
    EXPECT_EQ (store.state().sanctionNotices[0].id, "A");

    auto next = hello();
    // Reversed, the snapshot gives [A, C]. B was unseen and is not in the snapshot, so it goes. A
    // was seen but is sent again, so it counts as unseen once more.
    next.sanctionNotices = { sanction ("C"), sanction ("A") };
    store.helloReceived (next);

    juce::StringArray ids;
    for (const auto& s : store.state().sanctionNotices)
        ids.add (s.id);
    EXPECT_EQ (ids, juce::StringArray ("A", "C"));
    EXPECT_FALSE (store.state().seenSanctionIds.contains ("A"));

    // A seen notice the snapshot no longer carries stays, behind the snapshot's.
    store.markSanctionsSeen ({ "C" });
    auto last = hello();
    // D comes from the snapshot. C was seen and stays although the snapshot lacks it, while the
    // unseen A goes. The result is [D, C] with only D unseen, hence the count of 1.
    last.sanctionNotices = { sanction ("D") };
    store.helloReceived (last);
    ids.clear();
    for (const auto& s : store.state().sanctionNotices)
        ids.add (s.id);
    EXPECT_EQ (ids, juce::StringArray ("D", "C"));
    EXPECT_EQ (store.unseenSanctionCount(), 1);
}

TEST (AppStoreRealtime, AnEqualStateSendsNothing)
{
    AppStore store;
    StoreRecorder r { store };
    store.realtimeStateChanged (Realtime::Connecting);
    // The first call changed the state and announced id 9; the repeat finds the same state and
    // stays silent.
    store.realtimeStateChanged (Realtime::Connecting);
    EXPECT_EQ (r.changeIds(), (Ids { 9 }));
}

// Runs a table of small scenarios. Each row prepares a store, sends it one or more events, and
// states which change ids and notices must follow and what the state must look like. To cover a
// new event or edge case, add a row; the loop at the end needs no change.
TEST (AppStoreRealtime, EventTable)
{
    using Event = Realtime::Event;
    using Given = std::function<void (AppStore&)>;
    using Check = std::function<void (const AppStore::State&)>;

    // Rows about the current room compare ids with "R", and use "S" for a room that is not the
    // user's.
    auto inRoom = [] (AppStore& s) { s.setCurrentRoom (roomDetail ("R", "jam")); };
    auto signedIn = [] (AppStore& s)
    {
        ravu::core::Me me;
        me.id = "me";
        // Gives the user a photo, so that a row can show whether a sanction removed it.
        me.photoVersion = "p1";
        s.setMe (me);
    };
    auto listed = [] (AppStore& s)
    {
        ravu::core::Room a;
        a.id = "a";
        // The member count matters: a listed room that arrives with 0 members is removed, and an
        // unknown one with 0 members is not added.
        a.memberCount = 2;
        s.setPublicRooms ({ a });
    };
    auto room = [] (const char* id, int members)
    {
        ravu::core::Room r;
        r.id = id;
        r.memberCount = members;
        return r;
    };
    auto friendOf = [] (const char* id, const char* status)
    {
        ravu::core::Friend f;
        f.user.id = id;
        f.user.username = id;
        // The status decides the order of friends: "b" moves from behind "a" to the front when it
        // changes from offline to in_room.
        f.status = status;
        return f;
    };
    auto friendRequest = [] (const char* id)
    {
        ravu::core::FriendRequest r;
        r.id = id;
        return r;
    };
    auto notification = [] (const char* id, const char* type)
    {
        ravu::core::ServerNotification n;
        n.id = id;
        // The type decides whether a notification is shown: "praise_milestone" is stored and sets
        // the unread flag, while "other" is ignored without any announcement.
        n.type = type;
        return n;
    };
    auto event = [] (EventType type, std::function<void (Event&)> fill = {})
    {
        Event e;
        e.type = type;
        // Calling an empty std::function throws, so an event without details skips the step.
        if (fill)
            fill (e);
        return e;
    };
    auto none = [] (AppStore&) {};
    auto nothing = [] (const AppStore::State&) {};

    // One row of the table; the order of the fields is the order of the values in each row.
    struct Case
    {
        const char* name;
        // Runs before the recorder is attached, so its own changes are not part of the expected
        // ids.
        Given given;
        std::vector<Event> events;
        // The ids from all events of the row together. Two removals of the same room with a single
        // { 2 } therefore mean that the second one was silent.
        Ids ids;
        // Expected notice kinds in order; an empty list means that no notice may be raised.
        Ids notices;
        // Looks at the final state after the last event. Rows whose ids and notices already say
        // enough pass nothing.
        Check check;
    };
    // Repeated events show what is announced when nothing is new. A second equal join request is
    // silent, so its row has one 8. A second equal friend request still announces 4 but not the
    // unread flag again, which gives { 4, 5, 4 } with one stored entry; notifications follow the
    // same pattern with 14. Unknown ids differ too: removing an unknown friend announces 3,
    // removing an unknown join request announces nothing. When a room is lost or gained, 8 comes
    // before 7.
    const Case cases[] = {
        { "rooms.added puts a new room first", listed, { event (EventType::roomsAdded, [&] (Event& e) { e.room = room ("b", 1); }) }, { 2 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.publicRooms.front().id, "b"); } },
        { "rooms.added with no members removes", listed, { event (EventType::roomsAdded, [&] (Event& e) { e.room = room ("a", 0); }) }, { 2 }, {},
          [] (const AppStore::State& s) { EXPECT_TRUE (s.publicRooms.empty()); } },
        { "rooms.updated of an unknown empty room", listed, { event (EventType::roomsUpdated, [&] (Event& e) { e.room = room ("z", 0); }) }, {}, {}, nothing },
        { "rooms.removed", listed, { event (EventType::roomsRemoved, [] (Event& e) { e.roomId = "a"; }), event (EventType::roomsRemoved, [] (Event& e) { e.roomId = "a"; }) }, { 2 }, {}, nothing },
        { "room.updated of the current room", inRoom, { event (EventType::roomUpdated, [] (Event& e) { e.roomDetail = roomDetail ("R", "renamed"); }) }, { 7 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.currentRoom->title, "renamed"); } },
        { "room.updated of another room", inRoom, { event (EventType::roomUpdated, [] (Event& e) { e.roomDetail = roomDetail ("S"); }) }, {}, {}, nothing },
        { "room.kicked", inRoom, { event (EventType::roomKicked, [] (Event& e) { e.roomId = "R"; }) }, { 8, 7 }, { AppStore::kicked },
          [] (const AppStore::State& s) { EXPECT_FALSE (s.currentRoom.has_value()); } },
        { "room.kicked of another room", inRoom, { event (EventType::roomKicked, [] (Event& e) { e.roomId = "S"; }) }, {}, {}, nothing },
        { "room.closed", inRoom, { event (EventType::roomClosed, [] (Event& e) { e.roomId = "R"; e.reason = "host"; }) }, { 8, 7 }, { AppStore::roomClosed }, nothing },
        { "join_request.received twice", inRoom, { event (EventType::joinRequestReceived, [] (Event& e) { e.joinRequest = joinRequest ("j"); }),
                                                    event (EventType::joinRequestReceived, [] (Event& e) { e.joinRequest = joinRequest ("j"); }) }, { 8 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.joinRequests.size(), 1u); } },
        { "join_request.removed of an unknown id", inRoom, { event (EventType::joinRequestRemoved, [] (Event& e) { e.requestId = "x"; }) }, {}, {}, nothing },
        { "join_request.accepted", none, { event (EventType::joinRequestAccepted, [] (Event& e) { e.roomDetail = roomDetail ("R", "jam"); }) }, { 8, 7 }, { AppStore::joinAccepted },
          [] (const AppStore::State& s) { EXPECT_EQ (s.currentRoom->id, "R"); } },
        { "friend.updated re-sorts", [&] (AppStore& s) { s.setFriends ({ friendOf ("a", "online"), friendOf ("b", "offline") }); },
          { event (EventType::friendUpdated, [&] (Event& e) { e.friendEntry = friendOf ("b", "in_room"); }) }, { 3 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.friends.front().user.id, "b"); EXPECT_EQ (s.friends.size(), 2u); } },
        { "friend.added appends", none, { event (EventType::friendAdded, [&] (Event& e) { e.friendEntry = friendOf ("c", "online"); }) }, { 3 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.friends.size(), 1u); } },
        { "friend.removed of an unknown id", none, { event (EventType::friendRemoved, [] (Event& e) { e.userId = "x"; }) }, { 3 }, {}, nothing },
        { "friend_request.received twice", none, { event (EventType::friendRequestReceived, [&] (Event& e) { e.friendRequest = friendRequest ("f"); }),
                                                    event (EventType::friendRequestReceived, [&] (Event& e) { e.friendRequest = friendRequest ("f"); }) }, { 4, 5, 4 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.friendRequests.size(), 1u); EXPECT_TRUE (s.hasUnreadNotifications); } },
        { "invite.received", none, { event (EventType::inviteReceived, [] (Event& e) { e.invite = invite ("i", "r9"); }) }, { 6 }, { AppStore::inviteReceived }, nothing },
        { "invite.received in a room", inRoom, { event (EventType::inviteReceived, [] (Event& e) { e.invite = invite ("i"); }) }, {}, {}, nothing },
        { "invite.expired", [] (AppStore& s) { ravu::core::Realtime::Event e; e.type = EventType::inviteReceived; e.invite = invite ("i"); s.eventReceived (e); },
          { event (EventType::inviteExpired, [] (Event& e) { e.inviteId = "i"; }), event (EventType::inviteExpired, [] (Event& e) { e.inviteId = "i"; }) }, { 6 }, {}, nothing },
        { "config.updated", none, { event (EventType::configUpdated, [] (Event& e) { e.config = ravu::core::Config {}; e.config->minBuild = 7; }) }, { 1 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.minBuild, 7); EXPECT_TRUE (s.hasConfig); } },
        { "chat.message is passed on, never stored", inRoom, { event (EventType::chatMessage, [] (Event& e) { e.chatMessage = ravu::core::ChatMessage {}; e.chatMessage->roomId = "R"; }),
                                                              event (EventType::chatMessage, [] (Event& e) { e.chatMessage = ravu::core::ChatMessage {}; e.chatMessage->roomId = "S"; }) }, {}, {}, nothing },
        { "sanction.notice photo removal, seen before", [&] (AppStore& s) { signedIn (s); s.markSanctionsSeen ({ "s" }); },
          { event (EventType::sanctionNotice, [] (Event& e) { e.sanction = sanction ("t"); }), event (EventType::sanctionNotice, [] (Event& e) { e.sanction = sanction ("s", "photo_removal"); }) },
          { 12, 0, 12 }, {},
          [] (const AppStore::State& s)
          {
              // Notice "t" announces the first 12. Then "s" removes the photo, which announces 0,
              // and is stored, which announces the second 12. It goes in front of "t" and loses
              // the seen mark it was given beforehand. The voided removal in the next row leaves
              // the photo alone.
              EXPECT_FALSE (s.me->photoVersion.has_value());
              ASSERT_EQ (s.sanctionNotices.size(), 2u);
              EXPECT_EQ (s.sanctionNotices[0].id, "s");
              EXPECT_TRUE (s.seenSanctionIds.isEmpty());
          } },
        { "sanction.notice voided photo removal", signedIn, { event (EventType::sanctionNotice, [] (Event& e) { e.sanction = sanction ("s", "photo_removal", "voided"); }) }, { 12 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.me->photoVersion, std::optional<juce::String> ("p1")); } },
        { "sanction.notice of another kind", signedIn, { event (EventType::sanctionNotice, [] (Event& e) { e.sanction = sanction ("s", "note"); }) }, {}, {}, nothing },
        { "suspension.updated", signedIn, { event (EventType::suspensionUpdated, [] (Event& e) { e.suspension = ravu::core::Suspension { std::nullopt, true, "x" }; }) }, { 0 }, {},
          [] (const AppStore::State& s) { EXPECT_TRUE (s.me->suspension->permanent); } },
        { "suspension.updated signed out", none, { event (EventType::suspensionUpdated, [] (Event& e) { e.suspension = ravu::core::Suspension {}; }) }, {}, {}, nothing },
        { "room.left", inRoom, { event (EventType::roomLeft, [] (Event& e) { e.roomId = "R"; }) }, { 8, 7 }, { AppStore::roomLeft }, nothing },
        { "notification.received", none, { event (EventType::notificationReceived, [&] (Event& e) { e.notification = notification ("n", "praise_milestone"); }),
                                           event (EventType::notificationReceived, [&] (Event& e) { e.notification = notification ("n", "praise_milestone"); }) }, { 14, 5, 14 }, {},
          [] (const AppStore::State& s) { EXPECT_EQ (s.notifications.size(), 1u); } },
        { "notification.received not shown", none, { event (EventType::notificationReceived, [&] (Event& e) { e.notification = notification ("n", "other"); }) }, {}, {},
          [] (const AppStore::State& s) { EXPECT_FALSE (s.hasUnreadNotifications); } },
        { "unknown event", inRoom, { event (EventType::unknown, [] (Event& e) { e.roomId = "R"; }) }, {}, {}, nothing },
    };

    for (const auto& c : cases)
    {
        // A new store for each row keeps rows independent of each other and of their order.
        AppStore store;
        c.given (store);
        // Attached only now, after the preparation, so that it hears the events alone.
        StoreRecorder r { store };
        for (const auto& e : c.events)
            store.eventReceived (e);
        // The row's name goes into the message because all rows fail on the same lines.
        EXPECT_EQ (r.changeIds(), c.ids) << c.name;
        EXPECT_EQ (r.noticeKinds(), c.notices) << c.name;
        c.check (store.state());
    }
}

TEST (AppStoreRealtime, NoticesCarryTheRoomJustHeldAndTheInvitation)
{
    Rig t;
    Realtime::Event kicked;
    kicked.type = EventType::roomKicked;
    kicked.roomId = "R";
    // The event carries only the id, and handling it clears the current room, so the title "jam"
    // has to be taken from the room before it is dropped.
    t.store.eventReceived (kicked);
    ASSERT_EQ (t.recorder.notices.size(), 1u);
    EXPECT_EQ (t.recorder.notices[0].roomTitle, "jam");

    // Works only because the kick above left the user without a room: an invitation that arrives
    // while in a room is ignored, as the event table shows.
    Realtime::Event invited;
    invited.type = EventType::inviteReceived;
    invited.invite = invite ("i", "r9");
    t.store.eventReceived (invited);
    ASSERT_EQ (t.recorder.notices.size(), 2u);
    // Room id and title come from the invitation, as the user holds no room at this point.
    EXPECT_EQ (t.recorder.notices[1].roomId, "r9");
    EXPECT_EQ (t.recorder.notices[1].roomTitle, "invited");
    EXPECT_EQ (t.recorder.notices[1].invite, invited.invite);

    // A room has to be held again, and the message's room id matches it. The message is then
    // handed to listeners and not kept in the state.
    t.store.setCurrentRoom (roomDetail ("R"));
    Realtime::Event chat;
    chat.type = EventType::chatMessage;
    chat.chatMessage = ravu::core::ChatMessage {};
    chat.chatMessage->roomId = "R";
    chat.chatMessage->text = "hi";
    t.store.eventReceived (chat);
    ASSERT_EQ (t.recorder.chats.size(), 1u);
    EXPECT_EQ (t.recorder.chats[0].text, "hi");
}

TEST (AppStoreRealtime, HelloLeavesTheOtherPartsAlone)
{
    // Gives a value to parts of the state that a hello must not touch, so that a reset to the
    // defaults would be noticed below.
    Rig t;
    ravu::core::Room a;
    a.id = "a";
    a.memberCount = 1;
    t.store.setPublicRooms ({ a });
    ravu::core::FriendRequest fr;
    fr.id = "f";
    t.store.setFriendRequests ({ fr });
    ravu::core::ServerNotification n;
    n.id = "n";
    n.type = "praise_milestone";
    t.store.setNotifications ({ n });
    t.store.setPendingReviews (AppStore::PendingReviews { "r", "t", { "u" }, 1 });
    t.store.setMyRtt (20);
    t.store.setVstMode (true, "DAW");
    t.store.setMicPermission (3);
    ravu::core::net::Quality q;
    q.level = ravu::core::net::Level::bad;
    t.store.setNetQuality (q);
    // Held as a copy, so the hello cannot change what the later values are compared with.
    const auto before = t.store.state();

    t.store.helloReceived (hello (roomDetail ("R", "jam")));
    const auto& after = t.store.state();
    EXPECT_EQ (after.publicRooms, before.publicRooms);
    // An empty list and a list that has not been loaded are different things, so the flag has to
    // survive as well.
    EXPECT_TRUE (after.publicRoomsLoaded);
    EXPECT_EQ (after.friendRequests, before.friendRequests);
    EXPECT_EQ (after.notifications, before.notifications);
    EXPECT_EQ (after.pendingReviews, before.pendingReviews);
    // The connection state and the local values after it are set through their own calls and must
    // keep what those calls gave them.
    EXPECT_EQ (after.realtimeState, Realtime::Connected);
    EXPECT_EQ (after.myRttMs, std::optional<int> (20));
    EXPECT_TRUE (after.vstMode);
    EXPECT_EQ (after.micPermission, 3);
    EXPECT_EQ (after.netQuality, q);
    // These two do come from the hello. They prove that it was applied, as a store that ignored it
    // would pass all the checks above.
    EXPECT_EQ (after.me->id, "me");
    EXPECT_TRUE (after.hasConfig);
}
