/*
 * Creates the account page of the settings dialog, turns times and sanctions into display texts,
 * and lets a caller read or drive that page through a plain Page reference. The probes downcast
 * the page to AccountPage first and then reach into its sections, so a different page yields an
 * empty value or no action. describeSanctions() composes its rows from sanctionDate(),
 * sanctionKindLabel() and sanctionLine(), so a change to their wording shows up there too. No
 * state is kept here; the probes read the sections at the time of the call.
 */
#include "ui/modals/AccountPages.h"

#include "core/base/IsoTime.h"
#include "core/base/Text.h"
#include "core/model/DisplayName.h"
#include "ui/modals/account/AccountPage.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/KoreanDate.h"
#include "ui/toolkit/SanctionTexts.h"

namespace ravu::ui
{
using namespace theme;
using core::text::utf8;

namespace
{
using account::AccountPage;
using Page = SettingsModal::Page;

/** What a probe gives on the account page, or none on any other page. */
template <typename R, typename F>
R onAccountPage (Page& page, R none, F f)
{
    auto* a = dynamic_cast<AccountPage*> (&page);
    return a != nullptr ? f (*a) : none;
}
} // namespace

// Works from the right edge backwards, so the last item is placed first. In an area ending at 300
// with a gap of 9, a last item 50 wide takes 250 to 300 and the one before it, 60 wide, takes 181
// to 241. Null and hidden items use up neither width nor gap. Nothing stops the row at the area's
// left edge.
void layoutButtonRow (const std::vector<juce::Component*>& items, juce::Rectangle<int> area, int gap)
{
    int right = area.getRight();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        auto* c = *it;
        if (c == nullptr || ! c->isVisible())
            continue;
        auto* button = dynamic_cast<Button*> (c);
        const int w = button != nullptr ? button->preferredWidth() : c->getWidth();
        // An item that was never given a height gets 19 pixels, and no item becomes taller than
        // the area.
        const int h = juce::jmin (c->getHeight() < 1 ? 19 : c->getHeight(), area.getHeight());
        c->setBounds (right - w, area.getY() + (area.getHeight() - h) / 2, w, h);
        right -= w + gap;
    }
}

juce::String recentAgoText (const std::optional<juce::String>& isoTime, int64_t now)
{
    if (! isoTime.has_value())
        return utf8 ("지금");
    // Whole minutes, rounded down: 59 999 ms gives 0. A time ahead of the local clock gives zero
    // or less and reads the same as one just past.
    const auto minutes = (now - core::parseIsoTime (*isoTime)) / 60000;
    if (minutes <= 0)
        return utf8 ("방금");
    if (minutes < 60)
        return juce::String (minutes) + utf8 ("분 전");
    // 90 minutes gives 1 hour, and 1800 minutes would give 30 but is held at 23.
    return juce::String (juce::jmin ((int64_t) 23, minutes / 60)) + utf8 ("시간 전");
}

juce::String sanctionDate (const core::SanctionItem& item)
{
    const auto created = juce::Time (core::parseIsoTime (item.createdAt));
    // juce::Time counts months from 0, hence the 1 added for display.
    return juce::String (created.getYear()) + ". " + juce::String (created.getMonth() + 1) + ". " + juce::String (created.getDayOfMonth()) + ".";
}

juce::String sanctionKindLabel (const core::SanctionItem& item)
{
    if (item.kind == "warning")
        return utf8 ("경고");
    if (item.kind == "photo_removal")
        return utf8 ("사진 지움");
    // Any kind other than the two above, an unknown one included, is labelled as a suspension.
    return utf8 ("정지");
}

int sanctionTagWidth (const core::SanctionItem& item)
{
    return (int) stringWidth (font (500, 11.0f), sanctionKindLabel (item)) + 8;
}

juce::AttributedString sanctionLine (const core::SanctionItem& item, juce::Time now)
{
    const auto reason = sanctionReasonLabel (item.reason);

    const auto body = font (400, 13.0f);
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    // The line spacing is added to the font's own height, so a font 15 high would get 4 more to
    // reach 19.
    s.setLineSpacing (19.0f - body.getHeight());
    s.append (reason, body, palette::ink);
    juce::String suffix;
    // A scheduled sanction without a start time gets no suffix, as do other statuses.
    if (item.status == "lifted")
        suffix = utf8 (" · 일찍 해제됨");
    else if (item.status == "scheduled" && item.startsAt.has_value())
        suffix = utf8 (" · 예정 (") + koreanDate (juce::Time (core::parseIsoTime (*item.startsAt)), now) + utf8 ("부터)");
    if (suffix.isNotEmpty())
        s.append (suffix, body, palette::inkSecondary);
    return s;
}

bool deletionNameMatches (const juce::String& typed, const juce::String& username)
{
    auto text = typed.trim();
    while (text.startsWithChar ('@'))
        text = text.substring (1);
    // "@@mina" matches "mina", but "@ mina" does not, since the trim comes before the at signs are
    // dropped. Without the emptiness check, a blank field would confirm a blank user name.
    return username.isNotEmpty() && text == username;
}

std::unique_ptr<SettingsModal::Page> makeAccountPage (SettingsModal& owner)
{
    return std::make_unique<account::AccountPage> (owner, owner.core);
}

juce::StringArray describeRecentMembers (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) { return a.recent.describe(); });
}

juce::StringArray describeRecentRows (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::StringArray(), [] (AccountPage& a) {
        juce::StringArray out;
        for (size_t i = 0; i < a.recent.list.items.size(); ++i)
        {
            const auto name = core::displayName (a.recent.list.items[i].user);
            // There may be fewer buttons than items. A row whose button is absent or hidden reads
            // "name|-"; otherwise the text colour decides between "dim" and "on".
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

void clickRecentRate (SettingsModal::Page& page, const juce::String& name)
{
    // Rows are matched by display name, so where two members share one, the upper row is clicked.
    if (auto* a = dynamic_cast<AccountPage*> (&page))
        for (size_t i = 0; i < a->recent.list.items.size() && i < a->recent.list.rateButtons.size(); ++i)
            if (core::displayName (a->recent.list.items[i].user) == name)
                return a->recent.list.rateButtons[i]->triggerClick();
}

ReviewPickPopover* recentReviewPopover (SettingsModal::Page& page)
{
    // The cast fixes the template's result type as a pointer; a bare nullptr would deduce
    // nullptr_t.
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
            out.add (sanctionDate (item) + "|" + sanctionKindLabel (item) + "|" + sanctionLine (item, juce::Time::getCurrentTime()).getText());
        return out;
    });
}

juce::Rectangle<int> sanctionDatesArea (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::Rectangle<int>(), [&page] (AccountPage& a) {
        using List = account::SanctionsSection::List;
        // The list's x range is turned into page coordinates, over the list's full height.
        return page.getLocalArea (&a.sanctions.list, juce::Rectangle<int> (List::dateX, 0, List::dateWidth, a.sanctions.list.getHeight()));
    });
}

juce::String describeAccountState (SettingsModal::Page& page)
{
    return onAccountPage (page, juce::String(), [] (AccountPage& a) {
        // Empty errors keep their place, so the position of each field is fixed: two stages
        // reading 0 with no errors give "0||||0|".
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

} // namespace ravu::ui
