/*
 * Runs the program from its single-instance check to its last saved setting. Start-up goes from
 * the stored device settings to the processor, the sound device, the core with its run log, the
 * window and then the bridge host; shutdown saves first, then takes down the window, the audio
 * path and the processor, ahead of the objects its core calls into. Lines that arise before the
 * log is open wait in a queue. Microphone checks come from start-up, window activation, VST mode
 * changes and prompt answers, and share one method that may ask for permission or reopen the
 * device.
 */
#include "shell/app/StandaloneApp.h"

#include "bridge/channel/BridgeChannel.h"
#include "core/base/AppLog.h"
#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"
#include "engine/app/DesktopEditor.h"
#include "engine/host/AudioDeviceSetup.h"
#include "shell/app/CrashHandler.h"
#include "shell/app/DeviceSettings.h"
#include "shell/app/MicPermission.h"
#include "shell/app/QuitSignals.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/WindowPlacement.h"
#include "update/UpdatePlatform.h"

#include <cstdlib>
#include <iostream>

namespace ravu::shell
{

using core::text::utf8;
namespace audiosetup = core::audiosetup;

/** The program's main window: its close button asks the application (and through it the
    editor) before quitting, and activation is reported to the shell. It keeps its state text
    from the last change while the display lived: once the display is gone, the window's place
    and maximised flag read from it are no longer true. */
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow()
        : juce::DocumentWindow ("Ravu", juce::Colour (0xffffffff), juce::DocumentWindow::allButtons, true)
    {
    }

    std::function<void()> onActivated;

    /** The state text as of the last move, resize, maximise, fullscreen change or showing seen
        while the display lived; empty before the first. */
    const juce::String& lastLiveState() const { return liveState; }

    void moved() override
    {
        juce::DocumentWindow::moved();
        recordState();
    }

    void resized() override
    {
        juce::DocumentWindow::resized();
        recordState();
    }

    void visibilityChanged() override
    {
        juce::DocumentWindow::visibilityChanged();
        recordState();
    }

    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    /** The keyboard the window is given goes to the editor, whose keys are the program's: the
        window itself answers none. */
    void focusGained (FocusChangeType) override
    {
        if (auto* content = getContentComponent())
            content->grabKeyboardFocus();
    }

    void activeWindowStatusChanged() override
    {
        juce::DocumentWindow::activeWindowStatusChanged();

        // The status changes on losing activation too; the shell is told of gaining it alone.
        if (isActiveWindow() && onActivated)
            onActivated();
    }

private:
    void recordState()
    {
        // A minimised window or one off the desktop has no place worth keeping, so the last good
        // text stays.
        if (displayLost() || ! isOnDesktop() || isMinimised())
            return;

        auto state = getWindowStateAsString();
        // The display may have gone while the state was read.
        if (! displayLost())
            liveState = std::move (state);
    }

    // Read by saveDeviceSettings in place of the window itself once the display is lost.
    juce::String liveState;
};

