#pragma once

#include "engine/session/JamSession.h"
#include "ui/toolkit/Button.h"
#include "ui/toolkit/Card.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/FoldAnimator.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/WideShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ravu::core
{
class RavuCore;
}

namespace ravu::ui
{

/** The user's own audio while in a room, in two cards side by side: "내 오디오" (stop or resume
    sending, the send level, the sent level) and "모니터" (mute everything heard, the master
    volume, the output level). Each card folds sideways. It follows the jam session's audio
    state, so shortcuts and other views stay in step. Its two meter boxes are opaque siblings
    placed just above it in its parent, so their display-rate repaints never reach the cards.
    Clicks outside the cards fall through. Message thread only. */
class AudioDock : public juce::Component,
                  private core::JamSession::Listener
{
public:
    /** A meter box that paints its whole bounds, so its repaints stop at it. */
    class OpaqueMeterBox : public MeterBox
    {
    public:
        explicit OpaqueMeterBox (const juce::String& tooltip);
        void paint (juce::Graphics& g) override;
        /** Paints of every such box, for the self-test's repaint count. */
        static int paintCount();
    };

    AudioDock (core::RavuCore& core, core::JamSession& jam);
    ~AudioDock() override;

    std::function<void()> onPrefsNotSaved; // see changeRoomPrefs

    /** The cards' area; the dock's bounds add the shadow margin on every side. */
    void setContentBounds (juce::Rectangle<int> r);
    /** 0 in the room screen, 1 floating over the lobby (with shadows). */
    void setMinimisedAmount (float amount);
    float minimisedAmount() const { return minimised; }
    void raiseOverlays();
    void updateButtons();
    /** "send" or "mon": opens or folds that card. */
    void togglePanel (const juce::String& panel);
    /** Freezes a card on its way closed at the progress; a negative one snaps it closed. */
    void setPanelFold (const juce::String& panel, double progress);
    /** Whether a card's fold is moving (or held part-way). */
    bool isFolding() const { return fold.isAnimating(); }
    /** Both meters show a moving synthetic level, so they repaint without any audio. */
    void setTestLevel (bool on);
    /** The shadows' opacity: 0 in the room screen, 1 over the lobby, between while moving. */
    float shadowOpacity() const { return minimised; }
    /** How often a card's shadow rendered its image. */
    int shadowRenderCount (bool sendCard) const { return (sendCard ? sendShadow : monitorShadow).renderCount(); }

    Card& getSendCard() { return sendCard; }
    Card& getMonitorCard() { return monitorCard; }
    Button& getSendButton() { return sendButton; }
    Button& getMuteAllButton() { return muteAllButton; }
    DbSlider& getSendFader() { return sendFader; }
    DbSlider& getMasterFader() { return masterFader; }
    OpaqueMeterBox& getInputBox() { return inputBox; }
    OpaqueMeterBox& getOutputBox() { return outputBox; }
    bool isSendOpen() const { return sendOpen; }
    bool isMonitorOpen() const { return monitorOpen; }
    static int paintCount();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;

private:
    struct Widths
    {
        int send = 0, monitor = 0;
    };

    void audioStateChanged() override;
    void bindMeters();
    int inputChannelsWanted() const;
    Widths targetWidths (bool send, bool monitor) const;
    void prepareMove();
    void startMove (int panel, bool open);
    void placeBoxes();
    void layoutCard (Card& card, Button& button, DbSlider& fader, MeterBox& box, juce::Rectangle<int>& meterRect,
                     bool open, bool moving, float progress, int meterWidth, int sticky);

    core::RavuCore& core;
    core::JamSession& jam;
    Card sendCard, monitorCard;
    Button sendButton, muteAllButton;
    DbSlider sendFader { -30.0f, 10.0f };
    DbSlider masterFader { -30.0f, 6.0f };
    OpaqueMeterBox inputBox, outputBox;
    bool sendOpen = true, monitorOpen = true;
    float minimised = 0.0f;
    WideShadow sendShadow, monitorShadow;
    bool testLevel = false;
    FoldAnimator fold;
    int sendPanel, monitorPanel;
    int stickySend = 0, stickyMonitor = 0;
    int available = 0;
    bool exactFill = true;
    juce::Rectangle<int> inputMeterRect, outputMeterRect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDock)
};

} // namespace ravu::ui
