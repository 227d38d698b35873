/*
 * Lays out and runs the home page: header, filtered room cards, update notice, room bar, dialogs
 * and the notification popover. Store changes arrive in storeChanged, which rebuilds the cards,
 * lays the page out again or repaints, depending on the change. Room cards are matched by room id
 * and kept across rebuilds, then spread over columns by layoutRoomCards. Joining and creating a
 * room both pass through confirmLeaveThen, which deals with a room the user is already in. Dialogs
 * live in two slots, dialog and confirm, and their close callbacks are posted to the message loop
 * behind a SafePointer, so a dialog is not deleted inside its own callback.
 */
#include "ui/screens/HomeScreen.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "engine/app/RavuCore.h"
#include "ui/modals/AddFriendModal.h"
#include "ui/screens/RoomBar.h"
#include "ui/screens/UpdateNotice.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PaintTrace.h"
#include "ui/toolkit/Popover.h"
#include "ui/toolkit/SurfaceShadow.h"

#include <iostream>

namespace ravu::ui
{
namespace
{

using core::text::utf8;

// The title is centred in this height, and a press above it counts as a press on the header.
constexpr int headerStrip = 51;

} // namespace

// The viewport, the filter button and the create button are not added here; the first
// setHeaderLayout call does that.
HomeScreen::HomeScreen (core::RavuCore& c, UpdateHooks&& hooks)
    : core (c), updateHooks (std::move (hooks))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    filterButton_ = std::make_unique<FilterButton>();
    filterButton_->onClick = [this] { openFilterModal(); };
    createButton.setTooltip (utf8 ("방 만들기"));
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);
    viewport.setBottomPadding (25);
    list_ = std::make_unique<RoomList> (*this);
    // false leaves ownership with list_, so the viewport does not delete the list.
    viewport.setViewedComponent (list_.get(), false);
    notice = std::make_unique<UpdateNotice> (core, updateHooks, core.configuration().build);
    notice->onLayoutChanged = [this] { resized(); };
    addChildComponent (*notice);
    core.appStore().addListener (this);
    rebuildRoomList();
    refreshHeader();
}

HomeScreen::~HomeScreen()
{
    // Cleared first, because removing the children below triggers childrenChanged, which would
    // call the owner in the middle of destruction.
    onChildrenChanged = nullptr;
    core.appStore().removeListener (this);
    confirm.reset();
    dialog.reset();
    bar.reset();
    // Detaches the list from the viewport before the members are destroyed.
    viewport.setViewedComponent (nullptr, false);
}

// The first call embeds the screen and adds its main children; later calls only update the numbers
// and lay out again if one of them changed.
void HomeScreen::setHeaderLayout (int sidebarWidth, const juce::String& newTitle, int newTitleInset, int newRightInset)
{
    const bool first = ! embedded;
    const bool changed = first || sidebarWidth != sidebarW || newTitle != title || newTitleInset != titleInset
                      || newRightInset != rightInset;
    sidebarW = sidebarWidth;
    title = newTitle;
    titleInset = newTitleInset;
    rightInset = newRightInset;
    embedded = true;
    // From here on paint leaves the strip left of sidebarW unpainted, which an opaque component
    // must not do.
    setOpaque (false);
    if (first)
    {
        addAndMakeVisible (viewport);
        corners.attachTo (*this);
        addAndMakeVisible (*filterButton_);
        addAndMakeVisible (createButton);
        createButton.onClick = [this] { openCreateRoom(); };
    }
    // Without a size there is nothing to lay out yet; the first setBounds with a real size calls
    // resized itself.
    if (changed && getWidth() > 0)
    {
        resized();
        repaint();
    }
}

void HomeScreen::setBottomInset (int inset)
{
    if (inset == bottomInset)
        return;
    bottomInset = inset;
    resized();
}

void HomeScreen::setRoomBarShown (bool shown)
{
    if (shown == roomBarShown)
        return;
    roomBarShown = shown;
    if (shown)
    {
        bar = std::make_unique<RoomBar> (*this);
        addAndMakeVisible (*bar);
    }
    else
    {
        // An open leave confirmation is closed together with the bar.
        closeSlot (confirm);
        bar.reset();
    }
    resized();
    repaint();
}

