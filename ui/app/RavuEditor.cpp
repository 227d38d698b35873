/*
 * Runs the main window of the desktop program and of the plug-in: it picks the full-size screen to
 * show and ties settings, updater and window frame to it. The sign-in step drives that choice;
 * showScreenForStep() shows onboarding for every step but home, where the app root or a
 * development screen replaces it. The update hooks are lambdas that hold this editor and read the
 * updater, so the screens using them must be destroyed before the updater. The window frame is
 * installed once, and its hit tests and caption buttons then work through the chrome view, which
 * childrenChanged() keeps on top.
 */
#include "ui/app/RavuEditor.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Avatars.h"
#include "ui/toolkit/ModalBase.h"
#include "ui/toolkit/DevOptions.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/WinCaptionButtons.h"

namespace ravu
{

using core::text::utf8;
using Step = core::AuthController::Step;

namespace
{
// The timer ticks every minute, but a tick starts a check only when checkIntervalMs has passed
// since the last one. The comparison uses clock time, so a computer that slept past the limit
// checks soon after waking.
constexpr int updatePollMs = 60000;
constexpr int64_t checkIntervalMs = 6 * 60 * 60 * 1000;

/** The onboarding steps a preview can show by name. */
int stepForName (const juce::String& name)
{
    // Step::home is not listed because it is not an onboarding step; such a name gives -1 like any
    // unknown one.
    static const std::pair<const char*, Step> names[] = { { "login", Step::login },       { "signup", Step::signup },     { "verify", Step::verifyEmail },
                                                          { "nickname", Step::nickname }, { "part", Step::part },         { "discord", Step::discord },
                                                          { "done", Step::done },         { "outdated", Step::forcedUpdate }, { "replaced", Step::replaced },
                                                          { "terms", Step::terms },       { "suspended", Step::suspended } };
    for (const auto& [n, step] : names)
        if (name == n)
            return (int) step;
    return -1;
}
} // namespace

RavuEditor::DevWorldMaker& RavuEditor::devWorldMaker()
{
    // A static inside a function exists from the first call, so another source file can fill it
    // during start-up in any order. It stays empty until then, and callers test it before use.
    static DevWorldMaker maker;
    return maker;
}

RavuEditor::SettingsMaker& RavuEditor::settingsMaker()
{
    // Unlike the other makers this one starts filled; assigning to the returned reference replaces
    // the dialog for the whole program.
    static SettingsMaker maker = [] (core::RavuCore& c, ui::SettingsUpdateHooks&& hooks, int page, std::function<void()> close) {
        auto modal = std::make_unique<ui::SettingsModal> (c, std::move (hooks), page);
        modal->onClose = std::move (close);
        modal->openMicSettings = c.programServices().openMicSettings;
        return std::unique_ptr<juce::Component> (std::move (modal));
    };
    return maker;
}

RavuEditor::KeyRoute RavuEditor::routeKey (const KeyState& k)
{
    // The order of these tests is the rule. Ctrl+comma comes first, so it works from a text field
    // and closes an open dialog as well.
    if (k.ctrl && k.comma)
        return KeyRoute::toggleSettings;
    // A focused field keeps its keys, Escape included; combinations with Ctrl go on to the tests
    // below.
    if (k.textFieldFocused && ! k.ctrl)
        return KeyRoute::toTextField;
    // With the dialog open no key reaches the app root, so its shortcuts cannot act underneath.
    if (k.dialogOpen)
        return k.escape ? KeyRoute::closeSettings : KeyRoute::notConsumed;
    return k.hasAppRoot ? KeyRoute::toAppRoot : KeyRoute::notConsumed;
}

juce::Rectangle<int> RavuEditor::initialSize (juce::Rectangle<int> stored, bool plugin)
{
    const int defaultW = plugin ? 900 : 1280, defaultH = plugin ? 600 : 800;
    const int minW = plugin ? 900 : 1024, minH = plugin ? 600 : 680;
    // Each side is judged on its own: a stored 1100 x 600 becomes 1100 x 800 in the desktop
    // program. An empty rectangle gives the default size.
    return { stored.getWidth() >= minW ? stored.getWidth() : defaultW, stored.getHeight() >= minH ? stored.getHeight() : defaultH };
}

RavuEditor::RavuEditor (RavuProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    // Whether the updater is available also tells the desktop program from the plug-in.
    isPlugin = ! RavuUpdater::isAvailable();
    updates = updatesItself (RavuUpdater::isAvailable(), RavuUpdater::buildNumber());
    core = processor.getOrCreateCore();
    // Empty in a release build and in the plug-in: the processor fills them only for a development program.
    ui::devOptions() = ui::makeDevOptions (core->configuration().editorOptions);
    simulateMacChrome = ui::devOptions().simulateMacChrome;
    forceWindowsChrome = ui::devOptions().forceWindowsChrome;
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    prefs = std::make_unique<core::UserPrefs>();
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // Hears presses on all nested children, which mouseDown() needs to take the focus back.
    addMouseListener (this, true);

    // Read before setSize(), because resized() overwrites the processor's editorBounds.
    const auto size = initialSize (processor.editorBounds, isPlugin);
    setResizable (true, isPlugin);
    setResizeLimits (isPlugin ? 900 : 1024, isPlugin ? 600 : 680, isPlugin ? 4000 : 10000, isPlugin ? 4000 : 10000);
    setSize (size.getWidth(), size.getHeight());

    updater = std::make_unique<RavuUpdater>();
    // A finished download installs itself without another question, unless installUpdateNow()
    // holds it back.
    updater->onReady = [this] { installUpdateNow(); };
    if (auto* cache = core->photoCache())
    {
        photos = std::make_unique<ui::CorePhotoSource> (*cache);
        ui::avatars::bindPhotoCache (photos.get());
    }
    // Listening begins before start(), so no step change is missed, and after the updater exists,
    // because authStepChanged() uses it.
    if (auto* auth = core->authController())
        auth->addListener (this);
    core->appStore().addListener (this);
    core->start();
    if (devWorldMaker())
        devWorld = devWorldMaker() (*this);
    // Shows the step reached so far; later ones arrive through authStepChanged().
    showScreenForStep();

    if (updates)
    {
        delayedCalls.after (3000, [this] { startUpdateCheck(); });
        startTimer (updatePollMs);
    }
}

RavuEditor::~RavuEditor()
{
    getProperties().set ("ravuNoCloseAnimation", true);
    stopTimer();
    if (winFrameInstalled)
        winframe::uninstall();
    // No callback may arrive while the members below are being destroyed.
    core->appStore().removeListener (this);
    if (auto* auth = core->authController())
        auth->removeListener (this);
    // The avatars hold a plain pointer to the photo source, so it is taken away before the source
    // is deleted.
    ui::avatars::bindPhotoCache (nullptr);
    photos.reset();
    // Development runs were given this editor and go before the screens; the screens in turn go
    // before the updater that their hooks read.
    devCommand.reset();
    uiSelfTest.reset();
    showcase.reset();
    devScreen.reset();
    devWorld.reset();
    appRoot.reset();
    onboarding.reset();
    settingsModal.reset();
    updater.reset();
    prefs.reset();
    // The default is a global pointer to a member of this editor and must not outlive it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The tick function holds this editor and uses the chrome view deleted next.
    revealTimer.tick = nullptr;
    chromeView.reset();
}

//==============================================================================
void RavuEditor::createOnboarding()
{
    onboarding = std::make_unique<ui::OnboardingScreen> (*core, makeUpdateHooks());
    onboarding->setLookAndFeel (&lookAndFeel);
    onboarding->setCaptionHeight (captionHeight());
    onboarding->nativeWindow = [this]() -> void* {
        auto* w = window();
        // Null without a caption strip or before the window has a native peer.
        return captionHeight() > 0 && w != nullptr && w->getPeer() != nullptr ? w->getPeer()->getNativeHandle() : nullptr;
    };
    addAndMakeVisible (*onboarding);
    onboarding->setBounds (getLocalBounds());
}

void RavuEditor::showScreenForStep()
{
    auto* auth = core->authController();
    // Without an auth controller the step counts as loading, which leads to onboarding.
    const auto step = auth != nullptr ? auth->getStep() : Step::loading;
    if (step != Step::home)
    {
        // Leaving home, for example by signing out, deletes the signed-in screens instead of
        // hiding them.
        appRoot.reset();
        settingsModal.reset();
        devScreen.reset();
        if (onboarding == nullptr)
            createOnboarding();
        onboarding->toFront (true);
        // The screen just raised may cover the caption buttons; this puts them back on top.
        childrenChanged();
        // A self-test on a start that lands on the sign-in form (the sign-up group) runs from there.
        if (step == Step::login && ui::devOptions().devCommand == "uitest" && ! devCommandScheduled)
        {
            // This method runs on every step change, so the flag keeps the test from being
            // scheduled twice.
            devCommandScheduled = true;
            delayedCalls.after (500, [this] { startSelfTest(); });
        }
        return;
    }
    // The option alone is not enough: without a jam session the normal app root is shown.
    const bool devJam = ui::devOptions().devJam && core->jamSession() != nullptr;
    if (ui::devOptions().devJam && ! devJam)
        core::AppLog::write ("dev", utf8 ("개발용 합주 화면을 열 합주 세션이 없음"));
    // Copies the account's name and part into the local preferences. A value the account lacks
    // leaves the stored one alone.
    if (const auto& me = core->appStore().state().me)
    {
        if (me->nickname.has_value())
            prefs->setNickname (*me->nickname);
        if (me->part.has_value())
            prefs->setPart (*me->part);
        prefs->setOnboardingDone (isPlugin, true);
        prefs->save();
    }
    onboarding.reset();
    // An existing development screen is kept. If none can be made, control falls through to the
    // app root.
    if (devJam && (devScreen != nullptr || showDevScreen ("dev-jam")))
        return;
    if (devJam)
        core::AppLog::write ("dev", utf8 ("개발용 합주 화면은 이 빌드에 없음"));
    showAppRoot();
}

bool RavuEditor::showDevScreen (const juce::String& name)
{
    // The old screen goes first, so after a false result no development screen is left.
    devScreen.reset();
    if (devScreenMaker())
        devScreen = devScreenMaker() (*this, name);
    if (devScreen == nullptr)
        return false;
    addAndMakeVisible (*devScreen);
    devScreen->setBounds (getLocalBounds());
    devScreen->toFront (false);
    childrenChanged();
    return true;
}

ui::HomeScreen::UpdateHooks RavuEditor::makeHomeHooks()
{
    ui::HomeScreen::UpdateHooks h;
    // Hooks without functions are what a screen gets when this build does not update itself.
    if (! updates)
        return h;
    h.state = [this] {
        return homeUpdateState (updater->state(), updater->downloadAttempted.load(), updater->blockReason.load(), updateDeferred);
    };
    h.progress = [this] { return updater->progress.load(); };
    h.latestBuild = [this] { return (int) updater->latestBuild.load(); };
    h.needsRelocation = [this] { return updater->blockReason.load() == 1; };
    h.proceed = [this] { applyUpdate(); };
    h.dawPluginActive = [this] { return isBridgeConnected && isBridgeConnected(); };
    return h;
}

ui::HomeScreen::UpdateHooks::State RavuEditor::homeUpdateState (RavuUpdater::State state, bool downloadAttempted,
                                                                 int blockReason, bool installHeldBack)
{
    using HS = ui::HomeScreen::UpdateHooks;
    switch (state)
    {
        // Block reason 1 turns an available build into a failure, as it cannot be put in place
        // where the program is now.
        case RavuUpdater::State::available: return blockReason == 1 ? HS::failed : HS::available;
        case RavuUpdater::State::downloading: return HS::downloading;
        // A ready download normally installs at once, so it reads as installing; only a held-back
        // one is offered as downloaded.
        case RavuUpdater::State::ready: return installHeldBack ? HS::downloaded : HS::installing;
        // A failed check stays quiet on the home screen. It shows as failed only after a download
        // was tried or with block reason 1.
        case RavuUpdater::State::failed: return downloadAttempted || blockReason == 1 ? HS::failed : HS::none;
        default: return HS::none;
    }
}

bool RavuEditor::updatesItself (bool desktopApplication, int32_t build)
{
    // Without a positive build number there is nothing to compare with the latest build.
    return desktopApplication && build > 0;
}

ui::SettingsUpdateHooks RavuEditor::makeUpdateHooks()
{
    ui::SettingsUpdateHooks h;
    if (! updates)
        return h;
    using SH = ui::SettingsUpdateHooks;
    // Settings show more than the home screen does: checking, up to date and every failure.
    h.state = [this] {
        switch (updater->state())
        {
            case RavuUpdater::State::checking: return SH::checking;
            case RavuUpdater::State::upToDate: return SH::upToDate;
            case RavuUpdater::State::available: return SH::available;
            case RavuUpdater::State::downloading: return SH::downloading;
            case RavuUpdater::State::ready: return updateDeferred ? SH::downloaded : SH::installing;
            case RavuUpdater::State::failed: return SH::failed;
            default: return SH::idle;
        }
    };
    h.progress = [this] { return updater->progress.load(); };
    h.latestBuild = [this] { return (int) updater->latestBuild.load(); };
    h.problem = [this] {
        const int reason = updater->blockReason.load();
        return reason == 1 ? SH::cannotReplace : reason == 2 ? SH::unsupportedSystem : SH::none;
    };
    h.checkNow = [this] { startUpdateCheck(); };
    h.proceed = [this] { applyUpdate(); };
    h.dawPluginActive = [this] { return isBridgeConnected && isBridgeConnected(); };
    return h;
}

void RavuEditor::showAppRoot()
{
    // Reaching home again keeps the existing root and whatever it shows.
    if (appRoot != nullptr)
        return;
    appRoot = std::make_unique<ui::AppRoot> (*core, makeHomeHooks());
    appRoot->setLookAndFeel (&lookAndFeel);
    appRoot->onOpenSettings = [this] (int page) { openSettings (page); };
    appRoot->onShowAccountPage = [this] {
        if (settingsModal == nullptr)
            openSettings (0);
        // Also an open dialog turns to the account page, which brings its recent members into view.
        if (auto* dialog = dynamic_cast<ui::SettingsModal*> (settingsModal.get()))
            dialog->showAccountPage();
    };
    addAndMakeVisible (*appRoot);
    appRoot->setBounds (getLocalBounds());
    // The new child was added on top, so an open dialog has to be raised above it again.
    if (settingsModal != nullptr)
        settingsModal->toFront (false);
    // Gives the new root its header inset, which depends on the caption buttons.
    refreshWindowChrome();
    if (ui::devOptions().devCommand.isNotEmpty() && ! devCommandScheduled)
    {
        devCommandScheduled = true;
        delayedCalls.after (500, [this] { applyDevCommand(); });
    }
}

void RavuEditor::authStepChanged (Step step)
{
    // A preview keeps the screen it was asked for, whatever the real sign-in does.
    if (previewMode)
        return;
    // Set on every step, so the forced mode also ends when the step is left, and set before the
    // check below starts.
    updater->setForced (step == Step::forcedUpdate);
    if (step == Step::forcedUpdate)
        startUpdateCheck();
    showScreenForStep();
}

//==============================================================================
void RavuEditor::openSettings (int page)
{
    auto* auth = core->authController();
    // A second call while the dialog is open does nothing, and neither does a call before home is
    // reached.
    if (settingsModal != nullptr || auth == nullptr || auth->getStep() != Step::home)
        return;
    if (! settingsMaker())
    {
        core::AppLog::write ("app", utf8 ("설정 창을 열지 못함: 이 빌드에 설정 창이 없음"));
        return;
    }
    // Closing deletes the dialog, so it is posted: the dialog's own handler can finish first. The
    // safe pointer covers an editor deleted in between.
    settingsModal = settingsMaker() (*core, makeUpdateHooks(), page, [safe = SafePointer<RavuEditor> (this)] {
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr)
                safe->closeSettings();
        });
    });
    if (settingsModal == nullptr)
        return;
    // A replaced maker may return another component, which then simply lacks these two links.
    if (auto* dialog = dynamic_cast<ui::SettingsModal*> (settingsModal.get()))
    {
        dialog->onJoinError = [safe = SafePointer<RavuEditor> (this)] (const core::ApiError& error) {
            if (safe != nullptr && safe->appRoot != nullptr)
                safe->appRoot->showJoinError (error);
        };
        dialog->showToastAfterClosing = [safe = SafePointer<RavuEditor> (this)] (const juce::String& title, const juce::String& body) {
            if (safe != nullptr && safe->appRoot != nullptr)
                safe->appRoot->showToast (title, body, 0, 6000);
        };
    }
    settingsModal->setBounds (getLocalBounds());
    addAndMakeVisible (*settingsModal);
    settingsModal->toFront (false);
    childrenChanged();
    // With the focus on the editor, Escape and Ctrl+comma reach keyPressed().
    grabKeyboardFocus();
}

