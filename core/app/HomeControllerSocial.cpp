// The friend, invitation, notification and review-prompt operations of the home controller.
#include "core/app/HomeController.h"
#include "core/base/Liveness.h"

#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"
#include "core/model/ReviewItems.h"

#include <algorithm>

namespace ravu::core
{

namespace
{

// Brings a typed name to the form sent and compared: " @Ravi " becomes "ravi". Trimming comes
// first, as a leading space would hide the @ signs.
juce::String normalisedUsername (const juce::String& name)
{
    auto bare = text::trim (name);
    while (bare.startsWithChar ('@'))
        bare = bare.substring (1);
    return text::toLowerAscii (bare);
}

bool holds (const std::vector<FriendRequest>& list, const juce::String& id)
{
    return std::any_of (list.begin(), list.end(), [&] (const FriendRequest& r) { return r.id == id; });
}

/** The answered list with what changed while it was on its way: a request answered or declined
    here since is left out, one pushed since is kept in front. */
std::vector<FriendRequest> withChangesInFlight (std::vector<FriendRequest> answered, const juce::StringArray& sentWith,
                                                const std::vector<FriendRequest>& now)
{
    // Example: sent with {a, b}, now {b, c}, answered {a, b, d}. Here a was answered meanwhile and
    // is erased, c was pushed meanwhile and goes in front, giving c, b, d.
    answered.erase (std::remove_if (answered.begin(), answered.end(),
                                    [&] (const FriendRequest& r) { return sentWith.contains (r.id) && ! holds (now, r.id); }),
                    answered.end());
    std::vector<FriendRequest> merged;
    // A request known at sending but missing from the answer is not kept: there the service's list
    // wins.
    for (const auto& r : now)
        if (! sentWith.contains (r.id) && ! holds (answered, r.id))
            merged.push_back (r);
    merged.insert (merged.end(), answered.begin(), answered.end());
    return merged;
}

// The pointer refers into the given list and holds only until that list changes.
const Friend* findFriend (const std::vector<Friend>& list, const juce::String& userId)
{
    const auto found = std::find_if (list.begin(), list.end(), [&] (const Friend& f) { return f.user.id == userId; });
    return found == list.end() ? nullptr : &*found;
}

/** The answered friends with what the realtime channel changed while the list was on its way:
    a friend updated or added since keeps the pushed entry, one removed since stays gone. */
std::vector<Friend> withFriendChangesInFlight (std::vector<Friend> answered, const std::vector<Friend>& sentWith,
                                               const std::vector<Friend>& now)
{
    // Known when the list was requested but absent now means removed meanwhile, so the older
    // answer must not bring the friend back.
    std::erase_if (answered, [&] (const Friend& f)
                   { return findFriend (sentWith, f.user.id) != nullptr && findFriend (now, f.user.id) == nullptr; });
    for (const auto& f : now)
    {
        const auto* before = findFriend (sentWith, f.user.id);
        // Unchanged since the request, so the answer decides, including when it no longer contains
        // this friend.
        if (before != nullptr && *before == f)
            continue;
        // The pushed entry replaces the answered one and moves to the end; erasing first avoids a
        // duplicate.
        std::erase_if (answered, [&] (const Friend& a) { return a.user.id == f.user.id; });
        answered.push_back (f);
    }
    return answered;
}

} // namespace

//==============================================================================
void HomeController::refreshFriends()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const int generation = ++friendsGeneration;
    // The friends held at this moment are captured as the baseline. When the answer arrives,
    // comparing them with the current list shows what was pushed in between. A newer refresh
    // outdates this one.
    api.listFriends (whileAlive<std::vector<Friend>> (alive, [this, generation, sentWith = store.state().friends] (Result<std::vector<Friend>> r)
    {
        if (r.ok() && generation == friendsGeneration)
            store.setFriends (withFriendChangesInFlight (std::move (*r.value), sentWith, store.state().friends));
    }));
}

void HomeController::refreshFriendRequests()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // A request pushed while the list is on its way is newer than the list and must not vanish.
    juce::StringArray sentWith;
    for (const auto& r : store.state().friendRequests)
        sentWith.add (r.id);
    api.listFriendRequests (whileAlive<std::vector<FriendRequest>> (alive, [this, sentWith] (Result<std::vector<FriendRequest>> r)
    {
        if (! r.ok())
            return;
        // Set only on success, so after a failure the next setActive (true) tries again.
        friendRequestsLoaded = true;
        store.setFriendRequests (withChangesInFlight (std::move (*r.value), sentWith, store.state().friendRequests));
    }));
}

void HomeController::sendFriendRequest (const juce::String& username, Callback<juce::String> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto name = normalisedUsername (username);
    // Uses a token instead of whileAlive because the callback is to run even when the controller
    // is gone. The token must therefore be tested before the store is touched.
    api.sendFriendRequest (name, [this, token = alive.token(), name, callback = std::move (callback)] (Result<juce::String> r)
    {
        if (token.alive() && r.ok() && *r.value == "accepted")
        {
            // A copy, since removeFriendRequest changes the list the loop would otherwise walk. An
            // "accepted" answer settles requests from that user, so they are no longer shown as
            // open.
            const auto requests = store.state().friendRequests;
            for (const auto& request : requests)
                if (text::toLowerAscii (request.from.username) == name)
                    store.removeFriendRequest (request.id);
        }
        callIfSet (callback, std::move (r));
    });
}