// Divides the height from the outside in: header, room bar, list card, then the notice inside the
// card and the room viewport below it. It is also called directly whenever something affecting the
// layout changes, without a change of size.
void HomeScreen::resized()
{
    const int W = getWidth(), H = getHeight(), S = sidebarW;
    const int w = std::max (0, W - S);
    const int hh = std::min (H, 52);
    int rest = H - hh;
    if (bar != nullptr)
    {
        // The bar gets 57 px or whatever the header leaves. At a height of 800 it sits at y = 743
        // and leaves 691 px for the list; at 80 it shrinks to 28.
        const int b = std::min (rest, 57);
        bar->setBounds (S, hh + rest - b, w, b);
        rest -= b;
    }

    // Measured with the font paint uses for the title, so the filter button stands 5 px after the
    // title's last letter.
    const int t = (int) std::ceil (theme::stringWidth (theme::font (600, 16.0f), title));
    filterButton_->setBounds (S + titleInset + t + 5, 13, 24, 24);
    createButton.setVisible (! core.appStore().state().currentRoom.has_value());
    createButton.setBounds (W - rightInset - 22, 9, 32, 32);

    const int x = S >= 1 ? S - 1 : 12;
    // The card ends 12 px before the right edge and 12 px above the bar or the bottom. With S =
    // 240 and W = 1200 it runs from 239 to 1188; the lower limit of 36 keeps at least 24 px of
    // height.
    list = { x, hh, S + std::max (w, 36) - 12 - x, std::max (rest, 36) - 12 };
    const juce::Rectangle<int> inner (list.getX() + 1, list.getY() + 1, std::max (0, list.getWidth() - 2),
                                      std::max (0, list.getHeight() - 2));
    auto rooms = inner;
    notice->refreshButtons();
    // The 38 px are the 1 px border and an 18 px margin on both sides, the same width setBounds
    // gives the notice below. refreshPolled repeats this expression and has to stay equal to it,
    // or it would call resized on every poll.
    noticeHeight = embedded && list.getWidth() > 38 ? notice->heightFor (list.getWidth() - 38) : 0;
    notice->setVisible (noticeHeight > 0);
    if (noticeHeight > 0)
    {
        notice->setBounds (list.getX() + 19, hh + 19, inner.getWidth() - 36, noticeHeight);
        rooms.removeFromTop (std::min (inner.getHeight(), noticeHeight + 18));
    }
    viewport.setBounds (rooms);
    corners.layout (list);
    // Needs the viewport's new width, so it has to follow setBounds.
    layoutRoomCards();

    const auto newBottom = bottomInset > 0
                               ? juce::Rectangle<int> (list.getX() + 18, hh + list.getHeight() - bottomInset - 18,
                                                       list.getWidth() - 36, bottomInset)
                               : juce::Rectangle<int>();
    // The owner hears only of a real change, and the new area is stored before the call, so a
    // callback that leads back here finds nothing changed and is not called again.
    if (newBottom != bottom)
    {
        bottom = newBottom;
        if (onBottomAreaChanged)
            onBottomAreaChanged();
    }
    // With hostOverlay set the host places the dialogs; otherwise they cover this screen and
    // follow its size.
    for (auto* slot : { &dialog, &confirm })
        if (*slot != nullptr && ! hostOverlay)
            (*slot)->setBounds (getLocalBounds());
    repaint();
}

void HomeScreen::paint (juce::Graphics& g)
{
    paintTrace (*this, g, "HomeScreen");
    const int S = sidebarW;
    g.setColour (palette::surface);
    g.fillRect (S, 0, getWidth() - S, getHeight());
    contentcard::paintBackground (g, *this, list.toFloat());
    theme::drawTextEllipsized (g, title, theme::font (600, 16.0f), palette::ink,
                               juce::Rectangle<int> (S + titleInset, 0, getWidth() - titleInset - S - 18, headerStrip).toFloat(),
                               juce::Justification::centredLeft);
}

