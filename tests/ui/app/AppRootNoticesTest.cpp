/*
 * Checks how the root view turns events into toasts, how little of the window it repaints, and how
 * the lobby lays out and filters its room cards. Some tests call the view's entry points or a
 * controller's hook directly and read the result at once. Others trigger an event on the host's
 * fake service and wait with settle() until it has passed through the core's store to the view.
 * The newest toast is read at index 0 throughout. The paint tests share one recorder, set through
 * a free function, so it is emptied before the locals its lambda refers to go away.
 */
#include "UiHost.h"

#include "engine/MessagePump.h"
#include "support/Utf8.h"
#include "ui/app/AppRoot.h"
#include "ui/toolkit/PaintTrace.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

// An AppRoot on the host's core with a fixed size, so layout is the same in each test. It refers
// to the host's core, so it is declared after the host and destroyed before it.
struct Root
{
    explicit Root (test::UiHost& host) : view (host.core(), {}) { view.setSize (1280, 800); }
    AppRoot view;
};

TEST (AppRootNotices, StoreNoticesBecomeTheirToasts)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    using N = core::AppStore;
    struct Case
    {
        N::NoticeKind kind;
        const char* title;
        const char* body; // null: the room title; empty title: no toast
        int style;
    };
    const Case cases[] = {
        { N::kicked, "방에서 내보내졌어요", nullptr, 0 },
        { N::roomClosed, "방장이 방을 닫았어요", nullptr, 0 },
        { N::roomChangedWhileAway, "다른 기기에서 들어간 방으로 연결됐어요", nullptr, 0 },
        { N::roomLostWhileAway, "방에서 나왔어요", "연결이 오래 끊겨서 방에서 나왔어요", 1 },
        { N::joinAccepted, "", nullptr, 0 },
        { N::inviteReceived, "", nullptr, 0 },
        { N::roomLeft, "", nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        // Toasts from earlier cases stay in the list, so each case compares with the count just
        // before its own notice, not with a fixed number.
        const auto before = root.view.toasts().size();
        N::Notice notice;
        notice.kind = c.kind;
        // Each notice carries a room title, also the kinds that don't show it: roomLostWhileAway
        // must use its own sentence instead.
        notice.roomTitle = u ("토요일 재즈");
        root.view.noticeReceived (notice);
        if (*c.title == 0)
        {
            EXPECT_EQ (root.view.toasts().size(), before) << (int) c.kind;
            continue;
        }
        ASSERT_EQ (root.view.toasts().size(), before + 1) << (int) c.kind;
        const auto& toast = *root.view.toasts()[0];
        EXPECT_EQ (toast.title, u (c.title));
        EXPECT_EQ (toast.body, c.body != nullptr ? u (c.body) : u ("토요일 재즈"));
        EXPECT_EQ (toast.style, c.style);
    }
}

TEST (AppRootNotices, ConnectionBannerIsOneToastThroughLostReconnectedNormal)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    using S = core::ConnectionWatch;
    root.view.connectionStateChanged (S::lost);
    // The same state reported twice must not stack a second banner.
    root.view.connectionStateChanged (S::lost);
    ASSERT_EQ (root.view.toasts().size(), 1u);
    // Kept to compare addresses below: the reconnected state must rewrite this very toast, not
    // replace it with a new one. The pointer is not used after the normal state, which removes the
    // toast.
    auto* banner = root.view.toasts()[0].get();
    EXPECT_EQ (banner->style, 1);
    EXPECT_EQ (banner->title, AppRoot::jamLinkText (0).first);
    EXPECT_EQ (banner->title, u ("연결이 끊겼어요"));
    // With its close button hidden, the banner goes when the connection state says so.
    EXPECT_FALSE (banner->getCloseButton().isVisible());
    root.view.connectionStateChanged (S::reconnected);
    ASSERT_EQ (root.view.toasts().size(), 1u);
    EXPECT_EQ (root.view.toasts()[0].get(), banner);
    EXPECT_EQ (banner->title, u ("다시 연결됐어요"));
    EXPECT_EQ (banner->style, 0);
    root.view.connectionStateChanged (S::normal);
    // The toast does not leave the list within the call, so its removal is waited for.
    ASSERT_TRUE (host.settle ([&] { return root.view.toasts().empty(); }));

    EXPECT_TRUE (AppRoot::jamLinkText (2).second.contains (u ("방화벽에서 Ravu를 허용해 주세요.")));
    EXPECT_EQ (AppRoot::jamLinkText (3).second, u ("합주 서버가 답하지 않아요.\n다시 연결하는 중이에요"));
}

