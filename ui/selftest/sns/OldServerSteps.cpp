// A service that knows no social links.
#include "ui/selftest/sns/SnsTests.h"

#include "ui/toolkit/OpenUrl.h"

namespace ravu::ui::sns
{

// Switches the fake server's social links off and on and checks that the settings row, the editor
// and a friend's profile follow. Each switch also refreshes the own account, and the waits read
// the store, where absent links (no value) differ from an empty list. The last steps turn support
// on again, empty the account's links and clear the URL hook, so clicks on link buttons after this
// sequence would no longer reach it.
void SnsTests::addOldServerSteps()
{
    // A service that knows no social links.
    step ([this] { openSettingsProfile(); }, 700);
    step ([this] {
        if (auto* s = settings())
            s->showPage (1);
    }, 200);
    step ([this] { linksSupport (false); }, 0);
    wait (utf8 ("옛 서버: 내 정보에 social_links 없음"), [this] { return linksAbsent(); }, 4000);
    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정")))
            return;
        const auto pageRows = s->describeRows();
        bool row = false;
        for (const auto& text : pageRows)
            row = row || text.startsWith (utf8 ("SNS 링크|"));
        check (! row && links() == nullptr, utf8 ("옛 서버: SNS 링크 줄 없음 (") + pageRows.joinIntoString (" / ") + ")");
        captureWindow ("settings-oldserver");
    }, 300);
    step ([this] { linksSupport (true); }, 0);
    wait (utf8 ("다시 켜면 SNS 링크 줄"), [this] { return links() != nullptr && links()->rowCount() == 3; }, 4000);
    step ([this] {
        // Each row reads platform|handle|platforms dimmed in its list. With three rows, each one
        // dims the other two: the soundcloud row ends in instagram,threads.
        check (rowTexts() == "instagram|" + handleA + "|threads,soundcloud / soundcloud|" + handleS + "|instagram,threads / threads|" + handleC + "|instagram,soundcloud",
               utf8 ("저장된 링크로 줄: ") + rowTexts());
        linksSupport (false);
    }, 0);
    wait (utf8 ("옛 서버 (다시)"), [this] { return linksAbsent(); }, 4000);
    step ([this] { escapeSettings(); }, 300);
    wait (utf8 ("설정 닫힘"), [this] { return noSettings(); }, 4000);
    step ([this] { openProfile (friend1); }, 0);
    wait (utf8 ("이서연 프로필 (옛 서버)"), loaded (friend1), 4000);
    step ([this] {
        auto* m = profile();
        check (m != nullptr && m->isLoaded() && ! m->getProfile()->socialLinks.has_value(), utf8 ("옛 서버: 프로필에 social_links 없음"));
        checkProfile (utf8 ("이서연 (옛 서버)"), {});
        closeProfile();
    }, 400);
    step ([this] {
        if (auto* fake = core.fakeServer())
        {
            fake->socialLinksEnabled = true;
            // Emptied before refreshMe(), so that the refreshed account carries an empty list,
            // which is what meLinksEmpty() waits for.
            fake->setSocialLinks (userId, {});
        }
        refreshMe();
        urlOpenHook() = nullptr;
    }, 0);
    wait (utf8 ("되돌림"), [this] { return meLinksEmpty(); }, 4000);
}

} // namespace ravu::ui::sns
