/*
 * Passes hand-made HttpResponse values to the functions that turn an answer into a Result, with no
 * transport or client involved. readAnswer judges the status and hands successful answers to the
 * reader it is given; the other readers are called directly to test how they treat a body. The
 * helpers at the top build bodies by changing one key of a written record, and expectBadResponse
 * holds the one error that the readers give for a body they cannot use.
 */
#include "core/service/ApiAnswers.h"

#include "core/base/Json.h"

#include <gtest/gtest.h>

using namespace ravu::core;

namespace
{
    // Covers the first four members of HttpResponse; the case of an answer too large to read sets
    // a fifth and is therefore built by hand.
    HttpResponse answer (int status, const juce::var& body, int retryAfter = 0, bool timedOut = false)
    {
        return { status, body, retryAfter, timedOut };
    }

    juce::var parse (const char* json) { return juce::JSON::parse (juce::String::fromUTF8 (json)); }

    // The var is passed by value, but its copy shares the same object, so the caller's var loses
    // the key too. Pass a freshly written record if the original is needed again. The var must
    // hold an object, as the pointer is not checked.
    juce::var without (juce::var object, const char* key)
    {
        object.getDynamicObject()->removeProperty (key);
        return object;
    }

    // Changes the shared object in the same way as without(), and replaces the value if the key is
    // already there.
    juce::var with (juce::var object, const char* key, const juce::var& value)
    {
        object.getDynamicObject()->setProperty (key, value);
        return object;
    }

    juce::var array (std::initializer_list<juce::var> items) { return juce::Array<juce::var> (items); }

    juce::var sanction (const char* id, const char* kind)
    {
        SanctionItem item;
        item.id = id;
        item.kind = kind;
        return toJson (item);
    }

    // The status is 0 even when the response said 200: a reader that rejects a body reports no
    // status, while readAnswer keeps the status of an answer such as 503.
    template <typename T>
    void expectBadResponse (const Result<T>& result)
    {
        EXPECT_FALSE (result.ok());
        EXPECT_EQ (result.error.code, ErrorCode::badResponse);
        EXPECT_EQ (result.error.httpStatus, 0);
        EXPECT_TRUE (result.error.message.isEmpty());
    }
}

