#pragma once

#include "core/model/SanctionItem.h"
#include "ui/modals/SettingsModal.h"

#include <optional>

namespace ravu::ui
{

class ReviewPickPopover;
class SocialLinksEditor;

/** The account page (id, e-mail, password, recent members, sanctions, logout, deletion) and the
    profile page (photo, nickname, part, links) of the settings dialog. */
std::unique_ptr<SettingsModal::Page> makeAccountPage (SettingsModal& owner);
std::unique_ptr<SettingsModal::Page> makeProfilePage (SettingsModal& owner);

/** Places the visible components right-aligned in the area, the last one rightmost, each in its
    preferred width (a toolkit button) or its current width, centred vertically. */
void layoutButtonRow (const std::vector<juce::Component*>& items, juce::Rectangle<int> area, int gap);

/** "지금" without a time, "방금", "N분 전" up to 59 minutes, then "N시간 전" capped at 23. */
juce::String recentAgoText (const std::optional<juce::String>& isoTime, int64_t nowMs);

/** The day the sanction was given, in local time, as "2026. 3. 7.". */
juce::String sanctionDate (const core::SanctionItem& item);
juce::String sanctionKindLabel (const core::SanctionItem& item);
int sanctionTagWidth (const core::SanctionItem& item);
/** The reason with its status suffix, wrapped by words on lines 19 pixels apart. */
juce::AttributedString sanctionLine (const core::SanctionItem& item, juce::Time now);

/** Whether the typed confirmation names the user: trimmed, leading at signs dropped, the same
    letters in the same case; never for an empty user name. */
bool deletionNameMatches (const juce::String& typed, const juce::String& username);

// Probes of the two pages; each gives nothing on any other page.
juce::String describePhotoControl (SettingsModal::Page& page);
void pickPhotoFile (SettingsModal::Page& page, const juce::File& file);
SocialLinksEditor* socialLinksEditorOf (SettingsModal::Page& page);
juce::StringArray describeRecentMembers (SettingsModal::Page& page);
juce::StringArray describeRecentRows (SettingsModal::Page& page);
void openRecentMemberProfile (SettingsModal::Page& page, const juce::String& userId);
void clickRecentRate (SettingsModal::Page& page, const juce::String& name);
ReviewPickPopover* recentReviewPopover (SettingsModal::Page& page);
juce::String describeAccountErrors (SettingsModal::Page& page);
/** Each listed sanction as "date|kind|reason line". */
juce::StringArray describeSanctions (SettingsModal::Page& page);
/** The column of the sanction list's dates, in the page's coordinates. */
juce::Rectangle<int> sanctionDatesArea (SettingsModal::Page& page);
/** The account page's flows as shown: e-mail stage, its error line, the code box's error line,
    the password error line, deletion stage and its error line, joined with "|". */
juce::String describeAccountState (SettingsModal::Page& page);
void reloadRecentMembers (SettingsModal::Page& page);

} // namespace ravu::ui
