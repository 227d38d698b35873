/*
 * Drives a HomeController against a ServiceRig, which holds the REST transport, the realtime
 * channel, the store and a clock that moves only when told. A test calls the controller, answers
 * the recorded request by method and path, and then reads the store, where the outcome of a join
 * or leave shows. A request stays open until the test answers it, so the test decides whether a
 * sign-out, a second join or a channel event comes before the answer. Tests that loop over service
 * stories build a rig and a controller for each round, so that no room, list or request count
 * carries over.
 */
#include "core/app/HomeController.h"

#include "ServiceRig.h"
#include "StoreRecorder.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using namespace ravu::test;
using Mode = HomeController::EntryMode;

namespace
{

struct HomeTest : ::testing::Test
{
    HomeTest() { rig.signIn(); }

    // The id doubles as the title. The entry mode text decides what entryModeOf gives for the row:
    // "approval" leads to Mode::request in the first test.
    static Room listed (const char* id, const char* entryMode = "instant")
    {
        Room r;
        r.id = id;
        r.title = id;
        r.entryMode = juce::String (entryMode);
        r.memberCount = 2;
        return r;
    }

    static RoomRef ref (const char* id) { return { id, id, true }; }

    // The members default to the signed-in user, me1, and one other, so the room would not be
    // empty if the user left it.
    static HttpResponse joinedAnswer (const char* id, std::initializer_list<const char*> members = { "me1", "u2" })
    {
        return ServiceRig::ok (toJson (joinedRoom (id, members)));
    }

    juce::String currentRoomId() const
    {
        return rig.store.state().currentRoom.has_value() ? rig.store.state().currentRoom->id : juce::String();
    }

    // Declared before home because the controller is built from references to the rig's parts.
    // Members are destroyed in reverse order, so the controller also goes first.
    ServiceRig rig;
    HomeController home { rig.api, rig.realtime, rig.store, rig.clock };
};

} // namespace

// The answer to a join of an approval room carries request_until in place of a room. That counts
// as a success, but no room is entered: only the entry mode changes, from request to pending,
// until the given time.
TEST_F (HomeTest, PendingJoinRequestUntilItsTimePasses)
{
    rig.store.setPublicRooms ({ listed ("r1", "approval") });
    EXPECT_EQ (home.entryModeOf (ref ("r1")), Mode::request);

    // Both joins below count into this one variable, so a value that stays at 1 shows that the
    // second callback is never called.
    int calls = 0;
    home.joinRoom ("r1", [&] (Result<JoinResult> r) { ++calls; EXPECT_TRUE (r.ok() && r.value->requestUntil.has_value()); });
    ASSERT_TRUE (rig.answer ("POST", "/rooms/r1/join", ServiceRig::ok (ServiceRig::object ({ { "request_until", rig.isoIn (60000) } }), 202)));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (home.entryModeOf (ref ("r1")), Mode::pending);
    EXPECT_TRUE (home.isJoinPending ("r1"));
    EXPECT_FALSE (rig.store.state().currentRoom.has_value());

    // Joining again while pending sends nothing and never answers.
    home.joinRoomOf (ref ("r1"), [&] (Result<JoinResult>) { ++calls; });
    EXPECT_EQ (rig.count ("POST", "/rooms/r1/join"), 1u);

    // The request ends at its time and not after it: it was given 60000 ms, and once exactly that
    // much has passed the mode is request again. The running out does not call a callback either.
    rig.clock.advance (60000);
    EXPECT_EQ (home.entryModeOf (ref ("r1")), Mode::request);
    EXPECT_EQ (calls, 1);
}