void RavuEditor::closeSettings()
{
    if (settingsModal == nullptr)
        return;
    // The close animation plays on a snapshot; the dialog itself goes at once, so it neither
    // keeps the focus nor takes the clicks meant for the window under it.
    if (auto* modal = dynamic_cast<ui::ModalBase*> (settingsModal.get()))
        ui::ModalBase::closeAnimated (*modal);
    settingsModal.reset();
    // Written on closing, so changes made in the dialog survive even if the program later ends
    // abruptly.
    prefs->save();
    if (saveDeviceSettings)
        saveDeviceSettings();
    // The focused control may have been deleted with the dialog, and shortcuts need a focus inside
    // this window.
    grabKeyboardFocus();
}

bool RavuEditor::keyPressed (const juce::KeyPress& key)
{
    KeyState k;
    k.ctrl = key.getModifiers().isCtrlDown();
    // Holding Ctrl can change the text character, so the key code counts as well.
    k.comma = key.getKeyCode() == ',' || key.getTextCharacter() == ',';
    k.escape = key == juce::KeyPress::escapeKey;
    k.textFieldFocused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    k.dialogOpen = settingsModal != nullptr;
    k.hasAppRoot = appRoot != nullptr;
    switch (routeKey (k))
    {
        case KeyRoute::toggleSettings:
            if (settingsModal != nullptr)
                closeSettings();
            else
                openSettings (0);
            return true;
        case KeyRoute::closeSettings: closeSettings(); return true;
        // routeKey() returns this only when hasAppRoot is set, so the pointer is not null here.
        case KeyRoute::toAppRoot: return appRoot->handleKey (key);
        // Covers the text field and unconsumed keys; false leaves them to the next handler.
        default: return false;
    }
}

void RavuEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* pressed = e.eventComponent;
    // A press on or inside the focused component must not take its focus away.
    if (focused == nullptr || focused == this || pressed == focused || focused->isParentOf (pressed))
        return;
    // If the pressed component or one of its parents accepts the focus itself, it is left to do
    // so. A viewport is passed over, since pressing scrollable background should still end text
    // input.
    for (auto* c = pressed; c != nullptr && c != this; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus() && c->isEnabled() && dynamic_cast<juce::Viewport*> (c) == nullptr)
            return;
    grabKeyboardFocus();
}

//==============================================================================
void RavuEditor::startUpdateCheck()
{
    if (! updates)
        return;
    const auto s = updater->state();
    // A running check or download is not disturbed, and a build that is ready needs no new check.
    if (s == RavuUpdater::State::checking || s == RavuUpdater::State::downloading || s == RavuUpdater::State::ready)
        return;
    // Stamped only when a check really starts, so skipped calls do not push the next one back.
    lastUpdateCheckMs = juce::Time::currentTimeMillis();
    updater->ensureChecked();
}

void RavuEditor::timerCallback()
{
    if (juce::Time::currentTimeMillis() - lastUpdateCheckMs >= checkIntervalMs)
        startUpdateCheck();
}

void RavuEditor::storeChanged (core::AppStore::Change change)
{
    if (change != core::AppStore::config || isPlugin)
        return;
    const int own = RavuUpdater::buildNumber();
    if (core->appStore().state().latestBuild > own && own > 0 && updater->state() != RavuUpdater::State::available
        && ! latestBuildCheckScheduled)
    {
        // Further config changes during the wait find the flag set and add no second check.
        latestBuildCheckScheduled = true;
        // Waits a random 0 to 59999 ms, so programs that hear of a new build together do not all
        // ask in the same moment.
        delayedCalls.after (juce::Random::getSystemRandom().nextInt (60000), [this] {
            latestBuildCheckScheduled = false;
            startUpdateCheck();
        });
    }
}

