#pragma once

#include "ui/app/RavuEditor.h"
#include "ui/toolkit/DelayedCalls.h"

namespace ravu::ui::dev
{

/** The developer command of a development build, run once the signed-in root exists: the
    chrome, sidebar and animation-sequence options, then the command itself (a preview state, or
    the start of the self-test or the showcase). The editor owns it; its delayed steps end with
    it, and answers of the service hold it weakly. Message thread only. */
class DevCommandRunner : public RavuEditor::DevCommandRun
{
public:
    explicit DevCommandRunner (RavuEditor& editor);

    /** The editor's maker of developer command runs. */
    static RavuEditor::DevCommandMaker maker();

private:
    ui::AppRoot* appRoot() const { return editor.appRootView(); }
    void runAnimationStep (const juce::String& token);
    void applyCommand (const juce::String& command);
    void applyFriendCommand (const juce::String& command);
    void createDevRoom (const juce::String& command);
    void runRoomFollowUp (const juce::String& command, bool approval);
    void runLatencyPreview();
    void runChatSamples (const juce::String& command);
    void runFillSamples (const juce::String& command);
    void runInputSamples (const juce::String& command);
    void runPopupPreview (const juce::String& what);
    void runInvitePreview (bool pending);
    void startModerationPreview (const juce::String& value);
    void runModerationPreview (const juce::String& value, const core::UserPublic& member);

    RavuEditor& editor;
    core::RavuCore* core;
    ui::DelayedCalls delayedCalls;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DevCommandRunner)
};

} // namespace ravu::ui::dev
