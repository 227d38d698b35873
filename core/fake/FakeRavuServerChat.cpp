/*
 * Serves room chat and the sanction, notice and terms routes from in-memory state, and feeds
 * simulated messages into the same chat. A request enters through handleChatAndModerationRoutes,
 * which answers it or returns nullopt when the route is not one of its own. A posted message
 * continues to postMessage, whose checks run in a fixed order before postChatMessage stores it in
 * chatByRoom and publishes it. Simulated messages join at postChatMessage and so skip the rate
 * limits, while addSeedChat writes past history without publishing.
 */
#include "core/fake/FakeRavuServer.h"
#include "core/base/ThreadCheck.h"
#include "core/fake/FakeRequestCall.h"

#include "core/base/IsoTime.h"
#include "core/base/Json.h"
#include "core/base/Text.h"

namespace ravu::core
{

namespace
{
juce::String wholeSecondTime (int64_t ms)
{
    // The double remainder rounds down on both sides of zero: 12345 gives 12000, and -1 gives
    // -1000, where a plain % would leave a negative remainder and round up to 0.
    return formatIsoTime (ms - ((ms % 1000) + 1000) % 1000);
}

/** A wait in whole seconds from a millisecond formula, never below one second. */
int waitSeconds (int64_t numerator)
{
    // Callers add 999 to the time left so that this division rounds up: 3800 ms left arrives as
    // 4799 and gives 4 seconds.
    return static_cast<int> (std::max<int64_t> (1, numerator / 1000));
}
} // namespace

juce::StringArray FakeRavuServer::otherMembers (const RoomRecord& r, const juce::String& userId)
{
    juce::StringArray others;
    for (const auto& m : r.members)
        if (m.user != userId)
            others.add (m.user);
    return others;
}

// Writes the cleaned text to the out parameter even when it returns false, so callers must look at
// the result first. The 1000-character limit applies after trimming.
bool FakeRavuServer::normalizeChatText (const juce::String& input, juce::String& normalized)
{
    // The "\r\n" pairs must go first. Replacing single "\r" first would turn each pair into two
    // line breaks.
    normalized = text::trim (input.replace ("\r\n", "\n").replace ("\r", "\n"));
    if (normalized.isEmpty() || normalized.length() > 1000)
        return false;

    // Tab and newline are the sole control characters let through. The gaps between the ranges
    // shut out 0x7f to 0x9f and the Unicode line and paragraph separators, 0x2028 and 0x2029.
    for (auto c : normalized)
        if (! (c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0x2027) || c >= 0x202a))
            return false;

    return true;
}

bool FakeRavuServer::isValidClientId (const juce::String& t)
{
    return t.isNotEmpty() && t.length() <= 64
           && t.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:");
}

// Checks neither text, membership nor duplicates, so callers do that first. The message is stored
// before it is published, and the sender gets the event too, being one of the members. If the room
// does not exist, the message is still stored but nobody is told.
ChatMessage FakeRavuServer::postChatMessage (const juce::String& roomId, const juce::String& senderId, const juce::String& text,
                                             const juce::String& clientId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const ChatMessage message { newId ("m_"), roomId, userPublic (senderId), text, wholeSecondTime (scheduler.now()), clientId };
    chatByRoom[roomId].push_back (message);

    if (const auto* r = room (roomId))
        for (const auto& m : r->members)
            publish (m.user, "chat.message", toJson (message));

    return message;
}

