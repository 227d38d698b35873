#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

namespace ravu::engine
{

/** Plays a backing file into the jam. The reader thread "Ravu file reader" decodes and
    resamples the file to the device rate into a lock-free FIFO; the audio thread only reads
    the FIFO, fading in (20 ms) and out (10 ms) around starts, stops and seeks.

    open(), close(), prepare(), seek(), setPlaying() and the readers of the state run on the
    message thread; read() belongs to the audio thread and never decodes, blocks or allocates.
    A seek is a handshake of three counters: the message thread asks, the reader sees, the
    audio thread drops what is buffered and applies, then the reader moves the source. */
class RavuFilePlayer
{
public:
    static constexpr int fifoSamples = 32768;
    static constexpr int readerBlock = 1024;

    RavuFilePlayer();
    ~RavuFilePlayer();

    /** Replaces any loaded file, stopped at its start; false (nothing loaded, a log line under
        "audio" saying why) when the file cannot be read or its rate lies outside 8000..384000 Hz. */
    bool open (const juce::File& file);

    /** Stops and unloads. */
    void close();

    /** The device rate the reader resamples to; ignored when not positive. */
    void prepare (double sampleRate, int maxBlock);

    /** Fills both arrays with frames samples; false when nothing audible came (both zero). */
    bool read (float* left, float* right, int frames) noexcept;

    bool isLoaded() const noexcept { return loaded.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    double lengthSeconds() const noexcept { return length.load(); }
    juce::String fileName() const { return name; }

    /** The requested position while a seek is under way, else the played one (at most the length). */
    double positionSeconds() const noexcept;

    /** Moves to x seconds clamped to 0..length; nothing unless loaded. */
    void seek (double seconds) noexcept;

    /** Starts or stops; starting at the end rewinds first. Nothing unless loaded. */
    void setPlaying (bool shouldPlay) noexcept;

private:
    class Reader;

    juce::AudioFormatManager formats;
    std::unique_ptr<Reader> reader;
    juce::AbstractFifo fifo { fifoSamples };
    juce::AudioBuffer<float> ring { 2, fifoSamples };
    juce::String name;

    std::atomic<int> seekRequest { 0 }, seekSeen { 0 }, seekApplied { 0 }, endGeneration { -1 };
    std::atomic<double> pendingSeekSeconds { 0.0 }, length { 0.0 }, deviceRate { 48000.0 }, basePositionSeconds { 0.0 };
    std::atomic<bool> loaded { false }, playing { false };
    std::atomic<juce::int64> framesPlayed { 0 };

    // audio thread only
    float fade = 0.0f;
    int handledSeek = 0;
    bool prebuffering = false;

    void stopReader();

    JUCE_DECLARE_NON_COPYABLE (RavuFilePlayer)
};

} // namespace ravu::engine
