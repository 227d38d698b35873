/*
 * Turns the app store's state into a flat vector of positioned rows, then paints and hit-tests
 * that vector. rebuild() lays the rows out from top to bottom, clips the foldable sections to a
 * height set by their fold progress and leaves the total height in contentHeight. Painting and
 * mouse handling read the same rows, so they agree on what a half-folded section shows. Buttons
 * are real child components, kept in maps beside the rows and matched to them again on each
 * rebuild. A click copies the row's callback and posts it, because a rebuild clears the rows that
 * hold it.
 */
#include "ui/app/SidebarBody.h"

#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "engine/app/RavuCore.h"
#include "ui/toolkit/Avatar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PixelSnap.h"
#include "ui/toolkit/TrackedDigits.h"

#include <cmath>

namespace ravu::ui
{
namespace
{

using core::text::utf8;
using Kind = SidebarRowKind;

// Pixels from a header's left edge that react to a click. Headers start at x = 9, so the clickable
// part ends before x = 149; beyond it only the secondary button responds.
constexpr int headerReach = 140;

// Maps fold progress to the chevron's angle in radians: 1 (open) gives 0, 0.5 gives -pi/4 and 0
// (folded) gives -pi/2.
float chevronRotationFor (float progress)
{
    return -(1.0f - progress) * juce::MathConstants<float>::halfPi;
}

juce::String partOf (const core::UserPublic& user)
{
    return user.part.value_or ("other");
}

/** One line of text: cut with an ellipsis at rest, clipped plainly while the sidebar moves. */
void drawLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
               juce::Rectangle<float> area, bool atRest)
{
    // Friend rows have no width check of their own, so in a narrow sidebar the area left for the
    // name can be zero or negative.
    if (area.getWidth() <= 0.0f)
        return;
    if (atRest)
    {
        theme::drawTextEllipsized (g, text, font, colour, area, juce::Justification::centredLeft);
        return;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    // The huge width keeps the text from being shortened, so the clip region alone cuts it. An
    // ellipsis would otherwise jump from letter to letter as the width changes during the move.
    theme::drawTextEllipsized (g, text, font, colour, area.withWidth (100000.0f), juce::Justification::centredLeft);
}

// Paints a larger disc in the background colour first, so a gap separates the dot from the icon
// beneath. A diameter of 5 with a ring of 1.5 clears a disc 8 wide. The background passed in must
// match what the row has already painted.
void drawDot (juce::Graphics& g, juce::Point<float> centre, float diameter, float ring, juce::Colour background)
{
    g.setColour (background);
    g.fillEllipse (juce::Rectangle<float> (diameter + 2.0f * ring, diameter + 2.0f * ring).withCentre (centre));
    g.setColour (palette::badge);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

} // namespace

InviteButtonLook inviteButtonLook (const core::HomeController::InviteState& invite, int64_t nowMs)
{
    using State = core::HomeController::InviteState;
    if (invite.state == State::pending)
    {
        // Rounds up, so 2100 ms left reads as 3 seconds. The floor of 1 covers a deadline that has
        // been reached or passed while the state is still pending.
        const int seconds = juce::jmax (1, (int) std::ceil ((double) (invite.until - nowMs) / 1000.0));
        return { utf8 ("취소"), juce::String (seconds) + utf8 ("초 뒤 초대가 가요"), true, false };
    }
    if (invite.state == State::sent)
        return { utf8 ("초대됨"), {}, false, true };
    return { utf8 ("초대"), utf8 ("방에 초대"), false, false };
}

Sidebar::Body::Body (Sidebar& o) : owner (o) {}
Sidebar::Body::~Body() = default;

// The returned reference points into the vector and is valid only until the next add(), which may
// reallocate. Finish filling in a row before adding another.
SidebarRow& Sidebar::Body::add (SidebarRowKind kind, int x, int y, int width, int height, const juce::String& title)
{
    auto& row = rows.emplace_back();
    row.kind = kind;
    row.bounds = { x, y, width, height };
    row.title = title;
    return row;
}

// Defers the action until the current mouse or button handler has returned. An action that leads
// to a rebuild can then drop rows or buttons without destroying the one whose handler is still
// running.
void Sidebar::Body::post (std::function<void()> action)
{
    if (! action)
        return;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Body> (this), action = std::move (action)]
    {
        if (safe != nullptr)
            action();
    });
}