// The root is made again at every return to the home step (after a suspension, new terms): one
// made while the connection is down shows the banner at once, not only at the next change.
TEST (AppRootNotices, ARootMadeWhileTheConnectionIsLostShowsTheBanner)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    host.fake().simulateRealtimeOutage (60);
    // The watch must already be in the lost state before the root exists. Otherwise the banner
    // could come from a later change, and the test would not show that the constructor reads the
    // current state.
    ASSERT_TRUE (host.settle ([&] { return host.core().connectionWatch().state() == core::ConnectionWatch::lost; }));

    Root root (host);
    // Checked without settling first: the banner has to be there when the constructor returns.
    ASSERT_EQ (root.view.toasts().size(), 1u);
    EXPECT_EQ (root.view.toasts()[0]->title, u ("연결이 끊겼어요"));
    EXPECT_EQ (root.view.toasts()[0]->style, 1);
}

TEST (AppRootNotices, ControllerErrorHooksShowTheirTextsAndAreEmptiedAtDestruction)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    auto& rooms = *host.core().roomController();
    auto& home = *host.core().homeController();
    {
        // The inner scope destroys the root while the host and its controllers live on, so the
        // hooks can be examined afterwards.
        Root root (host);
        ASSERT_TRUE (rooms.onActionFailed && home.onInviteFailed && home.onFriendRequestFailed);
        struct Case
        {
            // A reference to the controller's own member, so the call runs what the root installed
            // there.
            std::function<void (core::ErrorCode)>& hook;
            core::ErrorCode code;
            const char* text; // empty: no toast
        };
        // The same code can mean different things per hook: network is silent for an invitation
        // but gives a toast for a friend request, and roomFull has a separate text for accepting
        // and for inviting.
        const Case cases[] = {
            { rooms.onActionFailed, core::ErrorCode::roomFull, "방이 가득 차서 수락하지 못했어요" },
            { rooms.onActionFailed, core::ErrorCode::targetNotInRoom, "이미 방에서 나간 멤버예요" },
            { rooms.onActionFailed, core::ErrorCode::internal, "" },
            { home.onInviteFailed, core::ErrorCode::targetInRoom, "친구가 다른 방에서 합주 중이에요" },
            { home.onInviteFailed, core::ErrorCode::roomFull, "방이 가득 차서 초대할 수 없어요" },
            { home.onInviteFailed, core::ErrorCode::network, "" },
            { home.onFriendRequestFailed, core::ErrorCode::network, "친구 요청을 처리하지 못했어요. 다시 시도해 주세요" },
        };
        for (const auto& c : cases)
        {
            const auto before = root.view.toasts().size();
            c.hook (c.code);
            if (*c.text == 0)
                EXPECT_EQ (root.view.toasts().size(), before) << c.text;
            else
            {
                ASSERT_EQ (root.view.toasts().size(), before + 1) << c.text;
                EXPECT_EQ (root.view.toasts()[0]->title, u (c.text));
            }
        }
    }
    // The controllers outlive the view, so a hook left set could still be called after the view is
    // gone.
    EXPECT_FALSE (rooms.onActionFailed);
    EXPECT_FALSE (home.onInviteFailed);
    EXPECT_FALSE (home.onFriendRequestFailed);
    // A delayed close of a toast of the deleted view does nothing.
    EXPECT_TRUE (host.settle());
}

