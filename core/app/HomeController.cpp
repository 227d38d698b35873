/*
 * Carries out the room side of the home screen: it asks the service to list, join, create and
 * leave rooms and writes the answers into the store. Join answers meet in applyJoinResult, while
 * beginLeave and endLeave bracket the asynchronous leaves. Store notifications drive the follow-up
 * work, such as reloading friends or preparing the review prompt. Counters captured with a request
 * decide whether its answer may still write: roomsGeneration for lists, signIn for joins and
 * creations. While leavesInFlight is above zero, room lists and the review prompt wait.
 */
#include "core/app/HomeController.h"
#include "core/base/Liveness.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

namespace
{

// Errors after which a listed room is taken out of the public list. joinFailureKind maps the same
// four codes to roomGone, so a new code of this sort belongs in both places.
bool isRoomGone (ErrorCode code)
{
    return code == ErrorCode::notFound || code == ErrorCode::roomNotFound || code == ErrorCode::invalidCode
        || code == ErrorCode::roomClosed;
}

} // namespace

//==============================================================================
HomeController::HomeController (ApiClient& a, Realtime& r, AppStore& s, Scheduler& sch)
    : api (a), realtime (r), store (s), scheduler (sch)
{
    store.addListener (this);
}

HomeController::~HomeController()
{
    // Ended first, so that an answer arriving from here on finds the controller gone.
    alive.end();
    store.removeListener (this);
}

//==============================================================================
void HomeController::setActive (bool on)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A repeated call with the same value neither subscribes again nor reloads.
    if (on == active)
        return;

    active = on;
    realtime.setPublicRoomsSubscribed (on);
    if (! on)
        return;

    refreshRooms();
    // The flag is set by the first successful load and cleared at sign-out, so reopening the
    // screen does not fetch the requests again.
    if (! friendRequestsLoaded)
        refreshFriendRequests();
    refreshNotificationState();
}

void HomeController::refreshRooms()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A list fetched during a leave could still show the room being left. endLeave asks again once
    // the last leave is answered.
    if (leavesInFlight > 0)
        return;

    // Only the newest request may write: if requests 4 and 5 overlap, answer 4 is dropped even
    // when it comes last. A failed answer keeps the old list.
    const int generation = ++roomsGeneration;
    api.listRooms (whileAlive<std::vector<Room>> (alive, [this, generation] (Result<std::vector<Room>> r)
    {
        if (generation == roomsGeneration && r.ok())
            store.setPublicRooms (std::move (*r.value));
    }));
}

void HomeController::joinRoom (const juce::String& roomId, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    store.enteringRoom (roomId);
    // The value of signIn is captured now, so applyJoinResult can tell whether a sign-out happened
    // before the answer.
    api.joinRoom (roomId, whileAlive<JoinResult> (alive, [this, roomId, asked = signIn, callback = std::move (callback)] (Result<JoinResult> r)
    {
        applyJoinResult (roomId, asked, std::move (r), callback);
    }));
}

void HomeController::joinByCode (const juce::String& code, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The room behind a code is unknown until the answer, so the id stays empty here and in
    // applyJoinResult. A failure then removes no list entry.
    store.enteringRoom ({});
    // Typed codes are tidied first: " ab3k " is sent as "AB3K".
    api.joinByCode (text::toUpperAscii (text::trim (code)),
                    whileAlive<JoinResult> (alive, [this, asked = signIn, callback = std::move (callback)] (Result<JoinResult> r)
    {
        applyJoinResult ({}, asked, std::move (r), callback);
    }));
}

void HomeController::joinFriendRoom (const Friend& friendEntry, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! friendEntry.room.has_value())
    {
        // Answered here without asking the service, as there is no room id to send.
        callIfSet<JoinResult> (callback, ApiError (ErrorCode::roomNotFound));
        return;
    }

    // While a join request is still pending, nothing is sent and the callback is not called.
    if (entryModeOf (*friendEntry.room) != EntryMode::pending)
        joinRoom (friendEntry.room->id, std::move (callback));
}