// Recomputes the rows, section results, content height and buttons from the current state. It
// neither resizes nor repaints the body, so that is left to the caller.
void Sidebar::Body::rebuild()
{
    rows.clear();
    const auto& state = owner.core.appStore().state();
    // Before the first layout the component has no width, so the sidebar's current width stands in
    // for it.
    const int width = getWidth() > 0 ? getWidth() : owner.currentWidth();
    const int rowWidth = width - 18;
    const int x = 9;
    int y = 12;
    const bool compact = owner.isCompact();
    const bool inRoom = state.currentRoom.has_value();
    auto& s = owner;

    auto& publicRooms = add (Kind::nav, x, y, rowWidth, 32, utf8 ("공개 방"));
    publicRooms.icon = Icon::grid;
    publicRooms.selected = s.activeSection == 1;
    publicRooms.onClick = [&s] { if (s.onPublicRooms) s.onPublicRooms(); };
    y += 34;
    if (! inRoom)
    {
        auto& byCode = add (Kind::nav, x, y, rowWidth, 32, utf8 ("코드로 입장"));
        byCode.icon = Icon::hash;
        byCode.onClick = [&s] { if (s.onJoinByCode) s.onJoinByCode(); };
        y += 34;
    }
    y += 10;

    if (compact)
    {
        add (Kind::separator, 18, y - 2, width - 36, 1, {});
        y += 9;
    }
    else
    {
        auto& header = add (Kind::sectionHeader, x, y, rowWidth, 28, utf8 ("참여 중"));
        header.expanded = roomsExpanded;
        header.chevronRotation = chevronRotationFor (s.fold.progress (s.roomsPanel));
        header.onClick = [&s] { s.toggleSection ("rooms"); };
        if (! inRoom)
        {
            header.hasSecondary = true;
            // Centres a 22 pixel square in the 28 pixel header, 6 pixels short of the row's right
            // edge: at width 240 it spans x 203 to 225 and the row ends at 231.
            header.secondaryBounds = { width - 37, y + 3, 22, 22 };
            header.onSecondary = [&s] { if (s.onCreateRoom) s.onCreateRoom(); };
        }
        y += 30;
    }

    const int roomsTop = y;
    const auto firstRoomRow = rows.size();
    if (inRoom)
    {
        const auto& room = *state.currentRoom;
        auto& row = add (Kind::currentRoom, x, y, rowWidth, 32, room.title);
        // The count and the member list can disagree, so the larger wins: a count of 2 with three
        // listed members shows 3.
        const int members = juce::jmax (room.memberCount, (int) room.members.size());
        row.subtitle = juce::String (members) + "/" + juce::String (room.capacity);
        row.icon = Icon::door;
        row.selected = s.activeSection == 2;
        // The dot tells the host that join requests are waiting. It is left out while the room's
        // row is selected.
        row.dot = state.me.has_value() && room.hostId == state.me->id && ! state.joinRequests.empty() && ! row.selected;
        row.onClick = [&s] { if (s.onCurrentRoom) s.onCurrentRoom(); };
    }
    else if (compact)
    {
        auto& row = add (Kind::compactAction, x, y, rowWidth, 32, utf8 ("방 만들기"));
        row.icon = Icon::doorPlus;
        row.onClick = [&s] { if (s.onCreateRoom) s.onCreateRoom(); };
    }
    else
        add (Kind::noRoom, x, y, rowWidth, 32, utf8 ("참여 중인 방이 없어요"));
    y += 34;
    // Rows advance by 34 but are 32 high, so the 2 taken off is the gap after the last row. At
    // progress 0.5 the section shows 16 pixels, and the friends part starts 12 below them.
    rooms = applySectionFold (firstRoomRow, roomsTop, y - roomsTop - 2, s.fold.progress (s.roomsPanel));
    y = roomsTop + rooms.visible + 12;

    if (compact)
    {
        add (Kind::separator, 18, y - 2, width - 36, 1, {});
        y += 9;
        auto& row = add (Kind::compactAction, x, y, rowWidth, 32, utf8 ("친구 추가"));
        row.icon = Icon::userPlusLight;
        row.onClick = [&s] { if (s.onAddFriend) s.onAddFriend(); };
        y += 34;
    }
    else
    {
        auto& header = add (Kind::sectionHeader, x, y, rowWidth, 28, utf8 ("친구"));
        header.subtitle = juce::String ((int) state.friends.size());
        header.expanded = friendsExpanded;
        header.chevronRotation = chevronRotationFor (s.fold.progress (s.friendsPanel));
        header.onClick = [&s] { s.toggleSection ("friends"); };
        header.hasSecondary = true;
        header.secondaryBounds = { width - 37, y + 3, 22, 22 };
        header.onSecondary = [&s] { if (s.onAddFriend) s.onAddFriend(); };
        y += 30;
    }

    const int friendsTop = y;
    // Taken after the friends header is added, so the header stays outside the fold. Invitations,
    // friends, the offline header and the offline rows all come later and fold together.
    const auto firstFriendRow = rows.size();
    // Holds indices rather than pointers, because later add() calls may move the rows. The key
    // prefixes keep invitation ids and user ids apart in the one map.
    std::map<juce::String, size_t> buttonRows; // button key -> row index

    if (! compact)
        for (const auto& invite : state.invites)
        {
            auto& row = add (Kind::invite, x, y, rowWidth, 82, displayName (invite.from) + utf8 ("님이 초대했어요"));
            row.subtitle = invite.room.title;
            row.userId = invite.from.id;
            row.partId = partOf (invite.from);
            buttonRows["invite:" + invite.id] = rows.size() - 1;

            // Creates an empty pair for a new invitation id, which the null check below then
            // fills. On later rebuilds the same buttons are found again and only moved.
            auto& pair = inviteAnswers[invite.id];
            if (pair.accept == nullptr)
            {
                pair.accept = std::make_unique<Button> (ButtonVariant::chipAccent, utf8 ("수락"));
                pair.decline = std::make_unique<Button> (ButtonVariant::chip, utf8 ("거절"));
                // The handlers need their own copy of the id: they outlive this loop and the state
                // it reads.
                const auto id = invite.id;
                pair.accept->onPress = [this, id] { post ([this, id] { if (owner.onAcceptInvite) owner.onAcceptInvite (id); }); };
                pair.decline->onPress = [this, id] { post ([this, id] { if (owner.onDeclineInvite) owner.onDeclineInvite (id); }); };
                // Added hidden; whether the buttons show is decided at the end of rebuild(), once
                // the clips are final.
                addChildComponent (*pair.accept);
                addChildComponent (*pair.decline);
            }
            const int a = pair.accept->preferredWidth(), d = pair.decline->preferredWidth();
            // Lays the pair out from the right, with accept ending at width - 19 and decline 6
            // pixels to its left. Both end 10 pixels above the bottom of the 82 pixel card.
            pair.accept->setBounds (width - 18 - a - 1, y + 53, a, 19);
            pair.decline->setBounds (width - 18 - d - a - 7, y + 53, d, 19);
            y += 88;
        }

    bool anyPending = false;
    const auto addFriendRow = [&] (const core::Friend& f, SidebarRowKind kind)
    {
        auto& row = add (kind, x, y, rowWidth, 32, displayName (f.user));
        row.userId = f.user.id;
        row.partId = partOf (f.user);
        // Copied into the callback, since the friend list may have changed by the time the row is
        // clicked.
        const auto user = f.user;
        row.onClick = [&s, user] { if (s.onOpenProfile) s.onOpenProfile (user); };
        // Labels a friend who is playing somewhere else; one who shares the current room gets no
        // label. The has_value() and inRoom tests must stay ahead of the id comparison, which
        // dereferences both rooms.
        if (kind == Kind::friendActive && f.status == "in_room"
            && (! f.room.has_value() || ! inRoom || f.room->id != state.currentRoom->id))
            row.subtitle = utf8 ("합주 중");
        // An invitation needs a room to invite to, and the compact sidebar has no space for the
        // button. Failing a condition leaves the friend out of buttonRows, which removes an
        // existing button further down.
        if (kind == Kind::friendActive && ! compact && inRoom && f.status == "online" && f.canInvite)
        {
            updateInviteButton (f, row, width);
            buttonRows["friend:" + f.user.id] = rows.size() - 1;
            anyPending = anyPending || owner.core.homeController()->inviteStateOf (f.user.id).state
                                           == core::HomeController::InviteState::pending;
        }
        y += 34;
    };
    // Two passes put friends in a room ahead of those merely online, while keeping the store's
    // order within each group.
    for (const char* status : { "in_room", "online" })
        for (const auto& f : state.friends)
            if (f.status == status)
                addFriendRow (f, Kind::friendActive);

    int offlineCount = 0;
    // Counted ahead of the rows because the header above them shows the number. Any status other
    // than the two active ones counts as offline, so an unknown status still gets a row.
    for (const auto& f : state.friends)
        offlineCount += f.status != "in_room" && f.status != "online" ? 1 : 0;
    if (! compact)
    {
        y += 4;
        auto& header = add (Kind::offlineHeader, x, y, rowWidth, 28, utf8 ("오프라인"));
        header.subtitle = juce::String (offlineCount);
        header.expanded = offlineExpanded;
        header.chevronRotation = chevronRotationFor (s.fold.progress (s.offlinePanel));
        header.onClick = [&s] { s.toggleSection ("offline"); };
        y += 30;
    }

    const int offlineTop = y;
    const auto firstOfflineRow = rows.size();
    for (const auto& f : state.friends)
        if (f.status != "in_room" && f.status != "online")
            addFriendRow (f, Kind::friendOffline);

    const bool hasOffline = rows.size() > firstOfflineRow;
    const float offlineProgress = s.fold.progress (s.offlinePanel);
    // Must come before the friends fold, whose full height depends on how much of this nested
    // section is open.
    offline = applySectionFold (firstOfflineRow, offlineTop, hasOffline ? y - offlineTop - 2 : 0, offlineProgress);
    // Adds back the 2 pixel gap so that the end position moves smoothly. Three offline friends
    // take 102 pixels with a full height of 100; at progress 0.5 the section ends 51 below its
    // top, and at 1 it ends exactly at y.
    const int afterOffline = hasOffline ? offlineTop + juce::roundToInt ((float) (offline.full + 2) * offlineProgress) : y;
    // Without friends in the compact sidebar the height would come out as -2, hence the floor of
    // 0.
    friends = applySectionFold (firstFriendRow, friendsTop, juce::jmax (0, afterOffline - friendsTop - 2), s.fold.progress (s.friendsPanel));
    contentHeight = friendsTop + friends.visible + 12;

    // Buttons whose key is gone go; the rest show only while wholly inside their row's band.
    for (auto it = inviteAnswers.begin(); it != inviteAnswers.end();)
        it = buttonRows.count ("invite:" + it->first) == 0 ? inviteAnswers.erase (it) : std::next (it);
    for (auto it = friendInvites.begin(); it != friendInvites.end();)
        it = buttonRows.count ("friend:" + it->first) == 0 ? friendInvites.erase (it) : std::next (it);

    // Buttons are child components, so the row clip used in paint() does not cut them. One that
    // would be partly covered is hidden whole: a friend's button sits 6 to 25 pixels below its
    // row's top and appears once the band reaches 25.
    const auto showWithin = [this] (Button& b, size_t rowIndex)
    {
        const auto& row = rows[rowIndex];
        b.setVisible (! row.clipped || row.clip.contains (b.getBounds()));
    };
    for (auto& [id, pair] : inviteAnswers)
    {
        // The clean-up above left only ids that have a key, so this lookup finds an entry and does
        // not insert a false row 0.
        const auto rowIndex = buttonRows["invite:" + id];
        showWithin (*pair.accept, rowIndex);
        showWithin (*pair.decline, rowIndex);
    }
    for (auto& [id, button] : friendInvites)
        showWithin (*button, buttonRows["friend:" + id]);

    // The countdown needs regular ticks. A running timer is left alone because startTimer() would
    // restart its interval, and frequent rebuilds could keep putting off the tick. Without a
    // pending invitation the owner's timer is stopped, so it cannot serve another purpose as well.
    if (anyPending && ! owner.isTimerRunning())
        owner.startTimer (250);
    else if (! anyPending)
        owner.stopTimer();
}

