// The own profile from the sidebar's profile menu.
#include "ui/selftest/reviews/ReviewTests.h"

namespace ravu::ui::reviews
{

// Opens the menu and clicks one of its rows, counted from 0. The wait in between is needed because
// menuClickRow does nothing while no menu is open. What the click leads to is left for the caller
// to wait for.
void ReviewTests::addProfileMenuRowSteps (int row)
{
    step ([this] { openMenu(); }, 300);
    wait (utf8 ("프로필 메뉴 열림"), [this] { return menuOpen(); }, 4000);
    step ([this, row] { menuClickRow (row); }, 300);
}

// The own profile from the profile menu, in three places.
void ReviewTests::addProfileMenuOwnProfileSteps()
{
    // The same menu row is tried outside a room, with the room minimised and on the room screen.
    // The first two must open the profile on the home screen, the last on the jam screen, and the
    // status line differs each time.
    addSection (utf8 ("평가 11: 프로필 메뉴 › 내 프로필"));
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->seedReviewFixtureFriends();
    }, 0);
    wait (utf8 ("방 밖 공개 방"), [this] {
        auto* r = root();
        return t.homeShownOutsideRoom() && r != nullptr && r->sidebar().isShowing();
    }, 6000);
    step ([this] { openMenu(); }, 400);
    wait (utf8 ("프로필 메뉴 열림"), [this] { return menuOpen(); }, 4000);
    step ([this] {
        auto* r = root();
        auto* menu = r != nullptr ? r->profileMenu() : nullptr;
        if (! expect (menu != nullptr, utf8 ("프로필 메뉴")))
            return;
        juce::StringArray texts;
        for (int n = 0; n < 3; ++n)
            texts.add (ProfileMenu::itemText (n));
        check (texts.joinIntoString ("|") == utf8 ("내 프로필|알림|설정"), utf8 ("메뉴 세 줄 차례: ") + texts.joinIntoString (", "));
        check ((int) ProfileMenu::itemIcon (0) == 51 && (int) ProfileMenu::itemIcon (1) == 52 && (int) ProfileMenu::itemIcon (2) == 53,
               utf8 ("메뉴 아이콘: 사람·종·톱니 (디자인 pmOpen, 선 1.6. 헤더의 bell·gearHeader 아님)"));
        const auto box = menu->menuBounds;
        // Three rows of 32, two gaps of 2 and a padding of 6 at top and bottom: 96 + 4 + 12 = 112.
        // The rows therefore start at 6, 40 and 74 inside the box, a pitch of 34.
        check (box.getHeight() == 112, utf8 ("메뉴 줄: 높이 32·사이 2·안 여백 6, 상자 112 ") + boxText (box));
        // Taken at scale 1, so a pixel in the image has the same coordinates as in the menu.
        const auto snap = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
        for (int n = 0; n < 3; ++n)
        {
            // The 18 pixel icon is centred in its 32 pixel row: 6 of padding plus (32 - 18) / 2 =
            // 7 gives 13. For the third row that is 68 + 13 = 81 below the top of the box.
            const int ox = box.getX() + 16, oy = box.getY() + 34 * n + 13;
            juce::Image icon (juce::Image::ARGB, 18, 18, true);
            {
                juce::Graphics g (icon);
                // The reference icon gets the background found at the icon's top left corner in
                // the snapshot, so that only the drawing itself can differ.
                g.fillAll (snap.getPixelAt (ox, oy));
                drawIcon (g, ProfileMenu::itemIcon (n), { 0.0f, 0.0f, 18.0f, 18.0f }, menuIconInk);
            }
            int d = 0, dark = 0;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 18; ++x)
                {
                    const auto a = icon.getPixelAt (x, y), b = snap.getPixelAt (ox + x, oy + y);
                    d = juce::jmax (d, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
                    dark += juce::jmax (b.getRed(), b.getGreen(), b.getBlue()) / 255.0f < 0.75f ? 1 : 0;
                }
            // The largest channel difference may be 8. The count of dark pixels is needed too,
            // because a plain area compared with an equally plain one would give a difference of
            // 0.
            check (d <= 8 && dark > 20, utf8 ("메뉴 아이콘 그림 \"") + ProfileMenu::itemText (n) + utf8 ("\": 차이 ") + juce::String (d)
                                            + utf8 (", 진한 픽셀 ") + juce::String (dark));
        }
        const auto& s = core.appStore().state();
        const int q = (int) s.invites.size() + (int) s.friendRequests.size() + core.appStore().unseenSanctionCount();
        // Counts the badge coloured pixels in one row, given the row's top edge, leaving out the 6
        // pixel padding at either side.
        const auto badgeIn = [&] (int top) {
            int count = 0;
            for (int y = top; y < top + 32; ++y)
                for (int x = box.getX() + 6; x < box.getRight() - 6; ++x)
                    count += coloursNear (snap.getPixelAt (x, y), badgeRed, 11) ? 1 : 0;
            return count;
        };
        // The first and last rows must have no badge pixels at all. The middle row must have more
        // than 20, but this is tested only when something is waiting, that is when q is above 0.
        check (badgeIn (box.getY() + 6) == 0 && badgeIn (box.getY() + 74) == 0 && (q <= 0 || badgeIn (box.getY() + 40) > 20),
               utf8 ("알림 배지는 알림 줄에만 (알림 ") + juce::String (q) + ")");
        captureReviewsPng ("menu");
        menuClickRow (0);
    }, 300);
    wait (utf8 ("방 밖: 내 프로필 창"), [this] { return homeProfileShown(); }, 3000);
    step ([this] {
        checkOwnProfile (utf8 ("방 밖"), utf8 ("온라인"), homeProfile());
        captureReviewsPng ("menu-profile-home");
        if (auto* h = home())
            h->closeModals();
    }, 300);
    step ([this] {
        if (auto* hc = core.homeController())
            hc->joinRoom (roomId, [] (auto) {});
    }, 0);
    addReviewJoinedWait();
    step ([this] {
        if (auto* r = root())
            r->setJamMinimised (true);
    }, 300);
    // Minimising must not leave the room: the home screen shows while the room is still joined.
    wait (utf8 ("방 최소화 → 공개 방"), [this] {
        auto* r = root();
        return inRoom() && r != nullptr && r->homeScreen().isShowing() && r->sidebar().isShowing();
    }, 3000);
    addProfileMenuRowSteps (0);
    wait (utf8 ("최소화: 내 프로필 창"), [this] { return homeProfileShown(); }, 3000);
    step ([this] {
        const auto& room = core.appStore().state().currentRoom;
        if (! expect (room.has_value(), utf8 ("지금 방")))
            return;
        checkOwnProfile (utf8 ("방 최소화"), room->title + utf8 ("에서 합주 중"), homeProfile());
        // The home profile is closed before the room screen comes back; the later check that home
        // has no profile open relies on this.
        if (auto* h = home())
            h->closeModals();
        if (auto* r = root())
            r->setJamMinimised (false);
    }, 300);
    wait (utf8 ("방 화면으로 돌아옴"), [this] {
        auto* j = jam();
        auto* r = root();
        return j != nullptr && j->isShowing() && r != nullptr && r->sidebar().isShowing();
    }, 3000);
    addProfileMenuRowSteps (0);
    wait (utf8 ("방 화면: 내 프로필 창"), [this] {
        auto* m = jamProfile();
        return m != nullptr && m->isLoaded() && ! menuOpen();
    }, 3000);
    step ([this] {
        checkOwnProfile (utf8 ("방 화면"), utf8 ("이 방에서 합주 중"), jamProfile());
        check (homeProfile() == nullptr, utf8 ("방 화면: 홈에는 창 없음"));
        captureReviewsPng ("menu-profile-jam");
        closeJamProfile();
        t.leaveAnyRoom();
    }, 300);
    wait (utf8 ("방 나감"), [this] { return t.homeShownOutsideRoom(); }, 6000);
}

} // namespace ravu::ui::reviews
