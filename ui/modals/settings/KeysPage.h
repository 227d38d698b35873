#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui::settings
{

/** The keyboard shortcuts page. Message thread only. */
std::unique_ptr<SettingsModal::Page> makeKeysPage (SettingsModal& owner);

} // namespace ravu::ui::settings