namespace
{

// The log's words for a permission status; 0 and unknown values share the default text.
juce::String micStatusName (int status)
{
    switch (status)
    {
        case 1: return utf8 ("아직 묻지 않음");
        case 2: return utf8 ("허용됨");
        case 3: return utf8 ("거부됨");
        case 4: return utf8 ("제한됨");
        default: return utf8 ("해당 없음");
    }
}

// The attribute in which JUCE's device manager keeps the chosen input channels as a string of
// bits. It has to match JUCE's spelling, or the stash and its return would miss the channels.
const juce::String inChannelsAttribute = "audioDeviceInChans";

/** The file the user started: the AppImage the program runs from (the executable itself lives
    in the image's mount, which goes when the program ends), else the executable. */
juce::File startedFile()
{
    if (const auto appImage = update::runningAppImage(); appImage != juce::File())
        return appImage;

    // Follows a symbolic link, so the recorded path names the real executable and not the link it
    // was started through.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getLinkedTarget();
}

/** The plug-in starts the program from the path recorded here. Replaced whole, never half
    written. */
void recordInstallPath()
{
    const auto self = startedFile();
    const auto record = core::userFolder().getChildFile ("install-path");

    // The file holds the path and a newline, which trim takes off before the comparison; an
    // unchanged path is not written again. A folder that cannot be made ends the attempt.
    if (record.loadFileAsString().trim() == self.getFullPathName() || core::makePrivateFolder (record.getParentDirectory()) != 0)
        return;
    // Said in the run log once it opens.
    if (const int err = core::atomicfile::replace (record, self.getFullPathName() + "\n"); err != 0)
        core::AppLog::write ("app", utf8 ("설치 경로를 기록하지 못함 (") + core::atomicfile::errorText (err) + utf8 ("): 플러그인이 앱을 찾지 못할 수 있음"));
}

/** Said once when the per-user folder takes no files: the program runs on with its defaults. */
juce::String unwritableFolderText()
{
    return utf8 ("설정 폴더에 쓸 수 없어요 (") + core::userFolder().getFullPathName()
         + utf8 ("). 기본 설정으로 실행하며, 바꾼 설정과 로그인과 기록은 저장되지 않아요.");
}

} // namespace

// The device callbacks log through logOrQueue because they can speak before the run log is open.
// The driver types are added here, so they are known before initialise opens a device.
StandaloneApp::StandaloneApp (core::InProcessServiceMaker fakeService)
    : fakeServiceMaker (std::move (fakeService)),
      deviceEvents ([this] (const juce::String& line) { logOrQueue (line); }),
      splitter (player, deviceEvents),
      deviceWatch (deviceManager, [this] (const juce::String& line) { logOrQueue (line); }, audiosetup::bridgeTypeName)
{
    audiosetup::addDriverTypes (deviceManager);
}

// Defined here, where MainWindow is a complete type, as the deletion of the window needs it.
StandaloneApp::~StandaloneApp() = default;

