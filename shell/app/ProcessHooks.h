#pragma once

#include <functional>

namespace ravu::shell
{

/** The process-wide hook behind the settings dialog's "open the system's microphone settings":
    filled by the desktop program while it runs, empty in the plug-in. Message thread. */
std::function<void()>& micSettingsHook();

} // namespace ravu::shell
