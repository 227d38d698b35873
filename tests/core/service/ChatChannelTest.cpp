/*
 * Drives a ChatChannel by hand, with no network and no real clock. Its post and list requests land
 * in two queues of callbacks, and a test answers them oldest first, which lets it choose how
 * answers, pushed messages, reopening and destruction interleave. Results are read from the
 * channel's public fields and from a listener that stores copies of the entries it is told about.
 * A room must be open before a send is accepted, and opening one leaves a history request waiting,
 * which has to be answered before a later list request can be.
 */
#include "core/service/ChatChannel.h"

#include "core/base/Text.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using ravu::test::ManualScheduler;

namespace
{
// Gives every message the same sentAt, so no order expected below can come from comparing times.
// The default room is the one the tests open.
ChatMessage message (const juce::String& id, const juce::String& sender, const juce::String& text,
                     const juce::String& clientId = {}, const juce::String& room = "room1")
{
    ChatMessage m;
    m.id = id;
    m.roomId = room;
    m.sender.id = sender;
    m.text = text;
    m.sentAt = "2026-01-02T03:04:05Z";
    m.clientId = clientId;
    return m;
}

// ApiError converts to either Result type, so the same helper feeds both answerPost and
// answerList.
ApiError errorWith (ErrorCode code, int retryAfter = 0)
{
    ApiError e (code);
    e.retryAfterSeconds = retryAfter;
    return e;
}

// Stores copies, so added[0] still shows the state an entry had when it was reported, whatever the
// channel does to that entry afterwards.
struct Counter : ChatChannel::Listener
{
    void chatChanged() override { ++changes; }
    void messageAdded (const ChatChannel::Entry& e) override { added.push_back (e); }
    void messageSent (const ChatChannel::Entry& e) override { sent.push_back (e); }
    void sendFailed (const ChatChannel::Entry& e, const ApiError&) override { failed.push_back (e); }

    int changes = 0;
    std::vector<ChatChannel::Entry> added, sent, failed;
};

/** A channel whose post and list requests wait in queues until a test answers them. */
struct ChatFixture : ::testing::Test
{
    ChatFixture()
    {
        chat.addListener (&counter);
    }

    // Relies on open() queuing its list request before it returns and on no older request waiting,
    // because answerList takes the front of the queue.
    void openWithHistory (std::vector<ChatMessage> history = {})
    {
        chat.open ("room1", "me");
        answerList (std::move (history));
    }

    void answerList (Result<std::vector<ChatMessage>> r)
    {
        // The callback is moved out and its slot erased before the call, because it may queue the
        // next request itself, as a held-back catch-up does. Called in place, it could have the
        // vector reallocated under it by that push. The queue must not be empty.
        auto cb = std::move (lists.front().second);
        lists.erase (lists.begin());
        cb (std::move (r));
    }

    /** The texts of the entries the service has confirmed, in display order. */
    std::vector<juce::String> confirmedTexts() const
    {
        std::vector<juce::String> texts;
        // The joined marker carries no id, so it drops out here and a test can compare the order
        // of messages alone.
        for (const auto& e : chat.entries)
            if (e.id.isNotEmpty())
                texts.push_back (e.text);
        return texts;
    }

    void answerPost (Result<ChatMessage> r)
    {
        auto cb = std::move (posts.front().second);
        posts.erase (posts.begin());
        cb (std::move (r));
    }

    // Members are built in this order and destroyed in reverse. The scheduler and both queues
    // therefore exist before chat, which refers to them, and are still there when chat goes.
    ManualScheduler scheduler;
    std::vector<std::pair<juce::String, std::function<void (Result<ChatMessage>)>>> posts;
    // Each waiting list request is paired with the id it asks to continue after; an empty id asks
    // from the start.
    std::vector<std::pair<juce::String, std::function<void (Result<std::vector<ChatMessage>>)>>> lists;
    ChatChannel chat { scheduler,
                       [this] (auto&, auto&, auto& clientId, auto cb) { posts.emplace_back (clientId, std::move (cb)); },
                       [this] (auto&, auto& after, auto cb) { lists.emplace_back (after, std::move (cb)); } };
    Counter counter;
};
} // namespace