// The order matters throughout: the settings are read before the device opens, the device opens
// before the core and its log exist, and the editor is in the window before the window's place is
// restored. A start refused by the single-instance check returns with settings still null, which
// shutdown takes as its sign to do nothing.
void StandaloneApp::initialise (const juce::String&)
{
    // Collects what the check has to say, since the run log opens later.
    juce::StringArray instanceLines;

    if (! acquireSingleInstance ("ravu", [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->anotherInstanceStarted ({});
        }, instanceLines))
    {
        quit();
        return;
    }

    // The application is looked up when the signal arrives, so the callback holds no pointer to
    // it. The request takes the same path as the close button, and the editor can still refuse it.
    quitOnTerminationSignals ([] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
    recordInstallPath();
    const bool folderWritable = core::atomicfile::canWriteIn (core::userFolder());
    if (! folderWritable)
        std::cerr << unwritableFolderText().toStdString() << std::endl;

    const int micStatus = micPermissionStatus();
    // Denied (3) and restricted (4) open the device without input. A status of 1, not asked yet,
    // still opens with input, and so does 0.
    const bool inputAllowed = micStatus != 3 && micStatus != 4;

    settings = devicesettings::open();
    const auto unreadableText = devicesettings::setAsideUnreadable (*settings);
    // A marker left from the last start means that the program ended between creating and deleting
    // it, that is, around the opening of the device. It has to be looked for before this start
    // creates its own, or each start would seem to follow a failed one.
    const auto marker = devicesettings::startMarker (*settings);
    const auto recoveryText = marker.exists() ? devicesettings::recover (*settings) : juce::String();

    // JUCE hands this type to the next processor constructed, so it is set just before and put
    // back just after, and no later processor takes it by mistake.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    RavuProcessor::Setup setup;
    setup.makeConfig = [this] { return coreConfig(); };
    processor = std::make_unique<RavuProcessor> (std::move (setup));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (48000.0, 256);

    deviceEvents.startReporting (deviceManager, 500);

    core::makePrivateFolder (marker.getParentDirectory());
    // On disk before the device is touched: if a driver brings the process down, the next start
    // finds the marker and resets the device settings.
    marker.create();

    const auto openError = openAudioDevice (inputAllowed);
    lastMicStatus = micStatus;
    // The flow learns whether input was left out, which it needs to choose between a plain
    // reopening and one with input.
    micFlow.deviceOpened (micStatus, inputAllowed);

    editor.reset (processor->createEditorIfNeeded());
    // Sign-in starts once the editor listens to the core.
    if (auto* core = processor->getOrCreateCore())
        core->start();

    // Creating the core opened the run log: the crash handler is set again (a library may have
    // replaced it meanwhile) and says where its reports go.
    installCrashHandler();
    crashHandlerStatus (10);

    for (const auto& line : instanceLines)
        core::AppLog::write ("app", line);

    if (auto* hooks = dynamic_cast<engine::DesktopEditor*> (editor.get()))
    {
        hooks->deviceManager = [this] { return &deviceManager; };
        hooks->saveDeviceSettings = [this] { saveDeviceSettings(); };
    }

    core::AppLog::write ("audio", utf8 ("장치 설정 파일: ") + settings->getFile().getFullPathName());

    if (unreadableText.isNotEmpty())
        core::AppLog::write ("audio", unreadableText);

    if (recoveryText.isNotEmpty())
        core::AppLog::write ("audio", recoveryText);

    // Written out in the order they came, before logReady lets new lines go straight to the log.
    for (const auto& line : pendingLines)
        core::AppLog::write ("audio", line);

    pendingLines.clear();
    logReady = true;

    if (openError.isNotEmpty())
        core::AppLog::write ("audio", utf8 ("오디오 장치를 열지 못함: ") + openError);

    mainWindow = std::make_unique<MainWindow>();
    quitWhenDisplayLost();
    mainWindow->setUsingNativeTitleBar (false);
    mainWindow->setResizable (true, false);

    if (editor != nullptr)
    {
        mainWindow->setContentNonOwned (editor.get(), true);

        // The editor's limits are the content's; the window's take in its resize frame as well.
        if (auto* c = editor->getConstrainer())
        {
            // With a content minimum of 640 and borders of 4 on the left and right, the window's
            // minimum width becomes 648; without the addition the content could shrink to 632.
            const auto frame = mainWindow->getBorderThickness();
            const int across = frame.getLeftAndRight(), down = frame.getTopAndBottom();
            mainWindow->setResizeLimits (c->getMinimumWidth() + across, c->getMinimumHeight() + down,
                                         c->getMaximumWidth() + across, c->getMaximumHeight() + down);
        }
    }

    // Comes after the content is set, because the default place is worked out from the window's
    // size, and before the window shows, so it first appears where it belongs.
    restoreWindowState();
    mainWindow->setVisible (true);
    mainWindow->toFront (true);

    if (auto* hooks = dynamic_cast<engine::DesktopEditor*> (editor.get()); hooks != nullptr && RAVU_BUILD_NUMBER < 1)
    {
        juce::StringPairArray options;
        // "--screen=settings" gives the key "screen" with the value "settings"; "--screen" alone
        // gives the same key with an empty value. Arguments without the two dashes are passed
        // over.
        for (const auto& argument : getCommandLineParameterArray())
            if (argument.startsWith ("--"))
                options.set (argument.substring (2).upToFirstOccurrenceOf ("=", false, false), argument.fromFirstOccurrenceOf ("=", false, false));
        if (options.containsKey ("screen"))
            hooks->showScreenByName (options);
    }

    // The device opened and the window is up, so the next start need not reset the settings.
    marker.deleteFile();
    juce::Desktop::setScreenSaverEnabled (false);

    bridgeHost = std::make_unique<bridge::BridgeHost> (deviceManager, deviceSwitch, RAVU_BUILD_NUMBER, bridge::channelName());
    // Both callbacks are set before start, so no early change is missed. They test the processor
    // because shutdown destroys it while the bridge host still exists.
    bridgeHost->onVstModeChanged = [this] (bool active, const juce::String& hostText) {
        if (processor != nullptr)
            processor->getOrCreateCore()->setVstMode (active, hostText);
    };
    bridgeHost->sendChannels = [this] {
        auto* jam = processor != nullptr ? processor->getOrCreateCore()->jamSession() : nullptr;
        return jam != nullptr ? jam->pluginSendChannels() : 0;
    };
    bridgeHost->start();

    if (auto* hooks = dynamic_cast<engine::DesktopEditor*> (editor.get()))
        hooks->isBridgeConnected = [this] {
            return bridgeHost != nullptr && (bridgeHost->isVstMode() || bridgeHost->getEndpoint().isDawActive());
        };

    // Needs the core for its listener and the window for its activation callback, so it waits
    // until both exist.
    attachMicListener();

    if (! folderWritable)
    {
        // The earlier message went to the console before the log was open; this one reaches the
        // log and the user. The box is asynchronous and does not hold up the rest of the start.
        core::AppLog::write ("app", unwritableFolderText());
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (utf8 ("설정을 저장할 수 없어요"))
                                          .withMessage (unwritableFolderText())
                                          .withButton (utf8 ("확인")),
                                      nullptr);
    }

    if (recoveryText.isNotEmpty())
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (utf8 ("오디오 장치 설정을 되돌렸어요"))
                                          .withMessage (utf8 ("지난번에 오디오 장치를 여는 중에 앱이 꺼졌어요. 같은 일이 되풀이되지 않게 "
                                                              "장치 설정을 처음 상태로 되돌렸어요. 설정 › 오디오에서 장치를 다시 골라 주세요."))
                                          .withButton (utf8 ("확인")),
                                      nullptr);
}

