/*
 * Tests the sidebar from its parts up to the whole: the look of the invite button on a clock moved
 * by hand, the tooltips of the toggle, then a complete sidebar in a real window. The tests on the
 * host compare pictures, ask for the bounds of items by their text and read the rows of the body.
 * There the countdown of an invitation runs on real time, so those steps wait with settle()
 * instead of moving a clock.
 */
#include "UiHost.h"

#include "core/app/ServiceRig.h"
#include "engine/MessagePump.h"
#include "support/Utf8.h"
#include "ui/app/SidebarBody.h"
#include "ui/app/SidebarToggle.h"
#include "ui/toolkit/PictureCheck.h"
#include "ui/toolkit/UiTesting.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

TEST (SidebarInvite, TheButtonCountsDownTheWindowToTakeTheInvitationBack)
{
    test::ServiceRig rig;
    rig.signIn();
    rig.store.setCurrentRoom (test::joinedRoom ("r1", { "me1" }));
    core::HomeController home (rig.api, rig.realtime, rig.store, rig.clock);

    EXPECT_EQ (inviteButtonLook (home.inviteStateOf ("u2"), rig.clock.now()).text, u ("초대"));
    EXPECT_EQ (inviteButtonLook (home.inviteStateOf ("u2"), rig.clock.now()).tooltip, u ("방에 초대"));
    home.inviteUser ("u2", {});

    struct Step
    {
        int advanceMs;
        const char* text;
        const char* tooltip;
        bool pending, inert;
    };
    // The advances add up to 0, 1, 1000, 2000, 2999 and 3000 ms since the invitation. The tooltip
    // rounds the time left up to whole seconds: 2999 ms left still reads 3, 2000 reads 2, and the
    // last single millisecond reads 1. At 3000 the button stops pending and turns inert.
    const Step steps[] = {
        { 0, "취소", "3초 뒤 초대가 가요", true, false },
        { 1, "취소", "3초 뒤 초대가 가요", true, false },
        { 999, "취소", "2초 뒤 초대가 가요", true, false },
        { 1000, "취소", "1초 뒤 초대가 가요", true, false },
        { 999, "취소", "1초 뒤 초대가 가요", true, false },
        { 1, "초대됨", "", false, true },
    };
    for (const auto& s : steps)
    {
        rig.clock.advance (s.advanceMs);
        const auto look = inviteButtonLook (home.inviteStateOf ("u2"), rig.clock.now());
        EXPECT_EQ (look.text, u (s.text)) << rig.clock.now();
        EXPECT_EQ (look.tooltip, u (s.tooltip)) << rig.clock.now();
        EXPECT_EQ (look.pending, s.pending);
        EXPECT_EQ (look.inert, s.inert);
    }
}

TEST (SidebarToggle, TooltipsFollowTheState)
{
    // A new toggle starts expanded. It is still folded when it gets disabled, so the last check
    // shows that the disabled text wins over the folded one.
    SidebarToggle toggle;
    EXPECT_EQ (toggle.getTooltip(), u ("사이드바 접기"));
    toggle.setExpanded (false);
    EXPECT_EQ (toggle.getTooltip(), u ("사이드바 펼치기"));
    toggle.setDisabled (true);
    EXPECT_EQ (toggle.getTooltip(), u ("창을 넓히면 펼칠 수 있어요"));
}

struct SidebarOnHost : ::testing::Test
{
    // Relies on the viewport being child 0 of the sidebar and on the body being what it views. A
    // child added in front of it would break this lookup.
    Sidebar::Body& body()
    {
        auto* viewport = dynamic_cast<juce::Viewport*> (sidebar->getChildComponent (0));
        return *dynamic_cast<Sidebar::Body*> (viewport->getViewedComponent());
    }

    // Declared before the sidebar, which is built from the host's core and so has to be destroyed
    // first.
    test::UiHost host;
    std::unique_ptr<Sidebar> sidebar = std::make_unique<Sidebar> (host.core());
};