bool HomeScreen::hitTest (int x, int y)
{
    // Clicks over the sidebar go through to what lies behind, except while an overlay is open,
    // since that covers the sidebar too.
    if (x < sidebarW && ! hasOpenOverlay())
        return false;
    return juce::Component::hitTest (x, y);
}

void HomeScreen::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && ! hasOpenOverlay() && e.y < headerStrip && e.x >= sidebarW && onHeaderPressed)
        onHeaderPressed();
}

void HomeScreen::childrenChanged()
{
    if (onChildrenChanged)
        onChildrenChanged();
}

// Each change triggers only the work it can affect. Anything that can alter a card or the filter's
// outcome, such as the user's round-trip time, rebuilds the list.
void HomeScreen::storeChanged (core::AppStore::Change change)
{
    using C = core::AppStore;
    switch (change)
    {
        case C::me: case C::config: case C::publicRooms: case C::myRtt:
            if (bar != nullptr)
                bar->repaint();
            rebuildRoomList();
            break;
        case C::joinRequests:
            if (bar != nullptr)
                bar->resized(), bar->repaint();
            break;
        case C::friendRequests: case C::unreadNotifications: case C::sanctionNotices:
            refreshHeader();
            break;
        case C::currentRoom:
            if (bar != nullptr)
                bar->repaint();
            // The create button is hidden while the user is in a room, and resized is where that
            // is decided.
            resized();
            break;
        case C::realtimeState:
            refreshHeader();
            resized();
            repaint();
            break;
        default:
            break;
    }
}

void HomeScreen::refreshPolled()
{
    auto* home = core.homeController();
    for (auto& card : list_->cards)
    {
        const auto& room = card->getRoom();
        // Only cards with a join request under way are set again, with the room they already hold;
        // the others do not change between store events.
        if (room.myJoinRequestUntil.has_value() || (home != nullptr && home->isJoinPending (room.id)))
            card->setRoom (room);
    }
    refreshHeader();
    notice->refreshButtons();
    const int n = embedded && list.getWidth() > 38 ? notice->heightFor (list.getWidth() - 38) : 0;
    // A full layout runs only when the notice has to appear, vanish or change height; otherwise
    // repainting it is enough.
    if (n != noticeHeight || notice->isVisible() != (n > 0))
        resized();
    else if (n > 0)
        notice->repaint();
}

void HomeScreen::refreshHeader()
{
    const bool active = ! roomFilter.isEmpty();
    if (active != filterButton_->isActive())
        filterButton_->setActive (active);
}

core::RoomFilterContext HomeScreen::filterContext() const
{
    const auto& s = core.appStore().state();
    // The user id is empty while the own profile is not known.
    return { s.me.has_value() ? s.me->id : juce::String(), s.myRttMs, s.latencyCoefficient };
}

int HomeScreen::columnCountFor (int width)
{
    // The width is that of the page without the sidebar: 1099 gives 2 columns, 1100 gives 3 and
    // 1450 gives 4.
    return width < 1100 ? 2 : width < 1450 ? 3 : 4;
}

// Builds the new card list in the store's order, taking over the existing card of each room that
// passes the filter. What is left in the old list belongs to rooms that are gone or filtered out,
// and is deleted.
void HomeScreen::rebuildRoomList()
{
    const auto& s = core.appStore().state();
    const auto context = filterContext();
    std::vector<std::unique_ptr<RoomCard>> next;
    for (const auto& room : s.publicRooms)
    {
        if (! core::roomPassesFilter (room, roomFilter, context))
            continue;
        auto& old = list_->cards;
        // Cards already taken over leave null pointers behind in the old list, hence the null
        // test.
        auto it = std::find_if (old.begin(), old.end(), [&] (auto& c) { return c != nullptr && c->getRoom().id == room.id; });
        std::unique_ptr<RoomCard> card;
        if (it != old.end())
            card = std::move (*it);
        else
        {
            // loaded is still false for the first batch of rooms and true for cards made later; it
            // is set only after this loop.
            card = std::make_unique<RoomCard> (*this, loaded);
            list_->addAndMakeVisible (*card);
        }
        card->setRoom (room);
        next.push_back (std::move (card));
    }
    // The new list is in place before the leftover cards are deleted, so code that runs during
    // their removal sees complete cards and no null entries.
    auto old = std::move (list_->cards);
    list_->cards = std::move (next);
    while (! old.empty())
        old.pop_back();
    if (s.publicRoomsLoaded || ! list_->cards.empty())
        loaded = true;
    layoutRoomCards();
    list_->repaint();
}