// Takes the program apart in an order where nothing still in use is destroyed: outside requests
// stop first, then the settings are saved, then the window, the audio path and the processor go.
void StandaloneApp::shutdown()
{
    if (settings == nullptr)
        return; // the start ended at the single-instance check: nothing was created

    stopSingleInstanceListener();
    stopQuitSignals();
    deviceEvents.stopReporting();
    // Reads both the device state and the window's place, so it has to run before either is taken
    // down.
    saveDeviceSettings();
    hideWindow();
    // The listener is registered with the core's store, so it is removed while the processor that
    // holds the core is still alive.
    detachMicListener();

    recordShutdownStep (utf8 ("내용 뗌"));
    // The window only borrows the editor, so it lets go of it before the editor is deleted.
    mainWindow->clearContentComponent();

    if (editor != nullptr)
    {
        recordShutdownStep (utf8 ("에디터·자체 창 틀 뗌"));
        // The processor keeps a pointer to its active editor; JUCE requires it to be told before
        // that editor is destroyed.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    recordShutdownStep (utf8 ("창 없앰"));
    core::AppLog::write ("window", utf8 ("끄는 순서: ") + shutdownSteps.joinIntoString (utf8 (" → ")));
    mainWindow.reset();

    // Clears the error callback before the watch stops, so a late device error cannot arm it
    // again. The splitter then leaves the device and the player drops the processor, after which
    // the audio thread no longer reaches the processor and it can be destroyed.
    deviceEvents.onDeviceError = nullptr;
    deviceWatch.stop();
    deviceManager.removeAudioCallback (&splitter);
    player.setProcessor (nullptr);

    processor.reset();
    deviceManager.closeAudioDevice();
    bridgeHost.reset();
    // From here on settings is null, and a further saveDeviceSettings or shutdown returns at once.
    settings.reset();

    // All is saved and the log is closed; what remains of the framework's teardown needs the
    // display and would fault without it.
    if (displayLost())
        std::_Exit (0);
}

// A request can arrive before the window is made or after it is gone, and is then dropped. A
// minimised window is brought back first, since raising alone might not show it.
void StandaloneApp::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow == nullptr)
        return;

    logOrQueue (utf8 ("다른 실행이 창을 앞으로 불러옴"));
    mainWindow->setMinimised (false);
    mainWindow->toFront (true);
}