TEST_F (ChatFixture, SendVerdicts)
{
    EXPECT_EQ (chat.send ("hi"), ChatChannel::NoRoom);
    openWithHistory();

    // The limit counts UTF-8 bytes, not characters: 334 syllables of 3 bytes make 1002 and are
    // refused, while 1000 letters sit exactly on the limit and pass.
    juce::String hangul;
    for (int i = 0; i < 334; ++i)
        hangul += juce::String::fromUTF8 ("가");
    juce::String exact = juce::String::repeatedString ("a", 1000);

    EXPECT_EQ (chat.send ("  \r\n "), ChatChannel::Empty);
    // U+3000, the wide space, counts as blank just like the tab, so nothing is left to send.
    EXPECT_EQ (chat.send (juce::String::fromUTF8 ("\u3000\t")), ChatChannel::Empty);
    EXPECT_EQ (chat.send (hangul), ChatChannel::TooLong);
    EXPECT_EQ (chat.send (exact), ChatChannel::Accepted);
    // A CR LF pair and a lone CR each become one LF, so the pair does not turn into two line
    // breaks.
    EXPECT_EQ (chat.send ("a\r\nb\rc"), ChatChannel::Accepted);
    EXPECT_EQ (chat.entries.back().text, "a\nb\nc");
    EXPECT_EQ (chat.entries.back().clientId.length(), 16);
    EXPECT_EQ (chat.entries.back().state, ChatChannel::Sending);
}

TEST_F (ChatFixture, ThePostAnswerConfirmsTheEntryAndRetryLeavesSentOnesAlone)
{
    openWithHistory();
    chat.send ("hello");
    const auto clientId = chat.entries.back().clientId;
    // The listener hears of an own message at the send itself, before the service has answered.
    ASSERT_EQ (counter.added.size(), 1u);
    EXPECT_EQ (counter.added[0].state, ChatChannel::Sending);

    answerPost (message ("m5", "me", "hello", clientId));
    EXPECT_EQ (chat.entries.back().id, "m5");
    EXPECT_EQ (chat.entries.back().state, ChatChannel::Sent);
    ASSERT_EQ (counter.sent.size(), 1u);
    EXPECT_EQ (counter.sent[0].id, "m5");

    // Posting a confirmed message again could deliver it twice, so retry must queue nothing here.
    chat.retry (clientId);
    EXPECT_TRUE (posts.empty());
    EXPECT_EQ (chat.entries.back().state, ChatChannel::Sent);
}

TEST_F (ChatFixture, AnswersAfterCloseOrDestructionAreIgnored)
{
    // This test needs a channel it can destroy while requests are pending. Its lambdas fill the
    // fixture's queues, so the callbacks outlive the channel.
    auto channel = std::make_unique<ChatChannel> (
        scheduler, [this] (auto&, auto&, auto& clientId, auto cb) { posts.emplace_back (clientId, std::move (cb)); },
        [this] (auto&, auto& after, auto cb) { lists.emplace_back (after, std::move (cb)); });
    channel->open ("room1", "me");
    channel->send ("x");
    channel->close();
    // Both requests were made before close(), so their answers must neither refill the entries nor
    // leave the channel loading.
    answerList (std::vector<ChatMessage> { message ("m1", "u2", "old") });
    answerPost (message ("m2", "me", "x"));
    EXPECT_TRUE (channel->entries.empty());
    EXPECT_FALSE (channel->historyLoading);

    channel->open ("room1", "me");
    channel->send ("y");
    channel.reset();
    // These callbacks run when the channel no longer exists, so they have to find that out without
    // touching it. Both a success and an error answer are tried.
    answerList (std::vector<ChatMessage> { message ("m1", "u2", "late") });
    answerPost (errorWith (ErrorCode::network));
    EXPECT_TRUE (lists.empty() && posts.empty());
}

TEST_F (ChatFixture, EchoBeforePostAnswerKeepsTheMessageSent)
{
    openWithHistory();
    chat.send ("hello");
    const auto clientId = chat.entries.back().clientId;

    // The service's push of the user's own message overtakes the post answer. The client id ties
    // it to the waiting entry, which is confirmed in place.
    chat.messageReceived (message ("m1", "me", "hello", clientId));
    EXPECT_EQ (chat.entries.back().state, ChatChannel::Sent);
    EXPECT_EQ (chat.entries.back().id, "m1");
    // The echo changes the state but does not fire messageSent; that waits for the post answer
    // below, so the listener hears of it once.
    EXPECT_TRUE (counter.sent.empty());

    answerPost (message ("m1", "me", "hello", clientId));
    ASSERT_EQ (counter.sent.size(), 1u);

    chat.send ("second");
    chat.messageReceived (message ("m2", "me", "second", chat.entries.back().clientId));
    // The echo already proved that the message reached the service, so a network error on the post
    // must not turn the entry into a failed one.
    answerPost (errorWith (ErrorCode::network));
    EXPECT_EQ (chat.entries.back().state, ChatChannel::Sent);
    EXPECT_TRUE (counter.failed.empty());
}

