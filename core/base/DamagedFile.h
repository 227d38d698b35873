#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** Copies of files that could not be read, kept beside them so that a first save never
    overwrites what the user had: "<name>.<ext> <yyyymmdd-hhmmss>.bad" for "<name>.<ext>", with
    "-2", "-3" ... after the time when that name is taken, and the newest ten copies of a file
    kept; the ones pruned are logged. Any thread, one file at a time. */
namespace damagedfile
{

/** The name the next copy of the file takes at the given time; no file of that name exists. */
juce::File copyName (const juce::File& file, juce::Time now);

/** Moves the file to its copy name and keeps the newest ten copies; the copy, or File() when
    the move failed (the file then stays where it was). */
juce::File setAside (const juce::File& file, juce::Time now = juce::Time::getCurrentTime());

/** Copies the file to its copy name (the file stays) and keeps the newest ten; the copy, or
    File() when the copy failed. */
juce::File keepCopy (const juce::File& file, juce::Time now = juce::Time::getCurrentTime());

/** The copies of the file that exist, oldest first. */
juce::Array<juce::File> copiesOf (const juce::File& file);

inline constexpr int copiesKept = 10;

} // namespace damagedfile

} // namespace ravu::core
