// Where the file player takes a FLAC file's audio to end, on any file a user may pick: its head
// and the frames at its end read from the bytes, against a short, a long and an endless claim.
// The input is the file's bytes.
#include "engine/host/FlacAudioEnd.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    for (const juce::int64 declared : { juce::int64 (0), juce::int64 (1) << 20, std::numeric_limits<juce::int64>::max() })
        if (const auto end = ravu::engine::flacAudioEnd (in, declared); end < 0 || end > declared)
            __builtin_trap();
    return 0;
}