TEST_F (ChatFixture, FailureReasonsAndRetry)
{
    struct Case
    {
        ErrorCode code;
        int reason;
    };
    const Case cases[] = {
        { ErrorCode::invalidRequest, ChatChannel::Refused }, { ErrorCode::forbidden, ChatChannel::Refused },
        { ErrorCode::rateLimited, ChatChannel::RateLimited }, { ErrorCode::notInRoom, ChatChannel::NotInRoom },
        { ErrorCode::suspended, ChatChannel::Suspended },     { ErrorCode::timeout, ChatChannel::OtherFailure },
    };
    openWithHistory();
    for (const auto& c : cases)
    {
        chat.send ("x");
        // Every error carries a wait of 12, yet only the rate-limited entry may keep it; the other
        // reasons must show 0.
        answerPost (errorWith (c.code, 12));
        EXPECT_EQ (chat.entries.back().state, ChatChannel::Failed);
        EXPECT_EQ (chat.entries.back().failReason, c.reason);
        EXPECT_EQ (chat.entries.back().retryAfterSeconds, c.reason == ChatChannel::RateLimited ? 12 : 0);
    }

    // The entry left over from the last case failed with a timeout. Retrying it puts the same
    // entry back to Sending and queues one new post, the earlier ones having all been answered.
    const auto clientId = chat.entries.back().clientId;
    chat.retry (clientId);
    EXPECT_EQ (chat.entries.back().state, ChatChannel::Sending);
    EXPECT_EQ (posts.size(), 1u);
    chat.retry (clientId); // still sending: nothing
    EXPECT_EQ (posts.size(), 1u);
}

TEST_F (ChatFixture, RealtimeMessagesAreFiltered)
{
    openWithHistory ({ message ("m1", "u2", "old") });
    const auto before = chat.entries.size();
    // The id alone decides what is a duplicate: m1 is dropped although its text differs from the
    // one in the history.
    chat.messageReceived (message ("m1", "u2", "again"));
    chat.messageReceived (message ("m9", "u2", "elsewhere", {}, "room2"));
    // A message that names no room is dropped as well, not taken to belong to the open one.
    chat.messageReceived (message ("m10", "u2", "no room", {}, ""));
    EXPECT_EQ (chat.entries.size(), before);

    chat.messageReceived (message ("m2", "u2", "new"));
    EXPECT_EQ (chat.unread, 1);
    // One report in total shows that neither the history message nor the three dropped ones
    // reached messageAdded.
    ASSERT_EQ (counter.added.size(), 1u);
    EXPECT_EQ (counter.added[0].kind, ChatChannel::Other);
}

TEST_F (ChatFixture, AnEntryCarriesTheDisplayNameOfItsSender)
{
    struct Case
    {
        const char* what;
        // A missing nickname and an empty one are different values here, but both must fall back
        // to the username.
        std::optional<juce::String> nickname;
        juce::String username, shown;
    };
    const Case cases[] = {
        { "nickname", juce::String ("Nick"), "user", "Nick" },
        { "empty nickname", juce::String(), "user", "user" },
        { "no nickname", std::nullopt, "user", "user" },
        { "no name at all", std::nullopt, {}, {} },
    };
    openWithHistory();
    int n = 0;
    for (const auto& c : cases)
    {
        // Each case needs its own id, because a repeated one would be dropped as a duplicate and
        // back() would still show the previous entry.
        auto m = message ("m" + juce::String (++n), "u2", "hi");
        m.sender.nickname = c.nickname;
        m.sender.username = c.username;
        chat.messageReceived (m);
        EXPECT_EQ (chat.entries.back().displayName, c.shown) << c.what;
    }
}

