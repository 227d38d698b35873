#pragma once

#include "core/base/Text.h"
#include "ui/selftest/RepaintProbe.h"
#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** What the dock group's steps share, and its named sequences. Rectangles are the dock's drawn
    cards in the root's coordinates, except the old card's, which is on screen. Every step a
    sequence adds keeps it alive. */
struct DockTests : GroupState<DockTests>
{
    explicit DockTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    juce::Rectangle<int> roomCardRect, homeCardRect, midCardRect;
    float midShadowAlpha = -1.0f;
    juce::Rectangle<int> oldCardRect;
    int toastCount = 0;
    bool recounting = false;
    juce::int64 recountStartMs = 0;
    bool gapCardFound = false;
    bool sendMutedBefore = false, sendMutedAtStart = false;
    float sendGainDbAtStart = 0.0f;
    int jamState = 0;
    std::unique_ptr<RepaintProbe> probe;

    AudioDock* dock() const
    {
        auto* r = t.root();
        return r != nullptr ? r->audioDock() : nullptr;
    }
    /** Moves the pointer onto the sidebar, away from the dock and the lists. */
    void park()
    {
        if (auto* r = t.root())
            t.sendMouse (t.toRootPoint (r->sidebar(), { 120, 400 }), 0);
    }
    bool sendMuted() const
    {
        auto* e = core.engine();
        return e != nullptr && e->isSendMuted();
    }
    void scrollList (int y)
    {
        if (auto* h = t.home())
            h->roomViewport().setViewPosition (0, y);
    }
    void setFolded (bool folded)
    {
        if (auto* r = t.root(); r != nullptr && r->sidebar().isVisible() && r->sidebar().isCompact() != folded)
            r->sidebar().setCollapsed (folded);
    }
    bool leftRoom() const
    {
        auto* h = t.home();
        return ! t.inRoom() && t.jam() == nullptr && h != nullptr && h->isShowing();
    }
    /** Waits under the name until the lobby (or the room screen) shows and the dock's move to it,
        and every fold, has come to rest. */
    void addArrivedWait (bool lobby, const juce::String& name);
    /** Records the dock's place and shadow in the middle of a move. */
    bool recordMid();

    /** The send-stop button reads and shows the engine's send state. */
    void checkSendButton (AudioDock& d, const juce::String& label)
    {
        const bool muted = sendMuted();
        auto& button = d.getSendButton();
        t.check (button.isOn() == muted && button.getButtonText() == core::text::utf8 (muted ? "송출 재개" : "송출 정지"),
                 label + core::text::utf8 (": 버튼 ") + button.getButtonText() + (button.isOn() ? " on" : " off"));
    }

    // The sequences, in the order they run.
    void addOutsideRoomSteps();
    void addRoomScreenSteps();
    void addMoveToRoomsSteps();
    void addRepaintSteps();
    void addMoveBackSteps();
    void addRoundTripSteps();
    void addSendDuringMoveSteps();
    void addSmallWindowSteps();
    void addLeaveSteps();

    void dockStep1();
    void dockStep2();
    void dockStep3();
    void dockStep4();
    void dockStep5();
    void dockStep6();
    void dockStep7();
    void dockStep8();
    void dockStep9();
    void dockStep10 (const juce::String& label);
    void dockStep11();
    void dockStep12();
    void dockStep13 (const juce::String& label);
    void dockStep14();
    void dockStep15();
    void dockStep16();
    int homeListBottomGap() const;
    void printRepaintCounts (const juce::String& label);
};

} // namespace ravu::ui
