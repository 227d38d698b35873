// The group's start: outside any room, no links on the service, the settings' profile page open.
#include "ui/selftest/sns/SnsTests.h"

#include "ui/toolkit/OpenUrl.h"

namespace ravu::ui::sns
{

void SnsTests::addStartSteps()
{
    t.addSection (utf8 ("SNS 링크"));
    step ([this] { t.leaveAnyRoom(); }, 0);
    wait (utf8 ("방 밖"), [this] { return t.homeShownOutsideRoom(); }, 6000);
    t.addToastClosedWait();

    step ([this] {
        const auto& me = core.appStore().state().me;
        userId = me.has_value() ? me->id : juce::String();
        urlOpenHook() = [s = shared_from_this()] (const juce::URL& url) { s->opened.add (url.toString (true)); };
        if (auto* fake = core.fakeServer())
        {
            fake->socialLinksEnabled = true;
            fake->setSocialLinks (userId, {});
        }
        refreshMe();
    }, 0);
    wait (utf8 ("내 정보 social_links = []"), [this] { return meLinksEmpty(); }, 4000);
    step ([this] { openSettingsProfile(); }, 700);
}

} // namespace ravu::ui::sns
