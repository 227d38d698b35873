/*
 * Runs RoomController against a rig that keeps its requests until the test answers them, so a test
 * can change the store between a request and its answer. Most tests put a room in the store, call
 * the controller, answer by method and path, then check the store, the callback and the errors
 * reported through onActionFailed. Much of this is about order: what the store holds when
 * listeners hear of a change, and whether an answer may still overwrite state that has moved on
 * since the request.
 */
#include "core/app/RoomController.h"

#include "ServiceRig.h"
#include "StoreRecorder.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using namespace ravu::test;

namespace
{

struct RoomTest : ::testing::Test
{
    RoomTest()
    {
        rig.signIn();
        controller.onActionFailed = [this] (ErrorCode c) { failures.push_back (c); };
    }

    // The defaults make the signed-in user, me1, host of a public approval room. Putting such a
    // room in the store therefore also sends a request for its join requests, which most tests
    // leave unanswered.
    static RoomDetail hostedRoom (const char* id, const char* host = "me1", const char* type = "public", const char* entry = "approval")
    {
        auto r = joinedRoom (id, { "me1", "u2" }, type);
        r.hostId = host;
        r.entryMode = juce::String (entry);
        return r;
    }

    // Comes before the controller, which is built on its api and store and must go first.
    ServiceRig rig;
    RoomController controller { rig.api, rig.store };
    std::vector<ErrorCode> failures;
};

} // namespace

TEST_F (RoomTest, ClosedByMeIsSetBeforeTheRoomIsCleared)
{
    rig.store.setCurrentRoom (hostedRoom ("r1"));
    struct Watch : AppStore::Listener
    {
        Watch (RoomController& c) : controller (c) {}
        void storeChanged (AppStore::Change what) override
        {
            // Read inside the notification, because that is when a listener would decide how to
            // present the closing. A flag set after the room was cleared would be recorded as
            // false here.
            if (what == AppStore::currentRoom)
                sawClosedByMe = controller.closedByMe;
        }
        RoomController& controller;
        // Stays empty if no change of the current room is ever announced, so a missing
        // notification fails the test too.
        std::optional<bool> sawClosedByMe;
    } watch (controller);
    // Added after the room was set, so only the closing is seen.
    rig.store.addListener (&watch);

    bool answered = false;
    controller.closeRoom ([&] (Result<Done> r) { answered = r.ok(); });
    ASSERT_TRUE (rig.answer ("POST", "/rooms/r1/close", ServiceRig::done()));
    rig.store.removeListener (&watch);

    EXPECT_TRUE (answered);
    EXPECT_FALSE (rig.store.state().currentRoom.has_value());
    EXPECT_EQ (watch.sawClosedByMe, std::optional (true));
}

TEST_F (RoomTest, AnswersForARoomNoLongerCurrentLeaveTheStoreAlone)
{
    rig.store.setCurrentRoom (hostedRoom ("r1"));
    std::optional<bool> ok;
    controller.transferHost ("u2", [&] (Result<RoomDetail> r) { ok = r.ok(); });
    // The room is left while the request is still out. Its answer carries a full r1 with u2 as
    // host, which must reach the callback but not bring the room back.
    rig.store.setCurrentRoom (std::nullopt);
    ASSERT_TRUE (rig.answer ("POST", "/rooms/r1/transfer-host", ServiceRig::ok (toJson (hostedRoom ("r1", "u2")))));
    EXPECT_EQ (ok, std::optional (true));
    EXPECT_FALSE (rig.store.state().currentRoom.has_value());

    int calls = 0;
    // With no current room there is nothing to address: no request goes out and the callback is
    // not called.
    controller.kick ("u2", [&] (Result<Done>) { ++calls; });
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (rig.count ("POST", "/rooms/r1/kick"), 0u);
}

