#include "core/base/SessionBus.h"
#include "shell/app/CrashHandler.h"
#include "shell/app/StandaloneApp.h"
#include "ui/app/RavuEditor.h"
#if RAVU_SELFTEST
#include "core/fake/FakeServiceBoot.h"
#include "ui/dev/DevCommandRunner.h"
#include "ui/dev/DevScreens.h"
#include "ui/dev/RoomDemoMembers.h"
#include "ui/dev/Showcase.h"
#include "ui/selftest/UiSelfTest.h"
#endif

namespace
{
// Before the application object exists, so a fault during its start is reported too.
[[maybe_unused]] const bool crashHandlerInstalled = ravu::installCrashHandler();

// Before any library reads the environment: without a session bus, nothing may start one.
[[maybe_unused]] const bool offAbsentBus = (ravu::core::keepOffAbsentSessionBus(), true);

/** The program: the shell with the interface as the processor's editor. */
class Program : public ravu::shell::StandaloneApp
{
public:
    Program()
#if RAVU_SELFTEST
        : StandaloneApp (ravu::core::FakeServiceBoot::make)
#endif
    {
        RavuProcessor::editorFactory = [] (RavuProcessor& processor) { return new ravu::RavuEditor (processor); };
#if RAVU_SELFTEST
        ravu::RavuEditor::selfTestMaker() = ravu::ui::UiSelfTest::maker();
        ravu::RavuEditor::showcaseMaker() = ravu::ui::dev::Showcase::maker();
        ravu::RavuEditor::devScreenMaker() = ravu::ui::dev::devScreenMaker();
        ravu::RavuEditor::devWorldMaker() = ravu::ui::dev::RoomDemoMembers::maker();
        ravu::RavuEditor::devCommandMaker() = ravu::ui::dev::DevCommandRunner::maker();
        installMicPermissionFake();
#endif
    }

#if RAVU_SELFTEST
    ~Program() override { ravu::ui::UiSelfTest::micPermissionHooks() = {}; }

private:
    /** The self-test drives the microphone permission through the faked one and reads back
        what the program asked of it. */
    void installMicPermissionFake()
    {
        auto& hooks = ravu::ui::UiSelfTest::micPermissionHooks();
        hooks.fakeStatus = [this, &hooks] (int status, bool allowWhenAsked) {
            hooks.promptCount = hooks.reopenCount = hooks.systemSettingsCount = 0;
            fakeMicPermission (status, allowWhenAsked);
        };
        hooks.returnWithStatus = [this] (int status) { returnWithMicStatus (status); };
        micFakeEvents.prompted = [&hooks] { ++hooks.promptCount; };
        micFakeEvents.reopened = [&hooks] { ++hooks.reopenCount; };
        micFakeEvents.systemSettingsOpened = [&hooks] { ++hooks.systemSettingsCount; };
    }
#endif
};
} // namespace

START_JUCE_APPLICATION (Program)
