#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui::settings
{

/** The notifications page: the invite toast's sound. Message thread only. */
std::unique_ptr<SettingsModal::Page> makeNotifPage (SettingsModal& owner);

} // namespace ravu::ui::settings