void HomeScreen::layoutRoomCards()
{
    int V = viewport.getWidth();
    // No width yet; resized calls this again once the viewport has one.
    if (V <= 0)
        return;
    const int n = columnCountFor (getWidth() - sidebarW);
    const int p = 17, gap = CardColumns::gap;
    // With a bottom inset the list gets that height plus 36 px of extra space, so the last cards
    // can be scrolled clear of the area covered there.
    const int q = bottomInset > 0 ? bottomInset + 36 : 17;
    const auto& cards = list_->cards;

    int c = 0, M = 0;
    std::vector<juce::StringArray> placed;
    std::map<juce::String, int> heights;
    // The first pass assumes no scroll bar. If the tallest column does not fit, the second pass
    // takes the bar's 8 px off the width and measures again, since narrower cards can wrap their
    // descriptions into more lines.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Both margins and the n - 1 gaps come off before dividing. If gap were 15, a width of 947
        // with 2 columns would give (947 - 34 - 15) / 2 = 449.
        c = (V + gap - 2 * p - gap * n) / n;
        std::vector<CardColumns::Entry> entries;
        for (auto& card : cards)
        {
            const auto& room = card->getRoom();
            // An empty description, or a card with no room for text, counts as one line.
            card->lineCount = ! room.description.isEmpty() && c - 36 > 0 ? RoomCard::descriptionLines (room.description, c) : 1;
            const int h = RoomCard::heightFor (card->lineCount, (int) room.members.size());
            heights[room.id] = h;
            entries.push_back ({ room.id, h });
        }
        placed = columns.assign (entries, n);
        M = 0;
        for (const auto& column : placed)
        {
            // Each card adds its height and a gap, which is one gap too many per column, so one is
            // taken off at the start. Cards of 100 and 120 come to 17 + 100 + gap + 120 + 17
            // without an inset.
            int total = p + q - gap;
            for (const auto& id : column)
                total += heights[id] + gap;
            M = std::max (M, total);
        }
        if (M <= viewport.getHeight() || pass == 1)
            break;
        V = viewport.getWidth() - viewport.getScrollBarThickness();
    }

    for (size_t i = 0; i < placed.size(); ++i)
    {
        int y = p;
        for (const auto& id : placed[i])
        {
            auto it = std::find_if (cards.begin(), cards.end(), [&] (auto& card) { return card->getRoom().id == id; });
            if (it == cards.end())
                continue;
            (*it)->setBounds (p + (int) i * (c + gap), y, c, heights[id]);
            y += heights[id] + gap;
        }
    }
    // Never shorter than the viewport, so the list fills it even with few cards or none.
    list_->setSize (V, std::max (viewport.getHeight(), M));
}

// Does nothing for a full room or for an approval room whose request is still pending; other rooms
// go through the leave check first.
void HomeScreen::joinFromCard (const core::Room& room)
{
    const auto myId = filterContext().myId;
    if (core::isRoomFullFor (room, myId))
        return;
    auto* home = core.homeController();
    if (home == nullptr)
        return;
    if (core::isApprovalRoom (room) && home->hasPendingJoinRequest (room))
        return;
    juce::Component::SafePointer<HomeScreen> weak (this);
    // The id is copied because the join may run much later, after a dialog, when the room
    // reference may no longer be valid.
    const auto roomId = room.id;
    confirmLeaveThen (false, roomId, [weak, roomId] {
        if (weak == nullptr || weak->core.homeController() == nullptr)
            return;
        weak->core.homeController()->joinRoom (roomId, [weak] (core::Result<core::JoinResult> result) {
            // Only a failure is reported from here, and only if the screen still exists.
            if (! result.ok() && weak != nullptr && weak->onJoinError)
                weak->onJoinError (result.error);
        });
    });
}

