/*
 * Plays the server end of a single realtime socket, with opening, messages and server-side closing
 * delayed through later(). After connect, sendMessage accepts nothing but auth until authenticate
 * succeeds; from then on publish numbers the events for that user and hands them to deliver. Each
 * delayed step captures connectionGeneration and does nothing if it has changed, so leftovers of
 * an old connection cannot reach a new sink. Pongs and errors bypass publish and carry no sequence
 * number.
 */
#include "core/fake/FakeRavuServer.h"

#include "core/base/Json.h"
#include "core/base/ThreadCheck.h"
#include "core/service/Realtime.h"

namespace ravu::core
{

void FakeRavuServer::connect (Sink* newSink)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (socketOpen)
        disconnect();

    sink = newSink;
    // Raising the generation also overtakes an earlier connect that is still waiting to open.
    const int generation = ++connectionGeneration;
    // Whether the outage refuses this attempt is settled now, not when the delay ends.
    const bool refused = scheduler.now() < outageUntil;

    later (options.latencyMs, [this, generation, refused]
    {
        if (generation != connectionGeneration || sink == nullptr)
            return;

        if (refused)
        {
            sink->closed (0);
            return;
        }

        socketOpen = true;
        socketAuthed = false;
        // Numbering restarts with each connection, and publish increments first, so the first
        // event is number 1.
        eventSeq = 0;
        sink->opened();
    });
}

void FakeRavuServer::disconnect()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (socketOpen)
    {
        // Queued deliveries die with the old generation. The sink is dropped without a closed
        // call, since the client asked for this itself.
        ++connectionGeneration;
        socketOpen = false;
        sink = nullptr;
        goOffline();
        subscribedPublicRooms = false;
    }
    else if (sink != nullptr)
    {
        // Here a connect may still be pending; the new generation keeps it from opening later.
        ++connectionGeneration;
        sink = nullptr;
        subscribedPublicRooms = false;
    }
}

void FakeRavuServer::sendMessage (const juce::var& message)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! socketOpen)
        return;

    const auto type = message.getProperty ("type", {}).toString();

    // Before authentication any other message is answered with an error, which also closes the
    // socket.
    if (! socketAuthed)
    {
        if (type == "auth")
            authenticate (message);
        else
            sendError ("unauthorized");
        return;
    }

    if (type == "ping")
        sendRaw (jsonObject ({ { "type", "pong" } }));
    else if (type == "resync")
        sendHello();
    else if ((type == "subscribe" || type == "unsubscribe") && message.getProperty ("topic", {}).toString() == "public_rooms")
        subscribedPublicRooms = type == "subscribe";
}

void FakeRavuServer::authenticate (const juce::var& message)
{
    const auto now = scheduler.now();
    auto token = accessTokens.find (message.getProperty ("access_token", {}).toString());
    if (token == accessTokens.end() || now >= token->second.expiresAt)
        return sendError ("unauthorized");

    auto session = sessions.find (token->second.session);
    // A token is bound to one generation of its session, so it stops working once the session's
    // generation moves on.
    if (session == sessions.end() || session->second.generation != token->second.generation)
        return sendError ("unauthorized");

    auto* acc = account (token->second.user);
    if (acc == nullptr)
        return sendError ("unauthorized");

    if (! acc->emailVerified)
        return sendError ("email_not_verified");

    const auto build = message.getProperty ("build", {});
    // A whole number may arrive as a double, so 12.0 is accepted, while 12.5, text or a missing
    // build is refused.
    const bool integral = build.isInt() || build.isInt64()
                          || (build.isDouble() && static_cast<double> (build) == std::floor (static_cast<double> (build)));
    const auto number = integral ? static_cast<double> (build) : 0.0;
    // Build 0 passes regardless of the minimum. With a minimum of 40, builds 0 and 40 pass and 39
    // is outdated.
    if (! integral || number < 0 || number > 2147483647.0 || (number != 0 && number < config.minBuild))
        return sendError ("client_outdated");

    // User and socketAuthed must be set before sendHello, because publish drops events for an
    // unauthenticated socket.
    socketUser = acc->id;
    socketSession = token->second.session;
    socketAuthed = true;
    subscribedPublicRooms = false;
    acc->online = true;

    applySeedSocial (*acc);
    sendHello();
    scheduleScriptTick();
}

