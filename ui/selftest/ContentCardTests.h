#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The content card group: at several window sizes, with the sidebar open and folded, outside
    and inside a room, the main card's place, its rounded corners, the missing separator lines,
    the header's right end and, in a room, the panels inside the card. Its state is the window's
    bounds, put back at the end. */
struct ContentCardTests : GroupState<ContentCardTests>
{
    explicit ContentCardTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    juce::Rectangle<int> savedBounds;

    void contentCardCheck (const juce::String& label);
    juce::String contentCardRoomProblems (JamScreen& screen, const juce::String& label);
};

} // namespace ravu::ui
