#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui::settings
{

/** The jam page: the preferences the session keeps. Message thread only. */
std::unique_ptr<SettingsModal::Page> makeJamPage (SettingsModal& owner);

} // namespace ravu::ui::settings