TEST_F (RoomTest, AcceptingAJoinRequest)
{
    // An empty answer means success. The removed field says whether the request leaves the store,
    // and reported what onActionFailed receives. An unknown request goes quietly, while a full
    // room keeps the request listed and reports the error.
    const struct { const char* name; std::optional<ErrorCode> answer; bool removed; std::vector<ErrorCode> reported; } cases[] = {
        { "accepted", std::nullopt, true, {} },
        { "request unavailable", ErrorCode::requestUnavailable, true, { ErrorCode::requestUnavailable } },
        { "unknown request", ErrorCode::notFound, true, {} },
        { "room full", ErrorCode::roomFull, false, { ErrorCode::roomFull } },
    };
    for (const auto& c : cases)
    {
        ServiceRig t;
        t.signIn();
        RoomController rc (t.api, t.store);
        std::vector<ErrorCode> reported;
        rc.onActionFailed = [&] (ErrorCode code) { reported.push_back (code); };
        t.store.setCurrentRoom (hostedRoom ("r1"));
        t.store.setJoinRequests ({ joinRequest ("j1") });

        std::optional<bool> ok;
        rc.acceptJoinRequest ("j1", [&] (Result<RoomDetail> r) { ok = r.ok(); });
        ASSERT_TRUE (t.answer ("POST", "/rooms/r1/join-requests/j1/accept",
                               c.answer.has_value() ? ServiceRig::fail (*c.answer) : ServiceRig::ok (toJson (hostedRoom ("r1")))))
            << c.name;
        EXPECT_EQ (t.store.state().joinRequests.empty(), c.removed) << c.name;
        EXPECT_EQ (reported, c.reported) << c.name;
        // The callback sees every failure, even the unknown request that onActionFailed is not
        // told of.
        EXPECT_EQ (ok, std::optional (! c.answer.has_value())) << c.name;
    }
}

TEST_F (RoomTest, JoinRequestsLoadOnBecomingHostOfAnApprovalRoomOnly)
{
    const char* path = "/rooms/r1/join-requests";
    rig.store.setCurrentRoom (hostedRoom ("r1", "u2"));
    EXPECT_EQ (rig.count ("GET", path), 0u);

    rig.store.setCurrentRoom (hostedRoom ("r1", "me1"));
    EXPECT_EQ (rig.count ("GET", path), 1u);
    // Still the same room and host, so this update must not load the list again: the count stays
    // at 1.
    auto renamed = hostedRoom ("r1", "me1");
    renamed.title = "renamed";
    rig.store.setCurrentRoom (renamed);
    EXPECT_EQ (rig.count ("GET", path), 1u);

    const auto requests = ServiceRig::object ({ { "requests", juce::Array<juce::var> { toJson (joinRequest ("j1")) } } });
    ASSERT_TRUE (rig.answer ("GET", path, ServiceRig::ok (requests)));
    EXPECT_EQ (rig.store.state().joinRequests.size(), 1u);

    // Each pair breaks one of the two conditions, the first the public type and the second the
    // approval entry. The user is host in both, and still nothing at all is sent.
    for (const auto& [type, entry] : { std::pair { "private", "approval" }, std::pair { "public", "instant" } })
    {
        ServiceRig t;
        t.signIn();
        RoomController rc (t.api, t.store);
        t.store.setCurrentRoom (hostedRoom ("r2", "me1", type, entry));
        EXPECT_TRUE (t.rest.sent.empty()) << type << " " << entry;
    }
}

// The realtime channel goes on while the list is loading: a request it pushes then is newer than
// the answer and stays, and one it removes then stays gone.
TEST_F (RoomTest, JoinRequestsPushedOrRemovedWhileTheListLoadsAreKept)
{
    const char* path = "/rooms/r1/join-requests";
    rig.store.setCurrentRoom (hostedRoom ("r1", "u2"));
    // Set while u2 is host, so j1 is known before any load starts; the load begins with the next
    // line, when me1 becomes host.
    rig.store.setJoinRequests ({ joinRequest ("j1") });
    rig.store.setCurrentRoom (hostedRoom ("r1", "me1"));
    ASSERT_EQ (rig.count ("GET", path), 1u);

    Realtime::Event pushed;
    pushed.type = Realtime::EventType::joinRequestReceived;
    pushed.joinRequest = joinRequest ("j3");
    rig.store.eventReceived (pushed);
    Realtime::Event removed;
    removed.type = Realtime::EventType::joinRequestRemoved;
    removed.requestId = "j1";
    rig.store.eventReceived (removed);

    // The answer is older than both events: it still lists j1 and does not know j3.
    const auto listed = ServiceRig::object ({ { "requests", juce::Array<juce::var> { toJson (joinRequest ("j1")), toJson (joinRequest ("j2")) } } });
    ASSERT_TRUE (rig.answer ("GET", path, ServiceRig::ok (listed)));

    juce::StringArray ids;
    for (const auto& r : rig.store.state().joinRequests)
        ids.add (r.id);
    // j1 was removed during the load and stays out, j2 comes from the answer, and j3 was pushed
    // during the load and is kept after it.
    EXPECT_EQ (ids.joinIntoString (","), juce::String ("j2,j3"));
}