// Runs the action at once when the user is in no room. When the target is the current room it
// drops the action and asks the owner to go back there. Otherwise the room is left first, through
// the confirmation dialog if there is one.
void HomeScreen::confirmLeaveThen (bool creating, const juce::String& roomId, std::function<void()> then)
{
    const auto& current = core.appStore().state().currentRoom;
    if (! current.has_value())
    {
        then();
        return;
    }
    juce::Component::SafePointer<HomeScreen> weak (this);
    if (! creating && roomId.isNotEmpty() && roomId == current->id)
    {
        juce::MessageManager::callAsync ([weak] {
            if (weak != nullptr && weak->onReturnToRoom)
                weak->onReturnToRoom();
        });
        return;
    }
    auto close = [weak] {
        juce::MessageManager::callAsync ([weak] {
            if (weak == nullptr)
                return;
            weak->closeSlot (weak->confirm);
            weak->refocus();
        });
    };
    if (dialogs.leaveConfirm)
    {
        hostDialog (confirm, dialogs.leaveConfirm (creating, std::move (then), close));
        return;
    }
    // Without the confirmation dialog linked in, the leave happens at once and the action follows it.
    if (auto* home = core.homeController())
        home->leaveRoomThen ([weak, then = std::move (then)] (core::Result<core::Done> done) {
            // If leaving fails the action is dropped, so the user stays in the current room and no
            // second one is entered.
            if (weak != nullptr && done.ok())
                then();
        });
}

void HomeScreen::openFilterModal()
{
    if (! dialogs.filter)
    {
        core::AppLog::write ("ui", "room filter dialog is not available in this build");
        return;
    }
    juce::Component::SafePointer<HomeScreen> weak (this);
    auto close = [weak] {
        juce::MessageManager::callAsync ([weak] {
            if (weak != nullptr)
                weak->closeSlot (weak->dialog);
        });
    };
    hostDialog (dialog, dialogs.filter (roomFilter, [weak, close] (core::RoomFilter chosen) {
                    if (weak == nullptr)
                        return;
                    // The choice is stored at once, while closing the dialog and rebuilding the
                    // list wait for the posted call.
                    weak->roomFilter = chosen;
                    juce::MessageManager::callAsync ([weak] {
                        if (weak == nullptr)
                            return;
                        weak->closeSlot (weak->dialog);
                        weak->applyFilter (weak->roomFilter);
                    });
                }, close));
}

void HomeScreen::applyFilter (const core::RoomFilter& chosen)
{
    roomFilter = chosen;
    // The column assignment is emptied before the rebuild, so the cards are spread afresh for the
    // new filter.
    columns.clear();
    rebuildRoomList();
    refreshHeader();
}

// The maker receives the close callback and returns the dialog. It is called before this method
// returns, and a missing maker is only logged.
void HomeScreen::openDialog (const std::function<std::unique_ptr<juce::Component> (std::function<void()>)>& maker, const char* name)
{
    if (! maker)
    {
        core::AppLog::write ("ui", juce::String (name) + " dialog is not available in this build");
        return;
    }
    juce::Component::SafePointer<HomeScreen> weak (this);
    hostDialog (dialog, maker ([weak] {
                    juce::MessageManager::callAsync ([weak] {
                        if (weak == nullptr)
                            return;
                        weak->closeSlot (weak->dialog);
                        weak->refocus();
                    });
                }));
}

void HomeScreen::openJoinCodeModal() { openDialog (dialogs.joinCode, "join-by-code"); }
void HomeScreen::openAddFriendModal() { openDialog (dialogs.addFriend, "add-friend"); }
void HomeScreen::toggleNotifications()
{
    if (noticePopover != nullptr)
    {
        // The popover goes before the list, because it shows the list as its content without
        // owning it.
        noticePopover.reset();
    noticeList.reset();
        refocus();
        return;
    }
    if (! notificationContent)
    {
        core::AppLog::write ("ui", "notifications popover is not available in this build");
        return;
    }
    // Opening the list is what reads the notifications: it reloads them and marks them read.
    if (auto* home = core.homeController())
    {
        home->loadNotifications();
        home->markNotificationsRead();
    }
    juce::Component::SafePointer<HomeScreen> weak (this);
    // The list reports size changes through this callback. One that comes before the popover
    // exists is ignored by layoutNotifications, and the call at the end catches up.
    noticeList = notificationContent ([weak] {
        if (weak != nullptr)
            weak->layoutNotifications();
    });
    auto popover = std::make_unique<Popover> (juce::String::fromUTF8 ("알림"), 340);
    popover->onClose = [weak] {
        juce::MessageManager::callAsync ([weak] {
            // The popover may have been closed by other means before this posted call runs;
            // without the test toggleNotifications would open it again.
            if (weak != nullptr && weak->noticePopover != nullptr)
                weak->toggleNotifications();
        });
    };
    noticePopover = std::move (popover);
    if (hostOverlay)
        hostOverlay (*noticePopover, false);
    else
        addAndMakeVisible (*noticePopover);
    layoutNotifications();
}