TEST_F (SidebarOnHost, OpenAndFoldedWithTheSeedsFriends)
{
    ASSERT_TRUE (host.ready());
    // The host sets the size, so the width the sidebar wants is passed in here and again after
    // folding. Without the second call the folded picture would be taken at the old width.
    ASSERT_TRUE (host.show (*sidebar, sidebar->currentWidth(), 720));
    EXPECT_EQ (sidebar->currentWidth(), 240);
    EXPECT_FALSE (sidebar->labelBounds (u ("친구")).isEmpty());
    EXPECT_FALSE (sidebar->itemBounds (u ("코드로 입장")).isEmpty());
    // front() needs a friend in the store; ready() has already waited for one.
    EXPECT_FALSE (sidebar->itemBounds (host.core().appStore().state().friends.front().user.nickname.value_or ("")).isEmpty())
        << "the first friend's row shows";
    test::expectMatchesPicture (host.picture(), "ui/app/references/sidebar-open");

    int captionPresses = 0;
    sidebar->onCaptionMouseDown = [&] { ++captionPresses; };
    sidebar->mouseDown (test::mouseAt (*sidebar, { 20.0f, 51.0f }));
    sidebar->mouseDown (test::mouseAt (*sidebar, { 20.0f, 52.0f }));
    EXPECT_EQ (captionPresses, 1) << "only the top 52 px are the caption";

    struct Chrome
    {
        int kind;
        juce::Rectangle<int> toggle;
        int topBar, inset;
    };
    // These places hold for the open width of 240: kind 1 ends its toggle at 196 + 32 = 228, 12 px
    // from the right edge. Kind 2 has no toggle bounds at all.
    const Chrome chromes[] = {
        { 0, { 84, 10, 32, 32 }, 52, 32 },
        { 1, { 196, 10, 32, 32 }, 42, 0 },
        { 2, {}, 52, 0 },
    };
    for (const auto& c : chromes)
    {
        sidebar->setChromeKind (c.kind);
        EXPECT_EQ (sidebar->toggleBounds(), c.toggle) << c.kind;
        EXPECT_EQ (sidebar->topBarHeight(), c.topBar) << c.kind;
        EXPECT_EQ (sidebar->chromeInset(), c.inset) << c.kind;
    }
    // The loop ends on kind 2, so the kind is chosen again for the folded picture.
    sidebar->setChromeKind (1);

    int layouts = 0;
    sidebar->onLayoutChanged = [&] { ++layouts; };
    sidebar->setCollapsed (true);
    EXPECT_EQ (layouts, 1);
    EXPECT_EQ (sidebar->currentWidth(), 56);
    ASSERT_TRUE (host.show (*sidebar, sidebar->currentWidth(), 720));
    EXPECT_TRUE (sidebar->labelBounds (u ("친구")).isEmpty()) << "no section headers in the icon column";
    EXPECT_FALSE (sidebar->itemBounds (u ("친구 추가")).isEmpty());
    EXPECT_FALSE (sidebar->itemBounds (u ("방 만들기")).isEmpty());
    EXPECT_TRUE (sidebar->itemBounds (host.core().appStore().state().friends.front().user.nickname.value_or ("")).isEmpty());
    test::expectMatchesPicture (host.picture(), "ui/app/references/sidebar-folded");

    // Two separate settings fold the sidebar and either is enough: clearing its own leaves the
    // width at 56 while the forced one is on.
    sidebar->setForcedCollapsed (true);
    sidebar->setCollapsed (false);
    EXPECT_EQ (sidebar->currentWidth(), 56) << "still folded by the owner";
}

TEST_F (SidebarOnHost, EnteringARoomReplacesTheEmptyRoomRowAndOffersInvitations)
{
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (host.show (*sidebar, 240, 720));
    // A reference to the live list: the helpers below read it again after the room is entered. Row
    // indexes may shift then, so the header is looked up anew each time.
    const auto& rows = body().getRows();
    const auto kinds = [&rows]
    {
        std::vector<SidebarRowKind> k;
        for (const auto& r : rows)
            k.push_back (r.kind);
        return k;
    };
    auto before = kinds();
    EXPECT_NE (std::find (before.begin(), before.end(), SidebarRowKind::noRoom), before.end());
    const auto roomsHeader = [&rows]
    {
        // Takes the first section header for that of the rooms, so the rooms have to stay above
        // the friends. The result is -1 if there is none, which the assertion stops before it is
        // used as an index.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == SidebarRowKind::sectionHeader)
                return (int) i;
        return -1;
    };
    ASSERT_GE (roomsHeader(), 0);
    EXPECT_TRUE (rows[(size_t) roomsHeader()].hasSecondary) << "the rooms header offers a new room";

    // A header answers within its first 140 px; its plus first.
    const auto header = rows[(size_t) roomsHeader()].bounds;
    EXPECT_EQ (body().hitTestRow ({ header.getX() + 139, header.getCentreY() }).row, roomsHeader());
    EXPECT_EQ (body().hitTestRow ({ header.getX() + 141, header.getCentreY() }).row, -1);
    EXPECT_TRUE (body().hitTestRow (rows[(size_t) roomsHeader()].secondaryBounds.getCentre()).secondary);

    ASSERT_TRUE (host.enterOwnRoom (u ("새벽 합주")));
    auto after = kinds();
    EXPECT_EQ (std::find (after.begin(), after.end(), SidebarRowKind::noRoom), after.end());
    EXPECT_FALSE (sidebar->itemBounds (u ("새벽 합주")).isEmpty());
    EXPECT_TRUE (sidebar->itemBounds (u ("코드로 입장")).isEmpty());
    EXPECT_FALSE (rows[(size_t) roomsHeader()].hasSecondary) << "no plus while in a room";

    // Who may be invited follows the room's entry, which the friends' next answer brings.
    const core::Friend* online = nullptr;
    EXPECT_TRUE (host.settle ([&]
    {
        // Starts afresh on each pass, because the friends' next answer may replace the list this
        // pointer points into.
        online = nullptr;
        for (const auto& f : host.core().appStore().state().friends)
            if (f.status == "online" && f.canInvite)
                online = &f;
        return online != nullptr;
    }));
    ASSERT_NE (online, nullptr) << "the seed has an online friend to invite";
    auto* button = dynamic_cast<Button*> (sidebar->itemComponent (online->user.id));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), u ("초대"));
    button->onPress();
    EXPECT_TRUE (host.settle ([&] { return button->getButtonText() == u ("취소"); }));
    // Only the ending is compared, as the number in front depends on how long settling took.
    EXPECT_TRUE (button->getTooltip().endsWith (u ("초 뒤 초대가 가요")));
    // The three-second window passes in real time here; 6000 ms leaves twice that.
    EXPECT_TRUE (host.settle ([&] { return button->getButtonText() == u ("초대됨"); }, 6000)) << "the 250 ms ticks carry it on";

    // Folding the friends section hides the buttons with the rows.
    sidebar->toggleSection ("friends");
    // The button is still read through its pointer, so folding has to hide it and not delete it.
    EXPECT_TRUE (host.settle ([&] { return ! button->isVisible(); }));
}

} // namespace
} // namespace ravu::ui
