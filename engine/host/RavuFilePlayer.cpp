// read() is real-time code: it allocates, locks and calls the system for nothing.
#include "engine/host/RavuFilePlayer.h"

#include "engine/host/FlacAudioEnd.h"
#include "engine/host/Mp3AudioFormat.h"

#include "core/base/AppLog.h"

#include "corvel.h"

namespace ravu::engine
{
namespace
{
    constexpr int stopWaitMs = 3000;
    constexpr int seekPollMs = 2;
    constexpr int fullPollMs = 5;
    constexpr double prebufferSeconds = 0.04;
    constexpr double fadeInSeconds = 0.02;
    constexpr double fadeOutSeconds = 0.01;

    // The sound engine's own device rates. The resampler's buffer grows with the file's rate, so a
    // header claiming more would size an allocation.
    constexpr double lowestRate = CORVEL_RATE_MIN, highestRate = CORVEL_RATE_MAX;
    // With at most these a frame stays far below the 5760 bytes the framework's WAV and AIFF
    // readers take at a time; a wider one makes them try to fill that block for ever.
    constexpr unsigned int mostChannels = 64, widestSampleBits = 64;

    /** Windows Media containers, which only that system's decoder reads. */
    const char* const unplayedExtensions[] = { ".wmv", ".asf", ".wm", ".wma" };

    void logRefusal (const juce::File& file, const char* reasonUtf8)
    {
        core::AppLog::write ("audio", juce::String::fromUTF8 ("파일을 열지 못함: ") + file.getFileName() + " ("
                                          + juce::String::fromUTF8 (reasonUtf8) + ")");
    }
}

/** Decodes and resamples the file into the owner's FIFO, 1024 samples at a time. */
class RavuFilePlayer::Reader : public juce::Thread
{
public:
    Reader (RavuFilePlayer& p, std::unique_ptr<juce::AudioFormatReader> file)
        : juce::Thread ("RAVU file read"), owner (p), fileRate (file->sampleRate), source (file.release(), true)
    {
    }

    void run() override
    {
        int lastSeek = 0;
        double lastRate = 0;

        while (! threadShouldExit())
        {
            const auto s = owner.seekRequest.load();

            if (s != lastSeek)
            {
                owner.seekSeen.store (s);

                if (owner.seekApplied.load() != s)
                {
                    wait (seekPollMs);
                    continue;
                }

                const auto seconds = juce::jlimit (0.0, owner.length.load(), owner.pendingSeekSeconds.load());
                source.setNextReadPosition (juce::int64 (seconds * fileRate));
                resampler.flushBuffers();
                lastSeek = s;
            }

            if (const auto rate = owner.deviceRate.load(); rate != lastRate)
            {
                resampler.setResamplingRatio (fileRate / rate);
                resampler.prepareToPlay (readerBlock, rate);
                lastRate = rate;
            }

            if (owner.endGeneration.load() == lastSeek || owner.fifo.getFreeSpace() < readerBlock)
            {
                wait (fullPollMs);
                continue;
            }

            block.clear();
            const juce::AudioSourceChannelInfo info (&block, 0, readerBlock);
            resampler.getNextAudioBlock (info);

            if (source.getAudioFormatReader()->numChannels == 1)
                block.copyFrom (1, 0, block, 0, 0, readerBlock);

            const auto scope = owner.fifo.write (readerBlock);

            for (int c = 0; c < 2; ++c)
            {
                owner.ring.copyFrom (c, scope.startIndex1, block, c, 0, scope.blockSize1);
                owner.ring.copyFrom (c, scope.startIndex2, block, c, scope.blockSize1, scope.blockSize2);
            }

            if (source.getNextReadPosition() >= source.getTotalLength())
                owner.endGeneration.store (s);
        }
    }

private:
    RavuFilePlayer& owner;
    const double fileRate;
    juce::AudioFormatReaderSource source;
    juce::ResamplingAudioSource resampler { &source, false, 2 };
    juce::AudioBuffer<float> block { 2, readerBlock };
};

RavuFilePlayer::RavuFilePlayer()
{
    formats.registerBasicFormats();
    formats.registerFormat (new Mp3AudioFormat(), false);
    ring.clear();
}

RavuFilePlayer::~RavuFilePlayer()
{
    close();
}

bool RavuFilePlayer::open (const juce::File& file)
{
    close();

    for (const auto* extension : unplayedExtensions)
        if (file.hasFileExtension (extension))
        {
            logRefusal (file, "이 시스템에서 재생하지 않는 형식");
            return false;
        }

    if (! file.existsAsFile())
    {
        logRefusal (file, "파일이 없음");
        return false;
    }

    std::unique_ptr<juce::AudioFormatReader> fileReader (formats.createReaderFor (file));

    if (fileReader == nullptr || fileReader->numChannels > mostChannels || fileReader->bitsPerSample > widestSampleBits)
    {
        logRefusal (file, "읽을 수 없는 형식이거나 손상된 파일");
        return false;
    }

    // A header may claim more audio than the file holds (a copy cut short, a recording that
    // never finished): the player ends where the audio ends, not in silence up to the claim.
    // FLAC has no mapped reader; its frames say where they stop.
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        if (auto* format = formats.getKnownFormat (i); format->getFormatName() == fileReader->getFormatName())
        {
            if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped { format->createMemoryMappedReader (file) };
                mapped != nullptr && mapped->mapEntireFile())
                fileReader->lengthInSamples = std::min (fileReader->lengthInSamples, mapped->getMappedSection().getEnd());

            if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
                if (juce::FileInputStream in (file); in.openedOk())
                    fileReader->lengthInSamples = flacAudioEnd (in, fileReader->lengthInSamples);
        }

