/*
 * Keeps the process's one record of developer options and builds such a record from parsed names
 * and values.
 */
#include "ui/toolkit/DevOptions.h"

namespace ravu::ui
{

DevOptions& devOptions()
{
    static DevOptions options;
    return options;
}

DevOptions makeDevOptions (const juce::StringPairArray& options)
{
    DevOptions d;
    d.values = options;
    const auto& keys = options.getAllKeys();
    d.devCommand = options["command"];
    // An explicit command wins; with both flags given, uitest goes before showcase.
    if (d.devCommand.isEmpty() && keys.contains ("uitest"))
        d.devCommand = "uitest";
    else if (d.devCommand.isEmpty() && keys.contains ("showcase"))
        d.devCommand = "showcase";
    d.screen = options["screen"];
    // Only the option's presence counts, not its value.
    d.devJam = keys.contains ("dev-jam");
    d.forceWindowsChrome = options["chrome"] == "win";
    d.simulateMacChrome = options["chrome"] == "mac";
    return d;
}

} // namespace ravu::ui