// A nullopt result means that no route here matched the method and path. Refusals are real
// answers, not nullopt.
std::optional<HttpResponse> FakeRavuServer::handleChatAndModerationRoutes (Call& call)
{
    const auto& seg = call.segments;
    if (seg.size() == 3 && seg[0] == "rooms" && seg[2] == "messages")
    {
        const auto* r = room (seg[1]);
        const bool member = r != nullptr && isMember (*r, call.user);

        if (call.method == "POST")
            return postMessage (call, seg[1]);

        if (call.method != "GET")
            return std::nullopt;

        const auto after = call.query.count ("after") > 0 ? call.query.at ("after") : juce::String();
        if (after.isNotEmpty() && ! after.startsWith ("m_"))
            return errorResponse (ErrorCode::invalidRequest, {}, "after");
        if (! member)
            return errorResponse (ErrorCode::notInRoom);

        // An "after" id that is not in the history leaves start at 0, the same as giving none. The
        // reply holds the newest 50, not the next 50: with 120 messages and "after" naming the
        // 10th, start moves from 10 to 70.
        const auto& history = chatByRoom[seg[1]];
        size_t start = 0;
        if (after.isNotEmpty())
            for (size_t i = 0; i < history.size(); ++i)
                if (history[i].id == after)
                    start = i + 1;
        if (history.size() - start > 50)
            start = history.size() - 50;

        juce::Array<juce::var> list;
        for (auto i = start; i < history.size(); ++i)
            list.add (toJson (history[i]));
        return answer (200, jsonObject ({ { "messages", list } }));
    }

    if (call.method == "POST" && call.path == "reports")
        return report (call);

    if (call.method == "GET" && call.path == "me/sanctions")
    {
        // Holds pointers into sanctions, which stay valid because nothing is added to that vector
        // before the reply is built. The window is 365 days, and the sort puts the newest first.
        std::vector<const SanctionRecord*> recent;
        for (const auto& s : sanctions)
            if (s.user == call.user && s.createdAt > scheduler.now() - 31536000000LL)
                recent.push_back (&s);
        std::stable_sort (recent.begin(), recent.end(), [] (auto* a, auto* b) { return a->createdAt > b->createdAt; });

        juce::Array<juce::var> list;
        for (const auto* s : recent)
            list.add (toJson (sanctionItemOf (*s, false)));
        return answer (200, jsonObject ({ { "sanctions", list } }));
    }

    if (call.method == "POST" && call.path == "me/sanctions/seen")
    {
        const auto* ids = call.body.getProperty ("ids", {}).getArray();
        if (ids == nullptr || ids->isEmpty() || ids->size() > 100)
            return errorResponse (ErrorCode::invalidRequest, {}, "ids");

        for (const auto& id : *ids)
        {
            if (! id.isString())
                return errorResponse (ErrorCode::invalidRequest, {}, "ids");
            // The user is compared as well as the id, so one account cannot mark another's
            // notices. Ids that match nothing are passed over and the answer is still 204.
            for (auto& n : notices)
                if (n.user == call.user && n.sanction == id.toString())
                    n.seen = true;
        }
        persist();
        return answer (204);
    }

    if (call.method == "POST" && call.path == "me/terms")
    {
        const auto version = call.body.getProperty ("version", {});
        if (! (version.isInt() || version.isInt64() || version.isDouble()) || static_cast<juce::int64> (version) < 1)
            return errorResponse (ErrorCode::invalidRequest, {}, "version");
        if (static_cast<juce::int64> (version) != config.termsVersion)
            return errorResponse (ErrorCode::termsOutdated);

        // An explicit false is refused even for an account that confirmed its age earlier. Leaving
        // the field out is accepted only when ageConfirmed is already set, and nothing is written
        // until these checks pass.
        const auto age = call.body.getProperty ("is_14_or_older", {});
        if (age.isBool() && ! static_cast<bool> (age))
            return errorResponse (ErrorCode::invalidRequest, {}, "is_14_or_older");

        auto& me = accounts[call.user];
        if (! me.ageConfirmed)
        {
            if (! age.isBool())
                return errorResponse (ErrorCode::invalidRequest, {}, "is_14_or_older");
            me.ageConfirmed = true;
        }
        me.termsVersion = config.termsVersion;
        return answer (200, toJson (meOf (me)));
    }

    return std::nullopt;
}