// A join by id knows which row it was for, so a closed or missing room can be taken out of the
// list and the list asked for again. A full room still exists and stays. A join by code has only
// the code, so r1 stays listed even when the answer is roomClosed.
TEST_F (HomeTest, GoneRoomDropsOutOfTheListOnlyForJoinsById)
{
    const struct { const char* name; bool byCode; ErrorCode code; bool removed; } cases[] = {
        { "closed, by id", false, ErrorCode::roomClosed, true },
        { "not found, by id", false, ErrorCode::roomNotFound, true },
        { "full, by id", false, ErrorCode::roomFull, false },
        { "closed, by code", true, ErrorCode::roomClosed, false },
    };
    for (const auto& c : cases)
    {
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        t.store.setPublicRooms ({ listed ("r1"), listed ("r2") });
        // Stays empty until the callback runs with an error, so the has_value check below also
        // proves that the callback was called.
        std::optional<ApiError> error;
        const auto keep = [&] (Result<JoinResult> r) { error = r.error; };
        if (c.byCode)
            h.joinByCode ("r1code", keep);
        else
            h.joinRoom ("r1", keep);
        t.rest.answerLast (ServiceRig::fail (c.code));

        ASSERT_TRUE (error.has_value()) << c.name;
        EXPECT_EQ (error->code, c.code) << c.name;
        // Compares two truth values: r1 is missing exactly when the row says removed. For roomFull
        // the room is still found, so both sides are false, and no reload is expected.
        EXPECT_EQ (t.store.findPublicRoom ("r1") == nullptr, c.removed) << c.name;
        EXPECT_EQ (t.count ("GET", "/rooms"), c.removed ? 1u : 0u) << c.name; // reloaded though the home is hidden
    }
}

TEST_F (HomeTest, JoinByCodeIsTrimmedAndUpperCased)
{
    // The bytes c2 a0 are a no-break space in UTF-8, so the trimming has to cover more than ASCII
    // blanks. The text goes through fromUTF8 because those bytes are not ASCII. The empty callback
    // shows that a caller may pass none.
    home.joinByCode (juce::String::fromUTF8 (" \t ab12cd\xc2\xa0 "), {});
    ASSERT_EQ (rig.count ("POST", "/rooms/join-by-code"), 1u);
    EXPECT_EQ (rig.rest.last().body["code"].toString(), "AB12CD");
}

// A room list asked for before a leave may still show the room with the user in it, so its answer
// must not reach the store. A refresh wanted during the leave is held back and goes out once the
// leave is answered.
TEST_F (HomeTest, LeaveDropsAStaleRoomListAndHoldsNewOnesUntilAnswered)
{
    home.setActive (true);
    rig.store.setCurrentRoom (joinedRoom ("r1", { "me1", "u2" }));
    // Taken as the base for the counts below. Answered requests stay counted, so the held refresh
    // later shows as 2 and not as 1.
    ASSERT_EQ (rig.count ("GET", "/rooms"), 1u);

    home.leaveRoom();
    EXPECT_FALSE (rig.store.state().currentRoom.has_value());
    // The answer is delivered, but publicRoomsLoaded stays false: the list was asked for before
    // the leave and is thrown away.
    ASSERT_TRUE (rig.answer ("GET", "/rooms", ServiceRig::ok (ServiceRig::object ({ { "rooms", juce::Array<juce::var> { toJson (listed ("stale")) } } }))));
    EXPECT_FALSE (rig.store.state().publicRoomsLoaded);

    // The leave is still unanswered, so this sends nothing yet. The second GET appears only after
    // the leave's answer below, and its list is the one that is stored.
    home.refreshRooms();
    EXPECT_EQ (rig.count ("GET", "/rooms"), 1u);

    ASSERT_TRUE (rig.answer ("POST", "/rooms/r1/leave", ServiceRig::done()));
    ASSERT_EQ (rig.count ("GET", "/rooms"), 2u);
    ASSERT_TRUE (rig.answer ("GET", "/rooms", ServiceRig::ok (ServiceRig::object ({ { "rooms", juce::Array<juce::var> { toJson (listed ("fresh")) } } }))));
    EXPECT_NE (rig.store.findPublicRoom ("fresh"), nullptr);
}

