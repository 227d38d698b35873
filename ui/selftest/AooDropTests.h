#pragma once

#include "ui/selftest/UiSelfTest.h"

#include <utility>

namespace ravu::ui
{

/** The jam-server drop group: quick entering and leaving survives a jam server that cannot be
    reached, and a room whose server never answers shows the connection as lost, in time. Holds
    the fake service's jam server from before the group points it away. */
struct AooDropTests : GroupState<AooDropTests>
{
    explicit AooDropTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    std::pair<juce::String, int> saved;
    /** When the last room was asked for and when its banner was first seen lost, on t.clock (-1: not yet). */
    juce::int64 roomAskedMs = -1, lostSeenMs = -1;

    void aooDropStep1();
};

} // namespace ravu::ui