void RavuEditor::applyUpdate()
{
    // Installing quits the program, which would cut off a room or a connected plug-in, so the
    // request is ignored meanwhile.
    if (core->appStore().state().currentRoom.has_value() || (isBridgeConnected && isBridgeConnected()))
        return;
    if (updater->state() == RavuUpdater::State::ready)
        installUpdateNow();
    else
        updater->acknowledge();
}

void RavuEditor::installUpdateNow()
{
    if (core->appStore().state().currentRoom.has_value() || (isBridgeConnected && isBridgeConnected()))
    {
        // Makes the hooks report downloaded instead of installing; the user can then start the
        // installation later through applyUpdate().
        updateDeferred = true;
        return;
    }
    updateDeferred = false;
    if (! updater->launchInstaller())
    {
        // After a failed launch the build is offered again only if the updater still holds it
        // ready; otherwise its own state tells what happened.
        updateDeferred = updater->state() == RavuUpdater::State::ready;
        return;
    }
    // Saved before the quit request, so settings are on disk when the installer takes over.
    prefs->save();
    if (saveDeviceSettings)
        saveDeviceSettings();
    updater->prepareForExit();
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
bool RavuEditor::quitRequested()
{
    if (auto* w = window(); w != nullptr && ! isPlugin && winFrameInstalled)
    {
        // Full screen is left first, then the maximised state. The window is back at its normal
        // size before closing, and the preference remembers whether to maximise it at the next
        // start.
        if (winframe::isFullscreen (w))
            winframe::setFullscreen (w, false);
        prefs->setWindowMaximised (winframe::restoreFromMaximised (w));
    }
    prefs->save();
    if (saveDeviceSettings)
        saveDeviceSettings();
    // Quitting is never refused.
    return true;
}

void RavuEditor::showScreenByName (const juce::StringPairArray& options)
{
    const auto name = options["screen"];
    if (name == "widgets")
    {
        // Set before the screen is made, so a later sign-in step cannot replace it.
        previewMode = true;
        if (! showDevScreen (name))
            core::AppLog::write ("dev", utf8 ("이 빌드에는 위젯 모음이 없음"));
        return;
    }
    const int step = stepForName (name);
    if (step < 0)
    {
        core::AppLog::write ("dev", utf8 ("모르는 화면 이름: ") + name);
        return;
    }
    if (onboarding == nullptr)
        createOnboarding();
    // Set only after the name was recognised; an unknown name leaves the editor working normally.
    previewMode = true;
    if (step == (int) Step::forcedUpdate && ! isPlugin)
    {
        // Fixed answers replace the real hooks, so pressing the button in a preview installs
        // nothing.
        auto& hooks = onboarding->previewUpdateHooks();
        hooks.state = [] { return ui::SettingsUpdateHooks::available; };
        hooks.proceed = [] {};
    }
    onboarding->previewStep (step);
    onboarding->toFront (true);
    childrenChanged();
}

//==============================================================================
// Development builds: the makers the program fills, and the runs they make.
RavuEditor::SelfTestMaker& RavuEditor::selfTestMaker()
{
    static SelfTestMaker maker;
    return maker;
}

RavuEditor::ShowcaseMaker& RavuEditor::showcaseMaker()
{
    static ShowcaseMaker maker;
    return maker;
}

RavuEditor::DevScreenMaker& RavuEditor::devScreenMaker()
{
    static DevScreenMaker maker;
    return maker;
}

RavuEditor::DevCommandMaker& RavuEditor::devCommandMaker()
{
    static DevCommandMaker maker;
    return maker;
}

void RavuEditor::quitWith (int code)
{
    // The caller may be a test run owned by this editor, so the quit waits until that code has
    // returned.
    juce::MessageManager::callAsync ([code] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
        {
            app->setApplicationReturnValue (code);
            app->systemRequestedQuit();
        }
    });
}