// The close button and the termination signals end up here. An editor that is a DesktopEditor may
// refuse by returning false; with another editor, or none yet, the program quits without a
// question.
void StandaloneApp::systemRequestedQuit()
{
    if (auto* hooks = dynamic_cast<engine::DesktopEditor*> (editor.get()); hooks != nullptr && ! hooks->quitRequested())
        return;

    quit();
}

// The processor fetches this through makeConfig, but the lambdas run later and look at the members
// then. The bridge status is therefore an empty value until the bridge host has been made.
core::CoreConfig StandaloneApp::coreConfig()
{
    auto config = RavuProcessor::programConfig (false);
    config.inProcessServiceMaker = fakeServiceMaker;
    // The processor goes before the bridge host and the device manager, so these stay valid.
    // A showcase's capture owns the picture: nothing may open or reopen a sound device meanwhile.
    if (! config.editorOptions.containsKey ("showcase"))
        config.programServices.deviceManager = [this] { return &deviceManager; };
    config.programServices.bridgeStatus = [this] { return bridgeHost != nullptr ? bridgeHost->statusVar() : juce::var(); };
    config.programServices.openMicSettings = [this] { openMicSettings(); };
    return config;
}

void StandaloneApp::openMicSettings()
{
    core::AppLog::write ("audio", utf8 ("마이크 권한: 시스템 설정을 엶"));
    if (micFakeEvents.systemSettingsOpened)
        micFakeEvents.systemSettingsOpened();
}

// Keeps early lines in memory until initialise has written them out and set logReady, so that
// their order survives. All of them go under the "audio" heading, whatever their subject.
void StandaloneApp::logOrQueue (const juce::String& line)
{
    if (logReady)
        core::AppLog::write ("audio", line);
    else
        pendingLines.add (line);
}

// Asks for a native window behind the JUCE one, so a component that merely counts itself as
// showing is not reported as visible.
bool StandaloneApp::windowVisible() const
{
    auto* peer = mainWindow != nullptr ? mainWindow->getPeer() : nullptr;
    return peer != nullptr && peer->getNativeHandle() != nullptr && mainWindow->isShowing();
}

// Starts the list of steps afresh and notes what it found: no native window, a visible one that it
// hides, or one hidden already. The later steps are added by recordShutdownStep and logged as one
// line.
void StandaloneApp::hideWindow()
{
    shutdownSteps.clear();
    auto* peer = mainWindow != nullptr ? mainWindow->getPeer() : nullptr;

    if (peer == nullptr || peer->getNativeHandle() == nullptr)
    {
        shutdownSteps.add (utf8 ("창 없음"));
    }
    else if (mainWindow->isShowing())
    {
        mainWindow->setVisible (false);
        shutdownSteps.add (utf8 ("창 숨김"));
    }
    else
    {
        shutdownSteps.add (utf8 ("창이 이미 숨어 있음"));
    }
}

// Notes whether the window could still be seen at that step: after a successful hiding, the
// content step reads "내용 뗌 (창 보임 0)". A 1 would mean that the user could watch the window come
// apart.
void StandaloneApp::recordShutdownStep (const juce::String& text)
{
    shutdownSteps.add (text + utf8 (" (창 보임 ") + (windowVisible() ? "1" : "0") + ")");
}

void StandaloneApp::MicListener::storeChanged (core::AppStore::Change change)
{
    // VST mode decides whether input comes from elsewhere, so a change can alter what the
    // permission flow wants; other changes of the store do not matter here.
    if (change == core::AppStore::vstMode)
        app.checkMicPermission (utf8 ("VST 모드 바뀜"));
}

