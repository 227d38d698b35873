#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui::settings
{

/** The about page: version and update state, log folder, licences and the contact channel. Message thread only. */
std::unique_ptr<SettingsModal::Page> makeAboutPage (SettingsModal& owner);

} // namespace ravu::ui::settings
