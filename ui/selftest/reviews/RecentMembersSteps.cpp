// Recent members in the settings.
#include "ui/selftest/reviews/ReviewTests.h"

#include "core/model/ReviewItems.h"
#include "core/model/DisplayName.h"

namespace ravu::ui::reviews
{

// Checks the rating buttons of the recent members in the settings and rates one of them there. It
// has to run after addReviewPickSteps, whose submitted review makes the room member show as
// already rated.
void ReviewTests::addRecentMembersReviewSteps()
{
    step ([this] { openSettings (0); }, 0);
    wait (utf8 ("최근 함께한 멤버 불러옴"), [this] { return recentLoaded(); }, 4000);
    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        // A row reads name, button text, "on" or "dim", and tooltip, joined by bars. An active
        // button has an empty last part; a dim one carries the hint about the five minutes.
        const auto rows = s->describeRecentRows();
        const auto t = rows.joinIntoString ("\n");
        const auto h = nameOf (memberH), sName = nameOf (memberS), j = nameOf (memberJ);
        check (rows.contains (h + utf8 ("|평가하기|on|")), h + utf8 (" 평가하기: ") + t);
        check (rows.contains (sName + utf8 ("|평가 수정|on|")), sName + utf8 (" 평가 수정"));
        check (rows.contains (j + utf8 ("|평가하기|dim|") + unlockHint), j + utf8 (" 흐림 + 툴팁"));
        check (rows.contains (core::displayName (member) + utf8 ("|평가 수정|on|")), utf8 ("방금 평가한 같은 방 멤버: 평가 수정"));
        captureReviewsPng ("settings-recent");
        // Clicks the dim button; the next step checks that no popover came of it before it clicks
        // an active one.
        s->clickRecentRate (j);
    }, 400);
    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        check (s->recentReviewPopover() == nullptr, utf8 ("흐린 버튼: 팝오버 없음"));
        s->clickRecentRate (nameOf (memberH));
    }, 300);
    step ([this] {
        auto* s = settings();
        auto* pick = s != nullptr ? s->recentReviewPopover() : nullptr;
        if (! expect (pick != nullptr, utf8 ("최근 함께한 멤버 평가 팝오버")))
            return;
        captureReviewsPng ("settings-pick");
        // The reverse of the case in addReviewPickSteps: a weaker point picked first makes the
        // rating "dislike" and rules out praise.
        pick->toggleTag ("latency");
        check (core::review::ratingForPicks (pick->getPicks()) == "dislike" && ! core::review::canPick (pick->getPicks(), "kind"),
               utf8 ("아쉬웠던 점: 싫어요, 칭찬 흐림"));
        pick->submit();
    }, 300);
    // The name in the label is looked up when the steps are added, while the condition looks it up
    // again when it runs.
    wait (utf8 ("설정 토스트 · ") + nameOf (memberH) + utf8 (" 평가 수정"), [this] {
        auto* s = settings();
        return s != nullptr && s->toastText() == submitted && s->recentReviewPopover() == nullptr
               && s->describeRecentRows().contains (nameOf (memberH) + utf8 ("|평가 수정|on|"));
    }, 4000);
    step ([this] { escapeTo (settings()); }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return settings() == nullptr; }, 3000);
}

} // namespace ravu::ui::reviews