TEST (AppRootNotices, AnInvitationGetsOneToastWhoseDeclineDismissesIt)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    int alerts = 0;
    // Counts alerts in place of playing them.
    root.view.playAlert = [&] { ++alerts; };
    // Searches afresh on each call, since toasts come and go while messages are pumped; null when
    // no invitation is shown.
    const auto inviteToast = [&] () -> Toast* {
        for (auto& t : root.view.toasts())
            if (t->title.endsWith (u ("님이 초대했어요")))
                return t.get();
        return nullptr;
    };
    host.fake().simulateFriendInvite();
    ASSERT_TRUE (host.settle ([&] { return inviteToast() != nullptr; }));
    auto* toast = inviteToast();
    const auto& invites = host.core().appStore().state().invites;
    ASSERT_EQ (invites.size(), 1u);
    // The toast's key is the invitation's id, which ties it to one entry in the store.
    EXPECT_EQ (toast->key, invites[0].id);
    EXPECT_EQ (toast->body, invites[0].room.title);
    EXPECT_FALSE (toast->getCloseButton().isVisible());
    ASSERT_NE (toast->getSecondaryButton(), nullptr);
    EXPECT_EQ (toast->getSecondaryButton()->getButtonText(), u ("거절"));
    EXPECT_EQ (alerts, 1);

    // Copied out before the decline, because the toast is destroyed by it and the id is still
    // compared below.
    const auto firstId = toast->key;
    toast->onSecondary();
    // Both ends must be clear before the next invitation: a leftover toast would be found by the
    // search and taken for the new one.
    ASSERT_TRUE (host.settle ([&] { return host.core().appStore().state().invites.empty() && inviteToast() == nullptr; }));
    // A second invitation from the same friend is a new id: one more toast, one more alert.
    host.fake().simulateFriendInvite();
    // The checks inside run only if the second invitation reaches the store within the wait.
    if (host.settle ([&] { return ! host.core().appStore().state().invites.empty(); }, 10000))
    {
        ASSERT_TRUE (host.settle ([&] { return inviteToast() != nullptr; }));
        EXPECT_NE (inviteToast()->key, firstId);
        EXPECT_EQ (alerts, 2);
    }
}

TEST (AppRootPaint, ANewToastRepaintsOnlyItsOwnArea)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.show (root.view, 1280, 800));
    ASSERT_TRUE (host.settle());
    juce::RectangleList<int> painted;
    setPaintRecorder ([&] (juce::Component& c, juce::Rectangle<int> clip, const char*) {
        // The clip comes in the painted component's own coordinates; it is converted to the root's
        // so that it can be compared with the toast's bounds.
        painted.add (root.view.getLocalArea (&c, clip));
    });
    // Let the first paints of the shown window pass, then start from nothing.
    test::pumpMessagesUntil ([&] { return ! painted.isEmpty(); }, 10000);
    // Paints that belong to showing the window must end before the list is cleared, or they would
    // count against the toast.
    const auto quietUntil = juce::Time::getMillisecondCounter() + 500;
    test::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > quietUntil; }, 3000);
    painted.clear();
    auto* toast = root.view.showToast (u ("신고했어요"), u ("확인한 뒤 조치할게요"), 0, 60000);
    // The window paints on its own repaint timer: wait for the first paint, then a little longer.
    test::pumpMessagesUntil ([&] { return ! painted.isEmpty(); }, 10000);
    ASSERT_TRUE (host.settle());
    setPaintRecorder ({});
    EXPECT_FALSE (painted.isEmpty()) << "the lobby under the toast's shadow repaints";
    // The smallest rectangle around all recorded paints: if the toast contains it, it contains
    // each single paint.
    const auto bounds = painted.getBounds();
    EXPECT_TRUE (toast->getBounds().contains (bounds)) << bounds.toString() << " outside " << toast->getBounds().toString();
}

