#pragma once

#include <functional>

namespace ravu::ui
{

/** How the settings dialog and the onboarding screen reach the desktop program's updater. All
    empty where there is none (the plug-in); an empty state means no updater, and every reader
    checks it before calling any other member. Message thread only. */
struct SettingsUpdateHooks
{
    enum State
    {
        idle = 0,
        checking = 1,
        upToDate = 2,
        available = 3,
        downloading = 4,
        installing = 5,
        downloaded = 6,
        failed = 7
    };

    enum Problem
    {
        none = 0,
        cannotReplace = 1,
        unsupportedSystem = 2
    };

    std::function<State()> state;
    std::function<float()> progress;   // 0..1, negative when unknown
    std::function<int()> latestBuild;
    std::function<Problem()> problem;
    std::function<void()> checkNow;
    std::function<void()> proceed;     // download, or install and restart
    std::function<bool()> dawPluginActive;
};

} // namespace ravu::ui