void RavuEditor::startSelfTest()
{
    uiSelfTest.reset();
    if (! selfTestMaker())
    {
        core::AppLog::write ("dev", utf8 ("이 빌드에는 UI 자가 테스트가 없음"));
        // A missing self-test counts as a failure, so a script that runs it does not take it for a
        // pass. Otherwise any number of failures gives 1 and none gives 0.
        quitWith (1);
        return;
    }
    // The runner starts its timer itself once its steps are built.
    uiSelfTest = selfTestMaker() (*this, ui::devOptions().values["uitest"], [] (int failures) { quitWith (failures != 0 ? 1 : 0); });
}

void RavuEditor::startShowcase()
{
    showcase.reset();
    if (! showcaseMaker())
    {
        core::AppLog::write ("dev", utf8 ("이 빌드에는 쇼케이스가 없음"));
        quitWith (1);
        return;
    }
    // Here the code becomes the program's return value unchanged, unlike the self-test's failure
    // count.
    showcase = showcaseMaker() (*this, ui::devOptions().values, [] (int code) { quitWith (code); });
}

void RavuEditor::applyDevCommand()
{
    // Runs after a delay, during which a sign-out may have removed the root.
    if (appRoot != nullptr && devCommandMaker())
        devCommand = devCommandMaker() (*this);
}

