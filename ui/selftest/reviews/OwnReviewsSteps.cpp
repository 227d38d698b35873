// The own profile from the own row.
#include "ui/selftest/reviews/ReviewTests.h"

namespace ravu::ui::reviews
{

// Clicks the signed-in user's own member row and waits for that profile to load, because the
// buttons, summary and review counts are read straight from the open window. Both the popover and
// the profile are closed again at the end.
void ReviewTests::addOwnReviewsSteps()
{
    step ([this] { clickOwnRow(); }, 300);
    wait (utf8 ("내 프로필 (내 행)"), [this] { return loadedWith (myId()); }, 4000);
    step ([this] {
        auto* m = jamProfile();
        if (! expect (m != nullptr, utf8 ("내 프로필")))
            return;
        check (m->isMe() && ! m->reviewButton.isVisible() && ! m->moreButton.isShowing() && ! m->requestButton.isVisible()
                   && ! m->blockButton.isVisible(),
               utf8 ("내 프로필: 평가·⋯·친구 요청·차단 없음"));
        check (m->reviewBox.summaryText() == mySummary, utf8 ("내 요약: ") + m->reviewBox.summaryText());
        m->toggleReviewInfo();
        auto* info = dynamic_cast<ReviewInfoPopover*> (layerPopover (m));
        if (! expect (info != nullptr, utf8 ("i 팝오버")))
            return;
        const auto rows = info->describeRows();
        const int k = rows.indexOf (utf8 ("#아쉬웠던 점"));
        // Row 3 has to be the heading of the weaker points, with its two counted items right
        // below. StringArray's [] gives an empty string past the end, so a short list fails the
        // check instead of crashing.
        check (k == 3 && rows[4] == utf8 ("딜레이가 있어요|2명") && rows[5] == utf8 ("볼륨이 너무 커요|1명"),
               utf8 ("칭찬 아래 아쉬웠던 점: ") + rows.joinIntoString (", "));
        captureReviewsPng ("profile-mine");
        escapeTo (m);
        closeJamProfile();
    }, 300);
}

} // namespace ravu::ui::reviews