void HomeScreen::layoutNotifications()
{
    if (noticePopover == nullptr || noticeList == nullptr)
        return;
    // The plate stands just above the sidebar's profile row, 9 px from the window's left edge, and
    // follows its list's height upwards, as far as 9 px below the top; a longer list scrolls in it.
    const int n = noticeList->getHeight(), m = SurfaceShadow::margin();
    // In a window 800 px high a list of 200 gives a plate of 244 starting at y = 501, while a list
    // of 900 is cut to 736 and starts at y = 9. The plate is never lower than 44 px.
    const int h = juce::jmin (n + 44, juce::jmax (44, getHeight() - 55 - 9));
    static_cast<Popover&> (*noticePopover).setContent (noticeList.get(), n);
    // The component is larger than the plate by the shadow margin on every side, so its origin
    // moves back by m.
    noticePopover->setBounds (9 - m, getHeight() - 55 - h - m, 340 + 2 * m, h + 2 * m);
}

void HomeScreen::openAddFriendWith (const juce::String& key)
{
    // Works only with a build number below 1, as does applyPreview.
    if (core.configuration().build >= 1)
        return;
    juce::Component::SafePointer<HomeScreen> weak (this);
    const auto declineAll = [weak] {
        if (weak == nullptr || weak->core.homeController() == nullptr)
            return;
        // A copy: each decline takes its request out of the store's list at once.
        const auto requests = weak->core.appStore().state().friendRequests;
        for (const auto& request : requests)
            weak->core.homeController()->declineFriendRequest (request.id, {});
    };
    if (key != "requests")
    {
        declineAll();
        // A second round for requests that reach the store after the first one. It runs before the
        // dialog opens at 1600 ms.
        delayedCalls.after (1200, declineAll);
    }
    delayedCalls.after (1600, [weak, key] {
        if (weak == nullptr)
            return;
        weak->openAddFriendModal();
        // openAddFriendModal fills the slot before it returns, so the dialog can be fetched here;
        // the cast gives null when no dialog was made.
        auto* modal = dynamic_cast<AddFriendModal*> (weak->dialog.get());
        if (modal == nullptr)
            return;
        if (key == "typing" || key == "sent")
            modal->idInput.setText ("minjun01", true);
        if (key == "sent" || key == "error")
            modal->requestButton.clicked();
        // The dialog can be closed during the 500 ms, so it needs a SafePointer of its own.
        juce::Component::SafePointer<AddFriendModal> shown (modal);
        weak->delayedCalls.after (500, [shown] {
            if (shown == nullptr)
                return;
            const auto box = shown->layoutCard() + shown->getScreenPosition();
            std::cerr << "RAVU dev: addfriend box " << box.getX() << " " << box.getY() << " " << box.getWidth() << " "
                      << box.getHeight() << std::endl;
        });
    });
}

void HomeScreen::applyPreview (const juce::String& key)
{
    if (core.configuration().build >= 1)
        return;
    if (key == "arm")
    {
        if (bar != nullptr && roomBarShown)
            bar->leaveButton.triggerClick();
    }
    else if (key == "create")
        openCreateRoom();
    else if (key == "confirm")
    {
        const auto& state = core.appStore().state();
        const auto current = state.currentRoom.has_value() ? state.currentRoom->id : juce::String();
        const auto myId = filterContext().myId;
        // Takes the first room that is not the current one, needs no approval and has space. When
        // the user is in a room, joining it brings up the leave confirmation.
        for (const auto& room : state.publicRooms)
            if (room.id != current && ! room.isApprovalRoom() && ! core::isRoomFullFor (room, myId))
            {
                // A copy: joining changes the list it came from.
                joinFromCard (core::Room (room));
                return;
            }
    }
}