void HomeController::acceptFriendRequest (const juce::String& requestId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    respondFriendRequest (requestId, true, std::move (callback));
}

void HomeController::declineFriendRequest (const juce::String& requestId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    respondFriendRequest (requestId, false, std::move (callback));
}

void HomeController::respondFriendRequest (const juce::String& requestId, bool accept, Callback<Done> callback)
{
    // The request leaves the list before the service answers. Its copy and index are kept so a
    // failure can put it back where it was.
    std::optional<FriendRequest> copy;
    size_t position = 0;
    const auto& requests = store.state().friendRequests;
    for (size_t i = 0; i < requests.size(); ++i)
        if (requests[i].id == requestId)
        {
            copy = requests[i];
            position = i;
            break;
        }

    store.removeFriendRequest (requestId);
    auto onAnswer = whileAlive<Done> (alive, [this, accept, copy, position, callback = std::move (callback)] (Result<Done> r)
    {
        // notFound counts as settled: the request no longer exists on the service, so restoring it
        // would show a dead entry. An accept then still reloads the friends.
        if (! r.ok() && r.error.code != ErrorCode::notFound)
        {
            if (copy.has_value())
                store.addFriendRequest (*copy, position);
            if (onFriendRequestFailed)
                onFriendRequestFailed (r.error.code);
        }
        else if (accept)
        {
            refreshFriends();
        }
        callIfSet (callback, std::move (r));
    });

    if (accept)
        api.acceptFriendRequest (requestId, std::move (onAnswer));
    else
        api.declineFriendRequest (requestId, std::move (onAnswer));
}

//==============================================================================
HomeController::InviteState HomeController::inviteStateOf (const juce::String& userId) const
{
    RAVU_ASSERT_MESSAGE_THREAD;
    const auto it = inviteStates.find (userId);
    if (it == inviteStates.end())
        return {};

    const auto& entry = it->second;
    // The window closes by the clock alone, without a timer or a write to the map. Invited at
    // 10000, the entry has until 13000: it reads as pending at 12999 and as sent from 13000 on.
    if (entry.state == InviteState::pending && entry.until > 0 && entry.until <= scheduler.now())
        return { InviteState::sent, entry.until };

    return { entry.state, entry.until };
}

void HomeController::inviteUser (const juce::String& userId, Callback<InviteSent> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // An invitation that is pending or sent is not repeated, and the callback is not called.
    if (inviteStateOf (userId).state != InviteState::none)
        return;

    // Entered before sending so the answer finds it. The empty inviteId tells cancelInvite that no
    // answer has come yet.
    inviteStates[userId] = { InviteState::pending, scheduler.now() + inviteCancelWindowMs, {} };
    api.sendInvite (userId, whileAlive<InviteSent> (alive, [this, userId, callback = std::move (callback)] (Result<InviteSent> r)
    {
        // The user took the invitation back before its id was known, so the cancellation can only
        // go out now. Erasing the mark makes it count for one answer.
        if (cancelWhenAnswered.erase (userId) > 0)
        {
            if (r.ok())
                api.cancelInvite (r.value->id, [] (Result<Done>) {});
        }
        else if (const auto it = inviteStates.find (userId); it != inviteStates.end())
        {
            if (r.ok())
                it->second.inviteId = r.value->id;
            else if (r.error.code == ErrorCode::alreadyInvited)
                it->second = { InviteState::sent, 0, {} };
            else
            {
                // Without an entry the state is none again, so the user can be invited anew.
                inviteStates.erase (it);
                if (onInviteFailed)
                    onInviteFailed (r.error.code);
            }
        }
        callIfSet (callback, std::move (r));
    }));
}

void HomeController::cancelInvite (const juce::String& userId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Works only inside the window; once inviteStateOf reports sent, there is nothing to take
    // back.
    if (inviteStateOf (userId).state != InviteState::pending)
        return;

    // Copied before the entry is erased, as it decides which way the cancellation goes.
    const auto inviteId = inviteStates[userId].inviteId;
    inviteStates.erase (userId);
    if (inviteId.isEmpty())
    {
        // Without an id there is nothing to cancel on the service yet; inviteUser's answer handler
        // does it when the id arrives.
        cancelWhenAnswered.insert (userId);
        return;
    }

    api.cancelInvite (inviteId, whileAlive<Done> (alive, [this, userId] (Result<Done> r)
    {
        // The cancellation came too late, so the invitation is shown as sent again. Other errors
        // leave it removed.
        if (! r.ok() && r.error.code == ErrorCode::alreadyDelivered)
            inviteStates[userId] = { InviteState::sent, 0, {} };
    }));
}

