/*
 * Decodes MP3 through an mpg123 handle whose reads and seeks go back to a JUCE stream, and hands
 * the result to JUCE as 32-bit float. Creating a reader runs its open step, which settles one rate
 * and channel count and scans the whole stream for its length before a sample can be read. Reads
 * then go through one interleaved buffer and are spread over the caller's channels. The reader's
 * position mirrors the decoder's, so consecutive reads need no seek.
 */
#include "engine/host/Mp3AudioFormat.h"

#include <mpg123.h>

#include <vector>

namespace ravu::engine
{
namespace
{
    // Serves both as the list of rates told to JUCE and as the set of formats the decoder is
    // allowed at opening.
    const int sampleRates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
    constexpr int chunkFrames = 4096;

    /** Decodes through a handle that reads the JUCE stream. */
    class Mp3Reader : public juce::AudioFormatReader
    {
    public:
        explicit Mp3Reader (juce::InputStream* source) : juce::AudioFormatReader (source, "MP3 file")
        {
            usesFloatingPointData = true;
            bitsPerSample = 32;
        }

        ~Mp3Reader() override
        {
            // Null when mpg123_new failed. The base class deletes the stream after this body, so
            // the handle is gone before the stream it reads from.
            if (handle != nullptr)
            {
                mpg123_close (handle);
                mpg123_delete (handle);
            }
        }

        bool open()
        {
            int error = MPG123_OK;
            handle = mpg123_new (nullptr, &error);

            if (handle == nullptr)
                return false;

            mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
            // Clears the default formats, so that the first frame can come out in no encoding but
            // float.
            mpg123_format_none (handle);

            for (const auto rate : sampleRates)
                mpg123_format (handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

            long rate = 0;
            int channels = 0, encoding = 0;

            // The handle keeps this object's address for its callbacks, so the reader must stay
            // where it is while the handle is open. No cleanup callback is given: the stream
            // belongs to the reader.
            if (mpg123_replace_reader_handle (handle, readCallback, seekCallback, nullptr) != MPG123_OK
                || mpg123_open_handle (handle, this) != MPG123_OK
                || mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                || encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || channels < 1 || channels > 2)
                return false;

            // The reader keeps the first frame's rate and channels: later frames of another kind (files
            // joined one after another) are converted to them, not read in a layout they do not have.
            if (mpg123_format_none (handle) != MPG123_OK
                || mpg123_format (handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
                return false;

            // Past the first frame, a damaged stretch of any size is skipped: by default the scan and
            // the reads give up 1024 bytes into it, which ended the file there.
            if (mpg123_param (handle, MPG123_RESYNC_LIMIT, -1, 0.0) != MPG123_OK || mpg123_scan (handle) != MPG123_OK)
                return false;

            // Counted in frames, one sample for each channel, as JUCE counts lengths. Negative on
            // error; an empty file is refused too.
            const auto length = mpg123_length (handle);

            if (length <= 0)
                return false;

            sampleRate = double (rate);
            numChannels = (unsigned int) channels;
            lengthInSamples = juce::int64 (length);
            interleaved.resize (size_t (chunkFrames * channels));
            return true;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // Seeking is skipped for a read that goes on where the last one ended.
            if (startSampleInFile != position)
            {
                if (mpg123_seek (handle, off_t (startSampleInFile), SEEK_SET) < 0)
                    return false;

                position = startSampleInFile;
            }

            const auto channels = int (numChannels);

            while (numSamples > 0)
            {
                size_t done = 0;
                // A request for 10000 frames asks for 4096, 4096 and 1808 when each read is
                // filled; a short read just takes another round.
                const auto wanted = std::min (numSamples, chunkFrames);
                const auto result = mpg123_read (handle, interleaved.data(), size_t (wanted * channels) * sizeof (float), &done);
                const auto frames = int (done / (sizeof (float) * size_t (channels)));

                for (int c = 0; c < numDestChannels; ++c)
                    if (auto* dest = reinterpret_cast<float*> (destChannels[c]))
                    {
                        // A channel past the file's last repeats that last one: with a mono file,
                        // destination 1 takes min (1, 0) = 0, so both sides play the same.
                        const auto from = std::min (c, channels - 1);

                        for (int i = 0; i < frames; ++i)
                            dest[startOffsetInDestBuffer + i] = interleaved[size_t (i * channels + from)];

                        // Nothing more was decoded, so the rest of the request becomes silence,
                        // whether it ends as success or failure.
                        if (frames == 0)
                            juce::FloatVectorOperations::clear (dest + startOffsetInDestBuffer, numSamples);
                    }

                position += frames;

                // The end of the file counts as a successful read; an error without frames is
                // reported as a failed one.
                if (frames == 0)
                    return result == MPG123_DONE || result == MPG123_OK;

                startOffsetInDestBuffer += frames;
                numSamples -= frames;
            }

            return true;
        }

    private:
        mpg123_handle* handle = nullptr;
        juce::int64 position = 0;
        std::vector<float> interleaved;

        static ssize_t readCallback (void* self, void* buffer, size_t bytes)
        {
            auto* stream = static_cast<Mp3Reader*> (self)->input;
            // JUCE takes an int count, so a larger request is cut to 2^30 bytes.
            return stream->read (buffer, int (std::min (bytes, size_t (1) << 30)));
        }

        static off_t seekCallback (void* self, off_t offset, int whence)
        {
            auto* stream = static_cast<Mp3Reader*> (self)->input;
            const auto base = whence == SEEK_CUR ? stream->getPosition() : whence == SEEK_END ? stream->getTotalLength() : 0;

            // A stream of unknown length gives a negative total, from which no place near the end
            // can be worked out.
            if (whence == SEEK_END && base < 0)
                return -1;

            return stream->setPosition (base + offset) ? off_t (stream->getPosition()) : off_t (-1);
        }
    };
}

Mp3AudioFormat::Mp3AudioFormat() : juce::AudioFormat ("MP3 file", ".mp3") {}

juce::Array<int> Mp3AudioFormat::getPossibleSampleRates()
{
    return juce::Array<int> (sampleRates, int (std::size (sampleRates)));
}

juce::Array<int> Mp3AudioFormat::getPossibleBitDepths()
{
    return { 32 };
}

juce::AudioFormatReader* Mp3AudioFormat::createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    if (stream == nullptr)
        return nullptr;

    auto reader = std::make_unique<Mp3Reader> (stream);

    if (reader->open())
        return reader.release();

    // The base destructor deletes its input, so letting go of the pointer here leaves the stream
    // to the caller.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

} // namespace ravu::engine
