/*
 * Carries out what the user does in the profile dialog: answering a friend request, joining or
 * inviting, opening the more menu and writing a review. Callbacks that wait for a service hold a
 * liveness token and test it before touching the dialog, which may have gone by then. The review
 * popups share one layer, with reviewPopup recording which kind is open and picker pointing into
 * that layer. Opening one therefore starts by closing the other, and the layer is positioned once
 * it has a parent and its kind is set.
 */
#include "ui/modals/ProfileModal.h"

#include "core/base/Text.h"
#include "ui/modals/DialogTexts.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

namespace ravu::ui
{

using core::text::utf8;

void ProfileModal::friendRequestAnswered (const core::Result<juce::String>& result)
{
    footerNote = result.ok() ? friendRequestResultText (*result.value, user.username) : friendRequestErrorText (result.error.code);
    // A successful answer can still have no text of its own; it then shows the unknown-error text,
    // so the footer is not left blank by that lookup.
    if (result.ok() && footerNote.isEmpty())
        footerNote = friendRequestErrorText (core::ErrorCode::unknown);
    refresh();
    reload();
}

void ProfileModal::join()
{
    if (! profile || ! profile->room || joinState() == 3)
        return;
    // The hook is consulted when one is set, inRoomContext is not 1 and the user is currently in a
    // room. In the other cases nothing is asked and the join starts at once.
    if (! joinHook || inRoomContext == 1 || ! core->appStore().state().currentRoom)
    {
        joinNow();
        return;
    }
    const auto token = liveness.token();
    // Joining continues only if the hook runs this callback; if it never does, nothing has changed
    // here.
    joinHook (false, profile->room->id, [this, token]
    {
        if (token.alive())
            joinNow();
    });
}

void ProfileModal::joinNow()
{
    auto* home = core->homeController();
    // Checked again although join() did so, because the hook's callback can arrive later, when the
    // profile may have been replaced.
    if (! profile || ! profile->room || home == nullptr)
        return;
    const auto token = liveness.token();
    home->joinRoomOf (*profile->room, [this, token] (core::Result<core::JoinResult> result)
    {
        if (! token.alive())
            return;
        if (result.ok())
        {
            refresh();
            return;
        }
        // Both are copied to locals before onClose, which may destroy this dialog; after that call
        // no member may be read.
        auto failed = onJoinFailed;
        auto error = result.error;
        if (onClose)
            onClose();
        if (failed)
            failed (error);
    });
}

// Works as a toggle on the invite state: pending cancels, none sends a new invite, and another
// state does no more than refresh. The final refresh runs without waiting for the answer, and the
// callback refreshes again once it arrives.
void ProfileModal::invite()
{
    auto* home = core->homeController();
    if (home == nullptr)
        return;
    using State = core::HomeController::InviteState;
    const auto st = home->inviteStateOf (user.id);
    if (st.state == State::pending)
        home->cancelInvite (user.id);
    else if (st.state == State::none)
    {
        const auto token = liveness.token();
        home->inviteUser (user.id, [this, token] (auto)
        {
            if (token.alive())
                refresh();
        });
    }
    refresh();
}

// More-menu ----------------------------------------------------------------------------------

void ProfileModal::toggleMoreMenu()
{
    if (moreMenu != nullptr)
    {
        moreMenu.reset();
        return;
    }
    // The menu is built anew for each opening and destroyed on closing, so no hover state
    // survives. It must be added to the dialog before placeMoreMenu, which returns early without a
    // parent.
    moreMenu = std::make_unique<MoreMenu> (*this);
    addAndMakeVisible (*moreMenu);
    placeMoreMenu();
    moreMenu->toFront (false);
}

void ProfileModal::closeMoreMenu()
{
    moreMenu.reset();
}

void ProfileModal::placeMoreMenu()
{
    if (moreMenu == nullptr)
        return;
    auto* layer = moreMenu->getParentComponent();
    if (layer == nullptr)
        return;
    // The menu covers its whole parent so that it also receives clicks beside the card. Its bounds
    // are set first because getLocalArea converts the button's area into the menu's coordinates.
    moreMenu->setBounds (layer->getLocalBounds());
    const auto button = moreMenu->getLocalArea (&moreButton, moreButton.getLocalBounds());
    // The card's right edge lines up with the button's, 4 px below it: a button ending at x 442
    // and y 40 gives a card from x 220 to 442, starting at y 44.
    moreMenu->cardBounds = { button.getRight() - 222, button.getBottom() + 4, 222, 44 };
    moreMenu->repaint();
}

void ProfileModal::chooseReportEntry()
{
    if (! profile)
        return;
    const auto kind = reportEntryKind();
    if (kind != ReportEntry::sharedRoom && kind != ReportEntry::photo)
        return;
    // The callback and profile are copied and run from the message queue, so the report can open
    // even if this dialog is deleted first.
    auto report = onReport;
    auto copy = *profile;
    juce::MessageManager::callAsync ([report, copy] { if (report) report (copy); });
}

bool ProfileModal::MoreMenu::itemEnabled() const
{
    const auto kind = owner.reportEntryKind();
    return owner.isLoaded() && (kind == ReportEntry::sharedRoom || kind == ReportEntry::photo);
}

void ProfileModal::MoreMenu::mouseMove (const juce::MouseEvent& e)
{
    const bool now = itemRow().contains (e.getPosition()) && itemEnabled();
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ProfileModal::MoreMenu::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;
    hovered = false;
    repaint();
}

// A click on the row acts if the item is enabled, one elsewhere on the card does nothing, and one
// outside the card closes the menu.
void ProfileModal::MoreMenu::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (itemRow().contains (p))
    {
        if (itemEnabled())
            owner.chooseReportEntry();
        return;
    }
    if (cardBounds.contains (p))
        return;
    // Closing deletes this menu, so it waits until mouseUp has returned. The SafePointer turns
    // null if the dialog goes first; the raw pointer is used only after that test.
    juce::Component::SafePointer<juce::Component> dialog (&owner);
    auto* modal = &owner;
    juce::MessageManager::callAsync ([dialog, modal] { if (dialog != nullptr) modal->closeMoreMenu(); });
}