    if (fileReader->sampleRate <= 0 || fileReader->lengthInSamples <= 0)
    {
        logRefusal (file, "길이나 샘플레이트가 0");
        return false;
    }

    if (fileReader->sampleRate < lowestRate || fileReader->sampleRate > highestRate)
    {
        logRefusal (file, "지원하지 않는 샘플레이트");
        return false;
    }

    length.store (double (fileReader->lengthInSamples) / fileReader->sampleRate);
    name = file.getFileName();
    pendingSeekSeconds.store (0.0);
    seekRequest.fetch_add (1);

    reader = std::make_unique<Reader> (*this, std::move (fileReader));
    loaded.store (true);
    reader->startThread();
    return true;
}

void RavuFilePlayer::stopReader()
{
    if (reader == nullptr)
        return;

    // The reader never sleeps longer than 5 ms, so this returns well inside the limit.
    reader->signalThreadShouldExit();
    reader->notify();
    reader->waitForThreadToExit (-1);
    reader.reset();
}

void RavuFilePlayer::close()
{
    playing.store (false);
    loaded.store (false);
    stopReader();
    pendingSeekSeconds.store (0.0);
    seekSeen.store (seekRequest.fetch_add (1) + 1);
    length.store (0.0);
    name.clear();
}

void RavuFilePlayer::prepare (double sampleRate, int)
{
    if (sampleRate <= 0 || sampleRate == deviceRate.load())
        return;

    // Audio buffered at the old rate would play at the wrong pitch: refill from here.
    const auto position = positionSeconds();
    deviceRate.store (sampleRate);
    seek (position);
}

double RavuFilePlayer::positionSeconds() const noexcept
{
    if (seekRequest.load() != seekApplied.load())
        return pendingSeekSeconds.load();

    const auto rate = deviceRate.load();
    const auto played = rate > 0 ? double (framesPlayed.load()) / rate : 0.0;
    return std::min (basePositionSeconds.load() + played, length.load());
}

void RavuFilePlayer::seek (double seconds) noexcept
{
    if (! loaded.load())
        return;

    pendingSeekSeconds.store (seconds < 0 ? 0.0 : std::min (seconds, length.load()));
    seekRequest.fetch_add (1);
}

void RavuFilePlayer::setPlaying (bool shouldPlay) noexcept
{
    if (! loaded.load() || playing.load() == shouldPlay)
        return;

    if (shouldPlay && positionSeconds() >= length.load() - 0.001)
        seek (0.0);

    playing.store (shouldPlay);
}

bool RavuFilePlayer::read (float* left, float* right, int frames) noexcept
{
    const auto s = seekRequest.load();
    const auto e = endGeneration.load();
    const auto rate = deviceRate.load();

    if (s != handledSeek && fade <= 0.0f && seekSeen.load() == s)
    {
        fifo.read (fifo.getNumReady());
        basePositionSeconds.store (pendingSeekSeconds.load());
        framesPlayed.store (0);
        handledSeek = s;
        seekApplied.store (s);
        prebuffering = true;
    }

    if (prebuffering && (fifo.getNumReady() >= int (rate * prebufferSeconds) || e == s))
        prebuffering = false;

    const auto target = playing.load() && loaded.load() && s == handledSeek && ! prebuffering ? 1.0f : 0.0f;

    if (fade <= 0.0f && target == 0.0f)
    {
        juce::FloatVectorOperations::clear (left, frames);
        juce::FloatVectorOperations::clear (right, frames);
        return false;
    }

    const auto up = float (1.0 / std::max (rate * fadeInSeconds, 1.0));
    const auto down = float (1.0 / std::max (rate * fadeOutSeconds, 1.0));
    const auto* ringLeft = ring.getReadPointer (0);
    const auto* ringRight = ring.getReadPointer (1);

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (std::min (frames, fifo.getNumReady()), start1, size1, start2, size2);
    int written = 0;

    for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
        for (int i = start; i < start + size && (target > 0.0f || fade > 0.0f); ++i, ++written)
        {
            fade = fade < target ? std::min (target, fade + up) : std::max (target, fade - down);
            left[written] = fade * ringLeft[i];
            right[written] = fade * ringRight[i];
        }

    juce::FloatVectorOperations::clear (left + written, frames - written);
    juce::FloatVectorOperations::clear (right + written, frames - written);
    fifo.finishedRead (written);
    framesPlayed.fetch_add (written);

    // A fade-out that ran out of audio is over: what follows is silence, and a seek waits for it.
    if (written < frames && target == 0.0f)
        fade = 0.0f;

    if (written < frames && target == 1.0f && e == s && s == handledSeek)
    {
        playing.store (false);
        fade = 0.0f;
    }

    return true;
}

} // namespace ravu::engine
