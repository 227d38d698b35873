#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The room list group: a public room left empty leaves the list at once and stays out of it, a
    room of no members never shows, and the card of a room that has closed says so and drops out.
    Holds the public room the group made and left. */
struct RoomListTests : GroupState<RoomListTests>
{
    explicit RoomListTests (UiSelfTest& owner) : GroupState (owner)
    {
        kept.type = "public";
        kept.capacity = 6;
    }

    static void build (UiSelfTest& t);

    core::Room kept;

    // The sequences, in the order they run.
    void addLeaveLoneRoomSteps();
    void addClosedCardSteps();

    void roomsStep1();
    /** The showing card of the room, null when there is none. */
    juce::Component* roomsStep2 (const juce::String& roomId) const;
};

} // namespace ravu::ui
