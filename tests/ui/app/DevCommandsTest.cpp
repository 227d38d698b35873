/*
 * Runs developer command strings through the parsers in ravu::ui::devcommand and checks which room
 * is picked from hand-made lists. The parsers return different types, so each result is first
 * turned into a juce::String and one table can hold them all. The room tests compare an index into
 * the given list, with -1 when no room qualifies.
 */
#include "ui/app/DevCommands.h"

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
    // Puts the flag before the value, so "sidebar=open:0.25" reads "1 0.25" and a bare
    // "sidebar=0.75" reads "0 0.75".
    auto fold = [] (const char* c) { const auto f = sidebarFold (c); return juce::String ((int) f.open) + " " + juce::String (f.value); };
    // The order is invite, room lost, seconds: "discbackinvite" gives "1 0 4", an invite with the
    // room kept and 4 seconds.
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
        { "anim 0", juce::String (animStepDelayMs (0)), "2500" },
        { "anim 1", juce::String (animStepDelayMs (1)), "3500" },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
    // command tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.expected) << c.command;
}

// Leaves the type unset, and the entry mode too unless approval is asked for, so those keep the
// defaults of core::Room.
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
    // The second argument decides about empty rooms: with false the room at 0 of 6 is taken, with
    // true the same list yields -1.
    EXPECT_EQ (chooseRoom ({ room ("empty", 0, 6) }, false), 0);
    EXPECT_EQ (chooseRoom ({ room ("empty", 0, 6) }, true), -1);
    EXPECT_EQ (chooseRoom ({}, false), -1);
    // The entry mode stays "approval", but the private type makes isApprovalRoom() false, so the
    // room is not skipped. Its one member also gets it past the true flag.
    auto privateApproval = room ("p", 1, 6, true);
    privateApproval.type = "private";
    EXPECT_FALSE (privateApproval.isApprovalRoom());
    EXPECT_EQ (chooseRoom ({ privateApproval }, true), 0);
}

} // namespace
} // namespace ravu::ui::devcommand
