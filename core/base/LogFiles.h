#pragma once

#include <juce_core/juce_core.h>

namespace ravu::core
{

/** File helpers shared by the per-room files (session report and chat transcript). */
namespace logfiles
{

/** "ravu-session-" and the local time as "%Y%m%d-%H%M%S": the base name of a stay's files. */
juce::String sessionBaseName (juce::Time start);

/** baseName + extension in folder, or the first of baseName-2, baseName-3 ... that is free. */
juce::File firstFreeFile (const juce::File& folder, const juce::String& baseName, const juce::String& extension);

/** Appends text as UTF-8 through a 16 KiB stream (creating the file when missing) and fails
    unless every byte reached the file: the stream does not report a short write (a full disk
    or a size limit), so the file's size is checked as well. */
juce::Result appendUtf8 (const juce::File& file, const juce::String& text);

} // namespace logfiles

} // namespace ravu::core
