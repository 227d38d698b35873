#include "ui/toolkit/OpenUrl.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/toolkit/ProcessStart.h"

namespace ravu::ui
{

std::function<void (const juce::URL&)>& urlOpenHook()
{
    static std::function<void (const juce::URL&)> hook;
    return hook;
}

bool isOpenableUrl (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    if (! address.containsChar (':'))
        return false;
    if (scheme == "https" || scheme == "http")
    {
        const auto rest = address.fromFirstOccurrenceOf (":", false, false);
        const auto host = rest.substring (2).upToFirstOccurrenceOf ("/", false, false);
        return rest.startsWith ("//") && host.isNotEmpty() && ! host.containsAnyOf (" \t\r\n\"'<>\\");
    }
    const juce::String ownMail = juce::String ("mailto:") + RAVU_APPEAL_ADDRESS;
    return scheme == "mailto" && (address == ownMail || address.startsWith (ownMail + "?"));
}

void openUrl (const juce::URL& url)
{
    const auto address = url.toString (true);
    if (! isOpenableUrl (address))
    {
        core::AppLog::write ("app", core::text::utf8 ("열지 않는 링크: ") + address.substring (0, 200));
        return;
    }
    if (const auto& hook = urlOpenHook())
    {
        hook (url);
        return;
    }
    if (! startDetached ({ "xdg-open", address }))
        core::AppLog::write ("app", core::text::utf8 ("링크를 열지 못함: xdg-open을 시작하지 못함"));
}

} // namespace ravu::ui
