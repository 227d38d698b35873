/*
 * Runs the application's state store through its mutators and checks which change ids its
 * listeners receive, in what order, and what state is left. The setup goes first, then the
 * recorder is cleared or attached late, so the compared list holds just the ids of the mutation
 * under test. Most tests are tables whose rows pair a setup and a mutation with the expected ids.
 * The last registered listener is called first, and the tests with hand-written listeners build on
 * that order.
 */
#include "StoreRecorder.h"

#include <gtest/gtest.h>

#include <functional>

using ravu::core::AppStore;
using namespace ravu::test;
using Ids = std::vector<int>;

namespace
{

using EventType = ravu::core::Realtime::EventType;

/** A store with one recording listener. */
struct Rig
{
    // Declared before the recorder, which is built from it and destroyed before it.
    AppStore store;
    StoreRecorder recorder { store };

    void holdInvites (int n)
    {
        // Invitations arrive only while not in a room.
        for (int i = 0; i < n; ++i)
        {
            // The invitations get the ids i0, i1 and so on, so holdInvites (2) leaves two distinct
            // ones in the store.
            ravu::core::Realtime::Event e;
            e.type = EventType::inviteReceived;
            e.invite = invite (juce::String ("i" + juce::String (i)).toRawUTF8());
            store.eventReceived (e);
        }
    }
};

// The member count decides whether the store lists the room: a count of 0 keeps an unknown room
// out and takes a listed one away.
ravu::core::Room listedRoom (const char* id, int members)
{
    ravu::core::Room r;
    r.id = id;
    r.memberCount = members;
    return r;
}

} // namespace

TEST (AppStore, SetCurrentRoomOrder)
{
    // Id 6 comes first and just when invitations were held; 8 goes with the emptied join requests
    // and 7, sent last, with the room. Setting r1 again sends 7 alone, while going from r1 to r2
    // or to no room sends 8, 7.
    const struct { const char* name; std::function<void (Rig&)> given; const char* room; Ids ids; } cases[] = {
        { "first room, no invitations", [] (Rig&) {}, "r1", { 8, 7 } },
        { "first room, two invitations", [] (Rig& t) { t.holdInvites (2); }, "r1", { 6, 8, 7 } },
        { "same room again", [] (Rig& t) { t.store.setCurrentRoom (roomDetail ("r1")); }, "r1", { 7 } },
        { "another room", [] (Rig& t) { t.store.setCurrentRoom (roomDetail ("r1")); }, "r2", { 8, 7 } },
        { "none leaves", [] (Rig& t) { t.store.setCurrentRoom (roomDetail ("r1")); }, nullptr, { 8, 7 } },
    };
    for (const auto& c : cases)
    {
        Rig t;
        c.given (t);
        // Added after the setup because entering a room empties the join requests; j1 then shows
        // whether the tested call kept them (1 left) or dropped them (0 left).
        t.store.setJoinRequests ({ joinRequest ("j1") });
        t.recorder.forget();
        t.store.setCurrentRoom (c.room != nullptr ? std::optional (roomDetail (c.room)) : std::nullopt);
        EXPECT_EQ (t.recorder.changeIds(), c.ids) << c.name;
        EXPECT_TRUE (t.store.state().invites.empty()) << c.name;
        // The row is recognised by its name, so renaming it in the table changes the size expected
        // here.
        const bool sameRoom = juce::String (c.name) == "same room again";
        EXPECT_EQ (t.store.state().joinRequests.size(), sameRoom ? 1u : 0u) << c.name;
    }
}

TEST (AppStore, LeaveCurrentRoomOrder)
{
    // A room or a join request alone is enough for the whole pair: with just j1 held 7 is still
    // sent, and with just a room 8 is still sent. With neither, leaving is silent.
    const struct { const char* name; bool room; bool requests; Ids ids; } cases[] = {
        { "nothing held", false, false, {} },
        { "only join requests", false, true, { 8, 7 } },
        { "room and requests", true, true, { 8, 7 } },
        { "room only", true, false, { 8, 7 } },
    };
    for (const auto& c : cases)
    {
        Rig t;
        if (c.room)
            t.store.setCurrentRoom (roomDetail ("r1"));
        // Follows the room, since entering r1 would empty the requests again.
        if (c.requests)
            t.store.setJoinRequests ({ joinRequest ("j1") });
        t.recorder.forget();
        t.store.leaveCurrentRoom();
        EXPECT_EQ (t.recorder.changeIds(), c.ids) << c.name;
        EXPECT_FALSE (t.store.state().currentRoom.has_value());
        EXPECT_TRUE (t.store.state().joinRequests.empty());
    }
}