// Rows keep their unfolded positions and just have their clip narrowed. The loop runs from
// firstRow to the end of the vector, so call this right after the section's last row is added;
// anything added earlier than the call would be clipped too.
Sidebar::Body::SectionResult Sidebar::Body::applySectionFold (size_t firstRow, int top, int fullHeight, float progress)
{
    SectionResult result;
    result.full = juce::jmax (fullHeight, 0);
    result.visible = juce::jlimit (0, result.full, juce::roundToInt ((float) result.full * progress));
    result.rotation = chevronRotationFor (progress);
    result.band = { 0, top, juce::jmax (getWidth(), owner.currentWidth()), result.visible };
    for (auto i = firstRow; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        // Starts from visibleArea() instead of the bounds, so an offline row already cut by its
        // own fold is cut again by the friends band.
        row.clip = row.visibleArea().getIntersection (result.band);
        row.clipped = true;
    }
    return result;
}

// Creates the button the first time a friend can be invited, then refreshes its look and place on
// each call. It also reserves space in the row, so the row must already have its bounds.
void Sidebar::Body::updateInviteButton (const core::Friend& f, SidebarRow& row, int width)
{
    auto& button = friendInvites[f.user.id];
    if (button == nullptr)
    {
        button = std::make_unique<Button> (ButtonVariant::chip, utf8 ("초대"));
        const auto userId = f.user.id;
        button->onPress = [this, userId]
        {
            auto* home = owner.core.homeController();
            // Read at press time, since the button outlives the state it was created in. In the
            // sent state neither branch runs.
            const auto state = home->inviteStateOf (userId).state;
            if (state == core::HomeController::InviteState::pending)
                home->cancelInvite (userId);
            else if (state == core::HomeController::InviteState::none)
                home->inviteUser (userId, [safe = juce::Component::SafePointer<Sidebar> (&owner)] (core::Result<core::InviteSent>)
                {
                    if (safe != nullptr)
                        safe->refresh();
                });
            // Shows the new state without waiting for the answer. Posting it keeps the refresh out
            // of this button's own press handler.
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Sidebar> (&owner)]
            {
                if (safe != nullptr)
                    safe->refresh();
            });
        };
        addChildComponent (*button);
    }

    const auto look = inviteButtonLook (owner.core.homeController()->inviteStateOf (f.user.id), owner.core.scheduler().now());
    button->setPending (look.pending);
    button->setInert (look.inert);
    button->setButtonText (look.text);
    button->setTooltip (look.tooltip);
    const int b = button->preferredWidth();
    button->setBounds (width - 18 - b, row.bounds.getY() + 6, b, 19);
    // Ends the row's text 9 pixels before the button. At width 240 with a button 40 wide, the
    // button starts at x = 182 and the text stops at 173.
    row.rightInset = b + 9;
}

