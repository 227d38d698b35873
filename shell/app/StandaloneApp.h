#pragma once

#include "bridge/host/BridgeHost.h"
#include "core/base/Liveness.h"
#include "core/model/SettingsFile.h"
#include "engine/app/DeviceWatch.h"
#include "engine/app/RavuProcessor.h"
#include "shell/app/AudioSetupSwitch.h"
#include "shell/app/BlockSplitter.h"
#include "shell/app/DeviceEvents.h"
#include "shell/app/MicPermissionFlow.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace ravu::shell
{

class MainWindow;

/** The desktop program's application object: owns, for the whole run, the device settings
    file, the audio device manager with its callback chain (device → block splitter →
    processor player → processor), the processor, its editor, the main window and the DAW
    bridge host, and takes them up and down in a fixed order that the run log records. Message thread only; the audio
    thread reaches only the block splitter and the device events' counters. */
class StandaloneApp : public juce::JUCEApplication
{
public:
    /** The development program hands in the fake service's boot; a release program none. */
    explicit StandaloneApp (core::InProcessServiceMaker fakeService = {});
    ~StandaloneApp() override;

    const juce::String getApplicationName() override { return "Ravu"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    /** The program's own per-user socket keeps it single; the framework's lock file (shared by
        every user of the machine) stays off. */
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** A development build's stand-in for the system microphone permission: from the first call
        on, the permission check reads the faked status and a prompt answers at once, allowed or
        denied as asked. fakeMicPermission starts the asking over as at start-up;
        returnWithMicStatus checks as when the program comes back to the front. */
    void fakeMicPermission (int status, bool allowWhenAsked);
    void returnWithMicStatus (int status);
    struct MicFakeEvents
    {
        std::function<void()> prompted, reopened, systemSettingsOpened;
    };
    MicFakeEvents micFakeEvents;

private:
    /** Follows the application store's VST mode, which changes where the input comes from. */
    class MicListener : public core::AppStore::Listener
    {
    public:
        explicit MicListener (StandaloneApp& a) : app (a) {}
        void storeChanged (core::AppStore::Change) override;

    private:
        StandaloneApp& app;
    };

    /** The program's record for the core: the fake's boot and what the program lends. */
    core::CoreConfig coreConfig();
    void openMicSettings();
    void logOrQueue (const juce::String& line);
    void hideWindow();
    void recordShutdownStep (const juce::String& text);
    bool windowVisible() const;
    void checkMicPermission (const juce::String& reason);
    void attachMicListener();
    void detachMicListener();
    juce::String openAudioDevice (bool inputAllowed);
    void reopenAudioForMic (bool withInput);
    void saveDeviceSettings();
    void restoreWindowState();

    const core::InProcessServiceMaker fakeServiceMaker;
    juce::StringArray shutdownSteps;
    int lastMicStatus = 0;
    MicPermissionFlow micFlow;
    bool micFaked = false, fakeAllowsWhenAsked = true;
    int fakedMicStatus = 0;
    bool permissionLogged = false;
    juce::String stashedInputChannels;
    std::unique_ptr<MicListener> micListener;
    core::Liveness micLiveness;   // ends when the microphone watch is detached
    std::unique_ptr<core::SettingsFile> settings;
    juce::StringArray pendingLines;
    bool logReady = false;
    DeviceEvents deviceEvents;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    BlockSplitter splitter;
    core::audiosetup::DeviceWatch deviceWatch;
    AudioSetupSwitch deviceSwitch;
    std::unique_ptr<RavuProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<bridge::BridgeHost> bridgeHost;
};

} // namespace ravu::shell
