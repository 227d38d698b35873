#pragma once

#include "core/base/Text.h"
#include "ui/modals/account/AccountParts.h"

namespace ravu::ui::account
{

/** The account page's "로그아웃" row: signs out on this device. Message thread only. */
class LogoutSection
{
public:
    LogoutSection (SettingsModal::Page& page, core::RavuCore& core);

    SettingsModal::Row row { core::text::utf8 ("로그아웃"), core::text::utf8 ("이 기기에서 로그아웃해요") };
    Button button { ButtonVariant::chip, core::text::utf8 ("로그아웃") };
};

} // namespace ravu::ui::account