// Returns null when the friend has no button. The body keeps ownership, and a later rebuild may
// destroy the button, so don't hold on to the pointer.
Button* Sidebar::Body::inviteButtonFor (const juce::String& userId) const
{
    const auto it = friendInvites.find (userId);
    return it != friendInvites.end() ? it->second.get() : nullptr;
}

// Works on the visible areas, so the folded part of a row can't be hit. Rows without an onClick,
// such as separators and invitation cards, give row -1.
Sidebar::Body::Hit Sidebar::Body::hitTestRow (juce::Point<int> p) const
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        if (! row.visibleArea().contains (p))
            continue;
        // Tested first because the secondary button lies inside the header and beyond its
        // clickable reach.
        if (row.hasSecondary && row.secondaryBounds.contains (p))
            return { (int) i, true };
        if (! row.onClick)
            continue;
        const bool header = row.kind == Kind::sectionHeader || row.kind == Kind::offlineHeader;
        if (header && p.x >= row.bounds.getX() + headerReach)
            continue;
        return { (int) i, false };
    }
    return {};
}

void Sidebar::Body::clearHover()
{
    if (hoverIndex < 0 && ! hoverSecondary)
        return;
    hoverIndex = -1;
    hoverSecondary = false;
    repaint();
}

void Sidebar::Body::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = hitTestRow (e.getPosition());
    setMouseCursor (hit.row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (hit.row == hoverIndex && hit.secondary == hoverSecondary)
        return;
    hoverIndex = hit.row;
    hoverSecondary = hit.secondary;
    repaint();
}

