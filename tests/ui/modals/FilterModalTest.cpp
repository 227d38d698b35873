/*
 * Checks the filter dialog against rooms put straight into the store: the count on its apply
 * button, when apply reports a filter, and what reset restores. A test sets the controls, calls
 * readControls() to take them into the working filter, and then reads the button's text. The
 * fixture supplies a host and the signed-in user's id, which the rule for full rooms depends on.
 * The last test needs no host and only draws two switch rows into an image.
 */
#include "LobbyTesting.h"

#include "support/Utf8.h"
#include "ui/modals/FilterModal.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

using ravu::test::u;

// The id doubles as the title. The member count is an argument of its own and need not agree with
// memberParts, so a room can count three members and list none.
core::Room room (const char* id, int capacity, int members, bool hostPresent, std::optional<int> hostRtt,
                 const juce::String& hostId, std::vector<const char*> memberParts = {})
{
    core::Room r;
    r.id = id;
    r.title = id;
    r.capacity = capacity;
    r.memberCount = members;
    r.hostPresent = hostPresent;
    r.hostRttMs = hostRtt;
    r.hostId = hostId;
    for (auto* part : memberParts)
    {
        core::RoomMember m;
        m.user.id = juce::String ("m_") + id;
        // A null entry makes a member whose part stays unset; such a member does not keep the room
        // out of a search by part, as "noParts" shows below.
        if (part != nullptr)
            m.user.part = juce::String (part);
        r.members.push_back (m);
    }
    return r;
}

struct FilterOnHost : ::testing::Test
{
    FilterOnHost()
    {
        ready = host.ready();
        // Reads the id only once the host is ready, because there may be no signed-in user before
        // that. A fatal assertion cannot be used in a constructor, so each test asserts ready
        // itself.
        if (ready)
            me = host.core().appStore().state().me->id;
    }
    void setRooms (std::vector<core::Room> rooms) { host.core().appStore().setPublicRooms (std::move (rooms)); }

    test::UiHost host;
    bool ready = false;
    juce::String me;
};

/** The count the apply button shows over the store's rooms comes from the shared filter rule. */
TEST_F (FilterOnHost, LiveCountOverTheStoresRooms)
{
    ASSERT_TRUE (ready);
    // The latency is the sum of both round trips times 0.7: (8 + 6) * 0.7 = 9.8 rounds to 10 and
    // passes a limit of 10, while (8 + 8) * 0.7 = 11.2 rounds to 11 and does not.
    host.core().appStore().setMyRtt (8);
    setRooms ({
        room ("near", 6, 1, true, 6, "h1"),                          // lround (9.8) = 10
        room ("far", 6, 1, true, 8, "h2"),                           // lround (11.2) = 11
        room ("awayHost", 4, 3, false, 6, "h3"),                     // full while the host is away
        room ("mine", 4, 3, false, 6, me),                           // mine is never full for me
        room ("drummer", 6, 2, true, 6, "h4", { "drums", nullptr }), // a drummer is in
        room ("noParts", 6, 1, true, 6, "h5", { nullptr }),
    });
    struct Case
    {
        juce::StringArray parts;
        const char* latency;
        bool openSeats;
        const char* button;
    };
    // Of six rooms, a limit of 10 drops "far", open seats drops "awayHost" and drums drops
    // "drummer", since a part matches rooms that still lack it. All three together leave "near",
    // "mine" and "noParts". A latency of "0" sets no limit.
    const Case cases[] = {
        { {}, "0", false, "방 6개 보기" },
        { {}, "10", false, "방 5개 보기" },
        { {}, "0", true, "방 5개 보기" },
        { { "drums" }, "0", false, "방 5개 보기" },
        { { "drums" }, "10", true, "방 3개 보기" },
    };
    for (const auto& c : cases)
    {
        FilterModal modal (host.core(), {});
        modal.partsChoice.setSelectedIds (c.parts);
        modal.latencyChoice.setSelectedId (c.latency);
        modal.openSeatsToggle.setOn (c.openSeats, false);
        modal.readControls();
        EXPECT_EQ (modal.applyButton.getButtonText(), u (c.button)) << c.latency << " " << c.parts.joinIntoString (",");
        // Repeats the count with the shared rule, given the same user, the round trip of 8 set
        // above and the factor 0.7, so the dialog cannot drift into a rule of its own.
        EXPECT_EQ (modal.matchCount(), core::countMatching (host.core().appStore().state().publicRooms, modal.workingFilter(),
                                                            { me, 8, 0.7 }));
    }
}

TEST_F (FilterOnHost, NoMatchAppliesNothingAndResetRestoresTheDefault)
{
    ASSERT_TRUE (ready);
    // The start filter leaves this room out, but the default filter counts it: an unknown round
    // trip does not hide a room while no limit is set.
    setRooms ({ room ("only", 6, 1, true, std::nullopt, "h1") }); // no host round trip known
    core::RoomFilter start;
    start.parts = { "guitar" };
    start.maxLatencyMs = 10;
    start.hideFull = true;
    start.friendsOnly = true;
    FilterModal modal (host.core(), start);
    int applied = 0;
    modal.onApply = [&] (const core::RoomFilter&) { ++applied; };
    EXPECT_EQ (modal.applyButton.getButtonText(), u ("맞는 방이 없어요"));
    // Both the button and a direct call to apply() must hold back while the count is zero, so
    // disabling the button alone would not be enough.
    modal.applyButton.clicked();
    modal.apply();
    EXPECT_EQ (applied, 0);

    modal.resetButton.clicked();
    EXPECT_TRUE (modal.workingFilter().isEmpty());
    EXPECT_TRUE (modal.partsChoice.getSelectedIds().isEmpty());
    EXPECT_EQ (modal.latencyChoice.getSelectedId(), "0");
    EXPECT_FALSE (modal.openSeatsToggle.isOn());
    EXPECT_FALSE (modal.friendsToggle.isOn());
    EXPECT_EQ (modal.applyButton.getButtonText(), u ("방 1개 보기"));
    modal.apply();
    EXPECT_EQ (applied, 1);

    // With the default filter reset is inert; a part makes it active again.
    modal.resetButton.clicked();
    EXPECT_TRUE (modal.workingFilter().isEmpty());
    modal.partsChoice.setSelectedIds ({ "keys" });
    modal.readControls();
    EXPECT_EQ (modal.workingFilter().parts, juce::StringArray ({ "keys" }));
}

TEST (FilterModal, SwitchRowTexts)
{
    // The image starts fully transparent, so any alpha found later is something the rows drew.
    juce::Image image (juce::Image::ARGB, 420, 320, true);
    juce::Graphics g (image);
    // Taken by reference and moved on by 56 for each row, 184 to 240 to 296, which places the next
    // row without the caller knowing its height.
    int y = 184;
    drawToggleRowText (g, u ("빈자리 있는 방만"), u ("가득 찬 방은 숨겨요"), y, 420);
    EXPECT_EQ (y, 240);
    drawToggleRowText (g, u ("친구가 있는 방만"), u ("친구가 들어가 있는 방만 보여요"), y, 420);
    EXPECT_EQ (y, 296);
    // Nothing drawn right of 18 + 340.
    for (int x = 359; x < 420; ++x)
        for (int row = 184; row < 296; ++row)
            ASSERT_EQ (image.getPixelAt (x, row).getAlpha(), 0) << x << "," << row;
}

} // namespace
} // namespace ravu::ui
