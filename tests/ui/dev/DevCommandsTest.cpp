/*
 * Checks how the text commands of the development tools are read, and which room of a list gets
 * chosen. The readings go into one table of strings: small lambdas flatten each result, so a
 * single comparison covers all its fields. The table is filled completely before the loop compares
 * anything.
 */
#include "ui/dev/DevCommands.h"

#include <gtest/gtest.h>

namespace ravu::ui::devcommand
{
namespace
{

TEST (DevCommands, Readings)
{
    struct Case
    {
        const char* command;
        juce::String got, expected;
    };
    // Gives the open flag, then the value: open:0.25 reads as 1 and 0.25, a bare 0.75 as 0 and
    // 0.75.
    auto fold = [] (const char* c) { const auto f = sidebarFold (c); return juce::String ((int) f.open) + " " + juce::String (f.value); };
    // Gives the UTF-8 bytes, the count of one three-byte character, the count of the other
    // characters and the lines. The numbers check each other: 320 * 3 + 2 = 962 and 337 * 3 + 1 =
    // 1012.
    auto draft = [] (const char* c) {
        const auto d = inputDraft (c);
        const auto ga = d.retainCharacters (juce::String::fromUTF8 ("\xea\xb0\x80")).length();
        return juce::String ((int) d.getNumBytesAsUTF8()) + " " + juce::String (ga) + " " + juce::String (d.length() - ga)
             + " " + juce::String (juce::StringArray::fromLines (d).size());
    };
    // The panel's name ends at the first colon while the value follows the last, so mon:x:0.5
    // gives mon and 0.5. Without a value it is 0.
    auto panel = [] (const char* c) { const auto f = panelFold (c); return f.panel + " " + juce::String (f.value); };
    auto latency = [] (size_t k) { const auto p = previewLatency (k); return juce::String (p.first) + "," + juce::String (p.second); };
    // The parts of the word count separately: back shortens 60 seconds to 4, and invite sets its
    // flag with or without it.
    auto out = [] (const char* c) { const auto o = outage (c); return juce::String ((int) o.invite) + " " + juce::String ((int) o.roomLost) + " " + juce::String (o.seconds); };
    const Case cases[] {
        { "addfriend", addFriendText ("addfriend"), "empty" },
        { "addfriend=", addFriendText ("addfriend="), "empty" },
        { "addfriend=abc", addFriendText ("addfriend=abc"), "abc" },
        { "sidebar=open:0.25", fold ("sidebar=open:0.25"), "1 0.25" },
        { "sidebar=0.75", fold ("sidebar=0.75"), "0 0.75" },
        { "settings", juce::String (settingsPage ("settings")), "0" },
        { "settings:audio", juce::String (settingsPage ("settings:audio")), "2" },
        { "settings:about", juce::String (settingsPage ("settings:about")), "7" },
        { "settings:unknown", juce::String (settingsPage ("settings:unknown")), "0" },
        { "fold=send:0.5", juce::String (valueAfterLastColon ("fold=send:0.5")), "0.5" },
        { "fold=send", juce::String (valueAfterLastColon ("fold=send")), "0" },
        { "disc", out ("disc"), "0 0 60" },
        { "discback", out ("discback"), "0 0 4" },
        { "roomlostinvite", out ("roomlostinvite"), "1 1 60" },
        { "discbackinvite", out ("discbackinvite"), "1 0 4" },
        { "jam:input=962", draft ("jam:input=962"), "962 320 2 1" },
        { "jam:input=over", draft ("jam:input=over"), "1012 337 1 1" },
        { "jam:input=scroll", inputDraft ("jam:input=scroll"), juce::String::fromUTF8 ("한 줄\n두 줄\n세 줄\n네 줄 (여기부터 스크롤)\n다섯 줄") },
        { "jam:input", inputDraft ("jam:input"), juce::String::fromUTF8 ("입력 칸 첫 줄\n둘째 줄") },
        { "jam:input=other", inputDraft ("jam:input=other"), juce::String::fromUTF8 ("입력 칸 첫 줄\n둘째 줄") },
        { "jam:fold=send:0.25", panel ("jam:fold=send:0.25"), "send 0.25" },
        { "jam:fold=mon:x:0.5", panel ("jam:fold=mon:x:0.5"), "mon 0.5" },
        { "jam:fold=chat", panel ("jam:fold=chat"), "chat 0" },
        { "ping member 0", latency (0), "9,21" },
        { "ping member 1", latency (1), "5,31" },
        { "ping member 2", latency (2), "14,27" },
        { "ping member 6", latency (6), "9,21" },
        { "anim 0", juce::String (animStepDelayMs (0)), "2500" },
        { "anim 1", juce::String (animStepDelayMs (1)), "3500" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.expected) << c.command;
}

// The entry mode stays unset unless approval is asked for, and the type is left to the test.
core::Room room (const char* id, int members, int capacity, bool approval = false)
{
    core::Room r;
    r.id = id;
    r.memberCount = members;
    r.capacity = capacity;
    if (approval)
        r.entryMode = juce::String ("approval");
    return r;
}

TEST (DevCommands, RoomChoice)
{
    // full and approval rooms are skipped; the earlier of two equal rooms wins
    EXPECT_EQ (chooseRoom ({ room ("full", 6, 6), room ("ask", 5, 6, true), room ("a", 3, 6), room ("b", 3, 6), room ("c", 2, 6) }, false), 2);
    // The result is an index into the list, or -1 for no room. The flag rules out rooms without
    // members: the same empty room is taken with false and refused with true.
    EXPECT_EQ (chooseRoom ({ room ("empty", 0, 6) }, false), 0);
    EXPECT_EQ (chooseRoom ({ room ("empty", 0, 6) }, true), -1);
    EXPECT_EQ (chooseRoom ({}, false), -1);
    // The approval mode does not count in a private room, so this one is chosen, and its one
    // member satisfies the flag.
    auto privateApproval = room ("p", 1, 6, true);
    privateApproval.type = "private";
    EXPECT_FALSE (privateApproval.isApprovalRoom());
    EXPECT_EQ (chooseRoom ({ privateApproval }, true), 0);
}

} // namespace
} // namespace ravu::ui::devcommand