void HomeController::joinRoomOf (const RoomRef& room, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (entryModeOf (room) != EntryMode::pending)
        joinRoom (room.id, std::move (callback));
}

void HomeController::acceptInvite (const juce::String& inviteId, Callback<JoinResult> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Looked up before removeInvite drops the entry that holds it. For an unknown invitation it
    // stays empty, and the answer is treated like that of a join by code.
    juce::String roomId;
    for (const auto& invite : store.state().invites)
        if (invite.id == inviteId)
            roomId = invite.room.id;

    store.removeInvite (inviteId);
    store.enteringRoom (roomId);
    api.acceptInvite (inviteId, whileAlive<JoinResult> (alive, [this, roomId, asked = signIn, callback = std::move (callback)] (Result<JoinResult> r)
    {
        applyJoinResult (roomId, asked, std::move (r), callback);
    }));
}

void HomeController::createRoom (const RoomCreate& room, Callback<RoomDetail> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.createRoom (room, whileAlive<RoomDetail> (alive, [this, asked = signIn, callback = std::move (callback)] (Result<RoomDetail> r)
    {
        if (r.ok() && asked == signIn)
        {
            // Must run before setCurrentRoom: it compares the new room with the one still held,
            // and afterwards the old room's id would be lost.
            leaveSupersededRoom (*r.value);
            store.setCurrentRoom (*r.value);
        }
        callIfSet (callback, std::move (r));
    }));
}

void HomeController::applyJoinResult (const juce::String& roomId, int asked, Result<JoinResult> result,
                                      const Callback<JoinResult>& callback)
{
    // The answer of an ended sign-in changes nothing: the sign-in page enters no room.
    if (asked != signIn)
    {
        callIfSet (callback, std::move (result));
        return;
    }

    if (! result.ok())
    {
        // The service no longer offers this room, so its entry goes at once and a fresh list is
        // requested. Other failures, such as a full room, leave the list alone.
        if (isRoomGone (result.error.code) && roomId.isNotEmpty())
        {
            store.removePublicRoom (roomId);
            refreshRooms();
        }
    }
    else if (result.value->room.has_value())
    {
        leaveSupersededRoom (*result.value->room);
        store.setCurrentRoom (*result.value->room);
    }
    else if (result.value->requestUntil.has_value() && roomId.isNotEmpty())
    {
        // Kept by room id as well as in the store, so pendingTest also works for a room that is
        // not in the public list.
        pendingJoins[roomId] = parseIsoTime (*result.value->requestUntil);
        store.setMyJoinRequest (roomId, *result.value->requestUntil);
    }
    if (roomId.isEmpty())
        store.joinAnswered();

    callIfSet (callback, std::move (result));
}

/** Two joins in flight can both succeed on the service; the room that is replaced as the
    current one is left there too, so the user is never kept in two rooms. */
void HomeController::leaveSupersededRoom (const RoomDetail& joined)
{
    const auto& held = store.state().currentRoom;
    if (! held.has_value() || held->id == joined.id)
        return;

    // Copied because held refers into the store's state, which later steps may change.
    const auto heldId = held->id;
    beginLeave (*held);
    sendLeave (heldId);
}

void HomeController::sendLeave (const juce::String& roomId)
{
    // Until the service has heard the leave, a hello still names the room: it is not entered again.
    store.staleRoomId = roomId;
    api.leaveRoom (roomId, whileAlive<Done> (alive, [this, roomId] (Result<Done> r)
    {
        // notInRoom means the leave has already taken effect. The id check protects a newer leave:
        // after leaving A and then B, the answer for A must not clear the mark for B. Any other
        // error keeps the mark.
        if ((r.ok() || r.error.code == ErrorCode::notInRoom) && store.staleRoomId == roomId)
            store.staleRoomId = {};
        endLeave();
    }));
}

void HomeController::leaveRoom()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& held = store.state().currentRoom;
    if (! held.has_value())
        return;

    const auto roomId = held->id;
    // Counted before the store changes, so storeChanged sees a leave in flight and holds the
    // review prompt back until endLeave.
    beginLeave (*held);
    store.setCurrentRoom (std::nullopt);
    sendLeave (roomId);
}

