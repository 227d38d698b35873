#pragma once

#include "ui/selftest/UiSelfTest.h"

#include <map>

namespace ravu::ui
{

/** The minimise group: the room screen folds away to the home screen and comes back with chat,
    draft, monitor and scroll kept; entering another room asks first; being kicked or the room
    closing takes the room bar away. Holds the state recorded before minimising and the room a
    step is about to enter. */
struct MinimizeTests : GroupState<MinimizeTests>
{
    explicit MinimizeTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    std::map<juce::String, juce::var> values;
    juce::String target;

    juce::var get (const char* key) const
    {
        auto it = values.find (key);
        return it != values.end() ? it->second : juce::var();
    }

    // The sequences, in the order they run.
    void addKeepsStateSteps();
    void addOtherRoomConfirmSteps();
    void addFriendAndCodeSteps();
    void addCreateRoomHiddenSteps();
    void addKickAndCloseSteps();

    /** Enters a fake host's room other than the last target, which it then is. */
    void addEnterHostRoomSteps();
    /** Minimises the room by the sidebar's "공개 방" and waits for the home screen with the room's entry. */
    void addMinimizeRoomSteps();
    /** The audio dock when the room screen and the dock are there; else the missing ones are reported. */
    AudioDock* expectRoomAndDock();

    void minimizeStep1();
    void minimizeStep2();
    void minimizeStep3();
    void minimizeStep4();
    juce::Component* minimizeStep5();
    void minimizeStep6();
    bool minimizeStep7();
    void minimizeStep8();
};

} // namespace ravu::ui
