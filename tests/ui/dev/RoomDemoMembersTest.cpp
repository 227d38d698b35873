#include "ui/dev/RoomDemoMembers.h"

#include "engine/session/JamSession.h"
#include "ui/app/UiHost.h"

#include <gtest/gtest.h>

using namespace ravu;

// The development world as `make run` starts it: no jam server named, so the fake runs its own,
// and the seeded members of a room the user enters play there.
TEST (RoomDemoMembers, InASeededRoomOnTheFakesOwnJamServerEveryMemberConnectsAndTheLobbyHasItsRtt)
{
    test::UiHost host ({ .corvel = true, .ownJamServer = true });
    ASSERT_TRUE (host.ready());
    ASSERT_TRUE (host.core().runsOwnJamServer());
    const auto [jamHost, jamPort] = host.core().jamServerAddress();
    EXPECT_EQ (jamHost, "127.0.0.1");
    EXPECT_GT (jamPort, 0);

    ui::dev::RoomDemoMembers demo (host.core());
    const auto& state = host.core().appStore().state();
    host.core().homeController()->refreshRooms();
    ASSERT_TRUE (host.settle ([&] { return state.myRttMs.has_value() && state.publicRoomsLoaded; }, 30000))
        << "the lobby's pings are measured against the jam server";

    // The seeded instant room with the most members that still has a place.
    const core::Room* target = nullptr;
    for (const auto& room : state.publicRooms)
        if (room.entryMode == juce::String ("instant") && room.memberCount < room.capacity
            && (target == nullptr || room.memberCount > target->memberCount))
            target = &room;
    ASSERT_NE (target, nullptr);
    const int others = target->memberCount;
    ASSERT_GE (others, 1);

    bool answered = false;
    host.core().homeController()->joinRoom (target->id, [&] (core::Result<core::JoinResult>) { answered = true; });
    ASSERT_TRUE (host.settle ([&] { return answered && state.currentRoom.has_value(); }));

    auto connected = [&] {
        int n = 0;
        for (const auto& m : host.core().jamSession()->members())
            n += ! m.isMe && m.peerState == 1 ? 1 : 0;
        return n;
    };
    EXPECT_TRUE (host.settle ([&] { return connected() == others; }, 30000)) << connected() << " of " << others;
    EXPECT_EQ (host.core().jamLinkState(), 0) << "no link problem";
}
