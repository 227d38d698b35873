#include "shell/app/CrashHandler.h"
#include "shell/app/StandaloneApp.h"

namespace
{
// Before the application object exists, so a fault during its start is reported too.
[[maybe_unused]] const bool crashHandlerInstalled = ravu::installCrashHandler();
} // namespace

START_JUCE_APPLICATION (ravu::shell::StandaloneApp)