// With me1 as its only member, the room is empty once the user goes, so its row disappears without
// waiting for the service or for a new list.
TEST_F (HomeTest, LeavingAPublicRoomAloneRemovesItFromTheListAtOnce)
{
    rig.store.setPublicRooms ({ listed ("r1"), listed ("r2") });
    rig.store.setCurrentRoom (joinedRoom ("r1", { "me1" }));
    // Unlike leaveRoom, which clears the current room before any answer, leaveRoomThen keeps it
    // until the answer comes. Only the list row goes early.
    home.leaveRoomThen ({});
    EXPECT_EQ (rig.store.findPublicRoom ("r1"), nullptr);
    EXPECT_TRUE (rig.store.state().currentRoom.has_value()); // until the service confirms
}

TEST_F (HomeTest, LeaveRoomThenAnswers)
{
    // An empty answer stands for plain success. The error notInRoom means that the user is out
    // already, so the caller gets a success and the room is cleared. With internal the user may
    // still be inside, so the room stays and the caller gets the failure.
    const struct { const char* name; std::optional<ErrorCode> answer; bool ok; bool roomKept; } cases[] = {
        { "success", std::nullopt, true, false },
        { "not in room counts as left", ErrorCode::notInRoom, true, false },
        { "other failure keeps the room", ErrorCode::internal, false, true },
    };
    for (const auto& c : cases)
    {
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        t.store.setCurrentRoom (joinedRoom ("r1", { "me1", "u2" }));
        // An optional keeps "never called" apart from "called with a failure": an empty one equals
        // neither true nor false in the comparison below.
        std::optional<bool> ok;
        h.leaveRoomThen ([&] (Result<Done> r) { ok = r.ok(); });
        t.rest.answerLast (c.answer.has_value() ? ServiceRig::fail (*c.answer) : ServiceRig::done());
        EXPECT_EQ (ok, std::optional (c.ok)) << c.name;
        EXPECT_EQ (t.store.state().currentRoom.has_value(), c.roomKept) << c.name;
    }

    // The fixture's own controller has no current room. Leaving then succeeds before leaveRoomThen
    // returns, without a request.
    bool called = false;
    home.leaveRoomThen ([&] (Result<Done> r) { called = r.ok(); });
    EXPECT_TRUE (called);
    EXPECT_TRUE (rig.rest.sent.empty());
}

// The answer that arrives last decides the room, not the join that was asked last, and entering it
// sends a leave for the room entered before. With r2 answered first and r1 second, the user ends
// in r1 and one leave goes to r2.
TEST_F (HomeTest, TwoJoinsInFlightLeaveTheRoomThatIsNotCurrent)
{
    for (const bool firstAnsweredFirst : { true, false })
    {
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        h.joinRoom ("r1", {});
        h.joinRoom ("r2", {});
        // Both requests have to be open at once. If the second join waited for the first, the
        // answers could not change places.
        ASSERT_EQ (t.rest.sent.size(), 2u);

        const char* earlier = firstAnsweredFirst ? "r1" : "r2";
        const char* later = firstAnsweredFirst ? "r2" : "r1";
        ASSERT_TRUE (t.answer ("POST", juce::String ("/rooms/") + earlier + "/join", joinedAnswer (earlier)));
        ASSERT_TRUE (t.answer ("POST", juce::String ("/rooms/") + later + "/join", joinedAnswer (later)));

        EXPECT_EQ (t.store.state().currentRoom->id, later);
        EXPECT_EQ (t.count ("POST", juce::String ("/rooms/") + earlier + "/leave"), 1u) << earlier;
        EXPECT_EQ (t.count ("POST", juce::String ("/rooms/") + later + "/leave"), 0u) << later;
    }
}

// The friend has no room set, so the controller makes up the error itself, with code and HTTP
// status, and calls back before joinFriendRoom returns. The entry mode is none for the same
// reason.
TEST_F (HomeTest, FriendWithoutRoomFailsAtOnce)
{
    Friend f;
    f.user.id = "u2";
    std::optional<ApiError> error;
    home.joinFriendRoom (f, [&] (Result<JoinResult> r) { error = r.error; });
    ASSERT_TRUE (error.has_value());
    EXPECT_EQ (error->code, ErrorCode::roomNotFound);
    EXPECT_EQ (error->httpStatus, 404);
    EXPECT_TRUE (rig.rest.sent.empty());
    EXPECT_EQ (home.entryModeOfFriend (f), Mode::none);
}

