// The marks on the member rows.
#include "ui/selftest/reviews/ReviewTests.h"

namespace ravu::ui::reviews
{

// Checks the mark on the member rows twice: first on every row as seeded, against the fake
// server's own summaries, then on one row whose name is made too long to fit. The long name is put
// only into the app store's room, and the saved copy goes back at the end. The two waits let the
// rows catch up with each store change before anything is measured or later steps run.
void ReviewTests::addSproutRowSteps()
{
    step ([this] {
        auto* fake = core.fakeServer();
        const auto& state = core.appStore().state();
        if (! expect (jam() != nullptr && fake != nullptr && state.me.has_value() && state.currentRoom.has_value(), utf8 ("합주 화면")))
            return;
        juce::StringArray list;
        int marked = 0;
        const auto box = sproutMarkBox();
        for (const auto& m : state.currentRoom->members)
        {
            const auto label = m.user.nickname.value_or (m.user.id);
            const auto p = t.memberRowOf (m.user.id);
            const auto summary = fake->reviewSummaryFor (myId(), m.user.id);
            const bool shown = showsMark (p);
            list.add (label + (shown ? "+" : "-"));
            // The store's flag and the drawn mark must both agree with the server's answer, so a
            // row fails for a missing mark as well as for an unexpected one.
            check (p.row != nullptr && m.newcomer.has_value() && *m.newcomer == summary.newcomer && shown == summary.newcomer,
                   label + utf8 (": 새싹 ") + (shown ? "1" : "0"));
            if (! shown)
                continue;
            const auto mark = p.sproutBox;
            const auto area = p.sproutArea.getSmallestIntegerContainer();
            // The mark starts 3 after the name, and what follows starts 5 after the mark, give or
            // take the rounding to half a pixel. Its width is the 24-unit box scaled to 14 pixels,
            // so a box 18 units wide would measure 10.5.
            check (std::abs (mark.getX() - p.nameEnd - 3.0f) < 0.01f && std::abs (p.afterSprout - mark.getRight() - 5.0f) <= 0.5f
                       && std::abs (mark.getWidth() - box.getWidth() * 14.0f / 24.0f) < 0.01f && area.getWidth() <= 15
                       && std::abs ((float) area.getY() + (float) area.getHeight() * 0.5f - 17.5f) <= 0.5f
                       && (float) p.minimumWidth >= mark.getRight(),
                   utf8 ("행: 이름 끝 ") + fixed (p.nameEnd, 2) + utf8 (" 새싹 모양 ") + boxText (mark) + utf8 (" · ") + fixed (p.afterSprout, 1));

            // The margin of 2 keeps soft edges inside the snapshot and leaves room to notice a
            // mark drawn slightly too far left.
            const auto grab = area.expanded (2);
            const auto snap = p.row->createComponentSnapshot (grab, true, 2.0f);
            int coloured = 0, firstGreen = -1;
            // Columns are the outer loop, so the first green pixel met is also the leftmost one.
            for (int x = 0; x < snap.getWidth(); ++x)
                for (int y = 0; y < snap.getHeight(); ++y)
                {
                    const auto c = snap.getPixelAt (x, y);
                    // This loose test for green accepts blended edge pixels and sets the left end.
                    // The count below takes only pixels close to the real colour.
                    if (c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40)
                    {
                        if (firstGreen < 0)
                            firstGreen = x;
                        coloured += coloursNear (c, sproutGreen, 12) ? 1 : 0;
                    }
                }
            check (coloured > 40, utf8 ("행에 새싹을 그림 (") + juce::String (coloured) + ")");
            // The snapshot is at double scale, so columns are halved before the offset is added:
            // column 5 with grab at x 100 means 102.5.
            const float left = (float) firstGreen * 0.5f + (float) grab.getX();
            check (firstGreen >= 0 && std::abs (left - mark.getX()) <= 1.0f,
                   utf8 ("그림의 새싹 왼쪽 끝 ") + fixed (left, 2) + " / " + fixed (mark.getX(), 2));
            ++marked;
        }
        check (! showsMark (t.memberRowOf (myId())), utf8 ("나 (12명): 새싹 없음"));
        // Without this, a room with no newcomers would skip all the geometry checks and still
        // pass.
        check (marked > 0, utf8 ("방에 새로 온 사람: ") + list.joinIntoString (", "));
        captureReviewsPng ("sprout-rows");
    }, 300);

    // A long name keeps its mark after the ellipsis.
    step ([this] {
        // This is a copy, so renaming a member changes nothing on screen until setCurrentRoom is
        // called.
        auto room = core.appStore().state().currentRoom;
        if (! expect (room.has_value() && myId().isNotEmpty(), utf8 ("지금 방")))
            return;
        savedRoom = room;
        for (auto& m : room->members)
            if (m.newcomer.value_or (false) && m.user.id != myId())
            {
                m.user.nickname = utf8 ("아주아주긴이름을가진새로온멤버입니다요");
                longNameId = m.user.id;
                break;
            }
        if (! expect (longNameId.isNotEmpty(), utf8 ("새로 온 멤버")))
            return;
        core.appStore().setCurrentRoom (room);
    }, 0);
    wait (utf8 ("긴 이름"), [this] {
        // A natural width of 200 separates the long name from the original one. The last wait uses
        // the same limit the other way round.
        return jam() != nullptr && longNameId.isNotEmpty() && t.memberRowOf (longNameId).nameNaturalWidth > 200;
    }, 3000);
    step ([this] {
        if (expect (jam() != nullptr, utf8 ("합주 화면")))
        {
            const auto p = t.memberRowOf (longNameId);
            const auto mark = p.sproutBox;
            // A name area narrower than the natural width proves the name was shortened. The mark
            // must then follow the visible end of the text and still fit inside the row.
            check (p.row != nullptr && p.nameArea.getWidth() < p.nameNaturalWidth && showsMark (p)
                       && std::abs (mark.getX() - p.nameEnd - 3.0f) < 0.01f && p.nameEnd <= (float) p.nameArea.getRight()
                       && mark.getRight() <= (float) p.minimumWidth && mark.getRight() <= (float) p.row->getWidth(),
                   utf8 ("줄임표 + 새싹: 이름 ") + boxText (p.nameArea) + utf8 (" 줄임표 끝 ") + fixed (p.nameEnd, 1) + utf8 (" 글자 ")
                       + juce::String (p.nameNaturalWidth) + utf8 (" 새싹 ") + boxText (mark));
            captureReviewsPng ("sprout-long");
        }
        // Stands outside the check above, so the original room returns even when the jam screen is
        // gone.
        if (savedRoom.has_value())
            core.appStore().setCurrentRoom (savedRoom);
    }, 300);
    wait (utf8 ("이름 되돌림"), [this] {
        if (jam() == nullptr)
            return false;
        const auto p = t.memberRowOf (longNameId);
        return p.row != nullptr && p.nameNaturalWidth < 200;
    }, 3000);
}

} // namespace ravu::ui::reviews