// A received text longer than a message may be sent is cut at a character, "…" at its end,
// whether it comes through the realtime channel or the history.
TEST_F (ChatFixture, ReceivedTextsLongerThanTheSendingLimitAreCutAtACharacter)
{
    const auto ellipsis = juce::String::fromUTF8 ("…");
    const auto atLimit = juce::String::repeatedString (juce::String::fromUTF8 ("가"), 333) + "a"; // 1000 bytes: kept whole
    // One byte over the limit. The ellipsis takes 3 bytes, so 997 remain for text: 332 syllables
    // fill 996, and the result is 999 bytes long.
    const auto over = atLimit + "b";
    const auto huge = juce::String::repeatedString (juce::String::fromUTF8 ("가0123456789abc"), 1 << 16); // 1 MiB
    openWithHistory ({ message ("h1", "u2", over) });
    chat.messageReceived (message ("m1", "u2", atLimit));
    chat.messageReceived (message ("m2", "u2", huge));

    // Looks entries up by id because the joined marker stands between the history message and the
    // pushed ones.
    const auto textOf = [this] (const char* id)
    {
        for (const auto& e : chat.entries)
            if (e.id == id)
                return e.text;
        return juce::String();
    };
    EXPECT_EQ (textOf ("m1"), atLimit);
    for (const auto& [id, sent] : { std::pair { "h1", over }, std::pair { "m2", huge } })
    {
        const auto text = textOf (id);
        EXPECT_TRUE (text.endsWith (ellipsis)) << id;
        EXPECT_LE (text.getNumBytesAsUTF8(), (size_t) ChatChannel::maxMessageBytes) << id;
        // The lower bound keeps the cut from throwing away more than it needs: the result must be
        // longer than 984 bytes.
        EXPECT_GT (text.getNumBytesAsUTF8(), (size_t) ChatChannel::maxMessageBytes - 16) << id;
        // Without its ellipsis, the text must be an unchanged beginning of what was sent.
        const auto kept = text.dropLastCharacters (1);
        EXPECT_TRUE (sent.startsWith (kept)) << id;
        EXPECT_TRUE (ravu::core::text::isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8())) << id;
    }
    // The listener gets the shortened text too, not the megabyte that arrived.
    EXPECT_EQ (counter.added.back().text, textOf ("m2"));
}

// A cut in an emoji joined with U+200D leaves no joiner before the "…": one would make the "…"
// part of the emoji, drawn as one picture, where it is not seen.
TEST_F (ChatFixture, AReceivedTextCutInAJoinedEmojiShowsItsEllipsis)
{
    const auto family = juce::String::fromUTF8 ("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    openWithHistory ({});
    // 997 bytes fit before the "…": these leads put the cut at each place of the family's 18 bytes.
    for (int lead = 979; lead <= 997; ++lead)
    {
        const auto sent = juce::String::repeatedString ("a", lead) + juce::String::repeatedString (family, 4);
        chat.messageReceived (message ("m" + juce::String (lead), "u2", sent));
        const auto text = chat.entries.back().text;
        ASSERT_TRUE (text.endsWith (juce::String::fromUTF8 ("…"))) << lead;
        const auto kept = text.dropLastCharacters (1);
        EXPECT_TRUE (sent.startsWith (kept)) << lead;
        EXPECT_FALSE (kept.endsWithChar (0x200D)) << lead;
    }
}

TEST_F (ChatFixture, HistoryMarkers)
{
    // The edges of the marker rule: an empty history gets no marker, 49 messages get only the
    // joined marker at the end, and 50 also get the older-history marker in front, which makes 52
    // entries.
    for (int count : { 0, 49, 50 })
    {
        std::vector<ChatMessage> history;
        for (int i = 0; i < count; ++i)
            history.push_back (message ("h" + juce::String (i), "u2", "t"));

        counter.added.clear();
        // Reopens the same channel in each round, so the exact sizes below also show that the
        // entries of the round before are gone.
        openWithHistory (history);
        EXPECT_TRUE (chat.historyLoaded);
        EXPECT_TRUE (counter.added.empty());
        EXPECT_EQ (chat.unread, 0);
        if (count == 0)
        {
            EXPECT_TRUE (chat.entries.empty());
            continue;
        }

        const bool older = count >= 50;
        ASSERT_EQ (chat.entries.size(), (size_t) count + 1 + (older ? 1 : 0));
        EXPECT_EQ (chat.entries.front().kind, older ? ChatChannel::OlderHistoryMarker : ChatChannel::Other);
        EXPECT_EQ (chat.entries.back().kind, ChatChannel::JoinedMarker);
    }
}

TEST_F (ChatFixture, CatchUpMergesAfterTheNewestIdAndQueuesOnce)
{
    openWithHistory ({ message ("m1", "u2", "a") });
    // The notice becomes the last entry but is no message of the service, so the catch-up must
    // look past it and the joined marker to find m1.
    chat.addNotice (juce::String::fromUTF8 ("민수님이 입장했어요"), "u3");

    // The first call sends a request; the other two come while it is under way and collapse into
    // one that waits for its answer.
    chat.refresh();
    chat.refresh();
    chat.refresh();
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].first, "m1");

    counter.added.clear();
    // The answer repeats m1, which is dropped. m2 counts as a live message: it is reported, raises
    // unread and is not flagged as history.
    answerList (std::vector<ChatMessage> { message ("m1", "u2", "a"), message ("m2", "u2", "b") });
    EXPECT_EQ (chat.entries.back().id, "m2"); // after the notice and the marker
    EXPECT_EQ (chat.unread, 1);
    ASSERT_EQ (counter.added.size(), 1u);
    EXPECT_FALSE (counter.added[0].fromHistory);
    ASSERT_EQ (lists.size(), 1u); // the one queued catch-up
    EXPECT_EQ (lists[0].first, "m2");
    answerList (errorWith (ErrorCode::network));
    // The failure queues nothing at once, because the next try waits for the scheduler, which this
    // test does not advance.
    EXPECT_TRUE (lists.empty());
}

