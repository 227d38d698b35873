#pragma once

#include "core/base/Liveness.h"
#include "core/model/UserProfile.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/ReviewWidgets.h"
#include "ui/modals/SocialLinkButton.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/Modal.h"
#include "ui/toolkit/ModalFooter.h"
#include "ui/toolkit/SurfaceShadow.h"
#include "ui/toolkit/Tag.h"

#include <memory>
#include <optional>
#include <vector>

namespace ravu::ui
{

/** The report entry of a profile's more-menu. */
enum class ReportEntry
{
    none = 0,
    sharedRoom = 1,
    photo = 2,
    alreadyReported = 3,
    unavailable = 4
};

ReportEntry reportEntryOf (const core::UserProfile& profile);

/** The one primary action a profile's footer offers, by priority: answer a friend request,
    join the friend's room, invite the friend, send a friend request. */
enum class FooterAction
{
    none = 0,
    answer = 1,
    join = 2,
    invite = 3,
    request = 4
};

struct FooterInputs
{
    bool loaded = false;
    bool isMe = false;
    juce::String relation = "none";
    bool hasPendingRequest = false; // the store holds the friend request this user sent
    int joinState = 0;              // HomeController's entry mode of the friend's room, 0 when none
    bool inviteAllowed = true;
    bool canInvite = false;
};

FooterAction footerActionFor (const FooterInputs& in);

/** One user's profile with the relation to the signed-in user and the one action that fits it:
    answer a friend request, join, invite or send a friend request, beside the review button;
    unfriend, block and unblock in the header row; the report entry in the more-menu; the
    review summary and the user's links. Opens at once with the record it was given and fills in
    when the profile arrives. Only the profile launcher creates it. Message thread only. */
class ProfileModal : public Modal,
                     private core::AppStore::Listener,
                     private juce::Timer
{
public:
    enum class ReviewPopup
    {
        none = 0,
        info = 1,
        pick = 2
    };

    struct BodyLayout
    {
        int infoTop = 84;
        int lastRowY = 84;
        int snsY = -1;
        int reviewY = -1;
        int hintY = -1;
        int height = 0;
        float rowGap = 0.0f;
    };

    ProfileModal (core::RavuCore* core, const core::UserPublic& user, int inRoomContext);
    ~ProfileModal() override;

    std::function<void (const core::ApiError&)> onJoinFailed;
    std::function<void (bool creating, const juce::String& roomId, std::function<void()> then)> joinHook;
    std::function<void (const core::UserProfile&)> onReport;
    std::function<void()> onReviewed;
    bool inviteAllowed = true;

    void refresh();
    void reload();

    bool isLoaded() const { return profile.has_value(); }
    const std::optional<core::UserProfile>& getProfile() const { return profile; }
    const core::UserPublic& getUser() const { return user; }
    bool isMe() const;
    bool isNewcomer() const;
    int joinState() const;
    bool canInvite() const;
    juce::String pendingRequestId() const;
    ReportEntry reportEntryKind() const;
    juce::String statusText() const;
    juce::String lastSeenText() const;
    std::vector<std::pair<juce::String, juce::String>> infoRows() const;
    BodyLayout bodyLayout() const;
    juce::Rectangle<float> infoRowBounds (int index) const;
    std::vector<core::SocialLink> socialLinks() const;
    const juce::String& getFooterNote() const { return footerNote; }
    bool isMoreShown() const { return moreShown; }
    bool isMoreMenuOpen() const { return moreMenu != nullptr; }
    ReviewPopup getReviewPopup() const { return reviewPopup; }
    ReviewLayer* getReviewLayer() const { return reviewLayer.get(); }
    const std::vector<std::unique_ptr<SocialLinkButton>>& getSocialButtons() const { return socialButtons; }

    void toggleMoreMenu();
    void closeMoreMenu();
    /** The report entry's click, as the menu's item takes it. */
    void chooseReportEntry();
    void toggleReviewInfo();
    void openReviewPicker();
    void closeReviewPopup();
    void submitReview (const juce::String& rating, const juce::StringArray& items);
    void join();

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    class Body : public juce::Component
    {
    public:
        explicit Body (ProfileModal& owner) : owner (owner) {}
        juce::Rectangle<int> nameBounds() const;
        float nameEnd() const;
        juce::Rectangle<float> sproutBounds() const;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        ProfileModal& owner;
    };

    class MoreMenu : public juce::Component, public juce::TooltipClient
    {
    public:
        explicit MoreMenu (ProfileModal& owner) : owner (owner) {}
        juce::Rectangle<int> cardBounds;
        juce::Rectangle<int> itemRow() const { return { cardBounds.getX() + 6, cardBounds.getY() + 6, cardBounds.getWidth() - 12, 32 }; }
        bool itemEnabled() const;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        juce::String getTooltip() override;

    private:
        bool hovered = false;
        SurfaceShadow shadow;
        ProfileModal& owner;
    };

    IconButton moreButton { Icon::more, IconButtonStyle::plain, 14.0f };
    ReviewBox reviewBox;
    Button reviewButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("평가하기") };
    Avatar avatar { 48.0f, 24.0f };
    Tag friendTag { juce::String::fromUTF8 ("친구") };
    Button unfriendButton { ButtonVariant::chipDanger, juce::String::fromUTF8 ("친구 삭제") };
    Button blockButton { ButtonVariant::chipDanger, juce::String::fromUTF8 ("차단") };
    Button unblockButton { ButtonVariant::chip, juce::String::fromUTF8 ("차단 해제") };
    Button requestButton { ButtonVariant::primary, juce::String::fromUTF8 ("친구 요청") };
    Button joinButton { ButtonVariant::primary, juce::String::fromUTF8 ("참여") };
    Button declineButton { ButtonVariant::secondaryToggle, juce::String::fromUTF8 ("거절") };
    Button acceptButton { ButtonVariant::primary, juce::String::fromUTF8 ("수락") };
    Button inviteButton { ButtonVariant::primary, juce::String::fromUTF8 ("방 초대") };
    ModalFooter footer;

private:
    void storeChanged (core::AppStore::Change change) override;
    void timerCallback() override;

    juce::String relation() const { return profile ? profile->relation : juce::String ("none"); }
    bool isFriend() const { return relation() == "friend" && ! isMe(); }
    int64_t now() const;
    juce::String joinText (int state) const;
    void syncSocialButtons();
    void positionReviewLayer();
    void placeMoreMenu();
    void updateMoreButton();
    void invite();
    void joinNow();
    std::function<void (core::Result<core::Done>)> actionDone();
    void friendRequestAnswered (const core::Result<juce::String>& result);
    void reviewAnswered (const core::Result<core::ReviewState>& result, const ReviewPickPopover* from);

    std::unique_ptr<MoreMenu> moreMenu;
    std::vector<std::unique_ptr<SocialLinkButton>> socialButtons;
    ReviewPopup reviewPopup = ReviewPopup::none;
    std::unique_ptr<ReviewLayer> reviewLayer;
    ReviewPickPopover* picker = nullptr;
    int reviewButtonState = 0;
    bool moreShown = false;
    core::RavuCore* core;
    core::UserPublic user;
    const juce::String constructedId;
    int inRoomContext;
    std::optional<core::UserProfile> profile;
    Body body { *this };
    juce::String footerNote;
    core::Liveness liveness;

    JUCE_DECLARE_NON_COPYABLE (ProfileModal)
};

} // namespace ravu::ui
