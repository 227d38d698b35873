#include "core/model/RoomFilter.h"

#include <gtest/gtest.h>

#include <limits>

namespace ravu::core
{
namespace
{

RoomMember member (const char* part, bool isFriend = false)
{
    RoomMember m;
    m.user.id = "u";
    if (part != nullptr)
        m.user.part = juce::String (part);
    m.isFriend = isFriend;
    return m;
}

Room room (int capacity, int members, bool hostPresent, std::optional<int> hostRtt = std::nullopt,
           const char* hostId = "host")
{
    Room r;
    r.id = "r";
    r.capacity = capacity;
    r.memberCount = members;
    r.hostPresent = hostPresent;
    r.hostRttMs = hostRtt;
    r.hostId = hostId;
    return r;
}

RoomFilter filterOf (juce::StringArray parts, int maxLatency, bool hideFull, bool friendsOnly)
{
    RoomFilter f;
    f.parts = std::move (parts);
    f.maxLatencyMs = maxLatency;
    f.hideFull = hideFull;
    f.friendsOnly = friendsOnly;
    return f;
}

TEST (RoomFilter, Rule)
{
    auto withMembers = [] (Room r, std::vector<RoomMember> m) {
        r.members = std::move (m);
        return r;
    };
    const RoomFilterContext me { "me", 14, 0.7 };
    const RoomFilterContext noRtt { "me", std::nullopt, 0.7 };

    struct Case
    {
        const char* what;
        Room room;
        RoomFilter filter;
        RoomFilterContext context;
        bool passes;
    };
    const Case cases[] = {
        { "an empty filter lets a full room pass", room (4, 4, true), {}, me, true },
        { "estimate 17 within 20", room (6, 1, true, 10), filterOf ({}, 20, false, false), me, true },
        { "estimate 17 over 10", room (6, 1, true, 10), filterOf ({}, 10, false, false), me, false },
        { "unknown host round trip", room (6, 1, true), filterOf ({}, 20, false, false), me, false },
        { "unknown own round trip", room (6, 1, true, 1), filterOf ({}, 20, false, false), noRtt, false },
        { "10.5 rounds up to 11: within 11", room (6, 1, true, 1), filterOf ({}, 11, false, false), me, true },
        { "10.5 rounds up to 11: over 10", room (6, 1, true, 1), filterOf ({}, 10, false, false), me, false },
        { "absent host keeps a seat", room (4, 3, false), filterOf ({}, 0, true, false), me, false },
        { "present host: three of four is free", room (4, 3, true), filterOf ({}, 0, true, false), me, true },
        { "my own full room stays", room (4, 3, false, std::nullopt, "me"), filterOf ({}, 0, true, false), me, true },
        { "a chosen part hides the room",
          withMembers (room (6, 2, true), { member ("drums"), member ("bass") }), filterOf ({ "bass" }, 0, false, false), me, false },
        { "a member without a part never hides",
          withMembers (room (6, 1, true), { member (nullptr) }), filterOf ({ "other" }, 0, false, false), me, true },
        { "part comparison is exact",
          withMembers (room (6, 1, true), { member ("Bass") }), filterOf ({ "bass" }, 0, false, false), me, true },
        { "friends only without a friend", withMembers (room (6, 1, true), { member ("keys") }), filterOf ({}, 0, false, true), me, false },
        { "friends only with a friend",
          withMembers (room (6, 2, true), { member ("keys"), member ("vocal", true) }), filterOf ({}, 0, false, true), me, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roomPassesFilter (c.room, c.filter, c.context), c.passes) << c.what;

    std::vector<Room> rooms;
    for (const auto& c : cases)
        rooms.push_back (c.room);
    const auto f = filterOf ({}, 0, true, false);
    int expected = 0;
    for (const auto& r : rooms)
        expected += roomPassesFilter (r, f, me) ? 1 : 0;
    EXPECT_EQ (countMatching (rooms, f, me), expected);
}

TEST (RoomFilter, EstimateRoundsHalvesAwayFromZero)
{
    EXPECT_EQ (estimatedLatencyMs (room (6, 1, true, 10), 14, 0.7), 17);
    EXPECT_EQ (estimatedLatencyMs (room (6, 1, true, 1), 4, 0.5), 3); // 2.5
    EXPECT_FALSE (estimatedLatencyMs (room (6, 1, true), 4, 0.5).has_value());
}

TEST (RoomFilter, EstimateFromTheServiceTopRoundTripsNeitherWrapsNorPassesTheFilter)
{
    constexpr int top = std::numeric_limits<int>::max();
    EXPECT_EQ (estimatedLatencyMs (room (6, 1, true, top - 47), 100, 0.7), 1503238590);
    EXPECT_FALSE (estimatedLatencyMs (room (6, 1, true, top), top, 1.0).has_value());
    EXPECT_FALSE (estimatedLatencyMs (room (6, 1, true, 10), 14, std::numeric_limits<double>::infinity()).has_value());

    const RoomFilterContext me { "me", 100, 0.7 };
    EXPECT_FALSE (roomPassesFilter (room (6, 1, true, top - 47), filterOf ({}, 50, false, false), me));
}

} // namespace
} // namespace ravu::core
