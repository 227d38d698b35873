#pragma once

#include <cstdint>

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** The run log: one append-only text file per process, one timestamped line per event under a
    short tag. Process-wide state behind static functions, created on first use and never
    destroyed, so it stays usable while the process dies.

    The core opens it when it is created and closes it when it is destroyed; openings and
    closings are counted, and only the first opening prepares the file (rotation, run marker,
    start line) and only the closing that ends the count writes the end line. Lines written
    before the first opening (the shell's and the command line's) are kept, up to 100, and
    written with their own times right after the start line; lines written after the log was
    closed are dropped.

    Processes that share one log file (a plug-in's, one per DAW) each keep a run marker of their
    own, held locked while they run, so one never takes another's running run for a dead one.

    Any thread may call write(); one lock serialises opening, closing and writing, so lines are
    whole. writeRaw() takes no lock and is meant for the crash handler. */
class AppLog
{
public:
    /** Counts an opening; the first one opens logFile (created with its folder when missing). */
    static void open (const juce::File& logFile);

    /** Counts a closing; the one that ends the count writes the end line and removes the marker. */
    static void close();

    /** Appends "<time> +<seconds>s [<tag>] <text>" with CR and LF of the text turned into spaces. */
    static void write (const juce::String& tag, const juce::String& text);

    /** Appends the bytes as they are, without lock or line end; nothing for null or count <= 0. */
    static void writeRaw (const void* bytes, int count);

    static bool isOpen();

    /** The log file of the latest first opening. */
    static juce::File file();

    /** Whether the latest first opening found the marker of a run that did not close the log. */
    static bool previousRunUnfinished();

    /** Local time as "2026-03-01 14:05:09.042". */
    static juce::String timestamp();

    /** The seconds between two readings of the 32-bit millisecond counter, with one decimal;
        the difference is taken modulo 2^32, so a wrapped counter still gives a positive time. */
    static juce::String elapsedSeconds (uint32_t startTick, uint32_t nowTick);

private:
    static void writeLine (const juce::String& line);
};

/** The per-user application data folder "RAVU" (on Linux ~/.config/RAVU); not created here. */
juce::File userFolder();

/** "logs" in the user folder: the run log, the session reports and, in "chat", the transcripts. */
juce::File logsFolder();

} // namespace ravu::core
