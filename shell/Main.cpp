#include "shell/app/CrashHandler.h"
#include "shell/app/StandaloneApp.h"
#include "ui/app/RavuEditor.h"
#if RAVU_SELFTEST
#include "ui/selftest/UiSelfTest.h"
#endif

namespace
{
// Before the application object exists, so a fault during its start is reported too.
[[maybe_unused]] const bool crashHandlerInstalled = ravu::installCrashHandler();

/** The program: the shell with the interface as the processor's editor. */
class Program : public ravu::shell::StandaloneApp
{
public:
    Program()
    {
        RavuProcessor::editorFactory = [] (RavuProcessor& processor) { return new ravu::RavuEditor (processor); };
#if RAVU_SELFTEST
        ravu::RavuEditor::selfTestMaker() = ravu::ui::UiSelfTest::maker();
#endif
    }
};
} // namespace

START_JUCE_APPLICATION (Program)
