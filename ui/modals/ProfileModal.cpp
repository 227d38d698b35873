/*
 * Shows a user from the record at hand, then loads the full profile and derives every visible
 * control from it together with the store. Reload fetches and refresh recomputes: the buttons'
 * results, store changes and a one-second timer all lead back to one of these two. Refresh picks a
 * single footer action, adds the review button when it applies, and only then sizes the body.
 * Asynchronous answers check a liveness token before they touch the dialog.
 */
#include "ui/modals/ProfileModal.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/model/ReviewItems.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{
namespace review = core::review;

using core::text::utf8;

// The order decides when several cases hold: a shared room not yet reported wins over the photo.
// Once the room is reported, an unreported photo still gives the photo entry, and alreadyReported
// appears only when neither is left to report.
ReportEntry reportEntryOf (const core::UserProfile& profile)
{
    if (! profile.report)
        return ReportEntry::none;
    const auto& r = *profile.report;
    if (r.roomId && ! r.reportedInRoom)
        return ReportEntry::sharedRoom;
    if (profile.user.photoVersion && ! r.photoReported)
        return ReportEntry::photo;
    if (r.reportedInRoom || r.photoReported)
        return ReportEntry::alreadyReported;
    return ReportEntry::unavailable;
}

// The first match wins. A friend with joinState 1 who can also be invited gets join; with
// joinState 0 the same friend gets invite. A received request that is not in the store falls past
// answer, and without an invite it ends at none. A sent request keeps the request action so that
// its state can be displayed.
FooterAction footerActionFor (const FooterInputs& in)
{
    const bool isFriend = in.relation == "friend" && ! in.isMe;
    if (in.relation == "request_received" && in.hasPendingRequest)
        return FooterAction::answer;
    if (isFriend && in.joinState != 0)
        return FooterAction::join;
    if (in.inviteAllowed && in.canInvite)
        return FooterAction::invite;
    if (in.loaded && (in.relation == "none" || in.relation == "request_sent") && ! in.isMe)
        return FooterAction::request;
    return FooterAction::none;
}

ProfileModal::ProfileModal (core::RavuCore* c, const core::UserPublic& shown, int context)
    : Modal (utf8 ("프로필"), 340), core (c), user (shown), constructedId (shown.id), inRoomContext (context)
{
    avatar.setUserId (user.id);
    avatar.setLargeDot (true);

    // addChildComponent adds the parts hidden, so nothing that depends on the relation appears
    // before refresh decides; the avatar and footer are turned on just below.
    body.addChildComponent (avatar);
    body.addChildComponent (friendTag);
    body.addChildComponent (unfriendButton);
    body.addChildComponent (blockButton);
    body.addChildComponent (unblockButton);
    body.addChildComponent (footer);
    avatar.setVisible (true);
    footer.setVisible (true);
    body.addChildComponent (reviewBox);

    reviewBox.onInfo = [this] { toggleReviewInfo(); };
    reviewButton.onPress = [this] { openReviewPicker(); };
    unfriendButton.setConfirm (utf8 ("한 번 더 누르면 삭제돼요"), false);
    blockButton.setConfirm (utf8 ("한 번 더 누르면 차단돼요"), false);
    unfriendButton.onLabelChange = blockButton.onLabelChange = [this] { body.resized(); body.repaint(); };

    // These three actions use the id the dialog was opened with, which stays fixed although each
    // reload replaces user.
    unfriendButton.onPress = [this] { if (auto* a = core->accountService()) a->unfriend (constructedId, actionDone()); };
    blockButton.onPress = [this] { if (auto* a = core->accountService()) a->block (constructedId, actionDone()); };
    unblockButton.onPress = [this] { if (auto* a = core->accountService()) a->unblock (constructedId, actionDone()); };
    requestButton.onPress = [this]
    {
        auto* home = core->homeController();
        if (home == nullptr)
            return;
        const auto token = liveness.token();
        home->sendFriendRequest (user.username, [this, token] (core::Result<juce::String> result)
        {
            if (token.alive())
                friendRequestAnswered (result);
        });
    };
    joinButton.onPress = [this] { join(); };
    acceptButton.onPress = [this]
    {
        // Looked up at press time, since the request may have left the store after the button was
        // drawn; an empty id sends nothing.
        const auto id = pendingRequestId();
        if (auto* home = core->homeController(); home != nullptr && id.isNotEmpty())
            home->acceptFriendRequest (id, actionDone());
    };
    declineButton.onPress = [this]
    {
        const auto id = pendingRequestId();
        if (auto* home = core->homeController(); home != nullptr && id.isNotEmpty())
            home->declineFriendRequest (id, actionDone());
    };
    inviteButton.onPress = [this] { invite(); };

    moreButton.setSize (24, 24);
    moreButton.setTooltip (utf8 ("더 보기"));
    moreButton.onClick = [this] { toggleMoreMenu(); };

    core->appStore().addListener (this);
    setContent (&body, 140);
    // The first refresh draws the record passed in, so the dialog has content before the reload
    // answers. The timer then follows states that change with the clock, such as the invite
    // countdown.
    refresh();
    reload();
    startTimer (1000);
}