TEST (AppStore, ResetSendsItsOrderAndKeepsTheProgramsOwnValues)
{
    Rig t;
    auto& store = t.store;
    auto& recorder = t.recorder;
    ravu::core::Me me;
    me.id = "u1";
    store.setMe (me);
    store.setVstMode (true, "DAW 1");
    store.setMicPermission (2);
    ravu::core::net::Quality q;
    q.level = ravu::core::net::Level::good;
    store.setNetQuality (q);
    store.setMyRtt (30);
    store.realtimeStateChanged (ravu::core::Realtime::Connected);
    store.setCurrentRoom (roomDetail ("r1"));
    recorder.forget();

    store.reset();
    // The ids rise with two gaps, 11 and 13. Those belong to the VST mode and the microphone
    // permission, which reset leaves as they were and so does not announce.
    EXPECT_EQ (recorder.changeIds(), (Ids { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15 }));
    const auto& s = store.state();
    EXPECT_FALSE (s.me.has_value() || s.currentRoom.has_value() || s.myRttMs.has_value());
    EXPECT_EQ (s.realtimeState, 0);
    // The setup does not touch the terms version or the latency coefficient; after a reset they
    // must read 1 and 0.7, not zero.
    EXPECT_EQ (s.termsVersion, 1);
    EXPECT_DOUBLE_EQ (s.latencyCoefficient, 0.7);
    EXPECT_TRUE (s.vstMode);
    EXPECT_EQ (s.vstHost, "DAW 1");
    EXPECT_EQ (s.micPermission, 2);
    EXPECT_EQ (s.netQuality, q);
}

TEST (AppStore, ListenersRemovedDuringACallAreSkippedAndAddedOnesWaitForTheNext)
{
    Rig t;
    auto& store = t.store;
    auto& recorder = t.recorder;
    struct Hook : AppStore::Listener
    {
        std::function<void()> onChange;
        int calls = 0;
        void storeChanged (AppStore::Change) override
        {
            ++calls;
            if (onChange)
                onChange();
        }
    };

    Hook first, added;
    store.addListener (&first); // called after the hook below: the last registered goes first
    Hook remover;
    // Runs in the middle of a notification: it removes a listener still to be called, removes
    // itself and adds a new one, so the store's walk over its listeners has to survive all three.
    remover.onChange = [&]
    {
        store.removeListener (&first);
        store.removeListener (&remover);
        store.addListener (&added);
    };
    store.addListener (&remover);
    store.addListener (&remover); // only once

    recorder.forget();
    store.setMicPermission (1);
    EXPECT_EQ (remover.calls, 1);
    EXPECT_EQ (first.calls, 0);
    EXPECT_EQ (added.calls, 0);
    // The recorder was registered first and is called last, so this also shows that the removals
    // did not cut the walk short.
    EXPECT_EQ (recorder.changeIds(), (Ids { 13 }));

    store.setMicPermission (2);
    EXPECT_EQ (added.calls, 1);
    // The hook does not unregister itself and is destroyed before the store, so the pointer has to
    // be taken out here.
    store.removeListener (&added);
}

TEST (AppStore, MutationSkipRules)
{
    using Op = std::function<void (AppStore&)>;
    ravu::core::Me me;
    me.id = "u1";
    // Holds two review ids, so removing one keeps the prompt and removing the other drops it.
    AppStore::PendingReviews prompt { "r1", "t", { "a", "b" }, 5 };

    // Silence on an unchanged value is a rule of each mutator, not of the store: setMe sends 0
    // twice for the same user, the unread flag sends 5 once. Removing an unknown friend request
    // sends 4, but an unknown invitation sends nothing. A first round trip of 0 counts as a change
    // because no value was held before. Position 9 in an empty friend request list is accepted,
    // and adding the same id again is ignored.
    const struct { const char* name; Op given; Op op; Ids ids; } cases[] = {
        { "setMe twice", [] (AppStore&) {}, [me] (AppStore& s) { s.setMe (me); s.setMe (me); }, { 0, 0 } },
        { "unread twice", [] (AppStore&) {}, [] (AppStore& s) { s.setUnreadNotifications (true); s.setUnreadNotifications (true); }, { 5 } },
        { "only empty rooms", [] (AppStore&) {}, [] (AppStore& s) { s.setPublicRooms ({ listedRoom ("a", 0), listedRoom ("b", -1) }); }, { 2 } },
        { "upsert unknown empty room", [] (AppStore&) {}, [] (AppStore& s) { s.upsertPublicRoom (listedRoom ("a", 0)); }, {} },
        { "join request of an unlisted room", [] (AppStore&) {}, [] (AppStore& s) { s.setMyJoinRequest ("a", "t"); }, {} },
        { "remove unknown friend request", [] (AppStore&) {}, [] (AppStore& s) { s.removeFriendRequest ("x"); }, { 4 } },
        { "remove unknown invite", [] (AppStore&) {}, [] (AppStore& s) { s.removeInvite ("x"); }, {} },
        { "remove unknown join request", [] (AppStore&) {}, [] (AppStore& s) { s.removeJoinRequest ("x"); }, {} },
        { "empty prompt while none", [] (AppStore&) {}, [] (AppStore& s) { s.setPendingReviews (AppStore::PendingReviews {}); }, {} },
        { "empty prompt while one", [prompt] (AppStore& s) { s.setPendingReviews (prompt); },
          [] (AppStore& s) { s.setPendingReviews (AppStore::PendingReviews {}); }, { 15 } },
        { "last review id drops the prompt", [prompt] (AppStore& s) { s.setPendingReviews (prompt); s.removePendingReview ("a"); },
          [] (AppStore& s) { s.removePendingReview ("x"); s.removePendingReview ("b"); }, { 15 } },
        { "rtt 0 on a fresh store", [] (AppStore&) {}, [] (AppStore& s) { s.setMyRtt (0); s.setMyRtt (0); }, { 10 } },
        { "photo version without user", [] (AppStore&) {}, [] (AppStore& s) { s.setMyPhotoVersion ("p1"); s.setSuspension ({}); }, {} },
        { "photo version equal", [me] (AppStore& s) { s.setMe (me); }, [] (AppStore& s) { s.setMyPhotoVersion ({}); s.setMyPhotoVersion ("p"); s.setMyPhotoVersion ("p"); }, { 0 } },
        { "vst mode equal", [] (AppStore&) {}, [] (AppStore& s) { s.setVstMode (false, ""); s.setVstMode (false, "x"); }, { 11 } },
        { "sanctions seen twice", [] (AppStore&) {}, [] (AppStore& s) { s.markSanctionsSeen ({ "a" }); s.markSanctionsSeen ({ "a" }); }, { 12 } },
        { "friend request position past the end", [] (AppStore& s) { s.setFriendRequests ({}); },
          [] (AppStore& s) { ravu::core::FriendRequest r; r.id = "f"; s.addFriendRequest (r, 9); s.addFriendRequest (r, 0); }, { 4 } },
    };
    for (const auto& c : cases)
    {
        AppStore s;
        c.given (s);
        // Attached after the setup, so ids sent by the setup are not recorded.
        StoreRecorder r { s };
        c.op (s);
        EXPECT_EQ (r.changeIds(), c.ids) << c.name;
    }
}

