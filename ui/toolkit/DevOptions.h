#pragma once

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** The developer inputs of a development build that the interface reads: filled once by the
    editor from the options the program parsed at start, empty in a release build and in the
    plug-in. Message thread only. */
struct DevOptions
{
    juce::StringPairArray values;  // every interface option given, by name without "--"
    juce::String devCommand;       // "command", else "uitest" or "showcase" when one was given
    juce::String screen;           // the screen "--screen" names
    bool devJam = false;
    bool forceWindowsChrome = false;
    bool simulateMacChrome = false;
};

/** The process's one record, created empty on first use. */
DevOptions& devOptions();

/** The record for the given options (names as the program parsed them). Pure. */
DevOptions makeDevOptions (const juce::StringPairArray& options);

} // namespace ravu::ui