//==============================================================================
void RavuEditor::paint (juce::Graphics& g)
{
    g.fillAll (ui::palette::surface);
}

void RavuEditor::resized()
{
    // The constructor's setSize() comes here before any screen exists, hence the null test.
    for (auto* c : std::initializer_list<juce::Component*> { settingsModal.get(), appRoot.get(), onboarding.get(), devScreen.get() })
        if (c != nullptr)
            c->setBounds (getLocalBounds());
    if (chromeView != nullptr)
    {
        chromeView->placeWithin (getLocalBounds());
        updateCaptionButtonState();
    }
    // Kept by the processor, so the next editor opens at this size.
    processor.editorBounds = getLocalBounds();
}

juce::Component* RavuEditor::window() const
{
    auto* top = getTopLevelComponent();
    // Without a parent the editor is its own top level and gives null; so does a window that has
    // no native peer yet. Callers can use the peer of a non-null result directly.
    return top != this && top->getPeer() != nullptr ? top : nullptr;
}

int RavuEditor::captionHeight() const
{
    return simulateMacChrome || forceWindowsChrome || winFrameInstalled ? captionStrip : 0;
}

void RavuEditor::parentHierarchyChanged()
{
    setUpWindowFrame();
    // The editor can be added before its window has a peer. One more try from the message loop
    // catches that case.
    if (! frameSetUp && ! isPlugin)
        juce::MessageManager::callAsync ([safe = SafePointer<RavuEditor> (this)] {
            if (safe != nullptr)
                safe->setUpWindowFrame();
        });
}

