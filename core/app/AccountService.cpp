/*
 * Carries out account and people operations by sending a request through the ApiClient and
 * handling the answer in a callback tied to this object's lifetime. A successful answer updates
 * the store or the photo cache first, and the caller's callback comes after that, so it sees the
 * new state. Answers can arrive after the user has changed, so those that write account data are
 * matched against the signed-in id. Social-links saves and the e-mail change also keep state
 * between calls.
 */
#include "core/app/AccountService.h"

#include "core/base/Liveness.h"
#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "core/base/ThreadCheck.h"

namespace ravu::core
{

AccountService::AccountService (ApiClient& a, AppStore& s, AuthController& au, PhotoCache& p)
    : api (a), store (s), auth (au), photos (p)
{
}

AccountService::~AccountService()
{
    // Ends the token while the members still exist, so an answer that comes later cannot reach
    // this through its captured pointer.
    alive.end();
}

// An empty string means nobody is signed in, so code that compares ids has to rule out the empty
// one.
juce::String AccountService::signedInId() const
{
    return store.state().me.has_value() ? store.state().me->id : juce::String();
}

// Without the isNotEmpty test, an answer with an empty id would match the empty id of a signed-out
// store.
void AccountService::setMeIfSignedIn (const Me& answer)
{
    // An answer sent for a user who signed out since, here or elsewhere, is not the store's user.
    if (answer.id.isNotEmpty() && answer.id == signedInId())
        store.setMe (answer);
}

//==============================================================================
void AccountService::loadProfile (const juce::String& userId, Callback<UserProfile> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Only notFound drops the user's photo. Other errors say nothing about whether the user
    // exists, so the cache stays as it is.
    api.getUser (userId, whileAlive<UserProfile> (alive, [this, userId, callback = std::move (callback)] (Result<UserProfile> r)
    {
        if (r.ok())
            photos.noteUser (r.value->user);
        else if (r.error.code == ErrorCode::notFound)
            photos.forgetUser (userId);
        // r is moved away here, so everything that reads it has to come before this line.
        callIfSet (callback, std::move (r));
    }));
}

// Shared by the setters below, which each fill one field of a fresh MePatch. The store takes the
// Me the service answers with, not the value that was sent, so a failed change leaves it
// untouched. The callers check the thread.
void AccountService::patchMe (const MePatch& patch, Callback<Me> callback)
{
    api.updateMe (patch, whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        if (r.ok())
            setMeIfSignedIn (*r.value);
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::setNickname (const juce::String& nickname, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    MePatch patch;
    // Only the nickname is trimmed; the other setters pass their text on as given.
    patch.nickname = text::trim (nickname);
    patchMe (patch, std::move (callback));
}

void AccountService::setPart (const juce::String& part, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    MePatch patch;
    patch.part = part;
    patchMe (patch, std::move (callback));
}

void AccountService::setFriendRequestPolicy (const juce::String& policy, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    MePatch patch;
    patch.friendRequests = policy;
    patchMe (patch, std::move (callback));
}

void AccountService::setRoomInvitePolicy (const juce::String& policy, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    MePatch patch;
    patch.roomInvites = policy;
    patchMe (patch, std::move (callback));
}

// Refreshes a user the store already has. With nobody signed in, the answer reaches the callback
// but not the store.
void AccountService::refreshMe (Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.getMe (whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        if (r.ok())
            setMeIfSignedIn (*r.value);
        callIfSet (callback, std::move (r));
    }));
}

//==============================================================================
void AccountService::saveSocialLinks (std::vector<SocialLink> links, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The user id is taken now, so a save that has to wait remembers who asked for it.
    SocialSaveRequest request { std::move (links), std::move (callback), signedInId() };
    // Example: with save A on its way, B waits; C then replaces B, and only C follows once A is
    // answered.
    if (socialSaveInFlight)
        pendingSocialSave = std::move (request); // an earlier waiting save is dropped unanswered
    else
        sendSocialSave (std::move (request));
}

// Expects no other save on its way. When the answer comes, it starts the waiting save itself,
// which keeps the saves in order and one at a time.
void AccountService::sendSocialSave (SocialSaveRequest request)
{
    socialSaveInFlight = true;
    MePatch patch;
    patch.socialLinks = request.links;
    api.updateMe (patch, whileAlive<Me> (alive, [this, callback = std::move (request.callback), userId = request.userId] (Result<Me> r)
    {
        const bool sameUser = userId.isNotEmpty() && userId == signedInId();
        if (r.ok())
            setMeIfSignedIn (*r.value);
        // Cleared before the callback runs, so that socialSaveBusy is already right there. A
        // waiting save sent below sets it again.
        socialSaveInFlight = false;

        // The exchange empties the slot before the next send, so a save requested later can wait
        // in it. A failed save does not hold back the waiting one.
        if (auto next = std::exchange (pendingSocialSave, std::nullopt))
        {
            // The waiting links belong to one account, so they go out only if the user of the
            // answered save is still signed in and also asked for the next one.
            if (sameUser && next->userId == userId)
                sendSocialSave (std::move (*next));
            else
                AppLog::write ("account", juce::String::fromUTF8 ("SNS 링크: 로그인한 사람이 바뀌어 기다리던 저장을 보내지 않음"));
        }
        // Called last: if the callback saves again, that save queues behind one just sent instead
        // of overtaking it.
        callIfSet (callback, std::move (r));
    }));
}

//==============================================================================
void AccountService::changePassword (const juce::String& currentPassword, const juce::String& newPassword, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Changes nothing in this object or the store, so the lambda needs no this.
    api.changePassword (currentPassword, newPassword, whileAlive<Done> (alive, [callback = std::move (callback)] (Result<Done> r)
    {
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::changeEmail (const juce::String& newEmail, const juce::String& password, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Kept before the request goes out, so pendingEmailChange shows the address at once. After a
    // success the password stays as well, because a resend repeats the whole request with it.
    pendingEmail = text::trim (newEmail);
    pendingEmailPassword = password;
    api.changeEmail (pendingEmail, password, whileAlive<Done> (alive, [this, callback = std::move (callback)] (Result<Done> r)
    {
        // A request the service did not judge keeps the password for the resend: without it every
        // later resend is refused and the code never comes.
        if (! r.ok() && ! r.error.unserved())
            pendingEmailPassword.clear();
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::resendEmailChange (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // Goes through changeEmail with the held address and password, which stores the same values
    // again and applies the same rules to the answer.
    if (pendingEmail.isNotEmpty())
        changeEmail (pendingEmail, pendingEmailPassword, std::move (callback));
}

// Also runs after a successful verification, so the password is not held longer than the change it
// belongs to.
void AccountService::forgetEmailChange()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    pendingEmail.clear();
    pendingEmailPassword.clear();
}

void AccountService::verifyNewEmail (const juce::String& code, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.verifyEmailChange (code, whileAlive<Me> (alive, [this, callback = std::move (callback)] (Result<Me> r)
    {
        // A refused code leaves the change pending, so another code can be tried or a new one
        // requested.
        if (r.ok())
        {
            setMeIfSignedIn (*r.value);
            forgetEmailChange();
        }
        callIfSet (callback, std::move (r));
    }));
}

//==============================================================================
void AccountService::unfriend (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.removeFriend (userId, whileAlive<Done> (alive, [this, userId, callback = std::move (callback)] (Result<Done> r)
    {
        if (r.ok())
        {
            // Copies the list when the answer arrives, not when the request is sent, so friends
            // added or removed in between are kept. setFriends then notifies the listeners.
            auto friends = store.state().friends;
            friends.erase (std::remove_if (friends.begin(), friends.end(), [&] (const Friend& f) { return f.user.id == userId; }),
                           friends.end());
            store.setFriends (std::move (friends));
        }
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::block (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The store's lists are not touched here; the caller learns only the result.
    api.blockUser (userId, whileAlive<Done> (alive, [callback = std::move (callback)] (Result<Done> r) { callIfSet (callback, std::move (r)); }));
}

void AccountService::unblock (const juce::String& userId, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.unblockUser (userId, whileAlive<Done> (alive, [callback = std::move (callback)] (Result<Done> r) { callIfSet (callback, std::move (r)); }));
}

void AccountService::loadBlocks (Callback<std::vector<Block>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.listBlocks (whileAlive<std::vector<Block>> (alive, [callback = std::move (callback)] (Result<std::vector<Block>> r)
    {
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::report (const juce::String& targetId, const juce::String& roomId, const juce::String& reason,
                             const juce::String& description, const juce::String& photoVersion, Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.report (targetId, roomId, reason, description, photoVersion,
                whileAlive<Done> (alive, [callback = std::move (callback)] (Result<Done> r) { callIfSet (callback, std::move (r)); }));
}

//==============================================================================
void AccountService::uploadPhoto (const juce::MemoryBlock& jpeg, Callback<Me> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The image is copied into the lambda, because the caller's block may be gone by the time the
    // answer arrives.
    api.uploadPhoto (jpeg, whileAlive<Me> (alive, [this, jpeg, callback = std::move (callback)] (Result<Me> r)
    {
        if (r.ok())
        {
            // The cache learns the new version first, so the store change starts no download.
            if (r.value->photoVersion.has_value())
                photos.putPhoto (r.value->id, *r.value->photoVersion, jpeg);
            setMeIfSignedIn (*r.value);
        }
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::deletePhoto (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The answer carries no user, so the id from the time of sending is compared instead.
    // Otherwise a late answer would clear the photo of whoever signed in next.
    api.deletePhoto (whileAlive<Done> (alive, [this, userId = signedInId(), callback = std::move (callback)] (Result<Done> r)
    {
        if (r.ok() && userId == signedInId())
            store.setMyPhotoVersion (std::nullopt);
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::loadRecentMembers (Callback<std::vector<RecentMember>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    // The members pass through the photo cache before the callback gets them, as a loaded profile
    // does.
    api.listRecentMembers (whileAlive<std::vector<RecentMember>> (alive, [this, callback = std::move (callback)] (Result<std::vector<RecentMember>> r)
    {
        if (r.ok())
            for (const auto& member : *r.value)
                photos.noteUser (member.user);
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::loadSanctions (Callback<std::vector<SanctionItem>> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.listSanctions (whileAlive<std::vector<SanctionItem>> (alive, [callback = std::move (callback)] (Result<std::vector<SanctionItem>> r)
    {
        callIfSet (callback, std::move (r));
    }));
}

void AccountService::review (const juce::String& userId, const juce::String& rating, const juce::StringArray& items,
                             Callback<ReviewState> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.putReview (userId, rating, items, whileAlive<ReviewState> (alive, [this, userId, callback = std::move (callback)] (Result<ReviewState> r)
    {
        // These two errors settle the review as a success does, so the prompt for this user goes.
        // After other errors it stays and the user can try again.
        if (r.ok() || r.error.code == ErrorCode::reviewExpired || r.error.code == ErrorCode::reviewNotTogether)
            store.removePendingReview (userId);
        callIfSet (callback, std::move (r));
    }));
}

//==============================================================================
void AccountService::logout()
{
    RAVU_ASSERT_MESSAGE_THREAD;
    auth.logout();
}

void AccountService::deleteAccount (Callback<Done> callback)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    api.deleteAccount (whileAlive<Done> (alive, [this, callback = std::move (callback)] (Result<Done> r)
    {
        // Read before r is moved into the callback, since it is needed again afterwards.
        const bool deleted = r.ok();
        callIfSet (callback, std::move (r));
        if (deleted)
        {
            AppLog::write ("auth", juce::String::fromUTF8 ("회원 탈퇴 완료"));
            // A failed deletion leaves the user signed in. After a success the logout comes only
            // once the callback has run.
            auth.logout();
        }
    }));
}

} // namespace ravu::core