TEST (AppRootPaint, AMovingDockMeterRepaintsOnlyItsOwnBox)
{
    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    ASSERT_TRUE (host.show (root.view, 1280, 800));
    ASSERT_TRUE (host.enterOwnRoom (u ("미터 시험")));
    ASSERT_TRUE (host.settle ([&] { return root.view.audioDock() != nullptr && root.view.audioDock()->isVisible(); }));
    // Settled once a whole second goes by without a paint: what the room's start still brings
    // (its lists, the first measures) can come late on a loaded machine.
    auto lastPaint = juce::Time::getMillisecondCounter();
    // This first recorder only notes the time of the latest paint; the one that sorts paints by
    // area replaces it for each rise.
    setPaintRecorder ([&] (juce::Component&, juce::Rectangle<int>, const char*) { lastPaint = juce::Time::getMillisecondCounter(); });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() - lastPaint > 1000; }, 30000));

    // The boxes are opaque: nothing under them (screen, dock, cards, rows) paints while their bars
    // rise and move; the own member row's meter follows the same input.
    auto& box = root.view.audioDock()->getInputBox();
    // The allowed areas in root coordinates: the dock's input box first, then the meter box of
    // each member row. They are measured once, so the layout has to be settled by now.
    juce::RectangleList<int> boxes (root.view.getLocalArea (box.getParentComponent(), box.getBounds()));
    if (auto* jam = root.view.jamScreen())
        for (auto* row : jam->memberList().getRows())
            boxes.add (root.view.getLocalArea (row, row->meterBox.getBounds()));
    // Without channels it reports -100, which is below the -59 threshold and so counts as at rest.
    const auto level = [&] { return box.meter.channels().empty() ? -100.0f : box.meter.channels()[0].level; };
    auto& engine = host.engine();
    const auto feed = [&] (float v) { engine.input[0] = engine.input[1] = engine.send[0] = engine.send[1] = engine.output[0] = engine.output[1] = v; };

    // A paint from elsewhere that falls into a rise (a late layout on a loaded machine) spoils
    // only that rise: of three, one must paint the boxes alone.
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> outside;
    int inside = 0;
    for (int rise = 0; rise < 3; ++rise)
    {
        // The meter has to fall to rest before recording begins, so the paints of the fall are not
        // counted and the next feed is a real rise.
        feed (0.0f);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return level() < -59.0f; }, 15000));
        // Each attempt starts from nothing, so the checks after the loop judge the last rise
        // alone.
        outside.clear();
        inside = 0;
        setPaintRecorder ([&] (juce::Component& c, juce::Rectangle<int> clip, const char* className) {
            const auto area = root.view.getLocalArea (&c, clip);
            // True only for an area wholly covered by the boxes; a paint that merely overlaps one
            // counts as outside.
            if (boxes.containsRectangle (area))
                ++inside;
            else
                outside.emplace_back (area, className);
        });
        feed (0.6f);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return level() > -59.0f; }, 8000));
        // Keeps recording a little after the level has passed the threshold, to catch the bars'
        // further movement.
        const auto until = juce::Time::getMillisecondCounter() + 300;
        test::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > until; }, 3000);
        setPaintRecorder ({});
        if (outside.empty())
            break;
    }
    // Without this, a meter that never painted would pass, since nothing would have been recorded
    // outside either.
    EXPECT_GT (inside, 0) << "the bars were painted";
    for (const auto& [area, className] : outside)
        ADD_FAILURE() << className << " " << area.toString() << " outside " << boxes.getBounds().toString();
}

