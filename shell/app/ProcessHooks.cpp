/*
 * Keeps one hook for the whole process, empty until somebody fills it.
 */
#include "shell/app/ProcessHooks.h"

namespace ravu::shell
{

std::function<void()>& micSettingsHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace ravu::shell