void HomeController::dismissInvite (const juce::String& inviteId)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    store.removeInvite (inviteId);
    // The answer is ignored and the lambda captures nothing, so it needs no liveness guard.
    api.dismissInvite (inviteId, [] (Result<Done>) {});
}

//==============================================================================
void HomeController::loadNotifications()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.listNotifications (whileAlive<std::vector<ServerNotification>> (alive, [this] (Result<std::vector<ServerNotification>> r)
    {
        if (r.ok())
            store.setNotifications (std::move (*r.value));
    }));
}

void HomeController::refreshNotificationState()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Read but not raised: only markNotificationsRead outdates these answers. Otherwise a reply
    // asked for earlier could turn the unread mark on again after reading.
    const int generation = unreadGeneration;
    api.getNotificationState (whileAlive<bool> (alive, [this, generation] (Result<bool> r)
    {
        if (r.ok() && generation == unreadGeneration)
            store.setUnreadNotifications (*r.value);
    }));
}

void HomeController::markNotificationsRead()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    juce::StringArray unseen;
    for (const auto& sanction : store.state().sanctionNotices)
        if (! store.state().seenSanctionIds.contains (sanction.id))
            unseen.add (sanction.id);

    if (! unseen.isEmpty())
    {
        // Marked in the store before sending, so a second call does not send the same ids again.
        store.markSanctionsSeen (unseen);
        // Sends at most sanctionIdsPerRequest ids at a time: 250 unseen ids go out as 100, 100 and
        // 50.
        for (int from = 0; from < unseen.size(); from += sanctionIdsPerRequest)
        {
            juce::StringArray batch;
            for (int i = from; i < std::min (unseen.size(), from + sanctionIdsPerRequest); ++i)
                batch.add (unseen[i]);
            api.markSanctionsSeen (batch, [] (Result<Done>) {});
        }
    }

    // Raised even when nothing is unread, since an older answer saying otherwise may still be on
    // its way.
    ++unreadGeneration;
    if (store.state().hasUnreadNotifications)
    {
        store.setUnreadNotifications (false);
        api.markNotificationsRead ([] (Result<Done>) {});
    }
}

//==============================================================================
void HomeController::noticeReceived (const AppStore::Notice& notice)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    if (notice.kind != AppStore::roomLeft)
        return;

    // Stops a prompt that is still waiting for a leave to finish, but only if it concerns the room
    // in the notice.
    if (reviewCandidate.has_value() && reviewCandidate->roomId == notice.roomId)
        reviewCandidate.reset();
    // Outdates a member list already requested by loadReviewPrompt, which would otherwise set a
    // prompt again after it is cleared here.
    ++reviewGeneration;
    store.setPendingReviews (std::nullopt);
}

void HomeController::loadReviewPrompt()
{
    if (! reviewCandidate.has_value())
        return;

    // Taking the candidate out as it is read means a later endLeave cannot load the same prompt
    // twice.
    const auto candidate = *std::exchange (reviewCandidate, std::nullopt);
    const int generation = ++reviewGeneration;
    api.listRecentMembers (whileAlive<std::vector<RecentMember>> (alive, [this, candidate, generation] (Result<std::vector<RecentMember>> r)
    {
        // Checked again because a sign-out, a suspension or a newer prompt may have come while the
        // list was on its way.
        if (generation != reviewGeneration || ! r.ok() || ! signedInAndNotSuspended())
            return;

        const auto userIds = review::reviewableUserIds (*r.value, candidate.roomId);
        if (userIds.isEmpty())
            return;

        auto title = candidate.roomTitle;
        // The store may have held no title when the room was left; the first recent member from
        // that room then supplies it.
        if (title.isEmpty())
            for (const auto& member : *r.value)
                if (member.room.id == candidate.roomId)
                {
                    title = member.room.title;
                    break;
                }

        store.setPendingReviews (AppStore::PendingReviews { candidate.roomId, title, userIds, candidate.leftAtMs });
        // One timer serves all prompts, so the previous one's expiry is cancelled before the new
        // one is set.
        scheduler.cancel (reviewExpiryTimer);
        // The lifetime runs from the moment of leaving, not from the answer. If the answer takes
        // 5000 ms, 86395000 ms remain, which fits an int; a lifetime already over gives 0.
        const auto delay = std::max<int64_t> (0, candidate.leftAtMs + reviewLifetimeMs - scheduler.now());
        reviewExpiryTimer = scheduler.schedule (static_cast<int> (delay), [this, token = alive.token(), candidate]
        {
            // The scheduler may run this after the controller is gone, so the token is tested
            // before any member is used.
            if (! token.alive())
                return;
            const auto& prompt = store.state().pendingReviews;
            // Both room and leave time must match: leaving the same room again creates a newer
            // prompt, which this expiry must not clear.
            if (prompt.has_value() && prompt->roomId == candidate.roomId && prompt->leftAtMs == candidate.leftAtMs)
                store.setPendingReviews (std::nullopt);
        });
    }));
}

} // namespace ravu::core
