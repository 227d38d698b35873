#pragma once

#include "core/app/AppStore.h"
#include "core/model/UserPublic.h"
#include "ui/toolkit/FoldAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

/** The left column of the signed-in window: the wordmark, a scrolling body of navigation
    entries, the current room, received invitations and friends (Sidebar::Body), and the profile
    button at the bottom. It folds between 240 px and a 56 px icon column (its width follows the
    "sidebar" panel's progress; the owner sizes it with currentWidth) and rebuilds from the store
    on every change it shows. Every action that leaves it is a callback its owner fills in; row
    actions arrive posted to the message loop. Message thread only. */
class Sidebar : public juce::Component,
                private core::AppStore::Listener,
                private juce::Timer
{
public:
    class Body;

    explicit Sidebar (core::RavuCore& core);
    ~Sidebar() override;

    std::function<void()> onLayoutChanged;
    std::function<void()> onPublicRooms;
    std::function<void()> onJoinByCode;
    std::function<void()> onCurrentRoom;
    std::function<void()> onCreateRoom;
    std::function<void()> onAddFriend;
    std::function<void()> onProfileButton;
    std::function<void (const core::UserPublic&)> onOpenProfile;
    std::function<void (const juce::String& inviteId)> onAcceptInvite;
    std::function<void (const juce::String& inviteId)> onDeclineInvite;
    std::function<void()> onCaptionMouseDown;

    /** 56 + 184 x the "sidebar" progress, rounded. */
    int currentWidth() const;
    void setCollapsed (bool collapsed);
    void setForcedCollapsed (bool forced);
    bool isCompact() const { return collapsed || forcedCollapsed; }
    bool isCollapsed() const { return collapsed; }
    bool isForcedCollapsed() const { return forcedCollapsed; }
    /** Freezes the sidebar part-way open (developer previews). */
    void setFoldPreview (bool open, double value);
    void setActiveSection (int section);
    int getActiveSection() const { return activeSection; }
    void setChromeKind (int kind);
    void setTrafficLightsInset (int inset);
    void setProfileMenuOpen (bool open);
    /** "rooms", "friends" or "offline"; other names do nothing. */
    void toggleSection (const juce::String& name);

    juce::Rectangle<int> toggleBounds() const;
    int headerOffset() const;
    int chromeInset() const;
    int topBarHeight() const;
    juce::Rectangle<int> profileButtonBounds() const;

    // Probes for the UI self-test, in sidebar coordinates.
    juce::Rectangle<int> itemBounds (const juce::String& title) const;
    juce::Rectangle<int> labelBounds (const juce::String& title) const;
    juce::Component* itemComponent (const juce::String& userId) const;
    /** A section's last fold: its shown and full height, its chevron's angle (0 open, -pi/2
        folded) and its band in sidebar coordinates, for "rooms", "friends" or (any other name)
        the offline friends. */
    struct SectionState
    {
        int shown = 0, full = 0;
        float angle = 0.0f;
        juce::Rectangle<int> band;
    };
    SectionState sectionBounds (const juce::String& name) const;
    /** The open progress of a section's fold panel: "rooms", "friends" or the offline friends. */
    float sectionProgress (const juce::String& name) const;
    /** The scrolling list of rows; its top is where the menu rows begin. */
    juce::Viewport& rowViewport() { return viewport; }

    /** The "sidebar" panel's progress: 0 folded, 1 open. */
    float progress() const;
    bool isFolding() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void storeChanged (core::AppStore::Change change) override;
    void timerCallback() override;
    void foldChanged();
    void syncSectionTracks();
    void applyCompact();
    void refresh();
    bool onProfileArea (juce::Point<int> p) const;

    core::RavuCore& core;
    bool collapsed = false;
    bool forcedCollapsed = false;
    bool profileMenuOpen = false;
    int chromeKind = 1;
    int trafficLightsInset = 84;
    bool suppressLayoutCallback = false;
    float lastReportedProgress = -1.0f;
    FoldAnimator fold;
    int sidebarPanel, roomsPanel, friendsPanel, offlinePanel;
    int activeSection = 1;
    std::unique_ptr<Body> body;
    juce::Viewport viewport;
    int profileHover = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sidebar)
};

} // namespace ravu::ui
