#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The header icons group: the home and room headers align their icon buttons on the drawn
    icon shape (a 32-pixel box draws it 10 px in, a 24-pixel inline box 7 px in), not on the box. */
struct HeaderIconsTests : GroupState<HeaderIconsTests>
{
    explicit HeaderIconsTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    void checkIconRow (const juce::String& label, const std::vector<juce::Component*>& row, int rightEdge);
    void checkInlineIcon (const juce::String& label, juce::Component& button, int titleEnd);
    void checkRoomHeaderIcons (const juce::String& label);
};

} // namespace ravu::ui
