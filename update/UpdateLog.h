#pragma once

#include <juce_core/juce_core.h>

namespace ravu::update
{

/** "update.log" in the given logs folder: one line per updater step, the local time on the
    12-hour clock, a space and the text, CR LF line ends. A log above 1 MiB becomes
    "update.log.1" before the next line. Each line also goes to the run log under "update".
    Any thread; one process-wide lock keeps lines and rotations whole. */
void writeUpdateLog (const juce::File& logsFolder, const juce::String& text);

/** The size above which the log is rotated. */
constexpr juce::int64 maxUpdateLogBytes = 1048576;

} // namespace ravu::update