void StandaloneApp::attachMicListener()
{
    micListener = std::make_unique<MicListener> (*this);
    processor->getOrCreateCore()->appStore().addListener (micListener.get());
    // The first check runs now, without waiting for the window to be activated.
    checkMicPermission (utf8 ("켤 때"));
    mainWindow->onActivated = [this] { checkMicPermission (utf8 ("앱이 앞으로")); };
}

void StandaloneApp::detachMicListener()
{
    // Ends the token first: an answer to a prompt still open finds it dead and does not touch this
    // object, and checkMicPermission returns early from now on.
    micLiveness.end();

    if (mainWindow != nullptr)
        mainWindow->onActivated = nullptr;

    // The store holds a plain pointer to the listener, so it has to forget it before the reset
    // below destroys it.
    if (micListener != nullptr && processor != nullptr)
        processor->getOrCreateCore()->appStore().removeListener (micListener.get());

    micListener.reset();
}

// Compares the present status with the last one, lets micFlow choose an action, tells the store,
// and then carries the action out. It can run as often as needed: the flow keeps track of what was
// done before. Without a processor, or after detachMicListener, it does nothing.
void StandaloneApp::checkMicPermission (const juce::String& reason)
{
    if (processor == nullptr || ! micLiveness.token().alive())
        return;

    auto& core = *processor->getOrCreateCore();
    const int previous = lastMicStatus;
    const int status = micFaked ? fakedMicStatus : micPermissionStatus();
    // Stored before any action runs, so a check that follows from the action compares against this
    // status and not an older one.
    lastMicStatus = status;
    const bool inputFromElsewhere = core.configuration().isPlugin || core.appStore().state().vstMode;
    const auto action = micFlow.next (status, inputFromElsewhere);

    // The first status other than 0 is logged even when unchanged, because initialise has already
    // put it in lastMicStatus. Later a line needs a change: from 1 to 2 after a prompt it reads
    // "아직 묻지 않음 → 허용됨 (허용 창 답)". Status 0 is not logged.
    if (status != 0 && (status != previous || ! permissionLogged))
    {
        auto line = utf8 ("마이크 권한: ");

        if (permissionLogged)
            line << micStatusName (previous) << utf8 (" → ");

        line << micStatusName (status) << " (" << reason << (micFaked ? utf8 (", 흉내") : juce::String()) << ")";
        logOrQueue (line);
        permissionLogged = true;
    }

    // The store has the new status before a prompt or a reopened device can follow from it.
    core.appStore().setMicPermission (status);

    using Action = MicPermissionFlow::Action;
    switch (action)
    {
        case Action::ask:
        {
            logOrQueue (utf8 ("마이크 권한: 허용 창을 띄움"));
            // The answer itself is ignored; the status is read again, so the same path handles a
            // prompt and a change made in the system's settings. The token is copied in because
            // the answer may come after the listener was detached.
            auto answered = [this, token = micLiveness.token()] (bool) {
                if (token.alive())
                    checkMicPermission (utf8 ("허용 창 답"));
            };
            if (! micFaked)
            {
                requestMicPermission (std::move (answered));
                break;
            }
            // The faked prompt answers at once, after this check has finished.
            if (micFakeEvents.prompted)
                micFakeEvents.prompted();
            // 2 stands for allowed and 3 for denied, as in micStatusName, so the check that
            // follows sees the change a real answer would bring.
            fakedMicStatus = fakeAllowsWhenAsked ? 2 : 3;
            juce::MessageManager::callAsync ([answered] { answered (true); });
            break;
        }
        case Action::reopen: reopenAudioForMic (false); break;
        case Action::reopenWithInput: reopenAudioForMic (true); break;
        case Action::none: break;
    }
}

// From here on the checks use the given status instead of the system's. The flow may ask again,
// and the check is logged as if the program had just started.
void StandaloneApp::fakeMicPermission (int status, bool allowWhenAsked)
{
    micFaked = true;
    fakedMicStatus = status;
    fakeAllowsWhenAsked = allowWhenAsked;
    micFlow.restartAsking();
    checkMicPermission (utf8 ("켤 때"));
}