void RavuEditor::setUpWindowFrame()
{
    auto* w = window();
    if (frameSetUp || isPlugin || w == nullptr)
        return;
    // Set before the installation, whose layout changes could lead back here and install the frame
    // twice.
    frameSetUp = true;
    winframe::Hooks hooks;
    // The hooks belong to the window and may be called after the editor is gone.
    const SafePointer<RavuEditor> safe (this);
    hooks.hitTest = [safe] (int x, int y) { return safe != nullptr ? safe->hitTestCaption (x, y) : winframe::Region::client; };
    hooks.onFrameChanged = [safe] {
        if (safe != nullptr)
            safe->refreshWindowChrome();
    };
    hooks.onMaximiseButtonState = [safe] (int state) {
        if (safe != nullptr)
            if (auto* buttons = dynamic_cast<ui::WinCaptionButtons*> (safe->chromeView.get()))
                buttons->setMaximiseButtonState (state);
    };
    // Installing the frame and dropping the framework's drawn title bar (the caption strip is the
    // editor's own) lay the window out again. This runs while the window takes the editor in,
    // before it is fitted to the editor, so the editor would get the window's first, tiny size:
    // it keeps its own.
    const int width = getWidth(), height = getHeight();
    winFrameInstalled = winframe::install (w, std::move (hooks));
    if (auto* document = dynamic_cast<juce::DocumentWindow*> (w); document != nullptr && winFrameInstalled)
        document->setTitleBarHeight (0);
    setSize (width, height);
    if (winFrameInstalled && prefs->windowMaximised())
    {
        // Used up at once and written again by quitRequested(), so a later save in this session
        // does not store an outdated true.
        prefs->setWindowMaximised (false);
        winframe::toggleMaximise (w);
    }
    refreshWindowChrome();
}

void RavuEditor::refreshWindowChrome()
{
    updateChromeView();
    if (onboarding != nullptr)
        onboarding->setCaptionHeight (captionHeight());
    if (appRoot != nullptr)
    {
        auto* w = window();
        const bool fullscreen = winFrameInstalled && w != nullptr && winframe::isFullscreen (w);
        // The header keeps clear of the caption buttons: a reserve of 138 gives 138, one of 20
        // gives the minimum of 30. In full screen the buttons float over the header and need no
        // room.
        appRoot->setHeaderRightInset (chromeView != nullptr && ! fullscreen ? juce::jmax (30, chromeView->captionReserve()) : 30);
        // The root's bounds are unchanged, so the new inset takes effect only through a direct
        // call.
        appRoot->resized();
        appRoot->repaint();
    }
    repaint();
}

void RavuEditor::updateChromeView()
{
    // 1 is the Windows style, 2 the simulated Mac style and 0 none. A frame really installed wins
    // over the Mac simulation.
    const int style = winFrameInstalled || forceWindowsChrome ? 1 : simulateMacChrome ? 2 : 0;
    if (style == 0)
    {
        chromeView.reset();
        return;
    }
    // The view is made anew only when the style changes, so repeated refreshes keep the buttons
    // and their handlers.
    if (chromeView == nullptr || chromeView->isWindowsStyle() != (style == 1))
    {
        chromeView = ui::WindowChromeView::create (style);
        chromeView->setSimulated (simulateMacChrome);
        if (auto* buttons = dynamic_cast<ui::WinCaptionButtons*> (chromeView.get()))
        {
            const SafePointer<RavuEditor> safe (this);
            buttons->onMinimise = [safe] {
                if (auto* w = safe != nullptr ? safe->window() : nullptr)
                {
                    if (safe->winFrameInstalled)
                        winframe::minimise (w);
                    else
                        w->getPeer()->setMinimised (true);
                }
            };
            buttons->onMaximise = [safe] {
                if (auto* w = safe != nullptr ? safe->window() : nullptr)
                {
                    // In full screen the button first leads back to the window instead of changing
                    // the maximised state underneath.
                    if (safe->winFrameInstalled && winframe::isFullscreen (w))
                        winframe::setFullscreen (w, false);
                    else if (safe->winFrameInstalled)
                        winframe::toggleMaximise (w);
                    else
                        w->getPeer()->setFullScreen (! w->getPeer()->isFullScreen());
                }
            };
            buttons->onClose = [safe] {
                if (safe == nullptr)
                    return;
                // Closing goes through the window when the frame is installed, and otherwise asks
                // the application to quit.
                if (auto* w = safe->window(); w != nullptr && safe->winFrameInstalled)
                    winframe::close (w);
                else if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            };
        }
        addAndMakeVisible (*chromeView);
    }
    chromeView->placeWithin (getLocalBounds());
    if (chromeView->isWindowsStyle())
    {
        updateCaptionButtonState();
        auto* w = window();
        if (winFrameInstalled && w != nullptr && winframe::isFullscreen (w))
        {
            chromeView->setVisible (captionRevealed);
            // In full screen the buttons stay hidden until the pointer reaches the top edge. The
            // pointer is polled every 50 ms, since no child reports that for the whole window.
            revealTimer.tick = [this] { checkCaptionReveal(); };
            revealTimer.startTimer (50);
        }
        else
        {
            captionRevealed = false;
            chromeView->setVisible (true);
            revealTimer.stopTimer();
        }
    }
    else
        chromeView->setVisible (captionHeight() > 0);
    childrenChanged();
}

