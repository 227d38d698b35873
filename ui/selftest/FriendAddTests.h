#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The add-friend group: the home screen's add-friend dialog against the fake service, from an
    empty id through a composition's Return, a sent and a missing id, to accepting a request that
    arrives while it runs; closed once by its close button and once by Escape. */
struct FriendAddTests : GroupState<FriendAddTests>
{
    explicit FriendAddTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    /** The user name of a seeded user who can be sent a friend request (empty without the fake). */
    juce::String pickFriendCandidate();
};

} // namespace ravu::ui