// Imitates a return from the system's settings: unlike fakeMicPermission it leaves the flow's
// memory of having asked as it is.
void StandaloneApp::returnWithMicStatus (int status)
{
    micFaked = true;
    fakedMicStatus = status;
    checkMicPermission (utf8 ("앱이 앞으로"));
}

// Opens the saved device, or a default without one, and returns the error text, empty on success.
// When input is not allowed, the saved input channels are taken out of the request and kept in
// stashedInputChannels. With "11" saved, the device opens without input, and saveDeviceSettings
// later writes "11" back, so the user's choice outlives a run without permission.
juce::String StandaloneApp::openAudioDevice (bool inputAllowed)
{
    auto stored = settings->getXmlValue (audiosetup::savedSetupKey);
    stashedInputChannels.clear();

    if (! inputAllowed && stored != nullptr)
    {
        stashedInputChannels = stored->getStringAttribute (inChannelsAttribute);
        stored->removeAttribute (inChannelsAttribute);
    }

    auto result = audiosetup::restoreDeviceSetup (
        deviceManager, inputAllowed ? 2 : 0, 2, stored.get(),
        [this] { deviceManager.setCurrentAudioDeviceType (audiosetup::defaultDriver (deviceManager), false); },
        utf8 ("켤 때"), audiosetup::bridgeTypeName);

    // Removed from the file at once, so the next start does not try the same setup even if this
    // run ends early.
    if (result.droppedSaved)
    {
        settings->removeValue (audiosetup::savedSetupKey);
        settings->saveIfNeeded();
    }

    for (const auto& line : audiosetup::describeDeviceList (deviceManager))
        logOrQueue (line);

    for (const auto& line : result.lines)
        logOrQueue (line);

    // The player has its processor before the splitter joins the device, so the first block of
    // audio already finds it. The watch starts once the opening is over, and device errors arm its
    // stall check from then on.
    player.setProcessor (processor.get());
    deviceManager.addAudioCallback (&splitter);
    deviceWatch.start();
    deviceEvents.onDeviceError = [this] { deviceWatch.armStallCheck(); };
    return result.error;
}

// Either opens the device anew with the input that was left out at the start, or closes and
// reopens it with an unchanged setup.
void StandaloneApp::reopenAudioForMic (bool withInput)
{
    if (micFakeEvents.reopened)
        micFakeEvents.reopened();

    if (withInput)
    {
        logOrQueue (utf8 ("마이크 권한: 입력 없이 열었던 오디오 장치를 입력과 함께 다시 엶"));
        auto state = deviceManager.createStateXml();

        // Null when no device was ever chosen explicitly; the restore then has no saved setup to
        // follow.
        if (state != nullptr)
        {
            // The stash fills a gap only: input channels already in the present state are newer
            // and win.
            if (stashedInputChannels.isNotEmpty() && ! state->hasAttribute (inChannelsAttribute))
                state->setAttribute (inChannelsAttribute, stashedInputChannels);

            audiosetup::saveBufferSize (deviceManager, *state);
        }

        const auto result = audiosetup::restoreDeviceSetup (deviceManager, 2, 2, state.get(), {},
                                                            utf8 ("마이크 권한: 입력과 함께 다시 엶"), audiosetup::bridgeTypeName);

        for (const auto& line : result.lines)
            logOrQueue (line);

        if (result.error.isNotEmpty())
            logOrQueue (utf8 ("오디오 장치를 열지 못함: ") + result.error);

        // The input is part of the request now, so a later save must not bring the old channels
        // back.
        stashedInputChannels.clear();
        return;
    }

    logOrQueue (utf8 ("마이크 권한: 오디오 장치를 다시 엶 (입력이 들어오게)"));

    // With no device open there is nothing to reopen. The description is taken before the closing,
    // so the log line can compare the setup before and after.
    if (deviceManager.getCurrentAudioDevice() != nullptr)
    {
        const auto before = audiosetup::describeSetup (deviceManager.getAudioDeviceSetup());
        deviceManager.closeAudioDevice();
        deviceManager.restartLastAudioDevice();
        logOrQueue (audiosetup::describeChange (deviceManager, utf8 ("마이크 권한: 같은 설정으로 다시 엶"), before, {}));
    }
}

