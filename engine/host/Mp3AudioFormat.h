#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ravu::engine
{

/** Reads MP3 files through libmpg123 as 32-bit float, for the file player. Reading only: the
    writer is not offered. A reader belongs to one thread at a time, like every JUCE reader. */
class Mp3AudioFormat : public juce::AudioFormat
{
public:
    Mp3AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** Null when the stream holds no MP3 audio; otherwise the reader owns the stream. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
};

} // namespace ravu::engine