void Sidebar::Body::mouseExit (const juce::MouseEvent&)
{
    clearHover();
}

void Sidebar::Body::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    // Press and release must land on the same row. The press position decides between the row's
    // main and secondary action.
    const auto hit = hitTestRow (e.getMouseDownPosition());
    if (hit.row < 0 || hit.row != hitTestRow (e.getPosition()).row)
        return;
    const auto& row = rows[(size_t) hit.row];
    // post() takes the function by value, so the copy survives even if the rows are rebuilt before
    // it runs.
    post (hit.secondary ? row.onSecondary : row.onClick);
}

void Sidebar::Body::paint (juce::Graphics& g)
{
    const float alpha = owner.progress();
    const bool atRest = ! owner.isFolding();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto area = row.visibleArea();
        if (area.isEmpty())
            continue;
        // Saved per row, so that one row's clip is undone before the next row is drawn.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        // The two hover flags exclude each other: pointing at the plus lights the plus and not the
        // header.
        const bool hovered = (int) i == hoverIndex && ! hoverSecondary;
        paintRow (g, row, hovered, (int) i == hoverIndex && hoverSecondary, alpha, atRest);
    }
}

// The value a fades the labels of navigation, room and friend rows with the sidebar's progress.
// Headers, the empty-room line and invitation cards ignore it; rebuild() adds those only when the
// sidebar is not compact.
void Sidebar::Body::paintRow (juce::Graphics& g, const SidebarRow& row, bool hovered, bool hoverSecondary, float a, bool atRest)
{
    const auto b = row.bounds.toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight(), cy = b.getCentreY();

    switch (row.kind)
    {
        case Kind::nav:
        case Kind::currentRoom:
        case Kind::compactAction:
        {
            const auto background = row.selected ? palette::sidebarHover : hovered ? palette::fill : palette::surface;
            if (row.selected || hovered)
            {
                g.setColour (background);
                g.fillRoundedRectangle (b, 6.0f);
            }
            drawIcon (g, row.icon, { x + 10.0f, cy - 9.0f, 18.0f, 18.0f },
                      row.kind == Kind::nav && row.selected ? palette::ink : palette::inkSecondary);
            if (row.dot)
                drawDot (g, { x + 26.0f, cy - 6.0f }, 5.0f, 1.5f, background);
            // Text starts 38 pixels in and stops 9 before the right edge, so a row of 47 or less
            // has no room for it.
            if (a <= 0.001f || row.kind == Kind::compactAction || w <= 47.0f)
                break;
            auto area = juce::Rectangle<float> (x + 38.0f, y, w - 47.0f, h);
            if (row.kind == Kind::currentRoom && row.subtitle.isNotEmpty())
            {
                const auto font = theme::font (400, 12.0f);
                const float w1 = std::ceil (measureTracked (font, row.subtitle));
                // The member count takes its space first and the title gets the rest. In a row 222
                // wide the text area is 175; a count measuring 25 takes 26, the gap takes 9 and
                // the title keeps 140. The jmin calls stop the remainder from going below zero.
                const float taken = juce::jmin (area.getWidth(), w1 + 1.0f);
                g.setColour (palette::inkSecondary.withMultipliedAlpha (a));
                drawTracked (g, font, row.subtitle, area.getRight() - taken, (int) y, (int) h);
                area.removeFromRight (taken);
                area.removeFromRight (juce::jmin (9.0f, area.getWidth()));
            }
            drawLine (g, row.title, theme::font (row.selected ? 600 : 400, 14.0f), palette::ink.withMultipliedAlpha (a), area, atRest);
            break;
        }
        case Kind::sectionHeader:
        case Kind::offlineHeader:
        {
            const auto colour = hovered ? palette::ink : palette::inkSecondary;
            const auto font = theme::font (500, 12.0f);
            float cursor = x + 9.0f;
            theme::drawTextEllipsized (g, row.title, font, colour, { cursor, y, w, h }, juce::Justification::centredLeft);
            cursor += theme::textBlockWidth (row.title, font);
            if (row.subtitle.isNotEmpty())
            {
                cursor += 3.0f;
                g.setColour (colour);
                // The cursor moves on by the drawn width, so the chevron follows directly after
                // the count however many digits it has.
                cursor += drawTracked (g, theme::font (400, 12.0f), row.subtitle, cursor, (int) y, (int) h);
            }
            drawIcon (g, Icon::chevronDown, { cursor + 3.0f, cy - 7.0f, 14.0f, 14.0f }, colour, row.chevronRotation);
            if (row.hasSecondary)
            {
                const auto plus = row.secondaryBounds.toFloat();
                if (hoverSecondary)
                {
                    g.setColour (palette::fillPressed);
                    g.fillRoundedRectangle (plus, 5.0f);
                }
                drawIcon (g, Icon::plus, juce::Rectangle<float> (16.0f, 16.0f).withCentre (plus.getCentre()),
                          hoverSecondary ? palette::ink : palette::inkSecondary);
            }
            break;
        }
        case Kind::separator:
            g.setColour (palette::line);
            fillRectSnapped (g, *this, b);
            break;
        case Kind::noRoom:
            theme::drawTextEllipsized (g, row.title, theme::font (400, 13.0f), palette::inkTertiary, { x + 9.0f, y, w - 9.0f, h },
                                       juce::Justification::centredLeft);
            break;
        case Kind::friendActive:
        case Kind::friendOffline:
        {
            const bool active = row.kind == Kind::friendActive;
            const auto background = hovered ? palette::fill : palette::surface;
            if (hovered)
            {
                g.setColour (background);
                g.fillRoundedRectangle (b, 6.0f);
            }
            const juce::Rectangle<float> avatar (x + 9.0f, cy - 10.0f, 20.0f, 20.0f);
            if (active)
            {
                Avatar::drawFor (g, avatar, row.userId, 1.0f, false);
                // Presence dot: an 8 pixel disc in the row's background colour under a 5 pixel
                // green one, both centred at x + 26, cy + 7 over the avatar's lower right.
                g.setColour (background);
                g.fillEllipse (x + 22.0f, cy + 3.0f, 8.0f, 8.0f);
                g.setColour (palette::positive);
                g.fillEllipse (x + 23.5f, cy + 4.5f, 5.0f, 5.0f);
            }
            else
            {
                // The layer fades the finished avatar as one image, so overlapping shapes inside
                // it don't show through each other.
                g.beginTransparencyLayer (0.6f);
                Avatar::drawFor (g, avatar, row.userId, 1.0f, true);
                g.endTransparencyLayer();
            }
            auto area = juce::Rectangle<float> (x + 38.0f, y, w - 47.0f - (float) row.rightInset, h);
            if (row.subtitle.isNotEmpty())
            {
                const auto font = theme::font (400, 12.0f);
                const float w1 = std::ceil (theme::stringWidth (font, row.subtitle));
                const float taken = juce::jmin (area.getWidth(), w1 + 1.0f);
                theme::drawTextEllipsized (g, row.subtitle, font, palette::inkSecondary.withMultipliedAlpha (a),
                                           area.withLeft (area.getRight() - taken), juce::Justification::centredRight);
                area.removeFromRight (taken);
                area.removeFromRight (juce::jmin (6.0f, area.getWidth()));
            }
            drawLine (g, row.title, theme::font (400, 14.0f), (active ? palette::ink : palette::inkSecondary).withMultipliedAlpha (a),
                      area, atRest);
            break;
        }
        // Paints just the card; the accept and decline buttons are child components drawn on top
        // of it.
        case Kind::invite:
            g.setColour (palette::surface);
            g.fillRoundedRectangle (b, 6.0f);
            g.setColour (palette::line);
            drawRoundedRectSnapped (g, *this, b, 6.0f);
            Avatar::drawFor (g, { x + 10.0f, y + 11.0f, 32.0f, 32.0f }, row.userId, 1.0f, false);
            theme::drawTextEllipsized (g, row.title, theme::font (600, 13.0f), palette::ink, { x + 51.0f, y + 10.0f, w - 61.0f, 17.0f },
                                       juce::Justification::centredLeft);
            theme::drawTextEllipsized (g, row.subtitle, theme::font (400, 12.0f), palette::inkSecondary,
                                       { x + 51.0f, y + 29.0f, w - 61.0f, 16.0f }, juce::Justification::centredLeft);
            break;
    }
}

} // namespace ravu::ui