ProfileModal::~ProfileModal()
{
    // Ended first so that answers arriving later find a dead token and leave the members alone.
    liveness.end();
    core->appStore().removeListener (this);
    stopTimer();
    moreMenu.reset();
    reviewLayer.reset();
}

int64_t ProfileModal::now() const { return core->scheduler().now(); }

bool ProfileModal::isMe() const
{
    const auto& me = core->appStore().state().me;
    return me && me->id == user.id;
}

bool ProfileModal::isNewcomer() const
{
    return profile && profile->reviewSummary && profile->reviewSummary->newcomer;
}

// Reloads after failure as well as success, so the buttons go back to what the server reports
// instead of an assumed result.
std::function<void (core::Result<core::Done>)> ProfileModal::actionDone()
{
    const auto token = liveness.token();
    return [this, token] (core::Result<core::Done>)
    {
        if (token.alive())
            reload();
    };
}

// A failed load changes nothing, so the last good profile, or the opening record, stays on
// display. On success user is replaced before refresh, which reads its id.
void ProfileModal::reload()
{
    auto* account = core->accountService();
    if (account == nullptr)
        return;
    const auto token = liveness.token();
    account->loadProfile (user.id, [this, token] (core::Result<core::UserProfile> result)
    {
        if (! token.alive() || ! result.ok())
            return;
        profile = std::move (*result.value);
        user = profile->user;
        refresh();
        updateMoreButton();
    });
}

// The header is touched only when visibility flips; otherwise an open menu is just repainted, as
// its entry may have changed. When the button goes, the menu is closed first so that it does not
// outlive its button.
void ProfileModal::updateMoreButton()
{
    const bool shown = profile && reportEntryKind() != ReportEntry::none;
    if (shown == moreShown)
    {
        if (moreMenu != nullptr)
            moreMenu->repaint();
        return;
    }
    moreShown = shown;
    if (shown)
    {
        moreButton.setVisible (true);
        setHeaderAccessory (&moreButton, 4);
        return;
    }
    closeMoreMenu();
    setHeaderAccessory (nullptr, 4);
    moreButton.setVisible (false);
}

ReportEntry ProfileModal::reportEntryKind() const
{
    return profile ? reportEntryOf (*profile) : ReportEntry::none;
}

// Returns 0, meaning nothing to join, unless a friend is in a known room other than the current
// one. Otherwise it is the controller's entry mode, of which joinText treats 2 as a request and 3
// as a request already sent.
int ProfileModal::joinState() const
{
    if (! profile || profile->relation != "friend" || profile->status.value_or ("offline") != "in_room" || ! profile->room)
        return 0;
    const auto& current = core->appStore().state().currentRoom;
    if (current && current->id == profile->room->id)
        return 0;
    auto* home = core->homeController();
    return home != nullptr ? (int) home->entryModeOf (*profile->room) : 0;
}