TEST (ApiAnswers, AnswersThatAreNoSuccessMapToErrors)
{
    struct Case
    {
        const char* name;
        HttpResponse response;
        ErrorCode code;
        int httpStatus;
        const char* message;
        int retryAfter;
    };
    // Status 0 means that no answer came, and the flags then choose between network, timeout and
    // badResponse. An error body supplies code and message, and an unknown code still keeps its
    // message. The wait in seconds is passed on with or without a body: 503 with 12 gives 12.
    const Case cases[] = {
        { "no answer", answer (0, {}), ErrorCode::network, 0, "", 0 },
        { "time-out", answer (0, {}, 0, true), ErrorCode::timeout, 0, "", 0 },
        { "too large to read", HttpResponse { 0, {}, 0, false, true }, ErrorCode::badResponse, 0, "", 0 },
        { "503 without body", answer (503, {}, 12), ErrorCode::badResponse, 503, "", 12 },
        { "409 error body", answer (409, parse (R"({"error": {"code": "room_full", "message": "m"}})"), 3),
          ErrorCode::roomFull, 409, "m", 3 },
        { "unknown code keeps its message", answer (400, parse (R"({"error": {"code": "new_thing", "message": "m"}})")),
          ErrorCode::unknown, 400, "m", 0 },
        { "300 with a readable body", answer (300, parse (R"({"rooms": []})")), ErrorCode::badResponse, 300, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // This reader accepts {"rooms": []}, so the 300 case can fail only because of its status.
        const auto result = readAnswer<std::vector<Room>> (c.response, [] (const HttpResponse& r) { return readStrictList<Room> (r, "rooms"); });
        ASSERT_FALSE (result.ok());
        EXPECT_EQ (result.error.code, c.code);
        EXPECT_EQ (result.error.httpStatus, c.httpStatus);
        EXPECT_EQ (result.error.message, c.message);
        EXPECT_EQ (result.error.retryAfterSeconds, c.retryAfter);
    }

    // 299 is the last status that counts as success; the same body with 300 failed above.
    EXPECT_TRUE ((readAnswer<std::vector<Room>> (answer (299, parse (R"({"rooms": []})")),
                                                [] (const HttpResponse& r) { return readStrictList<Room> (r, "rooms"); })
                      .ok()));
}

TEST (ApiAnswers, NothingAnswersIgnoreTheBody)
{
    // Calls that return no data succeed on any of these statuses, whether the body is absent or,
    // as below, an array nobody asked for.
    for (int status : { 200, 204, 250 })
        EXPECT_TRUE (readAnswer<Done> (answer (status, {}), readDone).ok());
    EXPECT_TRUE (readAnswer<Done> (answer (200, parse ("[1, 2]")), readDone).ok());
}

TEST (ApiAnswers, FlagAndTextMembersMustHaveTheirJsonType)
{
    // An empty optional means that the reader must answer badResponse, so each row states the
    // outcome for both readers.
    struct Case { const char* body; std::optional<bool> flag; std::optional<const char*> text; };
    // Nothing is converted between types: 1 is neither a flag nor a text, and "true" in quotes is
    // a text but no flag.
    const Case cases[] = {
        { R"({"v": true})", true, {} },
        { R"({"v": false})", false, {} },
        { R"({"v": 1})", {}, {} },
        { R"({"v": "true"})", {}, "true" },
        { R"({"v": null})", {}, {} },
        { R"({})", {}, {} },
        { "", {}, {} },
        { R"([true])", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        const auto response = answer (200, parse (c.body));
        const auto flag = readFlagMember (response, "v");
        const auto text = readTextMember (response, "v");

        if (c.flag)
        {
            ASSERT_TRUE (flag.ok());
            EXPECT_EQ (*flag.value, *c.flag);
        }
        else
        {
            expectBadResponse (flag);
        }

        if (c.text)
        {
            ASSERT_TRUE (text.ok());
            EXPECT_EQ (*text.value, *c.text);
        }
        else
        {
            expectBadResponse (text);
        }
    }
}

TEST (ApiAnswers, WholeBodyRecordsMustReadEntirely)
{
    // A default record writes its keys with values that the reader accepts, so removing username
    // is the only reason for the failure that follows.
    const auto good = toJson (Me {});
    EXPECT_TRUE (readWholeBody<Me> (answer (200, good)).ok());
    expectBadResponse (readWholeBody<Me> (answer (200, without (good, "username"))));
    expectBadResponse (readWholeBody<Me> (answer (200, {})));

    // A plain room is refused here, though readOneRoom accepts the same body in the next test.
    expectBadResponse (readWholeBody<RoomDetail> (answer (200, toJson (Room {}))));
}

TEST (ApiAnswers, OneRoomReadsWithOrWithoutItsConnection)
{
    Room room;
    room.id = "r1";
    RoomDetail detail;
    detail.id = "r1";
    detail.connection.aooHost = "jam.example";

    // Without a connection key the room is still read, and the connection stays at its default.
    const auto bare = readOneRoom (answer (200, toJson (room)));
    ASSERT_TRUE (bare.ok());
    EXPECT_EQ (bare.value->id, "r1");
    EXPECT_EQ (bare.value->connection, RoomConnection {});
    EXPECT_FALSE (bare.value->inviteCode.has_value());

    const auto full = readOneRoom (answer (200, toJson (detail)));
    ASSERT_TRUE (full.ok());
    EXPECT_EQ (full.value->connection.aooHost, "jam.example");

    // Only a missing connection is tolerated; a key that is there without a usable value fails the
    // whole answer.
    expectBadResponse (readOneRoom (answer (200, with (toJson (room), "connection", {}))));
    expectBadResponse (readOneRoom (answer (200, without (toJson (room), "id"))));
}

TEST (ApiAnswers, JoinIsPendingOn202AndTheRoomOtherwise)
{
    RoomDetail detail;
    detail.id = "r1";

    // The status decides which half of the result is filled: 202 gives the time limit of the
    // request and no room, 200 and 201 give the room and no time limit.
    const auto pending = readJoin (answer (202, parse (R"({"request_until": "2030-01-01T00:00:00Z"})")));
    ASSERT_TRUE (pending.ok());
    EXPECT_EQ (pending.value->requestUntil, juce::String ("2030-01-01T00:00:00Z"));
    EXPECT_FALSE (pending.value->room.has_value());

    for (int status : { 200, 201 })
    {
        const auto joined = readJoin (answer (status, toJson (detail)));
        ASSERT_TRUE (joined.ok());
        EXPECT_EQ (joined.value->room->id, "r1");
        EXPECT_FALSE (joined.value->requestUntil.has_value());
    }

    // The status also fixes which body is acceptable, so a complete room is refused under 202, and
    // under 200 a room without its connection is not enough.
    expectBadResponse (readJoin (answer (202, parse ("{}"))));
    expectBadResponse (readJoin (answer (202, toJson (detail))));
    expectBadResponse (readJoin (answer (200, toJson (Room {}))));
}

TEST (ApiAnswers, InviteSentNeedsBothTexts)
{
    const auto sent = readInviteSent (answer (200, parse (R"({"id": "i1", "deliver_at": "2030-01-01T00:00:00Z"})")));
    ASSERT_TRUE (sent.ok());
    EXPECT_EQ (sent.value->id, "i1");
    EXPECT_EQ (sent.value->deliverAt, "2030-01-01T00:00:00Z");

    // Both texts are required, and a number in place of the time is refused, not turned into text.
    expectBadResponse (readInviteSent (answer (200, parse (R"({"id": "i1"})"))));
    expectBadResponse (readInviteSent (answer (200, parse (R"({"id": "i1", "deliver_at": 5})"))));
}

TEST (ApiAnswers, PhotoIsACopyOfANonEmptyBlock)
{
    // The size is passed explicitly because the block holds raw bytes and not a terminated string.
    const juce::MemoryBlock jpeg ("\xFF\xD8\xFF", 3);
    const auto photo = readPhoto (answer (200, juce::var (jpeg)));
    ASSERT_TRUE (photo.ok());
    EXPECT_EQ (*photo.value, jpeg);

    // A block of length zero is as bad as no photo, and a JSON body is not taken for image data.
    expectBadResponse (readPhoto (answer (200, juce::var (juce::MemoryBlock()))));
    expectBadResponse (readPhoto (answer (200, parse (R"({"photo": "x"})"))));
    expectBadResponse (readPhoto (answer (200, {})));
}

TEST (ApiAnswers, StrictListsFailWholeAndNotificationsSkipBadEntries)
{
    Room good;
    good.id = "r1";
    const auto goodRoom = toJson (good);

    struct Case { const char* name; juce::var body; std::optional<size_t> rooms; };
    // One bad room among three fails the whole list, while two equal rooms are both kept. The bad
    // entry is written anew, because removing the id from goodRoom would also remove it from the
    // rows that share that object.
    const Case cases[] = {
        { "empty array", parse (R"({"rooms": []})"), 0u },
        { "two rooms", with (parse ("{}"), "rooms", array ({ goodRoom, goodRoom })), 2u },
        { "third without id", with (parse ("{}"), "rooms", array ({ goodRoom, goodRoom, without (toJson (good), "id") })), {} },
        { "null", parse (R"({"rooms": null})"), {} },
        { "missing", parse ("{}"), {} },
        { "empty body", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rooms = readStrictList<Room> (answer (200, c.body), "rooms");
        if (c.rooms)
        {
            ASSERT_TRUE (rooms.ok());
            EXPECT_EQ (rooms.value->size(), *c.rooms);
        }
        else
        {
            expectBadResponse (rooms);
        }
    }

    ServerNotification n;
    n.id = "n1";
    // The count is a text here, which makes this entry unreadable. The list drops it and keeps the
    // two around it: three entries give two.
    const auto bad = with (toJson (n), "count", "3");
    const auto notifications = readNotifications (answer (200, with (parse ("{}"), "notifications", array ({ toJson (n), bad, toJson (n) }))));
    ASSERT_TRUE (notifications.ok());
    EXPECT_EQ (notifications.value->size(), 2u);
    // Leniency ends at the entries; if the member itself is no array, the answer fails.
    expectBadResponse (readNotifications (answer (200, parse (R"({"notifications": {}})"))));
}

TEST (ApiAnswers, SanctionsKeepOnlyTheShownKindsInOrder)
{
    // "ban" is not among the kinds that are kept, and "Warning" fails on its capital letter, so a
    // to e become a, c and e in their old order.
    const auto body = with (parse ("{}"), "sanctions",
                            array ({ sanction ("a", "warning"), sanction ("b", "ban"), sanction ("c", "suspension"),
                                     sanction ("d", "Warning"), sanction ("e", "photo_removal") }));
    const auto sanctions = readSanctions (answer (200, body));
    ASSERT_TRUE (sanctions.ok());
    ASSERT_EQ (sanctions.value->size(), 3u);
    EXPECT_EQ ((*sanctions.value)[0].id, "a");
    EXPECT_EQ ((*sanctions.value)[1].id, "c");
    EXPECT_EQ ((*sanctions.value)[2].id, "e");

    // A list whose entries are all filtered out is a success with no entries, not an error.
    const auto none = readSanctions (answer (200, with (parse ("{}"), "sanctions", array ({ sanction ("b", "ban") }))));
    ASSERT_TRUE (none.ok());
    EXPECT_TRUE (none.value->empty());
}
