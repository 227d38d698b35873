#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{

/** The keyboard shortcut group: the room screen's keys in the forms Latin and Korean two-set
    layouts deliver, keys that must do nothing, the chat input keeping its letters, and the room
    keys resting while the room is minimised. Holds the mix right before a key, and at the
    group's start. */
struct ShortcutTests : GroupState<ShortcutTests>
{
    explicit ShortcutTests (UiSelfTest& owner) : GroupState (owner) {}

    static void build (UiSelfTest& t);

    bool sendMuted = false, monitorMuted = false;
    float masterDb = 0.0f;
    bool savedSendMuted = false, savedMonitorMuted = false;
    float savedMasterDb = 0.0f;

    // The sequences, in the order they run.
    void addMuteKeySteps();
    void addNearMissSteps();
    void addMasterVolumeSteps();
    void addEnterChatSteps();
    void addChatTypingSteps();
    void addSettingsSteps();
    void addEscapePopoverSteps();
    void addLobbySteps();
    void addCleanupSteps();

    void addSettingsShownWait (bool open);
    void addSettingsShownCheck (bool open, const char* detail, int pauseMs);
    /** Gives the room screen the keys, records the mix and presses the key. */
    void addKeyStep (const juce::KeyPress& key);
    /** Checks the mix against the one recorded before the key, with the changes the key makes. */
    void addEffectCheck (const juce::String& label, bool sendFlips, bool muteFlips, float masterChange);

    void shortcutsStep1();
    void shortcutsStep2();
    void shortcutsStep3 (const juce::String& label, bool sendFlips, bool muteFlips, float masterChange);
    void shortcutsStep4();
    void shortcutsStep5();
};

} // namespace ravu::ui
