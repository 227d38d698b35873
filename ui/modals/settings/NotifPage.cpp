#include "ui/modals/settings/NotifPage.h"

#include "core/base/Text.h"
#include "core/model/UserPrefs.h"
#include "ui/modals/settings/PageParts.h"
#include "ui/modals/settings/SettingsPages.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Toggle.h"

namespace ravu::ui::settings
{
using namespace theme;

namespace
{
using core::text::utf8;

/** The invite toast's sound. */
class NotifPage : public Page
{
public:
    explicit NotifPage (SettingsModal& o) : Page (o)
    {
        attachRow (*this, row, &toggle, 26, 16);
        toggle.setOn (core::UserPrefs().getBoolValue ("toastSound", true), false);
        toggle.onChange = [this] (bool on) {
            core::UserPrefs prefs;
            prefs.setValue ("toastSound", on);
            if (prefs.save())
                return;
            // The toasts read the file: an unsaved choice would show here while they went on as before.
            toggle.setOn (! on, false);
            showNotSaved (owner);
        };
    }

private:
    Row row { utf8 ("초대 토스트 소리"), utf8 ("합주 중에는 이 설정과 관계없이 소리 없이 떠요") };
    Toggle toggle;
};
} // namespace

std::unique_ptr<SettingsModal::Page> makeNotifPage (SettingsModal& owner)
{
    return std::make_unique<NotifPage> (owner);
}

} // namespace ravu::ui::settings
