#pragma once

#include <juce_core/juce_core.h>

namespace ravu::ui
{

/** Finds and starts the desktop program from inside a DAW. The program records the real path of
    its executable in "install-path" of the per-user folder at each start; without that record
    (or when it names no executable file) "ravu" is looked up on PATH. The program is started in
    a session of its own, with none of the DAW's descriptors. Message thread only. */
struct AppLauncher
{
    /** The program to start, or a default File when none was found. */
    static juce::File findProgram (const juce::File& userFolder, const juce::String& pathVariable);
    /** The per-user folder, ~/.config/RAVU. */
    static juce::File userFolder();
    /** Starts the program without arguments; false when it could not be started. */
    static bool start (const juce::File& program);
    /** findProgram with this user's folder and PATH, then start. */
    static bool launch();
};

} // namespace ravu::ui