void FakeRavuServer::sendHello()
{
    publish (socketUser, "hello", toJson (homeSnapshotFor (socketUser)));
}

void FakeRavuServer::sendError (const juce::String& code)
{
    sendRaw (jsonObject ({ { "type", "error" }, { "code", code } }));

    const int generation = connectionGeneration;
    // The extra millisecond lets the error message, sent with plain latency, arrive before the
    // close.
    later (options.latencyMs + 1, [this, generation]
    {
        if (generation != connectionGeneration)
            return;

        socketOpen = false;
        if (sink != nullptr)
            sink->closed (1008);
    });
}

void FakeRavuServer::sendRaw (const juce::var& message)
{
    deliver (message);
}

void FakeRavuServer::deliver (const juce::var& message)
{
    const int generation = connectionGeneration;
    later (options.latencyMs, [this, generation, message]
    {
        // The state is checked again on arrival, so a message queued before a close is dropped.
        if (generation == connectionGeneration && socketOpen && sink != nullptr)
            sink->messageReceived (message);
    });
}

void FakeRavuServer::closeSocketLater (int code)
{
    const int generation = connectionGeneration;
    later (options.latencyMs, [this, generation, code]
    {
        if (generation != connectionGeneration || ! socketOpen)
            return;

        socketOpen = false;
        // Raising the generation before the sink is told discards whatever is still queued for
        // this connection.
        ++connectionGeneration;
        goOffline();
        if (sink != nullptr)
            sink->closed (code);
    });
}

void FakeRavuServer::publish (const juce::String& userId, const juce::String& type, const juce::var& data)
{
    // The hook sees events for every user, including those with no socket here.
    if (onEvent)
        onEvent (userId, type, data);

    if (! socketOpen || ! socketAuthed || socketUser.isEmpty() || userId != socketUser || sink == nullptr)
        return;

    // A dropped event returns before eventSeq is raised, so it leaves no gap in the numbers.
    if (dropEvent && dropEvent (type, data))
        return;

    deliver (Realtime::makeEvent (type, ++eventSeq, data));
}

void FakeRavuServer::publishRoomListEntry (const juce::String& type, const RoomRecord& r)
{
    // Only a subscribed user sees list events, and only for public rooms whose host is not blocked
    // in either direction.
    if (r.type == "public" && subscribedPublicRooms && socketUser.isNotEmpty() && ! eitherBlocked (socketUser, r.host))
        publish (socketUser, type, toJson (roomViewFor (r, socketUser)));
}

void FakeRavuServer::publishRoomRemoved (const juce::String& roomId, const juce::String& hostId)
{
    if (subscribedPublicRooms && socketUser.isNotEmpty() && ! eitherBlocked (socketUser, hostId))
        publish (socketUser, "rooms.removed", jsonObject ({ { "room_id", roomId } }));
}

void FakeRavuServer::publishRoomUpdated (const RoomRecord& r, bool alsoList)
{
    // The detail is built separately for each member, since it depends on who is looking.
    for (const auto& m : r.members)
        publish (m.user, "room.updated", toJson (roomDetailFor (r, m.user)));

    if (alsoList)
        publishRoomListEntry ("rooms.updated", r);
}

void FakeRavuServer::publishFriendUpdated (const juce::String& userId)
{
    if (socketUser.isNotEmpty() && areFriends (socketUser, userId))
        publish (socketUser, "friend.updated", toJson (friendEntry (userId, socketUser)));
}

void FakeRavuServer::publishUserChanged (const juce::String& userId)
{
    if (const auto* r = roomOf (userId))
        publishRoomUpdated (*r, true);

    // Each friend gets the entry as seen from their own side; deleted accounts and blocked pairs
    // are passed over.
    for (const auto& other : friendIdsOf (userId))
        if (account (other) != nullptr && ! eitherBlocked (userId, other))
            publish (other, "friend.updated", toJson (friendEntry (userId, other)));
}

} // namespace ravu::core
