// The file player's MP3 reader (libmpg123 behind a framework audio format) on any file a user may
// pick: open, read from the start, then seek to the middle and to the end and read again, as the
// player does when it loops or jumps. The input is the file's bytes.
#include "engine/host/Mp3AudioFormat.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ravu::engine::Mp3AudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr)
        return 0;
    if (reader->numChannels < 1 || reader->numChannels > 2 || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
        __builtin_trap();

    constexpr int block = 4096;
    juce::AudioBuffer<float> buffer (2, block);
    const auto length = reader->lengthInSamples;
    for (const juce::int64 start : { juce::int64 (0), juce::int64 (block), length / 2, juce::jmax (juce::int64 (0), length - 100), length + 10 })
        reader->read (&buffer, 0, block, start, true, true);
    return 0;
}