// Called by the editor's hook and by shutdown. A null device state leaves the stored one as it
// was, and a minimised window leaves the stored place as it was.
void StandaloneApp::saveDeviceSettings()
{
    if (settings == nullptr)
        return;

    auto state = deviceWatch.stateToSave();

    // While input is left out, the present state has no input channels. Saving it as it is would
    // lose the user's choice, so the stash goes back in.
    if (state != nullptr && micFlow.inputIsLeftOut() && stashedInputChannels.isNotEmpty()
        && ! state->hasAttribute (inChannelsAttribute))
        state->setAttribute (inChannelsAttribute, stashedInputChannels);

    if (state != nullptr)
        settings->setValue (audiosetup::savedSetupKey, state.get());

    if (mainWindow != nullptr && displayLost())
    {
        // The window's own answer is no longer true without the display, so the last text recorded
        // while it lived is saved, if there is one.
        if (mainWindow->lastLiveState().isNotEmpty())
            settings->setValue (devicesettings::windowStateKey, mainWindow->lastLiveState());
    }
    else if (mainWindow != nullptr && mainWindow->isOnDesktop() && ! mainWindow->isMinimised())
    {
        settings->setValue (devicesettings::windowStateKey, mainWindow->getWindowStateAsString());
    }

    settings->saveIfNeeded();
}

// For "fs 100 80 1200 800" the place "100 80 1200 800" is applied first and moved onto the screens
// if need be; then "fs" and the resulting bounds maximise the window. Empty or unreadable text
// makes the restore fail, and the window gets its default place.
void StandaloneApp::restoreWindowState()
{
    // The framework takes a window's normal place only while it shows, so a maximised state
    // applied now would leave the window to come back from maximised to where it was before:
    // the place is applied first, and the window maximised from there.
    juce::StringArray state;
    state.addTokens (settings->getValue (devicesettings::windowStateKey), false);
    state.removeEmptyStrings();
    const bool maximised = state[0].startsWithIgnoreCase ("fs");
    if (maximised)
        state.remove (0);

    const bool restored = mainWindow->restoreWindowStateFromString (state.joinIntoString (" "));

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* primary = displays.getPrimaryDisplay();

    // Without a primary display there is no area to fit the window to, so the place stays as
    // restored.
    if (primary == nullptr)
        return;

    // Stays zero when the native window is missing or does not know its frame size yet.
    juce::BorderSize<int> frame;

    if (auto* peer = mainWindow->getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    const auto* constrainer = mainWindow->getConstrainer();
    const int minWidth = constrainer != nullptr ? constrainer->getMinimumWidth() : 0;
    const int minHeight = constrainer != nullptr ? constrainer->getMinimumHeight() : 0;

    if (! restored)
    {
        mainWindow->setBounds (defaultWindowBounds (mainWindow->getWidth(), mainWindow->getHeight(), primary->userArea, frame,
                                                    minWidth, minHeight));
        return;
    }

    // A place kept from a screen that has since gone, or a size larger than the screens now,
    // would leave the window's buttons and the audio dock out of reach.
    juce::Array<juce::Rectangle<int>> areas { primary->userArea };
    // The primary area is in the list already and comes first; comparing addresses keeps it from
    // being added twice.
    for (const auto& d : displays.displays)
        if (&d != primary)
            areas.add (d.userArea);

    mainWindow->setBounds (onScreenWindowBounds (mainWindow->getBounds(), areas, frame, minWidth, minHeight));

    if (maximised)
        mainWindow->restoreWindowStateFromString ("fs " + mainWindow->getBounds().toString());
}

} // namespace ravu::shell