// The store's friend entry wins over the loaded profile when both exist; the profile's flag is the
// fallback.
bool ProfileModal::canInvite() const
{
    if (! profile || profile->relation != "friend" || ! core->appStore().state().currentRoom)
        return false;
    if (const auto* entry = core->appStore().findFriend (user.id))
        return entry->canInvite;
    return profile->canInvite;
}

juce::String ProfileModal::pendingRequestId() const
{
    for (const auto& request : core->appStore().state().friendRequests)
        if (request.from.id == user.id)
            return request.id;
    return {};
}

juce::String ProfileModal::joinText (int state) const
{
    return state == 2 ? utf8 ("요청") : state == 3 ? utf8 ("요청 보냄") : utf8 ("참여");
}

// Recomputes every control from the current state, so it can be called at any time. Visibility has
// to be settled before the footer, the content height and the body layout, which are derived from
// it in that order.
void ProfileModal::refresh()
{
    const bool loaded = profile.has_value();
    const auto rel = relation();
    const bool me = isMe(), isFriendNow = isFriend();

    friendTag.setVisible (isFriendNow);
    unfriendButton.setVisible (isFriendNow);
    blockButton.setVisible (loaded && ! isFriendNow && rel != "blocked_by_me" && ! me);
    unblockButton.setVisible (rel == "blocked_by_me" && ! me);

    juce::String presence;
    if (me)
        presence = core->appStore().state().currentRoom ? "in_room" : "online";
    else if (loaded && isFriendNow)
        presence = profile->status.value_or ("offline");
    // For anyone who is neither a friend nor the signed-in user, presence stays empty and gives 0,
    // so only friends and oneself get a status of 1 to 3.
    avatar.setStatus (presence == "in_room" ? 2 : presence == "online" ? 1 : presence == "offline" ? 3 : 0);
    avatar.setUserId (user.id);
    avatar.repaint();

    if (loaded && profile->reviewSummary && ! profile->reviewSummary->newcomer)
    {
        reviewBox.setSummary (*profile->reviewSummary, me);
        reviewBox.setVisible (true);
    }
    else
    {
        reviewBox.setVisible (false);
        if (reviewPopup == ReviewPopup::info)
            closeReviewPopup();
    }

    const bool rateable = loaded && profile->myReview.has_value() && ! me;
    // Remembered so the timer can tell when the passing of time alone has moved the button to
    // another state.
    reviewButtonState = rateable ? (int) review::buttonState (*profile->myReview, now()) : 0;
    bool reviewShown = false;
    if (rateable)
        reviewShown = applyReviewButtonState (reviewButton, *profile->myReview, now(), reviewPopup == ReviewPopup::pick);
    if (! reviewShown && reviewPopup == ReviewPopup::pick)
        closeReviewPopup();

    requestButton.setButtonText (rel == "request_sent" ? utf8 ("요청 보냄") : utf8 ("친구 요청"));
    requestButton.setInert (rel == "request_sent" || (loaded && rel == "none" && ! profile->canSendFriendRequest));
    requestButton.setEnabled (rel == "none" && loaded && profile->canSendFriendRequest);

    const int js = joinState();
    joinButton.setButtonText (joinText (js));
    joinButton.setMouseCursor (js == 3 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);

    const auto action = footerActionFor ({ loaded, me, rel, rel == "request_received" && pendingRequestId().isNotEmpty(), js,
                                           inviteAllowed, canInvite() });
    auto message = footerNote;
    if (auto* home = core->homeController(); home != nullptr && action == FooterAction::invite)
    {
        using State = core::HomeController::InviteState;
        const auto st = home->inviteStateOf (user.id);
        inviteButton.setPending (st.state == State::pending);
        inviteButton.setInert (st.state == State::sent);
        inviteButton.setButtonText (st.state == State::pending ? utf8 ("취소") : st.state == State::sent ? utf8 ("초대됨") : utf8 ("방 초대"));
        inviteButton.setMouseCursor (st.state == State::sent ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
        // Rounds up to whole seconds and never goes below 1: with 2100 ms left, (2100 + 999) /
        // 1000 gives 3, and a deadline just passed still reads 1.
        if (st.state == State::pending)
            message = juce::String (juce::jmax<int64_t> (1, (st.until - now() + 999) / 1000)) + utf8 ("초 뒤 초대가 가요");
    }

    std::vector<Button*> items;
    switch (action)
    {
        case FooterAction::answer:  items = { &declineButton, &acceptButton }; break;
        case FooterAction::join:    items = { &joinButton }; break;
        case FooterAction::invite:  items = { &inviteButton }; break;
        case FooterAction::request: items = { &requestButton }; break;
        case FooterAction::none:    break;
    }
    // Added after the primary action, and also on its own when there is none.
    if (reviewShown)
        items.push_back (&reviewButton);
    footer.setItems (items);

    requestButton.setVisible (action == FooterAction::request);
    joinButton.setVisible (action == FooterAction::join);
    declineButton.setVisible (action == FooterAction::answer);
    acceptButton.setVisible (action == FooterAction::answer);
    inviteButton.setVisible (action == FooterAction::invite);
    reviewButton.setVisible (reviewShown);

    footer.setMessage (message, palette::inkSecondary);
    // Reads the visibility flags set just above, so it must come after them. A note alone also
    // keeps the footer open.
    const bool footerShown = requestButton.isVisible() || joinButton.isVisible() || acceptButton.isVisible()
                             || inviteButton.isVisible() || reviewButton.isVisible() || footerNote.isNotEmpty();
    footer.setVisible (footerShown);

    syncSocialButtons();
    // The footer's 57 px are added only while it is visible, so a profile without actions gets a
    // shorter dialog.
    setContentHeight (bodyLayout().height + (footerShown ? 57 : 0));
    body.resized();
    body.repaint();
    positionReviewLayer();
}

// Friend and request changes can alter the relation itself, so the profile is fetched again. A
// change in the public rooms only needs the controls recomputed from data already held.
void ProfileModal::storeChanged (core::AppStore::Change change)
{
    if (change == core::AppStore::friends || change == core::AppStore::friendRequests)
        reload();
    else if (change == core::AppStore::publicRooms)
        refresh();
}

// Each branch refreshes only where time or the store can have changed something on display: a
// review state that moved on, an invite that may be counting down, or a join button whose label no
// longer matches the entry mode.
void ProfileModal::timerCallback()
{
    if (profile && profile->myReview && ! isMe() && (int) review::buttonState (*profile->myReview, now()) != reviewButtonState)
    {
        refresh();
        return;
    }
    if (inviteButton.isVisible() || canInvite())
    {
        refresh();
        return;
    }
    if (joinButton.isVisible())
    {
        const int js = joinState();
        if (js == 0 || joinText (js) != joinButton.getButtonText())
            refresh();
    }
}

// Escape closes one layer per press, the more-menu before a review popup, and reaches the dialog
// itself only when neither is open.
bool ProfileModal::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (moreMenu != nullptr)
        {
            closeMoreMenu();
            return true;
        }
        if (reviewPopup != ReviewPopup::none)
        {
            closeReviewPopup();
            return true;
        }
    }
    return Modal::keyPressed (key);
}

// The base class lays out the dialog first, as the menu and the review layer are then positioned
// over the result.
void ProfileModal::resized()
{
    Modal::resized();
    placeMoreMenu();
    positionReviewLayer();
}

} // namespace ravu::ui