// Leaving on quit goes through the transport's blocking call, and the result comes back as the
// return value, not through a callback. The number handed in reaches the transport unchanged
// beside the request.
TEST_F (HomeTest, LeaveOnQuit)
{
    EXPECT_EQ (home.leaveOnQuit (2500), HomeController::QuitLeave::noRoom);
    rig.store.setCurrentRoom (joinedRoom ("r1"));
    EXPECT_EQ (home.leaveOnQuit (2500), HomeController::QuitLeave::left);
    ASSERT_EQ (rig.rest.blocking.size(), 1u);
    EXPECT_EQ (rig.rest.blocking[0].first.path, "/rooms/r1/leave");
    EXPECT_EQ (rig.rest.blocking[0].second, 2500);

    // The room is still current after the successful leave above, because a cleared room would
    // give noRoom here. The second call therefore sends another request, and this one stays
    // without an answer.
    rig.rest.blockingAnswer = FakeRestTransport::noAnswer (true);
    EXPECT_EQ (home.leaveOnQuit (2500), HomeController::QuitLeave::failed);
    // Once the channel reports Replaced, leaving on quit is skipped although a room is current.
    // The count stays at 2: one request for left and one for failed.
    rig.store.realtimeStateChanged (Realtime::Replaced);
    EXPECT_EQ (home.leaveOnQuit (2500), HomeController::QuitLeave::skipped);
    EXPECT_EQ (rig.rest.blocking.size(), 2u);
}

TEST (HomeControllerStatic, JoinFailureKinds)
{
    using Kind = HomeController::JoinFailureKind;
    // Several codes share a kind: notFound, invalidCode and roomClosed all mean that the room is
    // gone, and timeout and badResponse both count as trouble with the server or the network.
    // Codes without a kind of their own, such as unauthorized, end as other.
    const struct { ErrorCode code; Kind kind; } cases[] = {
        { ErrorCode::roomFull, Kind::roomFull },       { ErrorCode::notFound, Kind::roomGone },
        { ErrorCode::invalidCode, Kind::roomGone },    { ErrorCode::roomClosed, Kind::roomGone },
        { ErrorCode::timeout, Kind::serverOrNetwork }, { ErrorCode::badResponse, Kind::serverOrNetwork },
        { ErrorCode::clientOutdated, Kind::outdated }, { ErrorCode::hostAbsent, Kind::hostAbsent },
        { ErrorCode::kicked, Kind::kicked },           { ErrorCode::alreadyInRoom, Kind::alreadyInRoom },
        { ErrorCode::unauthorized, Kind::other },      { ErrorCode::unknown, Kind::other },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HomeController::joinFailureKind (ApiError (c.code)), c.kind) << errorCodeName (c.code);
}

