#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The sidebar group: inviting a friend from the profile and from the friend's row, the top of the
    sidebar for both chrome styles while folding, a section's fold animation, and the folded rail. */
struct SidebarTests : GroupState<SidebarTests>
{
    explicit SidebarTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);
    /** The group's steps, in the order they run. */
    void addSteps();

    ProfileModal* openProfileModal() const;
    /** The home controller's invite state of a friend: 0 none, 1 pending, 2 sent; -1 without one. */
    int inviteStateOf (const juce::String& userId) const;
    void releaseHeldFriends();
    void addBringFriendOnline (std::shared_ptr<juce::String> into, std::shared_ptr<juce::String> other);
    void addSidebarProfileInviteSteps (std::shared_ptr<juce::String> invitedFriendId);
    void addSidebarChromeLayoutSteps();
    void addSidebarSectionFoldSteps();
    void addSidebarRowInviteSteps (std::shared_ptr<juce::String> rowFriendId, std::shared_ptr<juce::String> invitedFriendId);
    void addSidebarFoldedRailSteps();
    void sidebarStep1();
    void sidebarStep2();
    void sidebarStep3 (const juce::String& friendId);
    void sidebarStep4 (const juce::String& friendId);
    void sidebarStep5 (const juce::String& friendId);
    void sidebarStep6();
    void sidebarStep7();
    void sidebarStep8 (const juce::String& friendId);
    void sidebarStep9 (const juce::String& label, int foldX, int menuTop, int titleLeft);
};

} // namespace ravu::ui
