#pragma once

#include "ui/selftest/UiSelfTest.h"

namespace ravu::ui
{
class Toggle;

/** The file player group: the settings' "재생할 파일" row (device and VST mode), the panel's
    place under the chat and the chat's growth when it is off, at several window arrangements,
    and that turning it off while a file plays closes the file. Every step a sequence adds keeps
    the state alive; the tone's folder goes with it. */
struct FilePlayerTests : GroupState<FilePlayerTests>
{
    explicit FilePlayerTests (UiSelfTest& owner) : GroupState (owner), plugin (core.configuration().isPlugin) {}
    ~FilePlayerTests() { removeFile(); }

    static void build (UiSelfTest& t);

    const bool plugin;
    juce::Rectangle<int> filePanel, chatCard;
    int chatInputGap = 0;
    juce::Rectangle<int> windowBounds;
    /** A folder of this run only (made exclusively, mode 0700) holding the test tone. */
    juce::File folder, testFile;

    /** Writes the tone into a new private folder, never through an existing file or link. */
    bool writeTone();
    void removeFile();
    bool atLobby() const;
    void addOpenJamPageStep();
    void addCloseSettingsSteps();
    /** Checks the panel on, turns it off and checks, turns it on again and checks, in one step. */
    void addOnOffBackStep (const char* text);
    void resizeTo (int w, int h);
    void unfold();

    /** Records the panel, the chat card and the gap under the chat input, and checks the panel's place. */
    void filePanelOnCheck (const juce::String& label);
    /** With the panel off: the chat card reaches down to where the panel ended. */
    void filePanelOffCheck (const juce::String& label);
    /** With the panel on again: the panel and the chat are where they were before it went off. */
    void filePanelBackCheck (const juce::String& label);
    /** The open settings' jam rows, their order, the file row's description and its toggle. */
    void fileRowsCheck (const juce::String& mode);
    Toggle* fileToggle() const;
    /** Clicks the toggle off and on, checking the session and the stored value after each. */
    void fileToggleTwice (Toggle& toggle, const juce::String& offText, const juce::String& onText);

    // The sequences, in the order they run.
    void addSettingsRowSteps();
    void addToggleWithSettingsOpenSteps();
    void addArrangementSteps();
    void addOpenFileSteps();
};

} // namespace ravu::ui