void HomeController::leaveRoomThen (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& held = store.state().currentRoom;
    if (! held.has_value())
    {
        callIfSet<Done> (callback, Done {});
        return;
    }

    const auto roomId = held->id;
    beginLeave (*held);
    api.leaveRoom (roomId, whileAlive<Done> (alive, [this, roomId, callback = std::move (callback)] (Result<Done> r)
    {
        if (! r.ok() && r.error.code != ErrorCode::notInRoom)
        {
            // The room stays current after a failure, but the count must still fall or room lists
            // would stay blocked.
            endLeave();
            callIfSet (callback, std::move (r));
            return;
        }

        // Read again because another room may have become current while the leave was on its way;
        // that one must stay. The store is changed before endLeave, so the review candidate exists
        // when endLeave looks for it.
        const auto& now = store.state().currentRoom;
        if (now.has_value() && now->id == roomId)
            store.setCurrentRoom (std::nullopt);
        endLeave();
        callIfSet<Done> (callback, Done {});
    }));
}

// Reports its outcome as the return value and leaves the store and leavesInFlight untouched,
// unlike the other leaves.
HomeController::QuitLeave HomeController::leaveOnQuit (int timeoutMs)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& held = store.state().currentRoom;
    if (! held.has_value())
        return QuitLeave::noRoom;
    if (store.state().realtimeState == Realtime::Replaced)
        return QuitLeave::skipped;

    return api.leaveRoomBlocking (held->id, timeoutMs) ? QuitLeave::left : QuitLeave::failed;
}

void HomeController::beginLeave (const Room& room)
{
    // Each call needs exactly one endLeave, whatever the service answers.
    ++leavesInFlight;
    // Outdates lists already on their way, which could bring back the entry removed below.
    ++roomsGeneration;

    const auto myId = store.state().me.has_value() ? store.state().me->id : juce::String();
    // A public room with nobody else in it disappears from the list at once: members {me} removes
    // it, {me, other} keeps it. An empty member list also counts as nobody else.
    const bool othersPresent = std::any_of (room.members.begin(), room.members.end(),
                                            [&] (const RoomMember& m) { return m.user.id != myId; });
    if (room.type == "public" && ! othersPresent)
        store.removePublicRoom (room.id);
}

void HomeController::endLeave()
{
    if (leavesInFlight > 0)
        --leavesInFlight;
    // Only the last answer gets here with zero: with two leaves running, the first takes the count
    // from 2 to 1 and the prompt waits.
    if (leavesInFlight == 0 && reviewCandidate.has_value())
        loadReviewPrompt();
    if (active)
        refreshRooms();
}

//==============================================================================
bool HomeController::pendingTest (const juce::String& roomId, const Room* listed) const
{
    // A request counts as pending if either the listed room or pendingJoins has an end time still
    // ahead. With an end of 10000, it is pending at 9999 and no longer at 10000; expired entries
    // are not erased, just ignored.
    const auto now = scheduler.now();
    if (listed != nullptr && listed->myJoinRequestUntil.has_value() && now < parseIsoTime (*listed->myJoinRequestUntil))
        return true;

    const auto it = pendingJoins.find (roomId);
    return it != pendingJoins.end() && now < it->second;
}

HomeController::EntryMode HomeController::entryModeOf (const RoomRef& room) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (! room.joinable)
        return EntryMode::none;

    const auto* listed = store.findPublicRoom (room.id);
    // Approval applies only to listed public rooms in "approval" mode. Any other listed room is
    // direct, even if an old request is still recorded for it.
    if (listed != nullptr && ! (listed->type == "public" && listed->entryMode == juce::String ("approval")))
        return EntryMode::direct;
    if (pendingTest (room.id, listed))
        return EntryMode::pending;

    // A room missing from the list is tried directly, since its entry mode is unknown here.
    return listed != nullptr ? EntryMode::request : EntryMode::direct;
}

