/*
 * Turns the text of developer commands into values the command runner can act on: names, page
 * numbers, folds, outages, drafts and the room to join. The functions keep no state and do not
 * depend on each other's calls, apart from small helpers. Unreadable text gives a default rather
 * than an error.
 */
#include "ui/dev/DevCommands.h"

namespace ravu::ui::devcommand
{

juce::String addFriendText (const juce::String& command)
{
    const auto text = command.fromFirstOccurrenceOf ("=", false, false);
    return command.containsChar ('=') && text.isNotEmpty() ? text : juce::String ("empty");
}

FoldPreview sidebarFold (const juce::String& command)
{
    FoldPreview f;
    f.open = command.contains ("open:");
    // The number follows the last ":" in the open form and the last "=" otherwise. Text that is
    // not a number reads as 0.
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
    // The suffix is cut off before the rest is compared, so "discbackinvite" leaves "discback" and
    // gives 4 seconds with an invitation.
    const auto rest = command.contains ("invite") ? command.upToFirstOccurrenceOf ("invite", false, false) : command;
    o.roomLost = rest == "roomlost";
    o.seconds = rest == "discback" ? 4 : 60;
    return o;
}

std::pair<int, int> previewLatency (size_t k)
{
    static const std::pair<int, int> pairs[] { { 9, 21 }, { 5, 31 }, { 14, 27 }, { 12, 51 }, { 4, 18 }, { 20, 38 } };
    // The pairs repeat after six members: member 7 gets the same (5, 31) as member 1.
    return pairs[k % 6];
}

namespace
{
/** "가" while the UTF-8 size stays within bytes, then "a" up to exactly bytes. */
juce::String filledTo (size_t bytes)
{
    const auto ga = juce::String::fromUTF8 ("\xea\xb0\x80");
    juce::String text;
    // The Korean syllable takes 3 bytes. For 962 bytes, 320 of them make 960 and two "a" fill the
    // rest; for 1012, 337 make 1011 and one "a" follows.
    while (text.getNumBytesAsUTF8() + 3 <= bytes)
        text += ga;
    while (text.getNumBytesAsUTF8() < bytes)
        text += "a";
    return text;
}
} // namespace

juce::String inputDraft (const juce::String& command)
{
    const auto what = command.fromFirstOccurrenceOf ("=", false, false);
    if (what == "scroll")
        return juce::String::fromUTF8 ("한 줄\n두 줄\n세 줄\n네 줄 (여기부터 스크롤)\n다섯 줄");
    if (what == "962" || what == "over")
        return filledTo (what == "962" ? 962 : 1012);
    return juce::String::fromUTF8 ("입력 칸 첫 줄\n둘째 줄");
}

PanelFold panelFold (const juce::String& command)
{
    PanelFold f;
    f.panel = command.fromFirstOccurrenceOf ("jam:fold=", false, false).upToFirstOccurrenceOf (":", false, false);
    f.value = valueAfterLastColon (command);
    return f;
}

int chooseRoom (const std::vector<core::Room>& rooms, bool needMember)
{
    int best = -1;
    for (int i = 0; i < (int) rooms.size(); ++i)
    {
        const auto& r = rooms[(size_t) i];
        if (r.isApprovalRoom() || r.memberCount >= r.capacity || (needMember && r.memberCount < 1))
            continue;
        // The strict comparison keeps the earlier room on a tie: counts of 2, 4 and 4 give index
        // 1.
        if (best < 0 || r.memberCount > rooms[(size_t) best].memberCount)
            best = i;
    }
    return best;
}

} // namespace ravu::ui::devcommand
