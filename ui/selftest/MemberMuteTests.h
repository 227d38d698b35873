#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The send stop and member mute group: stopping one's own send silences the self-monitor and
    stops the own row's meter but marks nothing on the own row as muted; muting another member
    from their row reaches the jam session and changes that row's button and fader, never the
    photo. Its state is the two rows' members and the settings it puts back. */
struct MemberMuteTests : GroupState<MemberMuteTests>
{
    explicit MemberMuteTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    juce::String myUserId, otherUserId;
    bool roomSendMuted = false, roomSelfMonitor = false, otherMeterLive = false;
    bool savedSelfMonitor = false, savedSendMuted = false;

    bool memberMuteStep3() const;
    void memberMuteStep2();
    void memberMuteStep5();
    void memberMuteStep4();
    void memberMuteStep1();
    void memberMuteStep6();
};

} // namespace ravu::ui
