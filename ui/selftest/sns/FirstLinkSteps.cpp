// The first link, saved with Enter.
#include "ui/selftest/sns/SnsTests.h"

namespace ravu::ui::sns
{

// Types handle A into the links editor and follows one save from Enter to the fake server, the
// settings description and the store. It then checks that a second Enter on the same list sends
// nothing, and that an edit brings the idle description back. The keys go to whatever has the
// focus, so an earlier sequence must have left it in an instagram row.
void SnsTests::addFirstLinkSteps()
{
    // The first link, saved with Enter.
    step ([this] { typeText (handleA); }, 100);
    step ([this] { press (juce::KeyPress::returnKey); }, 0);
    wait (utf8 ("Enter → 서버에 저장"), serverIs ("instagram:" + handleA), 4000);
    wait (utf8 ("응답 → 저장 안내"), [this] { return settings() != nullptr && description().startsWith (utf8 ("저장했어요")); }, 4000);
    step ([this] {
        auto* e = links();
        if (! expect (settings() != nullptr && e != nullptr, utf8 ("설정")))
            return;
        check (description() == utf8 ("저장했어요 · 프로필에 최대 3개까지 보여요|grey"), utf8 ("저장 안내: ") + description());
        const auto& me = core.appStore().state().me;
        check (me.has_value() && me->socialLinks.has_value() && me->socialLinks->size() == 1, utf8 ("내 정보에 반영"));
        check (e->getLastSentSummary() == "instagram:" + handleA, utf8 ("보낸 목록 ") + e->getLastSentSummary());
    }, 0);
    step ([this] {
        snapshotSent();
        press (juce::KeyPress::returnKey);
    }, 300);
    step ([this] {
        check (links() != nullptr && sentCount() == sent, utf8 ("같으면 보내지 않음"));
    }, 0);
    step ([this] { typeText ("x"); }, 150);
    step ([this] {
        check (settings() != nullptr && description() == idleDescription, utf8 ("고치면 원래 설명"));
    }, 0);
    // Backspace takes the x away again, so the list equals the saved one before the next sequence
    // adds a row.
    step ([this] {
        press (juce::KeyPress::backspaceKey);
        press (juce::KeyPress::returnKey);
    }, 300);
}

} // namespace ravu::ui::sns
