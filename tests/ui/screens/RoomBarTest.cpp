/*
 * Drives the bar that stands for a minimised room at the bottom of the home screen, using a real
 * lobby on a test host. A test enters its own room, minimises it and waits for the bar, since the
 * bar exists only while there is such a room to show. From there it checks the layout, the
 * two-press leave button with its hint, and the developer previews. The count pills are tested
 * alone on an image.
 */
#include "../modals/LobbyTesting.h"

#include "support/Utf8.h"
#include "ui/screens/RoomBar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PictureCheck.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

/** The host's own room minimised to the lobby: the bar, its counts, the host's leave hint, the leave. */
TEST (RoomBar, MinimisedRoomShowsItsBarAndLeavesOnTheSecondPress)
{
    test::UiHost host;
    test::LobbyRoot root (host);
    ASSERT_TRUE (root.shown);
    ASSERT_TRUE (host.enterOwnRoom (u ("아주 긴 이름의 금요일 밤 홍대 밴드 합주 모임입니다")));
    root.view.setJamMinimised (true);
    auto& home = root.view.homeScreen();
    ASSERT_TRUE (host.settle ([&] { return home.isVisible() && home.roomBar() != nullptr; }));
    auto* bar = home.roomBar();
    EXPECT_EQ (bar->getHeight(), 57);
    EXPECT_EQ (bar->getBottom(), home.getHeight());
    EXPECT_EQ (bar->leaveButton.getRight(), bar->getWidth() - 18);
    EXPECT_LE (bar->titleWidth(), 240);
    EXPECT_EQ (bar->chatCount(), 0);

    ASSERT_TRUE (host.settle());
    // The bar's bounds are relative to the home screen, so the home screen's position is added to
    // find the bar in the picture.
    test::expectMatchesPicture (host.picture().getClippedImage (bar->getBounds() + home.getPosition()), "ui/screens/references/room-bar");

    // A narrow bar gives up the title first, down to nothing.
    const auto wide = bar->getBounds();
    // At this width nothing is left for the title, and its width has to stop at 0 instead of going
    // negative.
    bar->setSize (260, 57);
    EXPECT_EQ (bar->titleWidth(), 0);
    bar->setBounds (wide);

    bar->leaveButton.clicked();
    EXPECT_TRUE (bar->leaveButton.isArmed());
    EXPECT_EQ (bar->leaveButton.getButtonText(), u ("한 번 더 누르면 나가요"));
    auto* tip = test::findIn<Tip> (home);
    ASSERT_NE (tip, nullptr);
    EXPECT_EQ (tip->currentTarget(), &bar->leaveButton);
    EXPECT_EQ (tip->lineText(), u ("돌아올 때까지 방장 자리가 비어요"));
    EXPECT_EQ (tip->titleText(), juce::String());
    bar->leaveButton.disarm();
    EXPECT_EQ (tip->currentTarget(), nullptr);

    // The disarm above took the first press back, so leaving takes two new ones: one to arm and
    // one to leave. The bar goes away with the room, so its pointer must not be used after this.
    bar->leaveButton.clicked();
    bar->leaveButton.clicked();
    ASSERT_TRUE (host.settle ([&] { return ! host.core().appStore().state().currentRoom.has_value(); }));
    ASSERT_TRUE (host.settle ([&] { return home.roomBar() == nullptr; }));
}

/** Development builds: the previews arm the bar's leave button and bring up the leave question. */
TEST (RoomBar, DeveloperPreviews)
{
    test::UiHost host;
    test::LobbyRoot root (host);
    ASSERT_TRUE (root.shown);
    ASSERT_TRUE (host.enterOwnRoom (u ("미리 보기 방")));
    root.view.setJamMinimised (true);
    auto& home = root.view.homeScreen();
    ASSERT_TRUE (host.settle ([&] { return home.isVisible() && home.roomBar() != nullptr; }));
    home.applyPreview ("unknown");
    home.applyPreview ("arm");
    ASSERT_TRUE (host.settle ([&] { return home.roomBar()->leaveButton.isArmed(); }));
    // Arming is only the first press, so no question may be open yet.
    EXPECT_EQ (home.openConfirm(), nullptr);
    home.applyPreview ("confirm");
    ASSERT_TRUE (host.settle ([&] { return home.openConfirm() != nullptr; })) << "joining another room asks to leave this one";
    EXPECT_TRUE (host.core().appStore().state().currentRoom.has_value());
}

TEST (RoomBar, CountPills)
{
    juce::SharedResourcePointer<theme::Fonts> fonts;
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    // Drawn from x 0, the pill must return the same width that is measured without drawing;
    // otherwise whatever is placed beside it would overlap or leave a gap.
    for (const int n : { 0, 7, 12 })
        EXPECT_EQ (drawCountPill (g, 0, 20, u ("새 채팅"), n, palette::fill, palette::inkSecondary), countPillWidth (u ("새 채팅"), n));
    EXPECT_GT (countPillWidth (u ("입장 요청"), 12), countPillWidth (u ("입장 요청"), 0));
}

} // namespace
} // namespace ravu::ui
