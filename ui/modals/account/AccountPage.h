#pragma once

#include "ui/modals/account/DeletionSection.h"
#include "ui/modals/account/EmailSection.h"
#include "ui/modals/account/IdSection.h"
#include "ui/modals/account/LogoutSection.h"
#include "ui/modals/account/PasswordSection.h"
#include "ui/modals/account/RecentMembersSection.h"
#include "ui/modals/account/SanctionsSection.h"

namespace ravu::ui::account
{

/** The settings dialog's account page: its sections, one row each in this order (id, e-mail,
    password, recent members, sanctions, logout, deletion). Message thread only. */
class AccountPage : public SettingsModal::Page
{
public:
    AccountPage (SettingsModal& owner, core::RavuCore& core);

    void refresh() override;
    juce::Component* scrollTarget() override { return &recent.row; }
    bool isLoaded() override { return recent.list.state != 0; }

    /** The typed address's and the typed passwords' errors, joined with "|". */
    juce::String accountErrors() { return email.addressError() + "|" + password.typedError(); }

    IdSection id;
    EmailSection email;
    PasswordSection password;
    RecentMembersSection recent;
    SanctionsSection sanctions;
    LogoutSection logout;
    DeletionSection deletion;
};

/** The account page of the settings dialog. */
std::unique_ptr<SettingsModal::Page> makeAccountPage (SettingsModal& owner);

// The page's probes; each gives nothing on any other page.
juce::StringArray describeRecentMembers (SettingsModal::Page& page);
juce::StringArray describeRecentRows (SettingsModal::Page& page);
void openRecentMemberProfile (SettingsModal::Page& page, const juce::String& userId);
void clickRecentRate (SettingsModal::Page& page, const juce::String& name);
ReviewPickPopover* recentReviewPopover (SettingsModal::Page& page);
juce::String describeAccountErrors (SettingsModal::Page& page);
/** Each listed sanction as "date|kind|reason line". */
juce::StringArray describeSanctions (SettingsModal::Page& page);
/** The account page's flows as shown: e-mail stage, its error line, the code box's error line,
    the password error line, deletion stage and its error line, joined with "|". */
juce::String describeAccountState (SettingsModal::Page& page);
void reloadRecentMembers (SettingsModal::Page& page);

} // namespace ravu::ui::account
