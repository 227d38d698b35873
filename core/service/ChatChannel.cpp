/*
 * Keeps the chat of one open room as an ordered list of entries, filled by own messages, realtime
 * messages and lists fetched from the service. An own message appears at once and is later
 * confirmed, by its client id, through the post's answer, the realtime echo or a fetched list.
 * Message ids already held keep repeats out. After a gap, refresh fetches what follows streamedId
 * and merge puts it in its place. Opening or closing a room changes the generation, so late
 * answers for the earlier room are dropped. Listeners hear of each change on the message thread.
 */
#include "core/service/ChatChannel.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/model/DisplayName.h"

namespace ravu::core
{
namespace
{
// The pair "\r\n" must be replaced first: "a\r\nb" becomes "a\nb", while the other order would
// give two line breaks.
juce::String normaliseText (const juce::String& text)
{
    return text::trim (text.replace ("\r\n", "\n").replace ("\r", "\n"));
}

// Takes the first 16 of the UUID's 32 hex digits.
juce::String newClientId()
{
    return juce::Uuid().toString().substring (0, 16);
}

// Codes without a case of their own, including ones added later, end as OtherFailure.
ChatChannel::FailReason failReasonFor (const ApiError& error)
{
    switch (error.code)
    {
        case ErrorCode::invalidRequest:
        case ErrorCode::forbidden: return ChatChannel::Refused;
        case ErrorCode::rateLimited: return ChatChannel::RateLimited;
        case ErrorCode::notInRoom: return ChatChannel::NotInRoom;
        case ErrorCode::suspended: return ChatChannel::Suspended;
        default: return ChatChannel::OtherFailure;
    }
}

/** The service confirmed an own message under this id. */
void confirm (ChatChannel::Entry& entry, const juce::String& id)
{
    entry.id = id;
    entry.state = ChatChannel::Sent;
    entry.failReason = ChatChannel::NoFailure;
}

/** A callback that runs only while the channel lives and is still in the same generation. */
template <typename Fn>
auto guarded (const Liveness& alive, const int& generation, Fn fn)
{
    // The generation is held by reference to see its present value, and asked is its value at the
    // time of the request: asked at 4, then a room change to 5, and the answer is dropped. The
    // token must be tested first, since the reference points into the channel.
    return [token = alive.token(), &generation, asked = generation, fn = std::move (fn)] (auto result) mutable
    {
        if (! token.alive() || generation != asked)
            return;
        fn (std::move (result));
    };
}

/** A received text no longer than a message may be sent: a longer one (the realtime channel
    carries megabytes) is cut at a character and ends in "…", so it cannot hold the chat's layout. */
juce::String withinSendingLimit (const juce::String& text)
{
    const auto limit = (size_t) ChatChannel::maxMessageBytes;
    if (text.getNumBytesAsUTF8() <= limit)
        return text;

    const auto ellipsis = text::utf8 ("…");
    // The "…" takes 3 bytes in UTF-8, so the cut text and its ending stay within the limit
    // together.
    const auto room = limit - ellipsis.getNumBytesAsUTF8();
    const auto start = text.getCharPointer();
    auto end = start;
    // Stops before the character that would pass the room: with 5 bytes left and characters of 3
    // bytes, the second would make 6, so only one is kept.
    for (size_t bytes = 0; ! end.isEmpty(); ++end)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*end);
        if (bytes > room)
            break;
    }
    // A joiner at the cut would join the "…" to the emoji before it, drawn as one picture.
    for (auto previous = end; end > start && *--previous == 0x200D;)
        end = previous;
    return juce::String (start, end) + ellipsis;
}
} // namespace

ChatChannel::ChatChannel (Scheduler& s, PostFunction p, ListFunction l)
    : scheduler (s), post (std::move (p)), list (std::move (l))
{
}

void ChatChannel::open (const juce::String& room, const juce::String& ownUser)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Must change before anything is fetched, so that the new request carries the new generation
    // and older answers no longer match.
    ++generation;
    roomId = room;
    ownUserId = ownUser;
    entries.clear();
    ids.clear();
    streamedId = {};
    catchUpOwed = false;
    unread = 0;
    historyLoaded = catchUpLoading = catchUpAgain = false;
    fetchHistory (true);
    changed();
}

void ChatChannel::close()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    ++generation;
    roomId = {};
    entries.clear();
    ids.clear();
    streamedId = {};
    catchUpOwed = false;
    unread = 0;
    // The answers that would clear the loading flags are dropped from now on, so they are cleared
    // here.
    historyLoading = historyLoaded = catchUpLoading = catchUpAgain = false;
    changed();
}

// A refused text leaves the list untouched. Length is checked after line breaks and edges are
// tidied, in UTF-8 bytes: 100 Hangul syllables count as 300.
ChatChannel::SendVerdict ChatChannel::send (const juce::String& raw)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto text = normaliseText (raw);
    if (text.isEmpty())
        return Empty;
    if (text.getNumBytesAsUTF8() > (size_t) maxMessageBytes)
        return TooLong;
    if (roomId.isEmpty())
        return NoRoom;

    Entry entry;
    entry.kind = Own;
    entry.clientId = newClientId();
    entry.userId = ownUserId;
    entry.text = text;
    entry.time = scheduler.now();
    entry.state = Sending;
    entries.push_back (entry);

    // Listeners get the local copy, because one that adds an entry could move those in the vector.
    listeners.call ([&] (Listener& l) { l.messageAdded (entry); });
    sendPending (entry.clientId);
    changed();
    return Accepted;
}