void HomeScreen::openCreateRoom()
{
    juce::Component::SafePointer<HomeScreen> weak (this);
    confirmLeaveThen (true, {}, [weak] {
        if (weak != nullptr)
            weak->openDialog (weak->dialogs.createRoom, "create-room");
    });
}

juce::String HomeScreen::ownInputText() const
{
    if (core.configuration().isPlugin || core.appStore().state().vstMode)
        return utf8 ("DAW 입력");
    auto* manager = core.programServices().audioDeviceManager();
    // Without a device manager or an open device the text is empty.
    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
        return {};
    auto text = device->getName();
    if (auto* jam = core.jamSession())
    {
        const auto& p = jam->prefs();
        // Channels are stored from 0 and shown from 1: start 0 with two channels reads 1–2, start
        // 2 with one channel reads 3.
        text << utf8 (" · 입력 ") << (p.inputChannelStart + 1);
        if (p.inputChannelCount == 2)
            text << utf8 ("–") << (p.inputChannelStart + 2);
    }
    return text;
}

void HomeScreen::showProfile (const core::UserPublic& user)
{
    if (! dialogs.profile)
    {
        core::AppLog::write ("ui", "profile dialog is not available in this build");
        return;
    }
    // The lambda may use this directly, because openDialog calls it before returning.
    openDialog ([this, user] (std::function<void()> close) { return dialogs.profile (user, std::move (close)); }, "profile");
}

// Takes ownership of the new dialog and puts it in the slot, closing the one already there. A null
// dialog just leaves the slot empty.
void HomeScreen::hostDialog (std::unique_ptr<juce::Component>& slot, std::unique_ptr<juce::Component> made)
{
    // A dialog takes the notification popover's place. The list's actions post what opens a
    // dialog, so the list is not running when it goes here.
    noticePopover.reset();
    noticeList.reset();
    closeSlot (slot);
    slot = std::move (made);
    if (slot == nullptr)
        return;
    if (hostOverlay)
        hostOverlay (*slot, true);
    else
    {
        addAndMakeVisible (*slot);
        slot->setBounds (getLocalBounds());
        slot->toFront (true);
    }
}

void HomeScreen::closeSlot (std::unique_ptr<juce::Component>& slot)
{
    // closeAnimated has to come first, while the modal still exists; reset deletes it right after.
    if (auto* modal = dynamic_cast<ModalBase*> (slot.get()))
        ModalBase::closeAnimated (*modal);
    slot.reset();
}

bool HomeScreen::keyPressed (const juce::KeyPress& key)
{
    // With nothing open the result is false, so Escape passes on to the parent.
    return key == juce::KeyPress::escapeKey && closeTopModal();
}

// Closes one thing per call, from the top down: popover, then confirmation, then dialog. Repeated
// Escape presses therefore work through them one by one.
bool HomeScreen::closeTopModal()
{
    if (noticePopover != nullptr)
    {
        toggleNotifications();
        return true;
    }
    for (auto* slot : { &confirm, &dialog })
        if (*slot != nullptr)
        {
            closeSlot (*slot);
            return true;
        }
    return false;
}

void HomeScreen::closeModals()
{
    closeSlot (confirm);
    closeSlot (dialog);
    noticePopover.reset();
    noticeList.reset();
}

// A screen that is not showing cannot take the keyboard focus, so the owner is asked to place it
// instead.
void HomeScreen::refocus()
{
    if (isShowing())
        grabKeyboardFocus();
    else if (onRefocus)
        onRefocus();
}

// The pointers stay owned by the list and hold only until a rebuild drops their card.
std::vector<HomeScreen::RoomCard*> HomeScreen::roomCards() const
{
    std::vector<RoomCard*> result;
    for (auto& card : list_->cards)
        result.push_back (card.get());
    return result;
}

} // namespace ravu::ui
