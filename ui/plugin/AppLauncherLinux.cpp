/*
 * Looks for the program first at the path it recorded, then along PATH, and starts it detached;
 * when nothing is found, the empty File fails the check in start() and launch() returns false.
 */
#include "ui/plugin/AppLauncher.h"

#include "ui/toolkit/ProcessStart.h"

#include <unistd.h>

namespace ravu::ui
{
namespace
{

bool isExecutableFile (const juce::File& f)
{
    return f.existsAsFile()
        && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
}

} // namespace

juce::File AppLauncher::userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("RAVU");
}

juce::File AppLauncher::findProgram (const juce::File& folder, const juce::String& pathVariable)
{
    // Trimmed because a line break at the end would make the path name no file.
    const auto recorded = folder.getChildFile ("install-path").loadFileAsString().trim();
    if (recorded.isNotEmpty() && juce::File::isAbsolutePath (recorded) && isExecutableFile (juce::File (recorded)))
        return juce::File (recorded);

    // Empty and relative entries are skipped, so the DAW's working directory never decides which
    // program runs.
    for (const auto& dir : juce::StringArray::fromTokens (pathVariable, ":", {}))
        if (juce::File::isAbsolutePath (dir))
            if (const auto candidate = juce::File (dir).getChildFile ("ravu"); isExecutableFile (candidate))
                return candidate;
    return {};
}

bool AppLauncher::start (const juce::File& program)
{
    return isExecutableFile (program) && ui::startDetached ({ program.getFullPathName() });
}

bool AppLauncher::launch()
{
    return start (findProgram (userFolder(), juce::SystemStats::getEnvironmentVariable ("PATH", {})));
}

} // namespace ravu::ui