// The user left while the service could not hear it: the hello of the channel's next opening
// still names the room. The user is not put back into it; the leave is asked for again.
TEST_F (HomeTest, AHelloNamingTheRoomJustLeftDoesNotEnterItAgain)
{
    // An empty leaveAnswer leaves the request open, while noAnswer ends it without a response from
    // the service. Only a leave the service confirmed, or a new join, makes a later hello naming
    // r1 count again.
    const struct { const char* name; std::optional<HttpResponse> leaveAnswer; bool joinAgain; bool entered; } cases[] = {
        { "leave unanswered", FakeRestTransport::noAnswer(), false, false },
        { "leave refused by server trouble", ServiceRig::fail (ErrorCode::internal), false, false },
        { "leave still on its way", std::nullopt, false, false },
        { "room joined again after the leave", FakeRestTransport::noAnswer(), true, true },
        { "leave heard: a later hello is believed", ServiceRig::done(), false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        t.signIn();
        juce::StringArray leftAgain;
        // The store reports a room it refuses to enter again through this hook. The test only
        // notes the ids, so no second leave is sent from here.
        t.store.onStaleRoom = [&leftAgain] (const juce::String& roomId) { leftAgain.add (roomId); };
        t.realtime.connect ([] { return juce::String ("a1"); });
        HomeSnapshot inRoom;
        inRoom.me = ServiceRig::readyUser();
        inRoom.currentRoom = joinedRoom ("r1", { "me1", "u2" });
        // One opening of the channel followed by its hello. The snapshot is the same both times,
        // so the second hello names r1 although the user has left it by then.
        const auto hello = [&t, &inRoom]
        {
            t.socket.sink->opened();
            t.socket.sink->messageReceived (Realtime::makeEvent ("hello", 1, toJson (inRoom)));
        };
        hello();
        ASSERT_EQ (t.store.state().currentRoom->id, "r1");

        h.leaveRoom();
        if (c.leaveAnswer.has_value())
            ASSERT_TRUE (t.answer ("POST", "/rooms/r1/leave", *c.leaveAnswer));
        if (c.joinAgain)
        {
            h.joinRoom ("r1", {});
            ASSERT_TRUE (t.answer ("POST", "/rooms/r1/join", joinedAnswer ("r1")));
        }
        // The channel drops and the clock moves on before the next opening, so the second hello
        // belongs to a new connection and not to the one the user left the room on.
        t.socket.sink->closed (1006);
        t.clock.advance (1000);
        hello();

        EXPECT_EQ (t.store.state().currentRoom.has_value(), c.entered);
        // The two outcomes exclude each other: either the room is entered, or it is reported once.
        // A second report would read "r1,r1" and fail as well.
        EXPECT_EQ (leftAgain.joinIntoString (","), c.entered ? "" : "r1");
    }
}

// A room answer that arrives after the user signed out belongs to the ended sign-in: the program
// on the sign-in page must not enter the room (its jam session would send the microphone there).
TEST_F (HomeTest, ARoomAnswerAfterSignOutEntersNoRoom)
{
    // Four ways into a room, each with the path its request goes to. The last row repeats the join
    // by id but signs in again, which shows that being signed in is not enough: the answer belongs
    // to the sign-in it was asked under.
    const struct { const char* name; const char* path; bool signInAgain; } cases[] = {
        { "join by id", "/rooms/r1/join", false },
        { "join by code", "/rooms/join-by-code", false },
        { "invitation", "/invites/i1/accept", false },
        { "new room", "/rooms", false },
        { "join by id, signed in again meanwhile", "/rooms/r1/join", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ServiceRig t;
        HomeController h (t.api, t.realtime, t.store, t.clock);
        t.signIn();
        int answered = 0;
        // Takes its argument as auto, so that the same counter fits the four calls whatever result
        // type each of them hands over.
        const auto count = [&answered] (auto) { ++answered; };
        const juce::String path (c.path);
        if (path == "/rooms/r1/join")
            h.joinRoom ("r1", count);
        else if (path == "/rooms/join-by-code")
            h.joinByCode ("AB12CD", count);
        else if (path == "/invites/i1/accept")
            h.acceptInvite ("i1", count);
        else
            h.createRoom ({}, count);

        // Ends the sign-in while the request is still open. Moving this below the answer would
        // test an ordinary join.
        t.store.reset();
        if (c.signInAgain)
            t.signIn();
        ASSERT_TRUE (t.answer ("POST", path, joinedAnswer ("r1")));

        // The caller still gets its callback, exactly once, so a page waiting for it is not left
        // waiting. Only the entering of the room is suppressed.
        EXPECT_EQ (answered, 1);
        EXPECT_FALSE (t.store.state().currentRoom.has_value());
    }
}

TEST_F (HomeTest, AMemberWhoJoinsWhileTheJoinsAnswerTravelsIsInTheRoomEntered)
{
    // The service tells the members of a room of each change as it happens, and a hello holds the
    // room as it is: one that names the user came after the join and is newer than its answer;
    // an update that does not is older.
    struct Told
    {
        // True sends the room inside a hello snapshot, false sends it as a roomUpdated event.
        bool hello;
        const char* room;
        std::vector<const char*> members;
    };
    // The join's answer names me1 and u2 in all rows. A u3 or u4 in the expected list can
    // therefore only come from the channel, and a plain me1, u2 means that the answer was used and
    // the channel's word was not.
    const struct
    {
        const char* name;
        std::vector<Told> before; // what the channel told before the join's answer
        std::vector<juce::String> entered;
    } cases[] = {
        { "newer update", { { false, "r1", { "me1", "u2", "u3" } } }, { "me1", "u2", "u3" } },
        { "update without me", { { false, "r1", { "u2", "u3" } } }, { "me1", "u2" } },
        { "update of another room", { { false, "r2", { "me1", "u3" } } }, { "me1", "u2" } },
        { "nothing told", {}, { "me1", "u2" } },
        { "hello", { { true, "r1", { "me1", "u2", "u3" } } }, { "me1", "u2", "u3" } },
        { "hello, then an update", { { true, "r1", { "me1", "u2", "u3" } }, { false, "r1", { "me1", "u2", "u3", "u4" } } },
          { "me1", "u2", "u3", "u4" } },
    };
    for (const auto& c : cases)
    for (const bool byCode : { false, true })
    {
        // Each story runs both ways because a join by code does not know its room until the answer
        // arrives. What the channel told before has to be matched with the room in the answer, and
        // an update of r2 must not count for r1.
        SCOPED_TRACE (byCode ? "by code" : "by id");
        ServiceRig t;
        t.signIn();
        HomeController h (t.api, t.realtime, t.store, t.clock);
        if (byCode)
            h.joinByCode ("AB12CD", {});
        else
            h.joinRoom ("r1", {});
        for (const auto& told : c.before)
        {
            auto room = joinedRoom (told.room);
            // The members are added one at a time, since a list held in a vector cannot be passed
            // on as an initializer list.
            for (const auto* id : told.members)
            {
                RoomMember m;
                m.user.id = id;
                room.members.push_back (m);
            }
            if (told.hello)
            {
                HomeSnapshot hello;
                hello.me = ServiceRig::readyUser();
                hello.currentRoom = room;
                // Goes straight to the store without the channel. It arrives while the join is
                // open, so the older answer must not take u3 away again.
                t.store.helloReceived (hello);
            }
            else
            {
                Realtime::Event e;
                e.type = Realtime::EventType::roomUpdated;
                e.roomDetail = room;
                t.store.eventReceived (e);
            }
        }
        ASSERT_TRUE (t.answer ("POST", byCode ? "/rooms/join-by-code" : "/rooms/r1/join", joinedAnswer ("r1"))) << c.name;

        ASSERT_TRUE (t.store.state().currentRoom.has_value()) << c.name;
        std::vector<juce::String> members;
        for (const auto& m : t.store.state().currentRoom->members)
            members.push_back (m.user.id);
        // Compares the ids in order, so a missing member, a doubled one or a changed order fails
        // too.
        EXPECT_EQ (members, c.entered) << c.name;
    }

    // An update held for a join that failed is not what the room is later entered with.
    for (const bool byCode : { false, true })
    {
        SCOPED_TRACE (byCode ? "by code" : "by id");
        ServiceRig t;
        t.signIn();
        HomeController h (t.api, t.realtime, t.store, t.clock);
        const char* path = byCode ? "/rooms/join-by-code" : "/rooms/r1/join";
        if (byCode)
            h.joinByCode ("AB12CD", {});
        else
            h.joinRoom ("r1", {});
        Realtime::Event e;
        e.type = Realtime::EventType::roomUpdated;
        // The member u9 marks this update. If it outlived the failed join, the room entered later
        // would show u9 in second place, where u2 is expected.
        e.roomDetail = joinedRoom ("r1", { "me1", "u9" });
        t.store.eventReceived (e);
        ASSERT_TRUE (t.answer ("POST", path, ServiceRig::fail (ErrorCode::timeout)));
        EXPECT_FALSE (t.store.state().currentRoom.has_value());

        if (byCode) // entered without a join of its own
        {
            // The event is used again with a new type and room. An accepted request brings its own
            // room detail, which must win over what was held for the failed join by code.
            e.type = Realtime::EventType::joinRequestAccepted;
            e.roomDetail = joinedRoom ("r1", { "me1", "u2" });
            t.store.eventReceived (e);
        }
        else
        {
            h.joinRoom ("r1", {});
            ASSERT_TRUE (t.answer ("POST", path, joinedAnswer ("r1")));
        }
        ASSERT_TRUE (t.store.state().currentRoom.has_value());
        // An assertion and not an expectation, because the next line reads the second member.
        ASSERT_EQ (t.store.state().currentRoom->members.size(), 2u);
        EXPECT_EQ (t.store.state().currentRoom->members[1].user.id, "u2");
    }
}

// The service tells the members when a room closes or loses one of them: told so while the join's
// answer travels, the user was in the room and is no more. The older answer does not enter it.
TEST_F (HomeTest, ARoomClosedOrLeftWhileTheJoinsAnswerTravelsIsNotEntered)
{
    using Type = Realtime::EventType;
    // The notice also decides the outcome: a row with one expects no room to be entered, a row
    // without one expects a normal join. The event about r9 concerns another room and must not
    // stop the join of r1.
    const struct { const char* name; Type type; const char* room; bool heldBefore; std::optional<AppStore::NoticeKind> notice; } cases[] = {
        { "closed", Type::roomClosed, "r1", false, AppStore::roomClosed },
        { "kicked", Type::roomKicked, "r1", false, AppStore::kicked },
        { "removed", Type::roomLeft, "r1", false, AppStore::roomLeft },
        { "closed, from another room", Type::roomClosed, "r1", true, AppStore::roomClosed },
        { "another room closed", Type::roomClosed, "r9", false, std::nullopt },
    };
    for (const auto& c : cases)
    for (const bool byCode : { false, true })
    {
        SCOPED_TRACE (c.name);
        SCOPED_TRACE (byCode ? "by code" : "by id");
        ServiceRig t;
        t.signIn();
        HomeController h (t.api, t.realtime, t.store, t.clock);
        // Made before the event is sent, so that it records any notice raised from then on.
        StoreRecorder seen (t.store);
        // Puts the user in r0 first, so that the join is a move from one room to another.
        if (c.heldBefore)
            t.store.setCurrentRoom (joinedRoom ("r0"));
        if (byCode)
            h.joinByCode ("AB12CD", {});
        else
            h.joinRoom ("r1", {});
        Realtime::Event e;
        e.type = c.type;
        e.roomId = c.room;
        t.store.eventReceived (e);
        ASSERT_TRUE (t.answer ("POST", byCode ? "/rooms/join-by-code" : "/rooms/r1/join", joinedAnswer ("r1")));

        EXPECT_EQ (t.store.state().currentRoom.has_value(), ! c.notice.has_value());
        ASSERT_EQ (seen.notices.size(), c.notice.has_value() ? 1u : 0u);
        if (c.notice.has_value())
        {
            EXPECT_EQ (seen.notices[0].kind, *c.notice);
            EXPECT_EQ (seen.notices[0].roomId, "r1");
            // The event carries only an id, so the title has to come from the room in the join's
            // answer.
            EXPECT_EQ (seen.notices[0].roomTitle, "room r1");
        }
        // The old room is left although the new one is not entered, so a user who was moving from
        // r0 to the closed r1 ends in no room at all.
        EXPECT_EQ (t.count ("POST", "/rooms/r0/leave"), c.heldBefore ? 1u : 0u);
    }
}
