#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The overlay group: popovers, dialogs, a profile and toasts opened and closed over the room
    screen and over the public rooms leave the screen under them as it was; every dialog covers
    the whole window above everything with its card centred. Holds the room screen as it was
    before the overlays, and which way the steps reach them. */
struct OverlayTests : GroupState<OverlayTests>
{
    explicit OverlayTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    juce::String roomId, chatDraft;
    int jamState = 0;
    bool sendMuted = false, monitorMuted = false, selfMonitorOn = false, publicRoomsSubscribed = false;
    float masterVolumeDb = 0.0f;
    bool sidebarShown = true;

    // The sequences, in the order they run.
    void addEnterSteps();
    void addRoomPopoverSteps();
    void addRoomSettingsSteps();
    void addRoomDialogSteps();
    void addRoomToastSteps();
    void addFoldedSidebarSteps();
    void addPublicRoomsSteps();
    /** Opens the notification list: by the profile menu while the sidebar shows, else by the room screen's own. */
    void addOpenNotifications();

    /** The toast cards stand 280 wide, 12 from the right edge, the lowest 12 above the bottom (69
        over the lobby's room bar), each 9 above the one before it. */
    void checkToastStack();
    bool overlayStep1();
    void overlayStep2 (juce::Component* layer, const juce::String& label);
    void overlayStep3();
    void overlayStep4();
    void overlayStep5 (const juce::String& label);
    Toast* overlayStep6();
    void overlayStep7();
    void overlayStep8();
    void overlayStep9();

    static bool sized (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0; }
    static bool within (const juce::Component* found, const juce::Component& c) { return found != nullptr && (found == &c || c.isParentOf (found)); }
};

} // namespace ravu::ui
