/*
 * Parses the text of developer commands into values and picks a room for them; the functions keep
 * no state.
 */
#include "ui/app/DevCommands.h"

namespace ravu::ui::devcommand
{

juce::String addFriendText (const juce::String& command)
{
    // Cuts at the first equals sign, so "x=a=b" gives "a=b".
    const auto text = command.fromFirstOccurrenceOf ("=", false, false);
    return command.containsChar ('=') && text.isNotEmpty() ? text : juce::String ("empty");
}

FoldPreview sidebarFold (const juce::String& command)
{
    FoldPreview f;
    f.open = command.contains ("open:");
    f.value = (f.open ? command.fromLastOccurrenceOf (":", false, false) : command.fromLastOccurrenceOf ("=", false, false)).getFloatValue();
    return f;
}

int settingsPage (const juce::String& command)
{
    if (! command.containsChar (':'))
        return 0;
    const juce::StringArray pages { "account", "profile", "audio", "jam", "privacy", "notif", "keys", "about" };
    // An unknown name gives index -1, which is raised to 0, the account page.
    return juce::jmax (0, pages.indexOf (command.fromFirstOccurrenceOf (":", false, false)));
}

float valueAfterLastColon (const juce::String& command)
{
    return command.containsChar (':') ? command.fromLastOccurrenceOf (":", false, false).getFloatValue() : 0.0f;
}

Outage outage (const juce::String& command)
{
    Outage o;
    o.invite = command.endsWith ("invite");
    // Strips the suffix before comparing: "roomlostinvite" sets both invite and roomLost, and
    // lasts 60 seconds.
    const auto rest = command.contains ("invite") ? command.upToFirstOccurrenceOf ("invite", false, false) : command;
    o.roomLost = rest == "roomlost";
    o.seconds = rest == "discback" ? 4 : 60;
    return o;
}

// Picks the fullest room that still has space and needs no approval, or -1 if there is none. The
// strict comparison below keeps the earliest room on a tie.
int chooseRoom (const std::vector<core::Room>& rooms, bool needMember)
{
    int best = -1;
    for (int i = 0; i < (int) rooms.size(); ++i)
    {
        const auto& r = rooms[(size_t) i];
        if (r.isApprovalRoom() || r.memberCount >= r.capacity || (needMember && r.memberCount < 1))
            continue;
        if (best < 0 || r.memberCount > rooms[(size_t) best].memberCount)
            best = i;
    }
    return best;
}

} // namespace ravu::ui::devcommand
