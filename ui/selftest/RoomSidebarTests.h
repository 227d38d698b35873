#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The room sidebar group: the sidebar keeps the user's fold choice when a room is entered, and
    the window's width decides the rest (a narrow window folds it and dims its fold button). */
struct RoomSidebarTests : GroupState<RoomSidebarTests>
{
    explicit RoomSidebarTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    ModalBase* roomSidebarStep1() const;
    void roomSidebarStep2 (bool foldedEntry, const juce::String& label);
    void roomSidebarStep3 (const juce::String& label);
    void addRoomSidebarSettledWait (bool foldedEntry);
    void addRoomSidebarOpenEntrySteps();
    void addRoomSidebarShrinkSteps();
    void addRoomSidebarFoldedEntrySteps();
};

} // namespace ravu::ui