void ProfileModal::MoreMenu::paint (juce::Graphics& g)
{
    shadow.drawDefault (g, *this, cardBounds.toFloat());
    const bool enabled = itemEnabled();
    const auto row = itemRow();
    // Hover changes on mouse events alone, so the enabled state is tested again here in case it
    // changed under a resting pointer.
    if (hovered && enabled)
    {
        g.setColour (palette::fill);
        g.fillRoundedRectangle (row.toFloat(), 5.0f);
    }
    drawIcon (g, Icon::flag, { (float) row.getX() + 9.0f, (float) row.getY() + 7.0f, 18.0f, 18.0f },
              enabled ? palette::inkSecondary : palette::inkTertiary);
    g.setColour (enabled ? palette::ink : palette::inkTertiary);
    g.setFont (theme::font (400, 14.0f));
    const auto label = owner.reportEntryKind() == ReportEntry::alreadyReported ? utf8 ("이미 신고했어요") : utf8 ("신고하기");
    g.drawText (label, juce::Rectangle<int> (row.getX() + 36, row.getY(), juce::jmax (0, row.getWidth() - 36), 32),
                juce::Justification::centredLeft, false);
}

juce::String ProfileModal::MoreMenu::getTooltip()
{
    const auto mouse = getMouseXYRelative();
    if (owner.reportEntryKind() == ReportEntry::unavailable && itemRow().contains (mouse))
        return utf8 ("최근 24시간 안에 함께하지 않았고 프로필 사진도 없어서 신고할 수 없어요");
    return {};
}

// Review popovers ----------------------------------------------------------------------------

void ProfileModal::toggleReviewInfo()
{
    if (reviewPopup == ReviewPopup::info)
    {
        closeReviewPopup();
        return;
    }
    if (! profile || ! profile->reviewSummary || ! reviewBox.isVisible() || ! reviewBox.hasDetails())
        return;
    // Closes an open picker first, which also resets picker and refreshes the dialog.
    closeReviewPopup();
    reviewLayer = std::make_unique<ReviewLayer> (std::make_unique<ReviewInfoPopover> (*profile->reviewSummary, isMe()));
    reviewLayer->onDismiss = [this] { closeReviewPopup(); };
    reviewPopup = ReviewPopup::info;
    reviewBox.setInfoOpen (true);
    addAndMakeVisible (*reviewLayer);
    positionReviewLayer();
    reviewLayer->toFront (false);
}