void RavuEditor::updateCaptionButtonState()
{
    if (chromeView == nullptr || ! chromeView->isWindowsStyle())
        return;
    auto* w = window();
    const bool big = winFrameInstalled && w != nullptr && (winframe::isMaximised (w) || winframe::isFullscreen (w));
    // Without the installed frame the foreground state is not asked for, and the buttons are drawn
    // as active.
    const bool active = ! winFrameInstalled || (w != nullptr && winframe::isForeground (w));
    chromeView->setWindowState (big, active);
}

void RavuEditor::checkCaptionReveal()
{
    auto* w = window();
    // The timer stops itself once full screen has ended or the view is gone.
    if (chromeView == nullptr || ! winFrameInstalled || w == nullptr || ! winframe::isFullscreen (w))
    {
        revealTimer.stopTimer();
        return;
    }
    const auto mouse = getMouseXYRelative();
    // A pointer above the top edge, such as y = -5, counts as being on it.
    const juce::Point<int> clamped (mouse.x, juce::jmax (0, mouse.y));
    const bool inside = getLocalBounds().contains (clamped);
    if (! captionRevealed)
    {
        if (inside && mouse.y <= 1)
        {
            captionRevealed = true;
            chromeView->setVisible (true);
            childrenChanged();
        }
    }
    else if (! (inside && mouse.y < chromeView->getBottom() + 16))
    {
        // Hiding needs more distance than showing, so the buttons do not flicker at the edge. If
        // the view ends at 32, a pointer at 47 keeps it and one at 48 hides it.
        captionRevealed = false;
        chromeView->setVisible (false);
    }
}

winframe::Region RavuEditor::hitTestCaption (int x, int y)
{
    // The frame asks in physical screen pixels, so display scaling is removed before the point is
    // made relative to the editor.
    const auto logical = juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (x, y));
    const auto local = getLocalPoint (nullptr, logical);
    if (! getLocalBounds().contains (local) || local.y >= captionStrip)
        return winframe::Region::client;
    if (auto* buttons = dynamic_cast<ui::WinCaptionButtons*> (chromeView.get()); buttons != nullptr && buttons->isVisible())
    {
        // Tested before the screens, because the buttons lie above them. The maximise button has
        // its own region, and the frame reports its state back through onMaximiseButtonState; the
        // other buttons take normal clicks as client area.
        const int index = buttons->buttonAt (buttons->getLocalPoint (this, local));
        if (index == ui::WinCaptionButtons::maximiseButton)
            return winframe::Region::maximiseButton;
        if (index != -1)
            return winframe::Region::client;
    }
    auto* c = getComponentAt (local);
    if (c == nullptr)
        return winframe::Region::client;
    // Bare editor background in the strip moves the window. Over a screen, that screen decides
    // which points are free of controls.
    if (c == this)
        return winframe::Region::caption;
    if (onboarding != nullptr && onboarding->isVisible() && (c == onboarding.get() || onboarding->isParentOf (c)))
        return onboarding->isCaptionPoint (c, onboarding->getLocalPoint (this, local)) ? winframe::Region::caption : winframe::Region::client;
    if (appRoot != nullptr && appRoot->isVisible() && (c == appRoot.get() || appRoot->isParentOf (c)))
        return appRoot->isCaptionPoint (appRoot->getLocalPoint (this, local)) ? winframe::Region::caption : winframe::Region::client;
    return winframe::Region::client;
}

void RavuEditor::childrenChanged()
{
    if (chromeView == nullptr)
        return;
    const int n = getNumChildComponents();
    auto* last = n > 0 ? getChildComponent (n - 1) : nullptr;
    // Raising the view changes the child order and calls this method again; this test ends that
    // recursion.
    if (last == chromeView.get())
        return;
    if (auto* tips = tooltips.window(); tips != nullptr && last == tips)
    {
        // A tooltip may stay topmost, with the view directly below it. The view is moved only when
        // it is not there yet, which ends the recursion in this case too.
        if (n < 2 || getChildComponent (n - 2) != chromeView.get())
            chromeView->toBehind (tips);
    }
    else
        chromeView->toFront (false);
}

} // namespace ravu
