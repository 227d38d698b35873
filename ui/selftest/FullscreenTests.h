#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The fullscreen shortcut group: the shortcut while typing in a room's chat, the caption buttons
    fullscreen shows at the top edge, and a quit request in fullscreen, all with real input. Mac
    and Windows only; the group runs only when named. Its state is the state before fullscreen,
    stored once the room was entered, and the system the group was built for. */
struct FullscreenTests : GroupState<FullscreenTests>
{
    explicit FullscreenTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    juce::Rectangle<int> firstBounds;
    core::JamSession::State connectionState = core::JamSession::idle;
    bool sendMuted = false;
    juce::String roomId;
    bool isWindows = false, isMac = false;

    /** The group's steps, in the order they run. */
    void addSteps();

    void fullscreenStep1();
    void fullscreenStep2 (const juce::String& label);
    void fullscreenStep3 (const juce::String& label);
    void fullscreenStep4();
    void fullscreenStep5();
    void fullscreenStep6();
    bool fullscreenStep7();
};

} // namespace ravu::ui