TEST (AppStore, UpsertPublicRoomReplacesInPlaceOrPutsFirst)
{
    AppStore store;
    store.setPublicRooms ({ listedRoom ("a", 1), listedRoom ("b", 2) });
    auto b = listedRoom ("b", 3);
    // Makes the row differ in more than its count, so the comparison below shows that the whole
    // room was replaced.
    b.myJoinRequestUntil = "later";
    store.upsertPublicRoom (b);
    store.upsertPublicRoom (listedRoom ("c", 1));
    const auto& rooms = store.state().publicRooms;
    ASSERT_EQ (rooms.size(), 3u);
    EXPECT_EQ (rooms[0].id, "c");
    // The list goes from a, b to a, b with the new b, then to c, a, b: b kept its place behind a,
    // and c was put in front.
    EXPECT_EQ (rooms[2], b);

    store.upsertPublicRoom (listedRoom ("a", 0));
    EXPECT_EQ (store.findPublicRoom ("a"), nullptr);
}

TEST (AppStore, SuspensionQuery)
{
    AppStore store;
    ravu::core::Me me;
    // The fields are the end, the permanent flag and the reason. A missing end means suspended
    // even without the flag; an end that cannot be parsed counts as time 0, which is long past.
    const struct { const char* name; std::optional<ravu::core::Suspension> s; bool suspended; } cases[] = {
        { "none", std::nullopt, false },
        { "permanent", ravu::core::Suspension { std::nullopt, true, "" }, true },
        { "without end", ravu::core::Suspension { std::nullopt, false, "" }, true },
        { "ends later", ravu::core::Suspension { "2030-01-01T00:00:00Z", false, "" }, true },
        { "ended", ravu::core::Suspension { "2020-01-01T00:00:00Z", false, "" }, false },
        { "malformed end counts as 0", ravu::core::Suspension { "soon", false, "" }, false },
    };
    // No user is set yet, which counts as not suspended.
    EXPECT_FALSE (store.isSuspendedAt (0));
    for (const auto& c : cases)
    {
        me.suspension = c.s;
        store.setMe (me);
        // The time is in milliseconds and falls in January 2027, between the 2020 and 2030 ends of
        // the table.
        EXPECT_EQ (store.isSuspendedAt (1'800'000'000'000), c.suspended) << c.name;
    }
}

TEST (AppStore, NestedMutationNotifiesInsideTheOuterOne)
{
    Rig t; // the recorder is called last
    struct Nester : AppStore::Listener
    {
        explicit Nester (AppStore& s) : store (s) { store.addListener (this); }
        ~Nester() override { store.removeListener (this); }
        void storeChanged (AppStore::Change c) override
        {
            // The nested change comes back to this listener too; the condition lets it pass
            // without another mutation.
            if (c == AppStore::micPermission)
                store.setUnreadNotifications (true);
        }
        AppStore& store;
    } nester (t.store);

    t.store.setMicPermission (1);
    // The nester, registered after the recorder, hears 13 first and changes the unread flag. That
    // inner change reaches the recorder as 5 before the outer call gets to it with 13.
    EXPECT_EQ (t.recorder.changeIds(), (Ids { 5, 13 }));
}
