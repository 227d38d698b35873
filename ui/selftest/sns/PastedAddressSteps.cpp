// A second row from a pasted address, saved when the focus leaves it.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Adds a second row, switches it to youtube and pastes a whole page address into it. The dimmed
// platforms are checked before and after the switch, since a platform used in one row is blocked
// in the other's list. The save is set off by moving the focus away, without Enter, and the server
// must then hold both links in row order.
void SnsTests::addPastedAddressSteps()
{
    // A second row from a pasted address, saved when the focus leaves it.
    step ([this] { clickAdd(); }, 300);
    step ([this] {
        if (! expect (rows() == 2, utf8 ("줄 둘")))
            return;
        check (rowText (0) == "instagram|" + handleA + "|threads" && rowText (1) == "threads||instagram",
               utf8 ("막힌 플랫폼: ") + rowTexts());
        checkDimmedAsShown (utf8 ("막힌 플랫폼"));
        setPlatform (1, "youtube");
    }, 200);
    step ([this] {
        if (! expect (rows() == 2, utf8 ("줄 둘")))
            return;
        const juce::String prefix (textsOf (social::Platform::youtube).prefix);
        check (field (1)->getPrefix() == prefix, utf8 ("유튜브 앞 주소 ") + prefix);
        check (rowText (0) == "instagram|" + handleA + "|youtube" && rowText (1) == "youtube||instagram",
               utf8 ("바꾼 뒤 막힌 플랫폼: ") + rowTexts());
        checkDimmedAsShown (utf8 ("바꾼 뒤 막힌 플랫폼"));
        focusRow (1);
    }, 200);
    step ([this] {
        // Everything around the handle has to go: of the part /@seoyeonmusic/videos?si=x1, just
        // seoyeonmusic may stay in the field.
        if (links() != nullptr)
            paste (1, "https://www.youtube.com/@" + handleB + "/videos?si=x1");
    }, 200);
    step ([this] {
        if (! expect (links() != nullptr, utf8 ("SNS 편집 칸")))
            return;
        check (fieldText (1) == handleB, utf8 ("주소 전체 → 아이디만: ") + fieldText (1));
        settings()->grabKeyboardFocus();
    }, 0);
    wait (utf8 ("칸을 벗어나면 저장"), serverIs ("instagram:" + handleA + ",youtube:" + handleB), 4000);
}

} // namespace ravu::ui::sns
