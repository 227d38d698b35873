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

void openUrl (const juce::URL& url)
{
    if (const auto& hook = urlOpenHook())
    {
        hook (url);
        return;
    }
    if (! startDetached ({ "xdg-open", url.toString (true) }))
        core::AppLog::write ("app", core::text::utf8 ("링크를 열지 못함: xdg-open을 시작하지 못함"));
}

} // namespace ravu::ui
