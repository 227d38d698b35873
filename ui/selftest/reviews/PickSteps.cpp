// Rating the picked room member.
#include "ui/selftest/reviews/ReviewTests.h"

#include "core/model/ReviewItems.h"

namespace ravu::ui::reviews
{

// Takes one room member from a rating that is still locked, through picking and submitting, to
// reopening the stored review. Each wait guards the step after it, since the profile loads and the
// review is sent in the background. The submitted review stays on the fake service, and
// addRecentMembersReviewSteps later expects this member to show as already rated.
void ReviewTests::addReviewPickSteps()
{
    step ([this] { openProfileFromRoom (member.id); }, 0);
    wait (utf8 ("방 멤버 프로필"), [this] { return loadedWith (member.id); }, 4000);
    step ([this] {
        auto* m = jamProfile();
        if (! expect (m != nullptr, utf8 ("프로필 창")))
            return;
        auto& b = m->reviewButton;
        check (b.isShowing() && isInert (b) && b.getButtonText() == rateText && b.getTooltip() == unlockHint,
               utf8 ("5분 전: 흐린 \"평가하기\" + 툴팁 (") + b.getButtonText() + ")");
        // Calls the picker directly rather than clicking, so the lock must hold in the profile
        // itself and not just in the dimmed button.
        m->openReviewPicker();
        check (dynamic_cast<ReviewPickPopover*> (layerPopover (m)) == nullptr, utf8 ("흐림: 눌러도 팝오버 없음"));
        if (auto* fake = core.fakeServer())
            fake->setTogetherMinutes (2);
        m->reload();
    }, 300);
    // No step touches the profile after the reload, so the button has to become active by itself
    // within the time limit.
    wait (utf8 ("available_at 에 저절로 켜짐"), [this] {
        auto* m = jamProfile();
        return m != nullptr && m->reviewButton.isShowing() && ! isInert (m->reviewButton);
    }, 6000);
    step ([this] {
        if (auto* m = jamProfile(); expect (m != nullptr, utf8 ("프로필 창")))
            click (m->reviewButton);
    }, 300);
    step ([this] {
        auto* m = jamProfile();
        auto* pick = dynamic_cast<ReviewPickPopover*> (layerPopover (m));
        if (! expect (pick != nullptr, utf8 ("평가 팝오버")))
            return;
        check (m->reviewButton.getButtonText() == utf8 ("평가하기"), utf8 ("평가하기"));
        bool offersWelcome = false;
        for (const auto& row : pick->rowBounds())
            offersWelcome = offersWelcome || row.key == "welcomes_newcomers";
        check (! offersWelcome, utf8 ("나는 새로 왔어요가 아님: 처음 온 사람 항목 없음"));
        check (pick->countText() == "0 / 3", "0 / 3");
        const auto p = surface (*pick);
        const auto r = m->getLocalArea (m->reviewButton.getParentComponent(), m->reviewButton.getBounds());
        // The drawn surface, without its shadow margin, must end 8 above the button or else start
        // at least 8 from the top; right edges must match. With a button at y 400 and right edge
        // 300, the surface ends at 392 and starts at x 12.
        check ((p.getBottom() + 8 == r.getY() || p.getY() >= 8) && p.getRight() == r.getRight() && p.getWidth() == 288,
               utf8 ("평가 팝오버 자리 ") + boxText (p) + " / " + boxText (r));
        captureReviewsPng ("pick-empty");
        pick->toggleTag ("kind");
        check (! core::review::canPick (pick->getPicks(), "latency"), utf8 ("칭찬을 고르면 아쉬웠던 점 흐림"));
        // "latency" is toggled although "kind" already rules it out, so the toggle must have no
        // effect. The other two then bring the count from 1 to 3.
        for (auto* key : { "latency", "steady_tempo", "good_setup" })
            pick->toggleTag (key);
        // At three picks a new item is refused, but one already picked must stay available so that
        // it can be taken off again.
        check (pick->countText() == "3 / 3" && ! core::review::canPick (pick->getPicks(), "play_again")
                   && core::review::canPick (pick->getPicks(), "kind"),
               utf8 ("3개면 나머지 흐림"));
        check (core::review::ratingForPicks (pick->getPicks()) == "like", utf8 ("평가 = 좋아요"));
        captureReviewsPng ("pick-full");
        pick->submit();
    }, 300);
    wait (utf8 ("토스트 \"평가를 남겼어요\" · 평가 수정"), [this] {
        auto* m = jamProfile();
        if (m == nullptr || dynamic_cast<ReviewPickPopover*> (layerPopover (m)) != nullptr || m->reviewButton.getButtonText() != utf8 ("평가 수정"))
            return false;
        return t.hasToastTitled (submitted);
    }, 4000);
    step ([this] {
        if (auto* fake = core.fakeServer(); fake != nullptr && myId().isNotEmpty())
        {
            // The first id is the reviewer and the second the person reviewed, so "mine" is the
            // review the signed-in user just left.
            const auto s = fake->reviewStateFor (myId(), member.id);
            check (s.mine.has_value() && s.mine->rating == "like" && s.mine->items.size() == 3, utf8 ("서버에 좋아요 + 3개"));
        }
        if (auto* m = jamProfile())
            m->openReviewPicker();
    }, 300);
    step ([this] {
        auto* m = jamProfile();
        auto* pick = dynamic_cast<ReviewPickPopover*> (layerPopover (m));
        if (! expect (pick != nullptr, utf8 ("평가 수정 팝오버")))
            return;
        check (pick->getPicks().joinIntoString (",") == "kind,steady_tempo,good_setup", utf8 ("평가 수정: 남긴 것을 채워 연다"));
        // Toggling the three stored picks again removes them, which leaves an empty choice rated
        // "neutral". Nothing is submitted here, so this step sends no change to the stored "like".
        for (auto* key : { "kind", "steady_tempo", "good_setup" })
            pick->toggleTag (key);
        check (core::review::ratingForPicks (pick->getPicks()) == "neutral", utf8 ("아무것도 안 고르면 그냥 그래요"));
        escapeTo (m);
        closeJamProfile();
    }, 300);
    t.addToastClosedWait();
}

} // namespace ravu::ui::reviews