TEST_F (RoomTest, DeclineRemovesAtOnceAndIgnoresTheAnswer)
{
    rig.store.setCurrentRoom (hostedRoom ("r1"));
    rig.store.setJoinRequests ({ joinRequest ("j1") });
    controller.declineJoinRequest ("j1");
    // Checked before the answer: the row goes without waiting for the service.
    EXPECT_TRUE (rig.store.state().joinRequests.empty());
    ASSERT_TRUE (rig.answer ("POST", "/rooms/r1/join-requests/j1/decline", ServiceRig::fail (ErrorCode::internal)));
    EXPECT_TRUE (failures.empty());
}

// A list row's id goes with the row when the store drops the request: the decline still goes out
// for the id it was given.
TEST_F (RoomTest, DeclineSendsTheIdItWasGivenThoughTheCallersIdChangesWithTheStore)
{
    rig.store.setCurrentRoom (hostedRoom ("r1"));
    rig.store.setJoinRequests ({ joinRequest ("j1") });
    struct Row : AppStore::Listener
    {
        void storeChanged (AppStore::Change what) override
        {
            // Changes the very string that was passed to the controller, in the middle of its
            // call. If the controller read the id only after removing the request from the store,
            // it would post to the path of j2.
            if (what == AppStore::joinRequests)
                id = "j2";
        }
        juce::String id { "j1" };
    } row;
    rig.store.addListener (&row);
    controller.declineJoinRequest (row.id);
    rig.store.removeListener (&row);

    EXPECT_EQ (row.id, "j2");
    EXPECT_EQ (rig.count ("POST", "/rooms/r1/join-requests/j1/decline"), 1u);
    EXPECT_EQ (rig.count ("POST", "/rooms/r1/join-requests/j2/decline"), 0u);
}

// The service tells the members of each change as it happens: a member who joins while the answer
// to the host's own change travels is in the room pushed meanwhile, not in the older answer.
TEST_F (RoomTest, AMemberWhoJoinsWhileAnAnswerTravelsStaysInTheRoom)
{
    // The three pushed cases take different calls through the same race; the last is the control,
    // where the answer must be applied.
    const struct { const char* name; const char* method; const char* path; bool pushed; } cases[] = {
        { "host handed over", "POST", "/rooms/r1/transfer-host", true },
        { "room changed", "PATCH", "/rooms/r1", true },
        { "request accepted", "POST", "/rooms/r1/join-requests/j1/accept", true },
        { "nothing pushed", "POST", "/rooms/r1/transfer-host", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ServiceRig t;
        t.signIn();
        RoomController rc (t.api, t.store);
        t.store.setCurrentRoom (hostedRoom ("r1"));
        t.store.setJoinRequests ({ joinRequest ("j1") });
        // The path also chooses which controller call is made, so a new case needs a branch below
        // unless it is a room update.
        const juce::String path (c.path);
        if (path.endsWith ("transfer-host"))
            rc.transferHost ("u2", {});
        else if (path.endsWith ("accept"))
            rc.acceptJoinRequest ("j1", {});
        else
            rc.updateRoom ({}, {});

        // The room as it was before u3 joined; the pushed copy below adds that member.
        auto answered = hostedRoom ("r1");
        if (c.pushed)
        {
            auto newer = answered;
            RoomMember m;
            m.user.id = "u3";
            newer.members.push_back (m);
            Realtime::Event e;
            e.type = Realtime::EventType::roomUpdated;
            e.roomDetail = newer;
            t.store.eventReceived (e);
        }
        // Set after the pushed copy was made, so the title tells the two apart: only the answer
        // carries it.
        answered.title = "answered";
        ASSERT_TRUE (t.answer (c.method, path, ServiceRig::ok (toJson (answered))));

        std::vector<juce::String> members;
        for (const auto& m : t.store.state().currentRoom->members)
            members.push_back (m.user.id);
        const std::vector<juce::String> expected = c.pushed ? std::vector<juce::String> { "me1", "u2", "u3" }
                                                            : std::vector<juce::String> { "me1", "u2" };
        EXPECT_EQ (members, expected);
        // With a push in between, the title is not taken over either: the older answer is left out
        // as a whole, not merged with the newer room.
        EXPECT_EQ (t.store.state().currentRoom->title == "answered", ! c.pushed);
    }
}
