// Fixture friends' profiles.
#include "ui/selftest/reviews/ReviewTests.h"

#include "core/model/ReviewItems.h"

namespace ravu::ui::reviews
{

// Opens three fixture profiles from the room in turn: one with a full summary and a details
// popover, one with a muted placeholder, and one newcomer with no summary box. Each round waits
// until that friend's data has loaded, checks the window, then closes it so the next can open.
void ReviewTests::addReviewSummarySteps()
{
    step ([this] { openProfileFromRoom (fixtureA); }, 0);
    wait (nameOf (fixtureA) + utf8 (" 프로필"), [this] { return loadedWith (fixtureA); }, 4000);
    step ([this] {
        auto* m = jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        auto& box = m->reviewBox;
        check (box.isShowing() && ! box.isMuted(), utf8 ("요약 상자"));
        check (box.summaryText() == utf8 ("박자가 안정적이고 처음 온 사람을 잘 챙겨요. 세팅도 잘 되어 있어요."),
               utf8 ("요약 문장: ") + box.summaryText());
        check (box.hasDetails() && box.infoButton().isShowing(), utf8 ("i 버튼"));
        check (core::review::receivedTitle() == utf8 ("받은 평가") && box.infoButton().getTitle() == utf8 ("받은 평가 자세히 보기"),
               utf8 ("이름 \"받은 평가\" (2026-12-05), i 접근성 이름: ") + box.infoButton().getTitle());
        check (! profileShowsMark (*m), nameOf (fixtureA) + utf8 (" (14명): 새싹 없음"));
        captureReviewsPng ("profile-summary");
        // Opens the popover that the next step looks for, so the two steps must stay in this
        // order.
        m->toggleReviewInfo();
    }, 300);
    step ([this] {
        auto* m = jamProfile();
        // The cast gives null both when no popover is open and when a different one is, and either
        // stops the step.
        auto* info = dynamic_cast<ReviewInfoPopover*> (layerPopover (m));
        if (! expect (info != nullptr, utf8 ("i 팝오버")))
            return;
        check (info->getTitle() == core::review::receivedTitle(), utf8 ("i 팝오버 접근성 이름: ") + info->getTitle());
        const auto rows = info->describeRows();
        const juce::StringArray praise { utf8 ("박자가 안정적이에요|14명"), utf8 ("처음 온 사람을 잘 챙겨요|11명"),
                                         utf8 ("세팅이 잘 되어 있어요|8명"), utf8 ("분위기를 편하게 만들어요|6명") };
        // Each row is its text and head count joined by a bar. Comparing whole lists also fixes
        // the order, here from 14 down to 6, and rules out extra rows.
        check (rows == praise, utf8 ("칭찬 4개 (사람 수): ") + rows.joinIntoString (", "));
        check (! rows.joinIntoString (",").contains ("#"), utf8 ("다른 사람 프로필: 아쉬웠던 점 없음"));
        const auto p = surface (*info);
        // infoBounds is relative to the review box, so it is converted to the window's
        // coordinates, where the popover is measured.
        const auto i = m->getLocalArea (&m->reviewBox, m->reviewBox.infoBounds());
        // With the button's bottom at 120 and its right edge at 300, the popover must start at y
        // 126 and span x 45 to 309.
        check (p.getY() == i.getBottom() + 6 && p.getRight() == i.getRight() + 9 && p.getWidth() == 264,
               utf8 ("i 팝오버 자리 ") + boxText (p) + " / i " + boxText (i));
        captureReviewsPng ("profile-info");
        escapeTo (m);
    }, 300);
    step ([this] {
        auto* m = jamProfile();
        // The profile must still exist here: Escape should close the top layer and leave the
        // window beneath it open.
        check (m != nullptr && dynamic_cast<ReviewInfoPopover*> (layerPopover (m)) == nullptr, utf8 ("Esc: 팝오버만 닫힘"));
        closeJamProfile();
    }, 200);

    step ([this] { openProfileFromRoom (fixtureB); }, 0);
    wait (nameOf (fixtureB) + utf8 (" 프로필"), [this] { return loadedWith (fixtureB); }, 4000);
    step ([this] {
        auto* m = jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        auto& box = m->reviewBox;
        // A muted box still shows a sentence, the shared noTopItems text, and keeps its details
        // button because praise exists without a top item.
        check (box.isShowing() && box.isMuted() && box.summaryText() == noTopItems, utf8 ("빈 요약: ") + box.summaryText());
        check (box.hasDetails(), utf8 ("칭찬이 있으면 i"));
        captureReviewsPng ("profile-empty");
        closeJamProfile();
    }, 300);

    step ([this] { openProfileFromRoom (fixtureC); }, 0);
    wait (nameOf (fixtureC) + utf8 (" 프로필"), [this] { return loadedWith (fixtureC); }, 4000);
    step ([this] {
        auto* m = jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        check (profileShowsMark (*m) && ! m->reviewBox.isVisible(), utf8 ("새싹, 요약 상자·i 없음"));
        const auto labels = UiSelfTest::profileInfoLabels (*m);
        check (! labels.contains (core::review::receivedTitle()) && labels.size() <= 3,
               utf8 ("\"받은 평가\" 줄 없음: ") + labels.joinIntoString (", "));
        auto* body = UiSelfTest::findOfType<ProfileModal::Body> (m);
        // Falls back to an empty rectangle so that a missing body is not dereferenced.
        const auto n = body != nullptr ? body->nameBounds() : juce::Rectangle<int>();
        const auto l = profileNameLine (*m);
        const auto box = sproutMarkBox();
        // Here the mark is scaled to 16 pixels and the next item follows 6 after it, within the
        // rounding of its whole-number x. Vertically, 9.5 below the name's top is the centre line
        // and 8 is half the square. With the name at y 40 and a box top of 3 units, the mark
        // starts at 40 + 9.5 - 8 + 2 = 43.5.
        check (std::abs (l.mark.getX() - l.nameEnd - 3.0f) < 0.01f && l.nextX >= 0
                   && std::abs ((float) l.nextX - l.mark.getRight() - 6.0f) <= 0.5f
                   && std::abs (l.mark.getWidth() - box.getWidth() * 16.0f / 24.0f) < 0.01f
                   && std::abs (l.mark.getY() - ((float) n.getY() + 9.5f - 8.0f + box.getY() * 16.0f / 24.0f)) < 0.01f,
               utf8 ("프로필: 이름 끝 ") + fixed (l.nameEnd, 2) + utf8 (" 새싹 모양 ") + boxText (l.mark) + utf8 (" 다음 ")
                   + fixed ((float) l.nextX, 1));
        captureReviewsPng ("profile-newcomer");
        closeJamProfile();
    }, 300);
}

} // namespace ravu::ui::reviews
