/*
 * Puts a button in a settings row that asks the account service to log out, and does nothing when
 * there is no service.
 */
#include "ui/modals/account/LogoutSection.h"

namespace ravu::ui::account
{

LogoutSection::LogoutSection (SettingsModal::Page& page, core::RavuCore& core)
{
    addButtonRow (page, row, button);
    button.onPress = [&core] {
        if (auto* service = core.accountService())
            service->logout();
    };
}

} // namespace ravu::ui::account
