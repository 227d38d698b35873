/*
 * Turns a tab id into its page and gives pages a shared way to register their rows. An id outside
 * 0 to 7 gets an empty page, so the dialog always receives a page and never null.
 */
#include "ui/modals/settings/SettingsPages.h"

#include "ui/modals/account/AccountPage.h"
#include "ui/modals/settings/AboutPage.h"
#include "ui/modals/settings/AudioPage.h"
#include "ui/modals/settings/JamPage.h"
#include "ui/modals/settings/KeysPage.h"
#include "ui/modals/settings/NotifPage.h"
#include "ui/modals/settings/PrivacyPage.h"
#include "ui/modals/settings/ProfilePage.h"

namespace ravu::ui
{
namespace
{
/** What an id outside the tabs shows: nothing. */
class EmptyPage : public SettingsModal::Page
{
public:
    using Page::Page;
};
} // namespace

void attachRow (SettingsModal::Page& page, SettingsModal::Row& row, juce::Component* control, int width, int height)
{
    // Only pointers are kept, here and in the page's list, so the row and its control must live as
    // long as the page uses them. Rows are listed in the order of the calls.
    row.control = control;
    row.controlWidth = width;
    row.controlHeight = height;
    if (control != nullptr)
        row.addAndMakeVisible (*control);
    page.addAndMakeVisible (row);
    page.rows.push_back (&row);
}

std::unique_ptr<SettingsModal::Page> makeSettingsPage (int id, SettingsModal& owner)
{
    // These numbers are the dialog's tab ids; a page moved here must move there too.
    switch (id)
    {
        case 0: return account::makeAccountPage (owner);
        case 1: return settings::makeProfilePage (owner);
        case 2: return settings::makeAudioPage (owner);
        case 3: return settings::makeJamPage (owner);
        case 4: return settings::makePrivacyPage (owner);
        case 5: return settings::makeNotifPage (owner);
        case 6: return settings::makeKeysPage (owner);
        case 7: return settings::makeAboutPage (owner);
        default: return std::make_unique<EmptyPage> (owner);
    }
}

} // namespace ravu::ui
