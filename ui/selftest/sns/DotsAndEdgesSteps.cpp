// Dots in handles, the edges of the rules, old addresses.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Starts from two saved rows, Instagram and SoundCloud, and feeds the editor handles and addresses
// it must refuse. After each refusal the sent count and the server's text must be unchanged. It
// then shows that one faulty row holds back a good edit in another, and ends with a third,
// Threads, row saved.
void SnsTests::addDotsAndEdgesSteps()
{
    // Doubles every dot, so "a.b" becomes "a..b".
    const auto handleA2 = handleA.replace (".", "..");
    step ([this, handleA2] {
        if (! expect (rows() == 2, utf8 ("줄 둘")))
            return;
        // Takes the sent count as the baseline that the following checks compare with.
        snapshotSent();
        focusRow (0);
        setRow (0, handleA2, true);
    }, 150);
    step ([this, handleA2] {
        // Checked before Enter is pressed, so the error must come from typing alone.
        check (hasError (0) && errorKind (0) == "dots" && message (0) == utf8 ("마침표는 처음과 끝, 연달아 쓸 수 없어요"),
               handleA2 + utf8 (": 쓰는 중에도 빨간 줄 (") + errorKind (0) + " " + quoted (message (0)) + ")");
        press (juce::KeyPress::returnKey);
    }, 400);
    step ([this] {
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS,
               utf8 ("마침표 오류: 보내지 않음 (") + serverText() + ")");
        setRow (0, handleA, true);
    }, 150);
    // The row again matches what the server holds, so this Enter has nothing to send.
    step ([this] { press (juce::KeyPress::returnKey); }, 300);
    step ([this] {
        check (links() != nullptr && ! hasError (0) && sentCount() == sent, utf8 ("되돌리면 오류 없음, 같아서 보내지 않음"));
    }, 0);
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        if (rows() == 3)
            setPlatform (2, "youtube");
    }, 200);
    const auto edgeHandle = "-" + juce::String (k1);
    const juce::String legacyUrl ("https://www.youtube.com/c/SeoyeonMusic");
    step ([this, edgeHandle] {
        // Returns quietly because the next step reports a wrong row count itself.
        if (rows() != 3)
            return;
        focusRow (2);
        paste (2, edgeHandle);
    }, 200);
    step ([this, edgeHandle, legacyUrl] {
        if (! expect (rows() == 3, utf8 ("줄 셋")))
            return;
        check (hasError (2) && errorKind (2) == "edge" && message (2) == utf8 ("기호는 처음과 끝에 쓸 수 없어요"),
               utf8 ("유튜브 ") + edgeHandle + utf8 (": 빨간 줄 (") + errorKind (2) + " " + quoted (message (2)) + ")");
        // Empties the field first, so the pasted address does not join the faulty handle.
        setRow (2, {}, false);
        paste (2, legacyUrl);
    }, 200);
    step ([this, legacyUrl] {
        if (! expect (rows() == 3, utf8 ("줄 셋")))
            return;
        // The address must stay in the field as pasted, unlike the Threads address further down,
        // which is cut to its handle.
        check (fieldText (2) == legacyUrl, utf8 ("옛 주소는 아이디로 바꾸지 않음: ") + fieldText (2));
        check (hasError (2) && errorKind (2) == "youtubeLegacy" && message (2) == utf8 ("@로 시작하는 유튜브 핸들을 넣어 주세요"),
               utf8 ("옛 주소: 빨간 줄 (") + errorKind (2) + " " + quoted (message (2)) + ")");
        const float w = links()->rowErrorBounds (2).getWidth();
        check (w > 150.0f && w < 320.0f, utf8 ("옛 주소 문구 폭 ") + juce::String (w, 1));
        captureEditorArea ("settings-legacy");
        snapshotSent();
        // Selects the SoundCloud handle so that the text typed next replaces it.
        selectAll (1);
    }, 150);
    // Repeats the last character, so "abc" would become "abcc": a changed handle that is still
    // valid.
    const auto handleS2 = handleS + handleS.getLastCharacters (1);
    step ([this, handleS2] { typeText (handleS2); }, 150);
    step ([this] { press (juce::KeyPress::returnKey); }, 400);
    step ([this] {
        check (sentCount() == sent && serverText() == "instagram:" + handleA + ",soundcloud:" + handleS,
               utf8 ("틀린 줄이 있으면 다른 줄을 고쳐도 보내지 않음 (") + serverText() + ")");
        check (hasError (2) && ! hasError (1), utf8 ("틀린 줄 아래만 빨간 줄"));
        // Removing the faulty row has to release the held edit: the wait below expects the new
        // handle on the server without another Enter.
        clickRemove (2);
    }, 0);
    wait (utf8 ("틀린 줄을 × 로 지우면 나머지로 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS2), 4000);
    step ([this] {
        if (expect (rows() == 2, utf8 ("줄 둘")))
            selectAll (1);
    }, 150);
    step ([this] {
        typeText (handleS);
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("되돌려 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS), 4000);
    // Lets the save finish before a row is added, since the server's text can match while the
    // editor is still sending.
    wait (utf8 ("보내기 끝"), [this] { return links() != nullptr && ! saving(); }, 4000);
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        if (rows() == 3)
            paste (2, "https://www.threads.net/@" + handleC);
    }, 100);
    step ([this] {
        auto* e = links();
        // The pasted address alone must have switched the new row's platform and left only the
        // handle in the field.
        check (rows() == 3 && e->rowPlatformSelect (2)->getSelectedId() == "threads" && fieldText (2) == handleC, utf8 ("스레드 주소 → 아이디"));
        press (juce::KeyPress::returnKey);
    }, 0);
    wait (utf8 ("셋 저장"), serverIs ("instagram:" + handleA + ",soundcloud:" + handleS + ",threads:" + handleC), 4000);
}

} // namespace ravu::ui::sns
