/*
 * Carries out the actions on the current room by sending them to the service and writing
 * successful answers back to the store. Each action takes the room id when it is called, and
 * answers are checked against the room that is current when they arrive, since it may have changed
 * meanwhile. As a store listener it also loads the join requests when the user becomes host.
 * Except for declining, callbacks are wrapped in whileAlive because they use this object.
 */
#include "core/app/RoomController.h"
#include "core/base/Liveness.h"
#include "core/base/ThreadCheck.h"

#include <algorithm>

namespace ravu::core
{


RoomController::RoomController (ApiClient& a, AppStore& s) : api (a), store (s)
{
    store.addListener (this);
}

RoomController::~RoomController()
{
    alive.end();
    store.removeListener (this);
}

juce::String RoomController::currentRoomId() const
{
    const auto& room = store.state().currentRoom;
    return room.has_value() ? room->id : juce::String();
}

void RoomController::reportFailure (ErrorCode code)
{
    if (onActionFailed)
        onActionFailed (code);
}

//==============================================================================
void RoomController::updateRoom (const RoomPatch& patch, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto roomId = currentRoomId();
    // Without a current room nothing is sent and the callback is not called; the other actions do
    // the same.
    if (roomId.isEmpty())
        return;

    // `sent` is read as the request goes out. Read inside the callback, it would describe the
    // store at answer time and the check could not notice updates made in between.
    api.updateRoom (roomId, patch, whileAlive<RoomDetail> (alive, [this, roomId, sent = store.currentRoomUpdates(),
                                                                   callback = std::move (callback)] (Result<RoomDetail> r)
    {
        if (r.ok() && isCurrentAsSent (roomId, sent))
            store.setCurrentRoom (*r.value);
        // Called last, because the result is moved away here and the caller should find the store
        // already updated.
        callIfSet (callback, std::move (r));
    }));
}

void RoomController::transferHost (const juce::String& userId, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto roomId = currentRoomId();
    if (roomId.isEmpty())
        return;

    api.transferHost (roomId, userId, whileAlive<RoomDetail> (alive, [this, roomId, sent = store.currentRoomUpdates(),
                                                                      callback = std::move (callback)] (Result<RoomDetail> r)
    {
        if (r.ok() && isCurrentAsSent (roomId, sent))
            store.setCurrentRoom (*r.value);
        else if (! r.ok() && r.error.code == ErrorCode::targetNotInRoom)
            reportFailure (r.error.code);
        callIfSet (callback, std::move (r));
    }));
}

void RoomController::kick (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto roomId = currentRoomId();
    if (roomId.isEmpty())
        return;

    // Success changes nothing in the store here.
    api.kickMember (roomId, userId, whileAlive<Done> (alive, [this, callback = std::move (callback)] (Result<Done> r)
    {
        if (! r.ok() && r.error.code == ErrorCode::targetNotInRoom)
            reportFailure (r.error.code);
        callIfSet (callback, std::move (r));
    }));
}

void RoomController::closeRoom (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto roomId = currentRoomId();
    if (roomId.isEmpty())
        return;

    api.closeRoom (roomId, whileAlive<Done> (alive, [this, roomId, callback = std::move (callback)] (Result<Done> r)
    {
        if (r.ok() && isCurrent (roomId))
        {
            // Set before the room is cleared, so whatever reacts to that change finds the flag
            // already true.
            closedByMe = true;
            store.setCurrentRoom (std::nullopt);
        }
        callIfSet (callback, std::move (r));
    }));
}

void RoomController::acceptJoinRequest (const juce::String& requestId, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto roomId = currentRoomId();
    if (roomId.isEmpty())
        return;

    api.acceptJoinRequest (roomId, requestId,
                           whileAlive<RoomDetail> (alive, [this, roomId, requestId, sent = store.currentRoomUpdates(),
                                                           callback = std::move (callback)] (Result<RoomDetail> r)
    {
        // The answered request leaves the list whenever the room is still current, while the room
        // itself is replaced only under the stricter check.
        if (r.ok() && isCurrent (roomId))
        {
            store.removeJoinRequest (requestId);
            if (isCurrentAsSent (roomId, sent))
                store.setCurrentRoom (*r.value);
        }
        const auto code = r.error.code;
        // requestUnavailable both removes the request and is reported, notFound removes it
        // silently, and roomFull is reported but keeps the request in the list.
        if (! r.ok() && (code == ErrorCode::requestUnavailable || code == ErrorCode::notFound))
            store.removeJoinRequest (requestId);
        if (! r.ok() && (code == ErrorCode::requestUnavailable || code == ErrorCode::roomFull))
            reportFailure (code);
        callIfSet (callback, std::move (r));
    }));
}

void RoomController::declineJoinRequest (const juce::String& requestId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto roomId = currentRoomId();
    if (roomId.isEmpty())
        return;

    // The caller's id may go with the store's change (a list row's does), so the call keeps its own.
    const auto id = requestId;
    // Removed without waiting for the service, whose answer is ignored, so a failed call does not
    // bring the request back.
    store.removeJoinRequest (id);
    api.declineJoinRequest (roomId, id, [] (Result<Done>) {});
}

void RoomController::refreshJoinRequests()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& room = store.state().currentRoom;
    // Only a public room with approval entry has its requests loaded.
    if (! room.has_value() || room->id.isEmpty() || room->type != "public" || room->entryMode != juce::String ("approval"))
        return;

    // The realtime channel goes on while the list is on its way: a request it pushes meanwhile is
    // newer than the answer and stays, one it or this side removes meanwhile stays gone.
    const auto roomId = room->id;
    // The ids known at sending tell, when the answer comes, which requests were added or removed
    // meanwhile.
    juce::StringArray sentWith;
    for (const auto& request : store.state().joinRequests)
        sentWith.add (request.id);
    api.listJoinRequests (roomId, whileAlive<std::vector<JoinRequest>> (alive, [this, roomId, sentWith] (Result<std::vector<JoinRequest>> r)
    {
        if (! r.ok() || ! isCurrent (roomId))
            return;
        const auto& now = store.state().joinRequests;
        auto holds = [] (const std::vector<JoinRequest>& list, const juce::String& id)
        {
            return std::any_of (list.begin(), list.end(), [&] (const JoinRequest& q) { return q.id == id; });
        };
        auto merged = std::move (*r.value);
        // Sent with A and B; B is then removed and C pushed, and the answer is A, B, D. B is
        // erased here, C is appended below, and the list becomes A, D, C. A request known at
        // sending but missing from the answer is dropped.
        std::erase_if (merged, [&] (const JoinRequest& q) { return sentWith.contains (q.id) && ! holds (now, q.id); });
        for (const auto& q : now)
            if (! sentWith.contains (q.id) && ! holds (merged, q.id))
                merged.push_back (q);
        store.setJoinRequests (std::move (merged));
    }));
}

//==============================================================================
void RoomController::storeChanged (AppStore::Change what)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (what != AppStore::currentRoom && what != AppStore::me)
        return;

    const auto& state = store.state();
    const bool host = state.currentRoom.has_value() && state.me.has_value() && state.currentRoom->hostId == state.me->id;
    const auto roomId = currentRoomId();
    // Loads once on becoming host or on hosting a different room; further updates of the same room
    // do not ask again.
    if (host && (! wasHost || roomId != lastRoomId))
        refreshJoinRequests();

    // Recorded for non-hosts too, so losing the role and regaining it loads the list afresh.
    wasHost = host;
    lastRoomId = roomId;
}

} // namespace ravu::core
