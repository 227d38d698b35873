#pragma once

#include "core/app/AppStore.h"
#include "core/app/AuthController.h"
#include "core/app/PhotoCache.h"
#include "core/service/ApiClient.h"
#include "core/base/Liveness.h"

#include <memory>
#include <optional>

namespace ravu::core
{

/** What the settings pages, profile views and people dialogs use to change the signed-in
    account and deal with other users. Each operation calls the service once, applies the
    answer to the store or the photo cache, then hands the unchanged result to the callback
    (which may be empty). Holds the e-mail change that waits for its code (its password in
    memory only) and lets one social-links save run at a time, the latest waiting one next.
    Answers after destruction do nothing. Message thread only. */
class AccountService
{
public:
    template <typename T>
    using Callback = std::function<void (Result<T>)>;

    AccountService (ApiClient& api, AppStore& store, AuthController& auth, PhotoCache& photos);
    ~AccountService();

    void loadProfile (const juce::String& userId, Callback<UserProfile> callback);
    void setNickname (const juce::String& nickname, Callback<Me> callback);
    void setPart (const juce::String& part, Callback<Me> callback);
    void setFriendRequestPolicy (const juce::String& policy, Callback<Me> callback);
    void setRoomInvitePolicy (const juce::String& policy, Callback<Me> callback);
    void saveSocialLinks (std::vector<SocialLink> links, Callback<Me> callback);
    /** A social-links save is on its way or waits for the one before it. */
    bool socialSaveBusy() const { return socialSaveInFlight || pendingSocialSave.has_value(); }
    void refreshMe (Callback<Me> callback);

    void changePassword (const juce::String& currentPassword, const juce::String& newPassword, Callback<Done> callback);
    void changeEmail (const juce::String& newEmail, const juce::String& password, Callback<Done> callback);
    void resendEmailChange (Callback<Done> callback);
    void forgetEmailChange();
    void verifyNewEmail (const juce::String& code, Callback<Me> callback);
    juce::String pendingEmailChange() const { return pendingEmail; }

    void unfriend (const juce::String& userId, Callback<Done> callback);
    void block (const juce::String& userId, Callback<Done> callback);
    void unblock (const juce::String& userId, Callback<Done> callback);
    void loadBlocks (Callback<std::vector<Block>> callback);
    void report (const juce::String& targetId, const juce::String& roomId, const juce::String& reason,
                 const juce::String& description, const juce::String& photoVersion, Callback<Done> callback);

    void uploadPhoto (const juce::MemoryBlock& jpeg, Callback<Me> callback);
    void deletePhoto (Callback<Done> callback);
    void loadRecentMembers (Callback<std::vector<RecentMember>> callback);
    void loadSanctions (Callback<std::vector<SanctionItem>> callback);
    void review (const juce::String& userId, const juce::String& rating, const juce::StringArray& items,
                 Callback<ReviewState> callback);

    void logout();
    void deleteAccount (Callback<Done> callback);

private:
    struct SocialSaveRequest
    {
        std::vector<SocialLink> links;
        Callback<Me> callback;
        juce::String userId;
    };

    void patchMe (const MePatch& patch, Callback<Me> callback);
    void setMeIfSignedIn (const Me& answer);
    void sendSocialSave (SocialSaveRequest request);
    juce::String signedInId() const;

    ApiClient& api;
    AppStore& store;
    AuthController& auth;
    PhotoCache& photos;
    juce::String pendingEmail;
    juce::String pendingEmailPassword;
    bool socialSaveInFlight = false;
    std::optional<SocialSaveRequest> pendingSocialSave;
    Liveness alive;

    JUCE_DECLARE_NON_COPYABLE (AccountService)
};

} // namespace ravu::core
