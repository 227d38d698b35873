/*
 * Builds the account page from its sections and reads or drives that page from outside through
 * free functions. The page holds little state of its own: stage, error and list data live in the
 * sections, which lay the dialog out again through the shared owner. The free functions take a
 * plain settings page and cast it down, so on another page they return an empty value or do
 * nothing. They read the sections' live members, so a result describes only the moment of the
 * call.
 */
#include "ui/modals/account/AccountPage.h"

#include "core/model/DisplayName.h"
#include "ui/toolkit/SanctionTexts.h"

namespace ravu::ui::account
{
namespace
{
using Page = SettingsModal::Page;

/** What a probe gives on the account page, or none on any other page. */
template <typename R, typename F>
R onAccountPage (Page& page, R none, F f)
{
    // The value for another page also fixes R, so it must have the type the caller wants back and
    // not merely convert to it.
    auto* a = dynamic_cast<AccountPage*> (&page);
    return a != nullptr ? f (*a) : none;
}
} // namespace

// Members are built in the order the class declares them, whatever the order of this list. The
// base comes first, which the sections need because they read the page's owner while being built.
AccountPage::AccountPage (SettingsModal& o, core::RavuCore& c)
    : Page (o), id (*this, c), email (*this, c), password (*this, c), recent (*this, c), sanctions (*this, c), logout (*this, c),
      deletion (*this, c)
{
    email.sync();
    password.sync();
    deletion.setStage (0);
    recent.load();
    sanctions.load();
    owner.layoutPage();
}

// Runs on an already built page, so it must not disturb a change in progress: the e-mail section
// updates its address only at stage 0.
void AccountPage::refresh()
{
    email.refresh();
    id.refresh();
}

std::unique_ptr<SettingsModal::Page> makeAccountPage (SettingsModal& owner)
{
    return std::make_unique<AccountPage> (owner, owner.core);
}

juce::StringArray describeRecentMembers (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) { return a.recent.describe(); });
}

juce::StringArray describeRecentRows (SettingsModal::Page& page)
{
    // A row gives "name|-" without a visible button, else "name|label|dim|tooltip", or "on" in
    // place of "dim". The button list may be shorter than the member list, hence the index check
    // before it is read.
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) {
        juce::StringArray out;
        for (size_t i = 0; i < a.recent.list.items.size(); ++i)
        {
            const auto name = core::displayName (a.recent.list.items[i].user);
            auto* b = i < a.recent.list.rateButtons.size() ? a.recent.list.rateButtons[i].get() : nullptr;
            if (b == nullptr || ! b->isVisible())
                out.add (name + "|-");
            else
                out.add (name + "|" + b->getButtonText() + "|" + (b->colours().text == palette::inkTertiary ? "dim" : "on") + "|"
                         + b->getTooltip());
        }
        return out;
    });
}

void openRecentMemberProfile (SettingsModal::Page& page, const juce::String& userId)
{
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        for (const auto& item : a->recent.list.items)
            if (item.user.id == userId)
                return a->recent.openProfile (item.user);
}

// Goes by the displayed name, so of two members shown under the same name the earlier one is
// clicked.
void clickRecentRate (SettingsModal::Page& page, const juce::String& name)
{
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        for (size_t i = 0; i < a->recent.list.items.size() && i < a->recent.list.rateButtons.size(); ++i)
            if (core::displayName (a->recent.list.items[i].user) == name)
                return a->recent.list.rateButtons[i]->triggerClick();
}

ReviewPickPopover* recentReviewPopover (SettingsModal::Page& page)
{
    // The cast gives the template a real pointer type; a bare nullptr would make R std::nullptr_t.
    return onAccountPage (page, (ReviewPickPopover*) nullptr, [] (AccountPage& a) { return a.recent.picker; });
}

juce::String describeAccountErrors (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::String(), [] (AccountPage& a) { return a.accountErrors(); });
}

juce::StringArray describeSanctions (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) {
        juce::StringArray out;
        for (const auto& item : a.sanctions.list.items)
            out.add (sanctionDate (item) + "|" + sanctionKindLabel (item) + "|" + sanctionLine (item, a.sanctions.list.now()).getText());
        return out;
    });
}

juce::String describeAccountState (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::String(), [] (AccountPage& a) {
        // Empty parts keep their separators, so positions are fixed: with both flows at stage 0
        // and no errors the result is "0||||0|".
        return juce::StringArray { juce::String (a.email.stage), a.email.error, a.email.codeLine(), a.password.error,
                                   juce::String (a.deletion.stage), a.deletion.error }
            .joinIntoString ("|");
    });
}

void reloadRecentMembers (SettingsModal::Page& page)
{
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        a->recent.load();
}

} // namespace ravu::ui::account