void ProfileModal::openReviewPicker()
{
    if (! profile || ! profile->myReview || (reviewButtonState != 1 && reviewButtonState != 2))
        return;
    closeReviewPopup();
    auto popover = std::make_unique<ReviewPickPopover> (*profile->myReview);
    // Taken before the popover is moved into the layer, which owns it from then on;
    // closeReviewPopup clears this pointer before destroying the layer.
    picker = popover.get();
    picker->onSubmit = [this] (const juce::String& rating, const juce::StringArray& items) { submitReview (rating, items); };
    picker->onLayoutChange = [this] { positionReviewLayer(); };
    reviewLayer = std::make_unique<ReviewLayer> (std::move (popover));
    reviewLayer->onDismiss = [this] { closeReviewPopup(); };
    reviewPopup = ReviewPopup::pick;
    addAndMakeVisible (*reviewLayer);
    refresh();
    positionReviewLayer();
    reviewLayer->toFront (false);
}

void ProfileModal::closeReviewPopup()
{
    if (reviewPopup == ReviewPopup::none && reviewLayer == nullptr)
        return;
    const bool wasPicker = reviewPopup == ReviewPopup::pick;
    reviewPopup = ReviewPopup::none;
    picker = nullptr;
    reviewLayer.reset();
    reviewBox.setInfoOpen (false);
    if (wasPicker)
        refresh();
}

void ProfileModal::positionReviewLayer()
{
    if (reviewLayer == nullptr)
        return;
    auto* layer = reviewLayer->getParentComponent();
    if (layer == nullptr)
        return;
    reviewLayer->setBounds (layer->getLocalBounds());
    if (reviewPopup == ReviewPopup::info)
    {
        auto* info = dynamic_cast<ReviewInfoPopover*> (reviewLayer->getPopover());
        auto anchor = reviewLayer->getLocalArea (&reviewBox, reviewBox.infoBounds());
        // Widens the anchor by 9 px to the right while its left edge stays put.
        anchor.setWidth (juce::jmax (0, anchor.getWidth() + 9));
        reviewLayer->placePopover (anchor, 264, info != nullptr ? info->preferredHeight() : 24, false, 6);
    }
    else if (reviewPopup == ReviewPopup::pick && picker != nullptr)
    {
        const auto anchor = reviewLayer->getLocalArea (&reviewButton, reviewButton.getLocalBounds());
        reviewLayer->placePopover (anchor, 288, picker->preferredHeight(), true, 8);
    }
}

void ProfileModal::submitReview (const juce::String& rating, const juce::StringArray& items)
{
    auto* account = core->accountService();
    if (reviewPopup != ReviewPopup::pick || picker == nullptr || account == nullptr)
        return;
    picker->setSending (true);
    const auto token = liveness.token();
    // The SafePointer remembers which picker sent the review and becomes null if that picker is
    // destroyed before the answer.
    account->review (user.id, rating, items, [this, token, from = juce::Component::SafePointer<ReviewPickPopover> (picker)] (core::Result<core::ReviewState> result)
    {
        if (token.alive())
            reviewAnswered (result, from.getComponent());
    });
}

void ProfileModal::reviewAnswered (const core::Result<core::ReviewState>& result, const ReviewPickPopover* from)
{
    // A picker closed and opened again while this answer was on its way keeps to its own answer.
    if (picker != from)
        from = nullptr;
    if (result.ok())
    {
        if (profile)
            profile->myReview = *result.value;
        if (from != nullptr)
            closeReviewPopup();
        refresh();
        reload();
        if (onReviewed)
            onReviewed();
        return;
    }
    const auto failure = reviewFailureFor (result.error.code);
    if (failure.closes)
    {
        closeReviewPopup();
        reload();
        return;
    }
    // Past this point from equals picker and is not null, so the error goes to the picker that
    // sent the review.
    if (from == nullptr)
        return;
    picker->setSending (false);
    picker->setError (failure.text);
}

} // namespace ravu::ui