// Only a failed entry is sent again, so a second click while it is Sending does nothing. It keeps
// its client id and its place.
void ChatChannel::retry (const juce::String& clientId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto* entry = pendingEntry (clientId);
    if (entry == nullptr || entry->state != Failed)
        return;

    sendPending (clientId);
    changed();
}

void ChatChannel::sendPending (const juce::String& clientId)
{
    auto* entry = pendingEntry (clientId);
    if (entry == nullptr)
        return;

    entry->state = Sending;
    entry->failReason = NoFailure;
    entry->retryAfterSeconds = 0;
    if (post)
        post (roomId, entry->text, clientId,
              guarded (alive, generation, [this, clientId] (Result<ChatMessage> r) { postAnswered (clientId, std::move (r)); }));
}

void ChatChannel::postAnswered (const juce::String& clientId, Result<ChatMessage> result)
{
    auto* found = pendingEntry (clientId);
    if (found == nullptr)
        return;

    auto& entry = *found;
    if (result.ok())
    {
        // An echo that arrived first already gave the entry its id.
        const bool takeId = entry.id.isEmpty() && indexOfId (result.value->id) < 0;
        // The entry takes the answer's id only if it has none and no other entry holds that id.
        confirm (entry, takeId ? result.value->id : entry.id);
        remember (entry.id);
        const auto copy = entry;
        listeners.call ([&] (Listener& l) { l.messageSent (copy); });
        changed();
        return;
    }

    // The echo already proved that the message arrived, so a late failure of the request does not
    // undo it.
    if (entry.state == Sent)
        return;

    entry.failReason = failReasonFor (result.error);
    if (entry.failReason == RateLimited)
        entry.retryAfterSeconds = result.error.retryAfterSeconds;
    entry.state = Failed;
    const auto copy = entry;
    listeners.call ([&] (Listener& l) { l.sendFailed (copy, result.error); });
    changed();
}

void ChatChannel::messageReceived (const ChatMessage& message)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (roomId.isEmpty() || message.roomId != roomId)
        return;
    // While a catch-up is owed the mark stays put: with m5 as the mark, m6 and m7 missed and m8
    // arriving now, moving it to m8 would make the next request skip the gap.
    if (message.id.isNotEmpty() && ! catchUpOwed)
        streamedId = message.id;
    if (indexOfId (message.id) >= 0)
        return;

    // The sender is checked too, so another user's message cannot confirm an own entry. An own
    // message without a waiting entry is added below as a new one.
    if (auto* pending = message.sender.id == ownUserId ? pendingEntry (message.clientId) : nullptr)
    {
        confirm (*pending, message.id);
        remember (message.id);
        changed();
        return;
    }

    entries.push_back (makeEntry (message, false));
    remember (message.id);
    added (entries.back());
    changed();
}

// A local line that is never posted. It has no id and does not raise the unread count.
void ChatChannel::addNotice (const juce::String& text, const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    Entry entry;
    entry.kind = Notice;
    entry.userId = userId;
    entry.text = text;
    entry.time = scheduler.now();
    entries.push_back (entry);
    listeners.call ([&] (Listener& l) { l.messageAdded (entry); });
    changed();
}

void ChatChannel::refresh()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (roomId.isEmpty())
        return;

    // Calls made during a running catch-up leave one flag, so however many there are, a single
    // further request follows.
    if (historyLoaded)
    {
        if (catchUpLoading)
            catchUpAgain = true;
        else
            fetchHistory (false);
    }
    else if (! historyLoading)
    {
        fetchHistory (true);
    }
}

void ChatChannel::fetchHistory (bool fromStart)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! list || roomId.isEmpty())
        return;

    // Also handed to the answer, since merge needs the place that was asked from, and streamedId
    // may differ by then.
    const auto afterId = fromStart ? juce::String() : streamedId;

    (fromStart ? historyLoading : catchUpLoading) = true;
    if (! fromStart)
        catchUpOwed = true;
    list (roomId, afterId,
          guarded (alive, generation, [this, fromStart, afterId] (Result<std::vector<ChatMessage>> r)
                   { listAnswered (fromStart, afterId, std::move (r)); }));
}

