#pragma once

#include <juce_core/juce_core.h>

namespace ravu::engine
{

/** Where the audio of a FLAC file ends when the file holds less than its header declares, as a copy
    cut short does: after the last whole frame near the end of the file, found by its header and its
    checksum. Gives back `declared` unless such a frame ends more than one block before it. Reads the
    stream's head and its last two megabytes; any thread. */
juce::int64 flacAudioEnd (juce::InputStream& in, juce::int64 declared);

} // namespace ravu::engine