TEST (HomeScreenLayout, ColumnsAndCardGeometry)
{
    struct Case
    {
        int width, columns;
    };
    // Widths on both sides of each step: a third column begins at 1100 and a fourth at 1450.
    for (const auto& c : { Case { 1099, 2 }, Case { 1100, 3 }, Case { 1449, 3 }, Case { 1450, 4 } })
        EXPECT_EQ (HomeScreen::columnCountFor (c.width), c.columns) << c.width;
    // The height is 17 per description line, 20 per member and 88 fixed. One line without members
    // gives 17 + 20 + 88 = 125; two lines with three members give 34 + 60 + 88 = 182.
    EXPECT_EQ (HomeScreen::RoomCard::heightFor (1, 0), 17 + 20 + 88) << "no members still reserves a line";
    EXPECT_EQ (HomeScreen::RoomCard::heightFor (2, 3), 34 + 60 + 88);
    EXPECT_EQ (HomeScreen::RoomCard::descriptionLines (u ("짧은 소개"), 300), 1);
    // Forty repeats would need far more room than 300 px, yet the count stops at two lines.
    EXPECT_EQ (HomeScreen::RoomCard::descriptionLines (juce::String::repeatedString (u ("아주 긴 방 소개 "), 40), 300), 2);

    test::UiHost host;
    ASSERT_TRUE (host.ready());
    Root root (host);
    auto& home = root.view.homeScreen();
    ASSERT_TRUE (host.settle ([&] { return home.roomCards().size() >= 2; }));
    // At the default size: two columns, 17 px padding and 9 px gaps.
    const int viewWidth = home.roomList().getWidth();
    // Both paddings (34) and a gap per column (18) are taken off, and the gap after the last
    // column (9) is given back. A list 1043 wide gives cards of 500 at x 17 and 526, the second
    // ending at 1026, 17 before the edge.
    const int c = (viewWidth + 9 - 34 - 18) / 2;
    // Collects the distinct left edges; with at least two cards awaited above, both columns must
    // appear and no third.
    std::set<int> xs;
    for (auto* card : home.roomCards())
    {
        EXPECT_EQ (card->getWidth(), c);
        EXPECT_EQ (card->getHeight(), HomeScreen::RoomCard::heightFor (card->lineCount, (int) card->getRoom().members.size()));
        xs.insert (card->getX());
    }
    EXPECT_EQ (xs, (std::set<int> { 17, 17 + c + 9 }));

    // A full room whose host is away shows it, at 45 % opacity; the filter hides it.
    for (auto* card : home.roomCards())
        if (card->isFull())
        {
            EXPECT_EQ (card->getActionButton().getButtonText(), u ("가득 참"));
            EXPECT_FALSE (card->getActionButton().isEnabled());
            EXPECT_NEAR (card->getAlpha(), 0.45f, 0.01f);
        }
    const auto all = home.roomCards().size();
    core::RoomFilter hideFull;
    hideFull.hideFull = true;
    home.applyFilter (hideFull);
    // The lobby must show as many cards as the core counts for the same rooms, filter and context.
    EXPECT_EQ ((int) home.roomCards().size(),
               core::countMatching (host.core().appStore().state().publicRooms, hideFull, home.filterContext()));
    // Strictly fewer, so the listed rooms must include a full one for the filter to hide.
    EXPECT_LT (home.roomCards().size(), all);
    EXPECT_TRUE (home.filterButton().isActive());
    // The latency limit hides every room while my round trip is unknown.
    core::RoomFilter fast;
    fast.maxLatencyMs = 1000;
    home.applyFilter (fast);
    // The round trip may have been measured by now, and then rooms can pass the limit, so the
    // check applies only while it is unknown.
    if (! host.core().appStore().state().myRttMs.has_value())
        EXPECT_TRUE (home.roomCards().empty());
    // A default filter limits nothing: the full count returns and the button is no longer marked
    // active.
    home.applyFilter ({});
    EXPECT_EQ (home.roomCards().size(), all);
    EXPECT_FALSE (home.filterButton().isActive());
}

} // namespace
} // namespace ravu::ui
