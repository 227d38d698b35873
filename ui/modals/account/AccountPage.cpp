#include "ui/modals/account/AccountPage.h"

namespace ravu::ui::account
{

AccountPage::AccountPage (SettingsModal& o, core::RavuCore& c)
    : Page (o), id (*this, c), email (*this, c), password (*this, c), recent (*this, c), sanctions (*this, c), logout (*this, c),
      deletion (*this, c)
{
    email.sync();
    password.sync();
    deletion.setStage (0);
    recent.load();
    sanctions.load();
    owner.layoutPage();
}

void AccountPage::refresh()
{
    email.refresh();
    id.refresh();
}

} // namespace ravu::ui::account
