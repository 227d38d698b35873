// Writes the seed corpus of the file player's fuzz targets: engine_fuzz_seeds <folder> fills
// <folder>/mp3 with short tones encoded by the lame encoder (mono and stereo, constant and
// variable bit rate, one with a tag), each a fraction of a second long, and <folder>/flac with
// tones written by the framework's FLAC writer, whole and cut short.
#include "fuzz/SeedFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

/** Encodes raw 16-bit PCM with lame and the options given; the MP3's bytes, empty on failure. */
std::vector<uint8_t> encode (const std::vector<int16_t>& pcm, std::vector<std::string> options)
{
    char pcmPath[] = "/tmp/ravu-mp3-seed-XXXXXX";
    const int fd = ::mkstemp (pcmPath);
    if (fd < 0)
        return {};
    const bool written = ::write (fd, pcm.data(), pcm.size() * sizeof (int16_t)) == (ssize_t) (pcm.size() * sizeof (int16_t));
    ::close (fd);
    const std::string mp3Path = std::string (pcmPath) + ".mp3";
    std::vector<std::string> words { "lame", "--quiet", "-r", "--bitwidth", "16", "--signed", "--little-endian" };
    words.insert (words.end(), options.begin(), options.end());
    words.push_back (pcmPath);
    words.push_back (mp3Path);
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back (w.data());
    argv.push_back (nullptr);
    pid_t pid = 0;
    int status = -1;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0); // its notes on raw input
    if (written && ::posix_spawnp (&pid, "lame", &quiet, nullptr, argv.data(), environ) == 0)
        ::waitpid (pid, &status, 0);
    posix_spawn_file_actions_destroy (&quiet);
    ::unlink (pcmPath);
    std::ifstream file (mp3Path, std::ios::binary);
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    ::unlink (mp3Path.c_str());
    return status == 0 ? bytes : std::vector<uint8_t>();
}

std::vector<int16_t> tone (int rate, int channels, double seconds)
{
    std::vector<int16_t> pcm;
    const int frames = (int) (rate * seconds);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.push_back ((int16_t) (8000.0 * std::sin (2.0 * M_PI * (440.0 + 220.0 * c) * i / rate)));
    return pcm;
}

/** A tone as a FLAC file of the framework's writer; empty on failure. */
std::vector<uint8_t> flac (int rate, int channels, int bits, double seconds)
{
    juce::MemoryBlock block;
    {
        juce::FlacAudioFormat format;
        auto out = std::make_unique<juce::MemoryOutputStream> (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned int) channels, bits, {}, 0));
        if (writer == nullptr)
            return {};
        out.release(); // the writer owns it now
        const auto pcm = tone (rate, channels, seconds);
        juce::AudioBuffer<float> buffer (channels, (int) pcm.size() / channels);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, pcm[size_t (i * channels + c)] / 32768.0f);
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return {};
    } // the writer ends the stream and deletes it
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: engine_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    struct Seed
    {
        const char* name;
        int rate, channels;
        std::vector<std::string> options;
    };
    const Seed seeds[] {
        { "mono-22050-cbr", 22050, 1, { "-s", "22.05", "-m", "m", "-b", "32" } },
        { "stereo-44100-vbr", 44100, 2, { "-s", "44.1", "-m", "j", "-V", "6" } },
        { "stereo-48000-tagged", 48000, 2, { "-s", "48", "-m", "s", "-b", "64", "--tt", "seed", "--add-id3v2" } },
        { "mono-8000", 8000, 1, { "-s", "8", "-m", "m", "-b", "8" } },
    };
    for (const auto& s : seeds)
    {
        const auto bytes = encode (tone (s.rate, s.channels, 0.3), s.options);
        if (bytes.empty())
        {
            std::fprintf (stderr, "fuzz seeds: lame could not encode %s\n", s.name);
            return 1;
        }
        ravu::fuzz::writeSeed (folder, "mp3", s.name, bytes);
    }
    const auto stereo = flac (44100, 2, 16, 0.5), mono = flac (48000, 1, 24, 0.3);
    if (stereo.empty() || mono.empty())
    {
        std::fprintf (stderr, "fuzz seeds: the FLAC writer failed\n");
        return 1;
    }
    ravu::fuzz::writeSeed (folder, "flac", "stereo-44100-16", stereo);
    ravu::fuzz::writeSeed (folder, "flac", "mono-48000-24", mono);
    ravu::fuzz::writeSeed (folder, "flac", "stereo-cut-short", { stereo.begin(), stereo.begin() + long (stereo.size() * 3 / 5) });
    return 0;
}