// While the realtime channel is down, another member's message reaches the service before the
// user's own, which the post answer confirms; the catch-up after the reconnect still brings it.
TEST_F (ChatFixture, CatchUpAfterADropBringsWhatCameBeforeAnOwnMessageSentMeanwhile)
{
    std::vector<ChatMessage> service { message ("m1", "u2", "before") };
    // Plays the service: it answers with what follows the requested id, or with everything if that
    // id is unknown, as the empty one of the first load is.
    auto serve = [&]
    {
        const auto after = lists.front().first;
        auto from = std::find_if (service.begin(), service.end(), [&] (auto& m) { return m.id == after; });
        answerList (std::vector<ChatMessage> (from == service.end() ? service.begin() : from + 1, service.end()));
    };
    chat.open ("room1", "me");
    serve();

    service.push_back (message ("m2", "u2", "during"));
    chat.send ("mine");
    const auto clientId = chat.entries.back().clientId;
    service.push_back (message ("m3", "me", "mine", clientId));
    // The newest id the channel holds is now m3. A catch-up that asked after m3 would never bring
    // m2.
    answerPost (service.back());

    chat.refresh();
    serve();
    // m2 arrives last but takes its place before m3, in the order of the service. Only m2 is
    // unread: m1 was history and m3 is the user's own.
    EXPECT_EQ (confirmedTexts(), (std::vector<juce::String> { "before", "during", "mine" }));
    EXPECT_EQ (chat.unread, 1);
}

// The catch-up after a reconnect fails while the service recovers, and a message is pushed
// before it is tried again: the next try still asks from where the gap began.
TEST_F (ChatFixture, AFailedCatchUpIsTriedAgainFromWhereTheGapBegan)
{
    openWithHistory ({ message ("m1", "u2", "before") });
    chat.refresh();
    answerList (errorWith (ErrorCode::internal));
    // The push makes m3 the newest id while m2 is still missing, so the retry must remember m1 as
    // its start.
    chat.messageReceived (message ("m3", "u2", "after"));

    scheduler.advance (ChatChannel::catchUpRetryMs);
    ASSERT_EQ (lists.size(), 1u);
    EXPECT_EQ (lists[0].first, "m1");
    answerList (std::vector<ChatMessage> { message ("m2", "u2", "during"), message ("m3", "u2", "after") });
    EXPECT_EQ (confirmedTexts(), (std::vector<juce::String> { "before", "during", "after" }));
    // m3 came by push and again in the list but counts once, so the unread ones are m2 and m3.
    EXPECT_EQ (chat.unread, 2);

    scheduler.advance (10 * ChatChannel::catchUpRetryMs);
    EXPECT_TRUE (lists.empty()) << "a catch-up that succeeded is not tried again";
}

TEST_F (ChatFixture, ReopenDropsTheOldAnswer)
{
    chat.open ("room1", "me");
    // Both requests name the same room, so the room id cannot tell the stale answer from the
    // current one.
    chat.open ("room1", "me");
    ASSERT_EQ (lists.size(), 2u);
    answerList (std::vector<ChatMessage> { message ("old", "u2", "x") });
    EXPECT_TRUE (chat.entries.empty());
    // The stale answer must not end the loading either, since the second request is still open.
    EXPECT_TRUE (chat.historyLoading);
    answerList (std::vector<ChatMessage> { message ("new", "u2", "y") });
    EXPECT_EQ (chat.entries.front().id, "new");
}

TEST_F (ChatFixture, FailedFirstLoadIsRetriedByRefresh)
{
    chat.open ("room1", "me");
    answerList (errorWith (ErrorCode::network));
    EXPECT_FALSE (chat.historyLoaded);
    chat.refresh();
    ASSERT_EQ (lists.size(), 1u);
    // No message is held to continue from, so refresh repeats the first load with an empty id.
    EXPECT_EQ (lists[0].first, "");
}
