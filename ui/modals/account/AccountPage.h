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

} // namespace ravu::ui::account