// The order of checks decides which error a client sees: text, client_id, suspension, membership,
// scripted failure, resend, then rate limits. Nothing counts towards the limits until the message
// is accepted.
HttpResponse FakeRavuServer::postMessage (Call& call, const juce::String& roomId)
{
    juce::String text;
    if (! normalizeChatText (call.body.getProperty ("text", {}).toString(), text))
        return errorResponse (ErrorCode::invalidRequest, {}, "text");

    const auto clientId = call.body.getProperty ("client_id", {}).toString();
    if (! isValidClientId (clientId))
        return errorResponse (ErrorCode::invalidRequest, {}, "client_id");

    if (isSuspended (call.user))
        return suspendedResponse (call.user);

    const auto* r = room (roomId);
    if (r == nullptr || ! isMember (*r, call.user))
        return errorResponse (ErrorCode::notInRoom);

    // Each scripted failure uses up one count and answers with status 0 before anything is stored,
    // so sending again with the same client_id can still post the message as new.
    if (chatFailNext > 0)
    {
        --chatFailNext;
        return answer (0);
    }

    // A resend gets the stored message with 200 instead of 201. This comes before the rate limits,
    // so retrying a message that already arrived is neither refused nor counted.
    for (const auto& m : chatByRoom[roomId])
        if (m.sender.id == call.user && m.clientId == clientId)
            return answer (200, toJson (m));

    const auto now = scheduler.now();
    auto& times = chatSendTimes[call.user];
    std::erase_if (times, [&] (int64_t t) { return t <= now - 60000; });

    // Three limits may apply at once and the longest wait wins. Times are appended in clock order,
    // so front() is the oldest. With sends at 0, 1000, 2000, 3000 and 4000 ms, a sixth at 4500
    // gives 1499 / 1000, a wait of 1 second.
    int wait = 0;
    std::vector<int64_t> burst;
    for (auto t : times)
        if (t > now - 5000)
            burst.push_back (t);
    if (burst.size() >= 5)
        wait = std::max (wait, waitSeconds (burst.front() - now + 5999));
    if (times.size() >= 30)
        wait = std::max (wait, waitSeconds (times.front() - now + 60999));

    // The same text may go out twice within 30 seconds of its first sending. With sends at 0 and
    // 10000 ms, a third at 12000 waits 18999 / 1000, or 18 seconds.
    auto& repeat = chatRepeat[call.user];
    if (repeat.text == text && repeat.count >= 2 && now - repeat.at < 30000)
        wait = std::max (wait, waitSeconds (repeat.at - now + 30999));

    if (wait > 0 && chatRateLimit)
    {
        auto refused = errorResponse (ErrorCode::rateLimited);
        refused.retryAfterSeconds = wait;
        return refused;
    }

    times.push_back (now);
    // A repeat raises the count but leaves the start time alone, so the window does not slide.
    // Another text, or the same one 30 seconds later, starts a new run at 1.
    if (repeat.text == text && now - repeat.at < 30000)
        ++repeat.count;
    else
        repeat = { text, 1, now };

    return answer (201, toJson (postChatMessage (roomId, call.user, text, clientId)));
}

// Adds messages from the other members, one minute apart and ending a minute before now; a count
// of 3 gives 3, 2 and 1 minutes ago. Does nothing when the room is unknown or has no one but
// socketUser.
void FakeRavuServer::addSeedChat (const juce::String& roomId, int count)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* r = room (roomId);
    const auto senders = r != nullptr ? otherMembers (*r, socketUser) : juce::StringArray();
    if (count < 1 || senders.isEmpty())
        return;

    static const char* const samples[] = { "오늘 합주 몇 시까지 해요?", "다음 곡은 템포 조금 올려 볼까요", "드럼 소리 잘 들려요",
                                           "브릿지에서 한 번 쉬고 들어가요", "잠깐 물 좀 마시고 올게요", "좋아요 한 번 더 가요" };
    const auto now = scheduler.now();
    auto& history = chatByRoom[roomId];
    for (int i = 0; i < count; ++i)
    {
        auto line = text::utf8 (samples[i % 6]);
        // There are six samples, so from seven messages on they repeat and get a number to tell
        // them apart.
        if (count >= 7)
            line << " (" << (i + 1) << ")";
        history.push_back ({ newId ("m_"), roomId, userPublic (senders[i % senders.size()]), line,
                             wholeSecondTime (std::max<int64_t> (0, now - static_cast<int64_t> (count - i) * 60000)), "seed" + juce::String (i) });
    }
}

// Uses find, as operator[] would add an entry for an unknown room and cannot be called on a const
// map. The result is a copy that later messages do not change.
std::vector<ChatMessage> FakeRavuServer::chatHistoryOf (const juce::String& roomId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auto it = chatByRoom.find (roomId);
    return it != chatByRoom.end() ? it->second : std::vector<ChatMessage> {};
}

// Other members of socketUser's room take turns as sender. Each message gets a fresh client id, so
// none looks like a resend.
void FakeRavuServer::simulateIncomingChat (int count)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* r = roomOf (socketUser);
    const auto senders = r != nullptr ? otherMembers (*r, socketUser) : juce::StringArray();
    if (senders.isEmpty())
        return;

    const auto roomId = r->id;
    for (int i = 0; i < count; ++i)
        postChatMessage (roomId, senders[i % senders.size()], text::utf8 ("지금 보낸 메시지 ") + juce::String (i + 1), newId ("c"));
}

// Holds the sender to the same text, client id, membership and resend rules as postMessage, but
// ignores bad input silently and applies no suspension check or rate limit.
void FakeRavuServer::simulateChatFrom (const juce::String& senderId, const juce::String& input, const juce::String& clientId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* r = roomOf (socketUser);
    juce::String normalized;
    if (r == nullptr || senderId == socketUser || ! isMember (*r, senderId) || ! normalizeChatText (input, normalized)
        || ! isValidClientId (clientId))
        return;

    for (const auto& m : chatHistoryOf (r->id))
        if (m.sender.id == senderId && m.clientId == clientId)
            return;

    postChatMessage (r->id, senderId, normalized, clientId);
}

} // namespace ravu::core
