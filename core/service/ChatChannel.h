#pragma once

#include "core/model/ChatMessage.h"
#include "core/base/Result.h"
#include "core/service/Scheduler.h"
#include "core/base/Liveness.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include <juce_events/juce_events.h>

namespace ravu::core
{

/** The chat of the room the user is in: the room's history, realtime messages, the user's own
    messages while they are sent (matched with the service's echo by client id) and local
    notices, in display order, with an unread count of other people's messages.
    It talks to the service only through the post and list functions its owner gives it.
    Message thread only; the members are read (and `unread` reset) by the screens. */
class ChatChannel
{
public:
    enum Kind { Own = 0, Other = 1, Notice = 2, JoinedMarker = 3, OlderHistoryMarker = 4 };
    enum SendState { None = 0, Sending = 1, Sent = 2, Failed = 3 };
    enum FailReason { NoFailure = 0, OtherFailure = 1, RateLimited = 2, Suspended = 3, NotInRoom = 4, Refused = 5 };
    enum SendVerdict { Accepted = 0, Empty = 1, TooLong = 2, NoRoom = 3 };

    struct Entry
    {
        Kind kind = Own;
        juce::String id;
        juce::String clientId;
        juce::String userId;
        juce::String text;
        int64_t time = 0;
        SendState state = None;
        FailReason failReason = NoFailure;
        int retryAfterSeconds = 0;
        bool fromHistory = false;
        juce::String part;
        juce::String displayName; // the sender's (core::displayName)
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void chatChanged() {}
        virtual void messageAdded (const Entry&) {}
        virtual void messageSent (const Entry&) {}
        virtual void sendFailed (const Entry&, const ApiError&) {}
    };

    using PostFunction = std::function<void (const juce::String& roomId, const juce::String& text,
                                             const juce::String& clientId, std::function<void (Result<ChatMessage>)>)>;
    using ListFunction = std::function<void (const juce::String& roomId, const juce::String& afterId,
                                             std::function<void (Result<std::vector<ChatMessage>>)>)>;

    ChatChannel (Scheduler& scheduler, PostFunction post, ListFunction list);

    void open (const juce::String& roomId, const juce::String& ownUserId);
    void close();
    SendVerdict send (const juce::String& text);
    void retry (const juce::String& clientId);
    void messageReceived (const ChatMessage& message);
    void addNotice (const juce::String& text, const juce::String& userId);
    /** Catches up with the service (after a realtime resync). */
    void refresh();
    void fetchHistory (bool fromStart);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    static constexpr int maxMessageBytes = 1000;
    static constexpr int olderHistoryThreshold = 50;
    static constexpr int catchUpRetryMs = 5000;

    juce::String roomId;
    juce::String ownUserId;
    std::vector<Entry> entries;
    int unread = 0;
    int generation = 0;
    bool historyLoading = false;
    bool historyLoaded = false;
    bool catchUpLoading = false;
    bool catchUpAgain = false;

private:
    Entry makeEntry (const ChatMessage& message, bool fromHistory) const;
    void remember (const juce::String& id);
    int indexOfId (const juce::String& id) const;
    int indexOfPending (const juce::String& clientId) const;
    Entry* pendingEntry (const juce::String& clientId);
    void sendPending (const juce::String& clientId);
    void postAnswered (const juce::String& clientId, Result<ChatMessage> result);
    void listAnswered (bool fromStart, const juce::String& afterId, Result<std::vector<ChatMessage>> result);
    int merge (const std::vector<ChatMessage>& messages, const juce::String& anchorId, bool asHistory);
    void added (const Entry& entry);
    void changed();

    Scheduler& scheduler;
    PostFunction post;
    ListFunction list;
    juce::ListenerList<Listener> listeners;
    std::unordered_set<juce::String> ids; // of the entries
    // The newest message id that a realtime push or a list answer brought, in the service's
    // order: a post answer's id may be newer than messages missed while the channel was down.
    juce::String streamedId;
    // A catch-up was asked for and has not succeeded yet: pushes leave the anchor where the gap is.
    bool catchUpOwed = false;
    Liveness alive;
};

} // namespace ravu::core