void ChatChannel::listAnswered (bool fromStart, const juce::String& afterId, Result<std::vector<ChatMessage>> result)
{
    if (fromStart)
    {
        historyLoading = false;
        if (! result.ok())
        {
            changed();
            return;
        }

        historyLoaded = true;
        if (merge (*result.value, {}, true) > 0)
        {
            size_t at = 0;
            // Looks from the end for the last history entry, so the marker lands above messages
            // that came in live during loading: h1, h2, live puts it at index 2.
            for (size_t i = entries.size(); i-- > 0;)
                if (entries[i].fromHistory)
                {
                    at = i + 1;
                    break;
                }

            Entry joined;
            joined.kind = JoinedMarker;
            joined.time = scheduler.now();
            entries.insert (entries.begin() + (std::ptrdiff_t) at, joined);

            // Counts what the service returned, not what was inserted. This marker goes in second
            // because inserting at the front would shift the position found above.
            if ((int) result.value->size() >= olderHistoryThreshold)
            {
                Entry older;
                older.kind = OlderHistoryMarker;
                entries.insert (entries.begin(), older);
            }
        }
        changed();
        return;
    }

    catchUpLoading = false;
    if (result.ok())
    {
        catchUpOwed = false;
        merge (*result.value, afterId, false);
        changed();
    }
    // A request that was waiting goes out at once, even after a failure, and then takes the place
    // of the delayed retry.
    if (catchUpAgain)
    {
        catchUpAgain = false;
        fetchHistory (false);
    }
    else if (! result.ok())
    {
        // Messages missed while the realtime channel was down come only with a catch-up.
        scheduler.schedule (catchUpRetryMs, [token = alive.token(), asked = generation, this]
        {
            if (token.alive() && generation == asked)
                refresh();
        });
    }
}

int ChatChannel::merge (const std::vector<ChatMessage>& messages, const juce::String& anchorId, bool asHistory)
{
    // New messages go right after the anchor. With m5 and a live m8 held and m5 as anchor, the
    // answer m6, m7, m8 fills indexes 1 and 2, and m8 is recognised.
    const int anchor = indexOfId (anchorId);
    size_t cursor = anchor < 0 ? 0 : (size_t) anchor + 1;
    int inserted = 0;

    for (const auto& message : messages)
    {
        if (message.roomId.isNotEmpty() && message.roomId != roomId)
            continue;
        if (message.id.isNotEmpty())
            streamedId = message.id;

        if (const int existing = indexOfId (message.id); existing >= 0)
        {
            cursor = std::max (cursor, (size_t) existing + 1);
            continue;
        }

        if (message.sender.id == ownUserId)
        {
            const int pending = indexOfPending (message.clientId);
            if (pending >= 0 && entries[(size_t) pending].id.isEmpty())
            {
                confirm (entries[(size_t) pending], message.id);
                remember (message.id);
                cursor = std::max (cursor, (size_t) pending + 1);
                continue;
            }
        }

        // Catch-up messages go below notices, markers and unconfirmed own messages at this point;
        // history goes above them.
        if (! asHistory)
            while (cursor < entries.size() && entries[cursor].id.isEmpty())
                ++cursor;

        entries.insert (entries.begin() + (std::ptrdiff_t) cursor, makeEntry (message, asHistory));
        remember (message.id);
        // Only catch-up messages are announced and counted as unread; history is not.
        if (! asHistory)
            added (entries[cursor]);
        ++cursor;
        ++inserted;
    }

    return inserted;
}

ChatChannel::Entry ChatChannel::makeEntry (const ChatMessage& message, bool fromHistory) const
{
    Entry entry;
    entry.kind = message.sender.id == ownUserId ? Own : Other;
    entry.id = message.id;
    entry.clientId = message.clientId;
    entry.userId = message.sender.id;
    entry.text = withinSendingLimit (message.text);
    // Without a readable sending time the entry gets the present one.
    if (int64_t sent = 0; parseIsoTime (message.sentAt, sent))
        entry.time = sent;
    else
        entry.time = scheduler.now();
    entry.state = entry.kind == Own ? Sent : None;
    entry.fromHistory = fromHistory;
    entry.part = message.sender.part.value_or (juce::String());
    entry.displayName = displayName (message.sender);
    return entry;
}

// Has to follow each id given to an entry, because indexOfId treats an id not in this set as
// unknown.
void ChatChannel::remember (const juce::String& id)
{
    if (id.isNotEmpty())
        ids.insert (id);
}

int ChatChannel::indexOfId (const juce::String& id) const
{
    // Asked for every message that arrives: an unknown id is answered without a scan.
    if (id.isEmpty() || ids.count (id) == 0)
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id)
            return (int) i;
    return -1;
}

// Matches own entries in every state, confirmed ones included, so callers check the state or id
// themselves.
int ChatChannel::indexOfPending (const juce::String& clientId) const
{
    if (clientId.isEmpty())
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == Own && entries[i].clientId == clientId)
            return (int) i;
    return -1;
}

// The pointer is good only until entries grows or is cleared.
ChatChannel::Entry* ChatChannel::pendingEntry (const juce::String& clientId)
{
    const int index = indexOfPending (clientId);
    return index < 0 ? nullptr : &entries[(size_t) index];
}

void ChatChannel::added (const Entry& entry)
{
    if (entry.kind == Other)
        ++unread;
    // The reference may point into entries, which a listener could change, so a copy is passed on.
    const auto copy = entry;
    listeners.call ([&] (Listener& l) { l.messageAdded (copy); });
}

void ChatChannel::changed()
{
    listeners.call ([] (Listener& l) { l.chatChanged(); });
}

} // namespace ravu::core
