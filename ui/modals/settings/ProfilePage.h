#pragma once

#include "ui/modals/SettingsModal.h"

namespace ravu::ui
{
class SocialLinksEditor;
}

namespace ravu::ui::settings
{

/** The profile page: the signed-in user's photo, nickname, part and links. Message thread only. */
std::unique_ptr<SettingsModal::Page> makeProfilePage (SettingsModal& owner);

// The page's probes; each gives nothing on any other page.
juce::String describePhotoControl (SettingsModal::Page& page);
void pickPhotoFile (SettingsModal::Page& page, const juce::File& file);
SocialLinksEditor* socialLinksEditorOf (SettingsModal::Page& page);

} // namespace ravu::ui::settings
