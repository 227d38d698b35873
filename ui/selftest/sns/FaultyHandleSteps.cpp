// A third row: faulty handles while typing and on Enter.
#include "ui/selftest/sns/SnsTests.h"
#include "ui/selftest/StepColours.h"


namespace ravu::ui::sns
{

// Adds a third row to two saved ones and drives it through errors found while typing, errors found
// only on Enter, and errors caused by changing the platform. At each point the sent count and the
// server's text show whether anything was saved. The steps build on each other's text and
// selection, so their order matters: the first handle never changes, while the second and third
// are replaced on the way.
void SnsTests::addFaultyHandleSteps()
{
    // A third row: faulty handles while typing and on Enter.
    step ([this] { clickAdd(); }, 300);
    // Hangul is not allowed in a handle, so the error must appear without Enter.
    step ([this] { typeText (utf8 ("한글")); }, 300);
    step ([this] {
        auto* e = links();
        if (! expect (e != nullptr && rows() == 3, utf8 ("줄 셋")))
            return;
        check (e->rowPlatformSelect (2)->getSelectedId() == "threads", utf8 ("셋째 줄 = 스레드"));
        check (hasError (2) && ! hasError (0) && ! hasError (1), utf8 ("셋째 줄 아래만 빨간 줄"));
        check (errorKind (2) == "chars" && message (2) == utf8 ("아이디에 쓸 수 없는 글자가 있어요"),
               utf8 ("오류 종류 chars, 문구 ") + quoted (message (2)));
        auto* input = field (2);
        // The input's bounds are relative to its row and the error's to the editor, so both are
        // brought into the editor's space.
        const auto h = e->getLocalArea (input->getParentComponent(), input->getBounds());
        const auto er = e->rowErrorBounds (2);
        const float d = er.getY() - (float) h.getBottom();
        check (std::abs (d - 8.0f) <= 0.75f, utf8 ("빨간 글자는 줄 아래 8 (") + juce::String (d, 2) + ")");
        // The text may start up to 3 pixels inside the input's left edge, but not before it.
        check ((float) h.getX() <= er.getX() && er.getX() < (float) h.getX() + 3.0f,
               utf8 ("입력 칸 왼쪽에 맞춤 (") + juce::String (er.getX(), 1) + " / " + juce::String (h.getX()) + ")");
        const auto red = snapshot (*e, er.getSmallestIntegerContainer().expanded (1), 2.0f);
        // Counts red pixels in the snapshot, since correct bounds alone would not prove that the
        // message was painted.
        int n = 0;
        for (int y = 0; y < red.getHeight(); ++y)
            for (int x = 0; x < red.getWidth(); ++x)
                n += coloursNear (red.getPixelAt (x, y), stepcolour::red, 40) ? 1 : 0;
        check (n > 30, utf8 ("빨간 글자 #D92D20 을 그림 (") + juce::String (n) + ")");
        checkErrorInkLeft (*e, er, h.getX());
        check (field (2)->hasError() && ! field (0)->hasError(), utf8 ("그 줄 입력 칸 테두리 빨강 (디자인 .in32.err)"));
        auto& add = e->getAddButton();
        // Three rows is the limit, so the button goes inert and the hint appears beside it.
        check (isInert (add) && e->rowCount() >= 3, utf8 ("3개: [링크 추가] 흐림 + 안내"));
        check (add.getY() > (int) er.getBottom() + 4, utf8 ("[링크 추가] 는 빨간 줄 아래"));
        const auto hint = e->hintBounds();
        check (hint.getX() == add.getRight() + 9, utf8 ("안내는 버튼 오른쪽 9"));
        const auto grey = snapshot (*e, { hint.getX(), hint.getY(), 180, hint.getHeight() }, 1.0f);
        int g = 0;
        for (int y = 0; y < grey.getHeight(); ++y)
            for (int x = 0; x < grey.getWidth(); ++x)
            {
                const auto c = grey.getPixelAt (x, y);
                // Counts pixels that are painted, darker than 220 and nearly equal in red and
                // blue. That picks out grey text and leaves out the light background and coloured
                // pixels.
                g += c.getAlpha() > 0 && c.getRed() < 220 && std::abs (c.getRed() - c.getBlue()) < 6 ? 1 : 0;
            }
        check (g > 20, utf8 ("안내 글자를 그림 (") + juce::String (g) + ")");
        checkHintInk (*e);
        captureEditorArea ("settings-rows");
        captureWindow ("settings");
    }, 300);
    // Clicks the inert button on purpose. The next step expects the row count to stay at 3.
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        check (rows() == 3, utf8 ("흐린 [링크 추가] 는 줄을 늘리지 않음"));
        // A new baseline for the Enter that follows, which must send nothing while the third row
        // is faulty.
        sent = links() != nullptr ? sentCount() : 0;
        focusRow (2);
    }, 0);
    step ([this] { press (juce::KeyPress::returnKey); }, 400);
    step ([this] {
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",youtube:" + handleB,
               utf8 ("오류 줄은 보내지 않음 (") + serverText() + ")");
        check (hasError (2), utf8 ("오류 줄 그대로"));
        // Empties the row with its focus flag set, so the next step can type the valid handle
        // straight into it.
        if (links() != nullptr)
            setRow (2, {}, true);
    }, 150);
    step ([this] {
        check (links() != nullptr && ! hasError (2), utf8 ("지우면 빨간 줄 없어짐"));
        typeText (handleC);
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("셋 저장 (차례 그대로)"), serverIs ("instagram:" + handleA + ",youtube:" + handleB + ",threads:" + handleC), 4000);
    step ([this] {
        if (! expect (rows() == 3, utf8 ("줄 셋")))
            return;
        // Selects the second handle, so "ab" replaces it.
        selectAll (1);
        snapshotSent();
    }, 100);
    step ([this] { typeText ("ab"); }, 150);
    // A short handle may just be unfinished, so unlike a forbidden character it is not reported
    // until Enter.
    step ([this] { check (links() != nullptr && ! hasError (1), utf8 ("쓰는 중 짧은 아이디: 빨간 줄 없음")); }, 0);
    step ([this] { press (juce::KeyPress::returnKey); }, 400);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        // "ab" has 2 characters and the minimum is 3.
        check (hasError (1) && errorKind (1) == "length" && message (1) == utf8 ("아이디는 3~30자로 넣어 주세요"),
               utf8 ("Enter: 짧은 아이디는 빨간 줄 (") + errorKind (1) + " " + quoted (message (1)) + ")");
        // The value saved earlier must survive on the server while its row holds a faulty edit.
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",youtube:" + handleB + ",threads:" + handleC,
               utf8 ("저장돼 있던 링크를 틀리게 고치면 보내지 않음, 서버 값 그대로 (") + serverText() + ")");
    }, 0);
    step ([this] {
        // Continues after "ab" to make "abc", which just reaches the minimum of 3.
        typeText ("c");
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("고치면 다시 저장"), serverIs ("instagram:" + handleA + ",youtube:abc,threads:" + handleC), 4000);
    step ([this] {
        if (links() == nullptr)
            return;
        snapshotSent();
        // The text stays the same and only the platform changes: a handle just saved for Threads
        // must now be refused by SoundCloud's rules.
        setPlatform (2, "soundcloud");
    }, 300);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        check (hasError (2) && errorKind (2) == "chars" && sentCount() == sent
                   && serverText() == "instagram:" + handleA + ",youtube:abc,threads:" + handleC,
               utf8 ("사운드클라우드에 '.': 빨간 줄 (chars), 보내지 않음 (") + serverText() + ")");
        selectAll (2);
    }, 300);
    step ([this] {
        // Typed with capitals, while the wait below expects handleS, the lower-case form. That one
        // save also moves the row from Threads to SoundCloud.
        typeText ("Seoyeon-Music");
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("사운드클라우드 소문자로 저장"), serverIs ("instagram:" + handleA + ",youtube:abc,soundcloud:" + handleS), 4000);
}

} // namespace ravu::ui::sns
