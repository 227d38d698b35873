#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui::settings
{

/** The privacy page: who may send friend requests and room invites, and the blocked users. Message thread only. */
std::unique_ptr<SettingsModal::Page> makePrivacyPage (SettingsModal& owner);

} // namespace ravu::ui::settings
