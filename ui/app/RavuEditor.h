#pragma once

#include "core/model/UserPrefs.h"
#include "engine/app/RavuProcessor.h"
#include "engine/app/DesktopEditor.h"
#include "ui/app/AppRoot.h"
#include "ui/app/CorePhotoSource.h"
#include "ui/screens/OnboardingScreen.h"
#include "ui/toolkit/DelayedCalls.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/HoverTooltips.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/UpdateHooks.h"
#include "ui/toolkit/WindowChromeView.h"
#include "ui/window/QueuedEventWake.h"
#include "ui/window/WinFrame.h"
#include "update/RavuUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace ravu
{

/** The one component that hosts the whole interface, as the processor's editor: the onboarding
    screen on every sign-in step and the signed-in root on the home step, the settings dialog and
    its shortcut, the update schedule and install rule, and in the desktop program the frameless
    window's caption strip and buttons. Message thread only; every delayed or posted call holds
    the editor weakly. */
class RavuEditor : public juce::AudioProcessorEditor,
                   public engine::DesktopEditor,
                   public core::AuthController::Listener,
                   public core::AppStore::Listener,
                   private juce::Timer
{
public:
    /** Makes the settings dialog, once one is linked in (page as the dialog numbers them). */
    using SettingsMaker = std::function<std::unique_ptr<juce::Component> (core::RavuCore&, ui::SettingsUpdateHooks&&, int page,
                                                                          std::function<void()> close)>;
    static SettingsMaker& settingsMaker();
    /** Development builds: makes the self-test run for the keyword; it calls finished with its
        failure count. Filled by the program when the self-test is linked in. */
    using SelfTestMaker = std::function<std::unique_ptr<juce::Timer> (RavuEditor&, const juce::String& keyword,
                                                                      std::function<void (int failures)> finished)>;
    static SelfTestMaker& selfTestMaker();
    /** Development builds: makes the running showcase for the developer options; it calls
        finished with its exit code. Filled by the program when the showcase is linked in. */
    using ShowcaseMaker = std::function<std::unique_ptr<juce::Timer> (RavuEditor&, const juce::StringPairArray& options,
                                                                      std::function<void (int code)> finished)>;
    static ShowcaseMaker& showcaseMaker();
    /** Development builds: makes the developer screen of the name ("widgets" or "dev-jam"), or
        null. Filled by the program when the developer screens are linked in. */
    using DevScreenMaker = std::function<std::unique_ptr<juce::Component> (RavuEditor&, const juce::String& name)>;
    static DevScreenMaker& devScreenMaker();
    /** Development builds: what the editor keeps of the development world while it lives (the
        room's demo members), or null. Filled by the program when the developer screens are linked in. */
    using DevWorldMaker = std::function<std::shared_ptr<void> (RavuEditor&)>;
    static DevWorldMaker& devWorldMaker();
    /** What a developer command leaves running (its delayed steps); the editor owns it. */
    struct DevCommandRun
    {
        virtual ~DevCommandRun() = default;
    };
    /** Development builds: runs the developer command of the options on the signed-in root.
        Filled by the program when the developer commands are linked in. */
    using DevCommandMaker = std::function<std::unique_ptr<DevCommandRun> (RavuEditor&)>;
    static DevCommandMaker& devCommandMaker();

    /** What a key does, first match wins. */
    enum class KeyRoute
    {
        toggleSettings,
        toTextField,
        closeSettings,
        toAppRoot,
        notConsumed
    };

    struct KeyState
    {
        bool ctrl = false, comma = false, escape = false;
        bool textFieldFocused = false, dialogOpen = false, hasAppRoot = false;
    };

    static KeyRoute routeKey (const KeyState& state);
    /** The home screen's update state for the updater's: a program that cannot install from where
        it runs shows its failure at once, with the download page and no update to press. */
    static ui::HomeScreen::UpdateHooks::State homeUpdateState (RavuUpdater::State state, bool downloadAttempted,
                                                               int blockReason, bool installHeldBack);
    /** Whether the program checks for and offers new builds: only the desktop application of a
        numbered build; a development build (build 0) has no manifest of its own to follow. */
    static bool updatesItself (bool desktopApplication, int32_t build);
    /** The editor's first size from the stored bounds (empty: none yet). */
    static juce::Rectangle<int> initialSize (juce::Rectangle<int> stored, bool isPlugin);
    static constexpr int captionStrip = 52;

    explicit RavuEditor (RavuProcessor& processor);
    ~RavuEditor() override;

    void showScreenForStep();
    void showAppRoot();
    void openSettings (int page);
    /** Development builds: applies the developer options and runs the developer command once
        the signed-in root exists. */
    void applyDevCommand();
    /** Builds and starts the UI self-test of the "uitest" option; ends the run without one. */
    void startSelfTest();
    /** Builds and starts the showcase of the developer options; ends the run without one. */
    void startShowcase();
    /** Ends a developer run: posts setting the program's return value, then a quit request. */
    static void quitWith (int code);
    juce::Timer* selfTest() const { return uiSelfTest.get(); }
    void closeSettings();
    ui::SettingsUpdateHooks makeUpdateHooks();
    void startUpdateCheck();
    void applyUpdate();
    void installUpdateNow();

    bool quitRequested() override;
    void showScreenByName (const juce::StringPairArray& options) override;

    winframe::Region hitTestCaption (int x, int y);
    /** How often the window's peer was made to read its frame size again after it fell out of
        step with the frameless frame: never here, where that frame has no insets. */
    int frameReReadCount() const { return 0; }
    int captionHeight() const;
    void refreshWindowChrome();

    ui::OnboardingScreen* onboardingScreen() const { return onboarding.get(); }
    ui::AppRoot* appRootView() const { return appRoot.get(); }
    core::RavuCore& getCore() const { return *core; }
    juce::Component* settingsDialog() const { return settingsModal.get(); }
    /** The developer screen shown over everything else, or null. */
    juce::Component* developerScreen() const { return devScreen.get(); }
    ui::WindowChromeView* chrome() const { return chromeView.get(); }

    void authStepChanged (core::AuthController::Step) override;
    void storeChanged (core::AppStore::Change) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void childrenChanged() override;

private:
    struct RevealTimer : juce::Timer
    {
        std::function<void()> tick;
        ~RevealTimer() override { stopTimer(); }
        void timerCallback() override
        {
            if (tick)
                tick();
        }
    };

    void timerCallback() override;
    juce::Component* window() const;
    void setUpWindowFrame();
    void updateChromeView();
    void updateCaptionButtonState();
    void checkCaptionReveal();
    void createOnboarding();
    /** Makes the named developer screen the shown one in place of any earlier one. */
    bool showDevScreen (const juce::String& name);
    ui::HomeScreen::UpdateHooks makeHomeHooks();

    RavuProcessor& processor;
    core::RavuCore* core = nullptr;
    juce::SharedResourcePointer<ui::theme::Fonts> fonts;
    std::unique_ptr<ui::CorePhotoSource> photos;
    std::unique_ptr<core::UserPrefs> prefs;
    std::unique_ptr<RavuUpdater> updater;
    bool isPlugin = false;
    bool updates = false;
    std::unique_ptr<ui::WindowChromeView> chromeView;
    RevealTimer revealTimer;
    bool frameSetUp = false, winFrameInstalled = false, simulateMacChrome = false, forceWindowsChrome = false;
    bool captionRevealed = false;
    ui::HoverTooltips tooltips { *this, 500, 1500 };
    winframe::QueuedEventWake queueWake { *this };
    std::unique_ptr<juce::Component> settingsModal;
    ui::DelayedCalls delayedCalls;
    ui::LookAndFeel lookAndFeel;
    std::unique_ptr<ui::OnboardingScreen> onboarding;
    std::unique_ptr<ui::AppRoot> appRoot;
    bool latestBuildCheckScheduled = false, updateDeferred = false, previewMode = false;
    bool devCommandScheduled = false;
    std::unique_ptr<juce::Timer> uiSelfTest, showcase;
    std::unique_ptr<juce::Component> devScreen;
    std::shared_ptr<void> devWorld;
    std::unique_ptr<DevCommandRun> devCommand;
    int64_t lastUpdateCheckMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavuEditor)
};

} // namespace ravu