HomeController::EntryMode HomeController::entryModeOfFriend (const Friend& friendEntry) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (friendEntry.status != "in_room" || ! friendEntry.room.has_value())
        return EntryMode::none;

    return entryModeOf (*friendEntry.room);
}

bool HomeController::hasPendingJoinRequest (const Room& room) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return pendingTest (room.id, &room);
}

bool HomeController::isJoinPending (const juce::String& roomId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    return pendingTest (roomId, store.findPublicRoom (roomId));
}

HomeController::JoinFailureKind HomeController::joinFailureKind (const ApiError& error)
{
    static const struct { ErrorCode code; JoinFailureKind kind; } kinds[] = {
        { ErrorCode::roomFull, JoinFailureKind::roomFull },
        { ErrorCode::notFound, JoinFailureKind::roomGone },
        { ErrorCode::roomNotFound, JoinFailureKind::roomGone },
        { ErrorCode::invalidCode, JoinFailureKind::roomGone },
        { ErrorCode::roomClosed, JoinFailureKind::roomGone },
        { ErrorCode::internal, JoinFailureKind::serverOrNetwork },
        { ErrorCode::network, JoinFailureKind::serverOrNetwork },
        { ErrorCode::timeout, JoinFailureKind::serverOrNetwork },
        { ErrorCode::badResponse, JoinFailureKind::serverOrNetwork },
        { ErrorCode::clientOutdated, JoinFailureKind::outdated },
        { ErrorCode::hostAbsent, JoinFailureKind::hostAbsent },
        { ErrorCode::kicked, JoinFailureKind::kicked },
        { ErrorCode::alreadyInRoom, JoinFailureKind::alreadyInRoom },
    };
    // The first match wins, and codes without a row become other; timeout, for example, gives
    // serverOrNetwork.
    for (const auto& k : kinds)
        if (k.code == error.code)
            return k.kind;
    return JoinFailureKind::other;
}

//==============================================================================
void HomeController::storeResynced()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Every hello, at a (re)connection and after an event was lost: neither list is in it.
    if (active)
        refreshRooms();
    refreshFriendRequests();
}

void HomeController::storeChanged (AppStore::Change what)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto& state = store.state();
    if (what == AppStore::me)
    {
        if (! state.me.has_value())
        {
            friendRequestsLoaded = false;
            // Sign-out makes answers to earlier joins and creations stale, so they cannot put a
            // room into the store for the next user.
            ++signIn;
        }
        else if (store.isSuspendedAt (scheduler.now()))
            store.setPendingReviews (std::nullopt);
    }
    else if (what == AppStore::currentRoom)
    {
        const auto roomId = state.currentRoom.has_value() ? state.currentRoom->id : juce::String();
        // Leaving or switching rooms makes the previous one a review candidate: "r1" to "" or to
        // "r2" both record r1. Entering a first room, or a change within the same room, records
        // nothing.
        if (lastRoomId.isNotEmpty() && roomId != lastRoomId && signedInAndNotSuspended())
        {
            reviewCandidate = ReviewCandidate { lastRoomId, lastRoomTitle, scheduler.now() };
            // With a leave still running, endLeave loads the prompt instead.
            if (leavesInFlight == 0)
                loadReviewPrompt();
        }

        // Updated on each change, because by the time a room is left the store no longer holds its
        // id and title.
        lastRoomId = roomId;
        lastRoomTitle = state.currentRoom.has_value() ? state.currentRoom->title : juce::String();
        // Invitation states belong to one room. Once cleared, a late answer from the old room
        // finds no entry and changes no state.
        if (roomId != inviteRoomId)
        {
            inviteStates.clear();
            cancelWhenAnswered.clear();
            inviteRoomId = roomId;
            if (state.me.has_value())
                refreshFriends();
        }
    }
}

bool HomeController::signedInAndNotSuspended() const
{
    return store.state().me.has_value() && ! store.isSuspendedAt (scheduler.now());
}

} // namespace ravu::core
