#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui
{

/** Builds the settings page with that id (0 to 7) for the dialog. */
std::unique_ptr<SettingsModal::Page> makeSettingsPage (int id, SettingsModal& owner);

/** Adds the row to the page, and its control, when it has one, to the row. */
void attachRow (SettingsModal::Page& page, SettingsModal::Row& row, juce::Component* control, int width, int height);

} // namespace ravu::ui
