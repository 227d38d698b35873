/*
 * Writes audio files into a temporary folder, opens them in the player and reads blocks by hand
 * where an audio callback would. Fixtures makes whole, cut or patched files; Playback appends each
 * block it reads, silence too, so an index into its vectors is a moment in time; PlayingConstant
 * joins both around a WAV of one level. The fixtures hold no sample that is exactly zero, so a
 * zero in the output marks silence and fades can be measured by counting samples. Tests that
 * listen call prepare(), open() and setPlaying() before pumping blocks; a Playback refers to its
 * player, which must outlive it.
 */
#include "engine/host/RavuFilePlayer.h"

#include "engine/host/CorvelEngine.h"

#include "EngineRig.h"
#include "engine/MessagePump.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace ravu::engine
{
namespace
{
    using Shape = std::function<float (int channel, int index)>;

    // With a constant source, a played level other than 0.5 can only come from a fade, silence or
    // codec error, so tests can check single samples without knowing their place in the file.
    const Shape dcHalf = [] (int, int) { return 0.5f; };
    // The sides differ in sign and size, so swapped channels or a mono mix show up: the mix would
    // be (0.5 - 0.25) / 2 = 0.125.
    const Shape stereoDc = [] (int c, int) { return c == 0 ? 0.5f : -0.25f; };

    /** Audio files written at test time into a folder of their own. */
    class Fixtures
    {
    public:
        Fixtures() { folder.createDirectory(); }
        ~Fixtures() { folder.deleteRecursively(); }

        // Fills the whole file from the shape, asked per channel and sample index. The frame count
        // is cut to an integer: 7999 Hz for 0.1 s gives 799 frames. A format that can't take the
        // parameters, or a failed write, gives an empty File, which the caller notices when it
        // opens it.
        juce::File write (const juce::String& name, juce::AudioFormat& format, double rate, int channels, double seconds,
                          const Shape& shape, int bits = 16, int quality = 0)
        {
            // JUCE opens an existing file for writing at its end, so a name should be written once
            // per folder.
            const auto file = folder.getChildFile (name);
            // The writer owns the released stream. Its destruction on return completes the file on
            // disk, before the caller opens it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels, bits, {}, quality));

            if (writer == nullptr)
                return {};

            juce::AudioBuffer<float> audio (channels, int (rate * seconds));

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (c, i, shape (c, i));

            return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) ? file : juce::File();
        }

        /** An MP3 of the WAV file, made by the lame encoder. */
        juce::File mp3Of (const juce::File& wav)
        {
            // The MP3 lands beside the WAV under the same stem, so two sources in one folder need
            // different stems or the second replaces the first.
            const auto mp3 = wav.withFileExtension ("mp3");
            juce::ChildProcess lame;

            // A machine without the encoder ends here with an empty File; the tests assert on the
            // result, so they fail there and not later with an unclear message.
            if (! lame.start (juce::StringArray { "lame", "--quiet", wav.getFullPathName(), mp3.getFullPathName() }))
                return {};

            lame.waitForProcessToFinish (30000);
            return lame.getExitCode() == 0 && mp3.existsAsFile() ? mp3 : juce::File();
        }

        // Replaces the file's content, so unlike write() it can be given the same name again, as
        // the damaged MP3 loop does.
        juce::File bytes (const juce::String& name, const juce::MemoryBlock& content)
        {
            const auto file = folder.getChildFile (name);
            file.replaceWithData (content.getData(), content.getSize());
            return file;
        }

        /** A copy of the file whose chunk holds the bytes at the offset into its data: a header that lies. */
        juce::File patched (const juce::File& source, const juce::String& name, const char* chunk, int offset,
                            std::initializer_list<uint8_t> content)
        {
            juce::MemoryBlock data;
            source.loadFileAsData (data);
            auto* begin = static_cast<uint8_t*> (data.getData());
            auto* end = begin + data.getSize();
            // The search starts after the 12 bytes of container id, size and form type that open
            // both WAV and AIFF. From the chunk's id, 8 bytes of id and size lead to its data, so
            // offset 0 is the first data byte and -4 is the chunk's own size field.
            auto* found = std::search (begin + 12, end, chunk, chunk + 4);

            // A chunk that is not there leaves found at the end, and the sum then lies past it:
            // with offset -4 and 4 bytes it is 8 too far. Missing chunks and patches that don't
            // fit so share the empty File.
            if (found + 8 + offset + content.size() > end)
                return {};

            std::copy (content.begin(), content.end(), found + 8 + offset);
            return bytes (name, data);
        }

        juce::File folder = test::uniqueTempFolder ("ravu-player");
    };

    /** Plays the audio thread's part: reads the player in blocks and keeps everything read. */
    struct Playback
    {
        RavuFilePlayer& player;
        // Both sides grow by the same number of samples, so one index names the same moment in
        // each.
        std::vector<float> left, right;

        // Keeps the samples whatever read() answers, and passes that answer on. The default of 120
        // frames is 2.5 ms at 48 kHz, which limits how far a wait overshoots its condition.
        bool block (int frames = 120)
        {
            std::vector<float> l (static_cast<size_t> (frames), 0.0f), r (static_cast<size_t> (frames), 0.0f);
            const auto sound = player.read (l.data(), r.data(), frames);
            left.insert (left.end(), l.begin(), l.end());
            right.insert (right.end(), r.begin(), r.end());
            return sound;
        }

        /** Reads blocks (giving the reader time between them) until done() or 15 s. */
        bool until (const std::function<bool()>& done)
        {
            return test::pumpMessagesUntil ([&]
            {
                // The block is read before done() is asked, so the condition sees the newest
                // samples. With 0.5 ms of pause for 2.5 ms of sound, playback can run faster than
                // real time.
                block();
                std::this_thread::sleep_for (std::chrono::microseconds (500));
                return done();
            });
        }

        bool heard() const
        {
            return std::any_of (left.begin(), left.end(), [] (float x) { return x != 0.0f; });
        }

        /** Index of the first sample from `from` on whose left value passes the test, or -1. */
        int find (size_t from, const std::function<bool (float)>& test) const
        {
            // A start at or past the end finds nothing and gives -1 without touching a sample.
            // Callers turn the index into size_t, so a wait for the sought sample should come
            // first.
            for (auto i = from; i < left.size(); ++i)
                if (test (left[i]))
                    return int (i);

            return -1;
        }
    };

    /** A player at 48 kHz, started on a constant 0.5 written as a WAV of that length. */
    struct PlayingConstant
    {
        // The order of the members matters: playback is bound to player, which has to exist by
        // then, and the folder is deleted last, after the player that has a file open in it.
        Fixtures fixtures;
        juce::WavAudioFormat wav;
        RavuFilePlayer player;
        Playback playback { player };
        bool opened = false;

        // The fade tests look for samples of at least 0.5, so the decoded level must not end up
        // below that; the WAV is written with 24 bits instead of the default 16.
        PlayingConstant (int channels, double seconds)
        {
            player.prepare (48000.0, 512);
            // A constructor can't use gtest's ASSERT macros, so the outcome is kept in opened and
            // each test asserts it before anything else.
            opened = player.open (fixtures.write ("dc.wav", wav, 48000.0, channels, seconds, dcHalf, 24));
            player.setPlaying (true);
        }
    };
}

// Each file is played at a device rate of 48 kHz, so the 44.1 kHz ones pass through rate
// conversion too. The mono row expects 0.5 on both sides, as its one channel must feed left and
// right.
TEST (RavuFilePlayerTest, PlaysEachFormatAtItsLengthOnBothChannels)
{
    Fixtures fixtures;
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::AiffAudioFormat aiff;
    const auto mp3 = fixtures.mp3Of (fixtures.write ("source.wav", wav, 44100.0, 2, 1.0, stereoDc));
    ASSERT_TRUE (mp3.existsAsFile());
    const auto cutShort = [&] (const juce::File& file, const juce::String& name)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        data.setSize (data.getSize() - 48000 * 2 * 2 / 2);   // half a second of 16-bit stereo less
        return fixtures.bytes (name, data);
    };
    // Shared by two rows. Both work on copies of its bytes, so the order of the rows doesn't
    // matter.
    const auto oneSecond = fixtures.write ("one.wav", wav, 48000.0, 2, 1.0, stereoDc);

    const struct { const char* what; juce::File file; double seconds; float left, right, tolerance; } cases[] = {
        { "mono WAV", fixtures.write ("mono.wav", wav, 48000.0, 1, 0.75, dcHalf), 0.75, 0.5f, 0.5f, 0.001f },
        { "stereo FLAC", fixtures.write ("stereo.flac", flac, 44100.0, 2, 0.5, stereoDc), 0.5, 0.5f, -0.25f, 0.01f },
        { "stereo Ogg", fixtures.write ("stereo.ogg", ogg, 44100.0, 2, 0.5, stereoDc, 16, 5), 0.5, 0.5f, -0.25f, 0.03f },
        { "stereo MP3", mp3, 1.0, 0.5f, -0.25f, 0.05f },  // lossy codecs render a constant roughly
        // Headers claiming more than the file holds: a copy cut short, a recording never finished.
        { "WAV cut short", cutShort (oneSecond, "short.wav"), 0.5, 0.5f, -0.25f, 0.001f },
        { "AIFF cut short", cutShort (fixtures.write ("one.aiff", aiff, 48000.0, 2, 1.0, stereoDc), "short.aiff"), 0.5,
          0.5f, -0.25f, 0.001f },
        { "WAV claiming 4 GB", fixtures.patched (oneSecond, "claims.wav", "data", -4, { 0xf0, 0xff, 0xff, 0xff }), 1.0,
          0.5f, -0.25f, 0.001f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RavuFilePlayer player;
        player.prepare (48000.0, 512);
        ASSERT_TRUE (player.open (c.file));
        // 0.06 s leaves room for the padding an MP3 encoder adds at the ends.
        EXPECT_NEAR (player.lengthSeconds(), c.seconds, 0.06);
        EXPECT_EQ (player.fileName(), c.file.getFileName());

        player.setPlaying (true);
        Playback playback { player };
        ASSERT_TRUE (playback.until ([&] { return playback.left.size() > 20000 && playback.heard(); }));
        // 4800 samples are 100 ms, well past the 960 samples of the fade-in and still inside the
        // shortest file, which lasts 24000 samples at this rate.
        const auto middle = size_t (playback.find (0, [] (float x) { return x != 0.0f; })) + 4800;
        // The wait ends on a sample count, so sound that began late could leave fewer than 4800
        // samples after it.
        ASSERT_LT (middle, playback.left.size());
        EXPECT_NEAR (playback.left[middle], c.left, c.tolerance);
        EXPECT_NEAR (playback.right[middle], c.right, c.tolerance);
    }
}

TEST (RavuFilePlayerTest, AFlacCutShortEndsWhereItsAudioEnds)
{
    Fixtures fixtures;
    juce::FlacAudioFormat flac;
    // Noise, so that the bytes of the file follow its time; never exactly zero.
    const Shape noise = [] (int c, int i)
    {
        // The low 8 bits become one of 256 levels set half a step off zero: 127 gives 127.5 / 256
        // - 0.5 = -0.002 and 128 gives +0.002, and the extremes are about -0.498 and +0.498.
        const auto h = (uint32_t (i) * 2654435761u + uint32_t (c) * 40503u) >> 20;
        return (float (h & 0xff) + 0.5f) / 256.0f - 0.5f;
    };
    const auto whole = fixtures.write ("whole.flac", flac, 44100.0, 2, 2.0, noise);
    juce::MemoryBlock data;
    ASSERT_TRUE (whole.loadFileAsData (data));
    // Takes the first bytes of the whole file and adds the tail. The size is clipped to what there
    // is, so the cut files and the tagged one come from the same helper.
    const auto copy = [&] (const juce::String& name, size_t bytes, const char* tail)
    {
        auto copied = data;
        copied.setSize (std::min (bytes, copied.getSize()));
        copied.append (tail, std::strlen (tail));
        return fixtures.bytes (name, copied);
    };

    // The noise packs about evenly, so half the bytes of 2 s hold about 1 s; the cut may fall
    // inside a frame, hence the wide tolerance. The tagged file keeps its stated length and gets a
    // narrow one.
    const struct { const char* what; juce::File file; double seconds, tolerance; } cases[] = {
        { "cut at half its bytes", copy ("half.flac", data.getSize() / 2, ""), 1.0, 0.15 },
        { "cut at a quarter of its bytes", copy ("quarter.flac", data.getSize() / 4, ""), 0.5, 0.15 },
        // A tag after the last frame is not audio missing: the length stays.
        { "whole, with a trailing tag", copy ("tagged.flac", data.getSize(), "TAG ravu test tag"), 2.0, 0.001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RavuFilePlayer player;
        player.prepare (48000.0, 512);
        ASSERT_TRUE (player.open (c.file));
        EXPECT_NEAR (player.lengthSeconds(), c.seconds, c.tolerance);

        player.setPlaying (true);
        Playback playback { player };
        ASSERT_TRUE (playback.until ([&] { return ! player.isPlaying(); }));
        EXPECT_NEAR (player.positionSeconds(), player.lengthSeconds(), 0.01);

        // Walks back over the closing zeros to the last sample that sounded. The rest is the
        // silence played before the player noticed the end; 0.15 s allows 7200 samples of it,
        // while a player trusting the header of the halved file would add a full second.
        auto last = playback.left.size();
        while (last > 0 && playback.left[last - 1] == 0.0f)
            --last;

        EXPECT_LT (double (playback.left.size() - last) / 48000.0, 0.15) << "silence before the end";

        // Near the real end a seek still finds the audio.
        player.seek (player.lengthSeconds() - 0.2);
        // Reaching the end has cleared isPlaying(), so playback is asked for again after the seek.
        player.setPlaying (true);
        // Marks where the new playback begins, or the noise recorded earlier would satisfy the
        // search at once.
        const auto from = playback.left.size();
        EXPECT_TRUE (playback.until ([&] { return playback.find (from, [] (float x) { return x != 0.0f; }) >= 0; }));
    }
}

// Measures the fades from the recorded samples: start, full level, fade-out after a seek, silence,
// and the second fade-in. Each index is searched from the one before it, so the order of the
// searches matters.
TEST (RavuFilePlayerTest, FadesAndSeeksTakeTheirSamples)
{
    PlayingConstant rig (1, 3.0);
    ASSERT_TRUE (rig.opened);
    auto& player = rig.player;
    auto& playback = rig.playback;

    ASSERT_TRUE (playback.until ([&] { return playback.find (0, [] (float x) { return x >= 0.5f; }) >= 0; }));
    const auto start = playback.find (0, [] (float x) { return x > 0.0f; });
    const auto full = playback.find (size_t (start), [] (float x) { return x >= 0.5f; });
    // 20 ms at 48 samples a millisecond is 960. Both the first sounding sample and the first full
    // one count, hence the + 1.
    EXPECT_NEAR (full - start + 1, 960, 1) << "20 ms fade-in";

    // Both fades are straight lines: the level at a moment into each, on 48 samples a millisecond.
    const auto levelAt = [&] (size_t from, double ms) { return playback.left[from + size_t (ms * 48.0) - 1]; };

    // At 5 ms levelAt() reads the 240th sample of the fade, index 239, and expects 0.5 * 5 / 20 =
    // 0.125.
    for (const double ms : { 1.0, 5.0, 10.0, 15.0, 19.0 })
        EXPECT_NEAR (levelAt (size_t (start), ms), 0.5 * ms / 20.0, 0.001) << ms << " ms into the fade-in";

    // Another 2400 samples at full level, so the fade-out starts from 0.5 and not from within the
    // fade-in.
    for (int i = 0; i < 20; ++i)
        playback.block();

    // No block is read between the two seeks, so the position can only be the pending target. The
    // second seek replaces the first before either takes effect.
    player.seek (10.0);
    EXPECT_DOUBLE_EQ (player.positionSeconds(), 3.0) << "clamped, and reported until applied";
    player.seek (1.0);
    EXPECT_DOUBLE_EQ (player.positionSeconds(), 1.0);
    const auto seekAt = playback.left.size();
    // The search starts 1000 samples on, past the 480 of the fade-out; from seekAt itself it could
    // stop at the old level, before the seek was carried out.
    ASSERT_TRUE (playback.until ([&] { return playback.find (seekAt + 1000, [] (float x) { return x >= 0.5f; }) >= 0; }));

    const auto silent = playback.find (seekAt, [] (float x) { return x == 0.0f; });
    EXPECT_NEAR (silent - int (seekAt), 480, 1) << "10 ms fade-out";

    // The same reading on the way down: at 2.5 ms the expected level is 0.5 * (1 - 0.25) = 0.375.
    for (const double ms : { 1.0, 2.5, 5.0, 7.5, 9.0 })
        EXPECT_NEAR (levelAt (seekAt, ms), 0.5 * (1.0 - ms / 10.0), 0.001) << ms << " ms into the fade-out";
    const auto resumed = playback.find (size_t (silent), [] (float x) { return x > 0.0f; });
    const auto fullAgain = playback.find (size_t (resumed), [] (float x) { return x >= 0.5f; });
    EXPECT_NEAR (fullAgain - resumed + 1, 960, 1) << "20 ms fade-in after the seek";

    // The position should have moved on from 1.0 by the time since sound resumed. 0.003 s is 144
    // samples, little more than one block.
    const auto playedSinceSeek = double (playback.left.size() - size_t (resumed)) / 48000.0;
    EXPECT_NEAR (player.positionSeconds(), 1.0 + playedSinceSeek, 0.003);
}

// At its end the file stops by itself and the position stays there; the next start goes back to 0.
TEST (RavuFilePlayerTest, TheEndStopsAndTheNextStartRewinds)
{
    PlayingConstant rig (1, 0.2);
    ASSERT_TRUE (rig.opened);
    auto& player = rig.player;
    auto& playback = rig.playback;

    ASSERT_TRUE (playback.until ([&] { return ! player.isPlaying(); }));
    EXPECT_NEAR (player.positionSeconds(), 0.2, 0.001);
    EXPECT_FALSE (playback.block()) << "silent once stopped";

    player.setPlaying (true);
    // Checked before any block is read: the rewind shows at once, without waiting for the audio
    // side.
    EXPECT_DOUBLE_EQ (player.positionSeconds(), 0.0);
    const auto restart = playback.left.size();
    ASSERT_TRUE (playback.until ([&] { return playback.find (restart, [] (float x) { return x >= 0.5f; }) >= 0; }));
    EXPECT_TRUE (player.isPlaying());
}

// A fade-out needs 480 samples but only 200 remain, so it can't run to its end. Were the player to
// wait for the missing samples, the start, seek or open that follows would stay silent.
TEST (RavuFilePlayerTest, AFadeOutCutShortByTheEndLetsWhatComesNextPlay)
{
    using Step = std::function<void (RavuFilePlayer&, const juce::File&)>;
    // For the seek row: the player is still set to play, so sound must come back without a further
    // call.
    const Step nothing = [] (auto&, auto&) {};
    const struct { const char* what; Step fadeOut, next; } cases[] = {
        { "stop, then start", [] (auto& player, auto&) { player.setPlaying (false); },
          [] (auto& player, auto&) { player.setPlaying (true); } },
        { "seek", [] (auto& player, auto&) { player.seek (0.0); }, nothing },
        { "close, then open", [] (auto& player, auto&) { player.close(); },
          [] (auto& player, auto& file) { ASSERT_TRUE (player.open (file)); player.setPlaying (true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One reader block at the device rate, less than the prebuffer: it sounds once all of it is buffered.
        PlayingConstant rig (1, RavuFilePlayer::readerBlock / 48000.0);
        ASSERT_TRUE (rig.opened);
        auto& playback = rig.playback;
        // The file the rig has already written, opened a second time by the close row.
        const auto file = rig.fixtures.folder.getChildFile ("dc.wav");
        // Reads single frames, so the first true answer means that exactly one sample of the file
        // has been played. The next read relies on that count: 1 + (readerBlock - 201) leaves 200.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return playback.block (1); }));

        playback.block (RavuFilePlayer::readerBlock - 201);   // 200 samples left, fewer than the fade-out's 480
        c.fadeOut (rig.player, file);
        // 1000 frames outlast both the 200 samples left and the full 480 of a fade, so the end of
        // the audio is met inside this read.
        playback.block (1000);
        c.next (rig.player, file);
        const auto from = playback.left.size();
        EXPECT_TRUE (playback.until ([&] { return playback.find (from, [] (float x) { return x != 0.0f; }) >= 0; }));
    }
}

// close() takes effect at once for isLoaded() and lengthSeconds(), while the sound already
// buffered still fades over 480 samples instead of breaking off.
TEST (RavuFilePlayerTest, CloseDuringPlaybackFadesOutWhatIsBuffered)
{
    PlayingConstant rig (2, 2.0);
    ASSERT_TRUE (rig.opened);
    auto& player = rig.player;
    auto& playback = rig.playback;
    ASSERT_TRUE (playback.until ([&] { return playback.find (0, [] (float x) { return x >= 0.5f; }) >= 0; }));

    player.close();
    EXPECT_FALSE (player.isLoaded());
    EXPECT_EQ (player.lengthSeconds(), 0.0);
    const auto closedAt = playback.left.size();
    playback.block (1000);
    EXPECT_NEAR (playback.find (closedAt, [] (float x) { return x == 0.0f; }) - int (closedAt), 480, 1);
    // The fade is over within the 1000 frames above, so a further block reports no sound.
    EXPECT_FALSE (playback.block());
}

TEST (RavuFilePlayerTest, UnreadableFilesFailWithALogLine)
{
    Fixtures fixtures;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::MemoryBlock noise;

    for (int i = 0; i < 4096; ++i)
        noise.append ("\x13\x7f\xa2\x55", 4);

    const auto goodWav = fixtures.write ("good.wav", wav, 48000.0, 1, 0.1, dcHalf);
    const auto stereoAiff = fixtures.write ("stereo.aiff", aiff, 48000.0, 2, 0.1, dcHalf);
    auto truncated = juce::MemoryBlock();
    goodWav.loadFileAsData (truncated);
    // 30 bytes are fewer than the 44 of the smallest usual PCM WAV header, so the file breaks off
    // before any audio.
    truncated.setSize (30);

    // These texts must match the player's log wording to the letter, as the whole line is compared
    // below.
    const char* const unreadable = "읽을 수 없는 형식이거나 손상된 파일";
    const char* const unplayedRate = "지원하지 않는 샘플레이트";
    // The patches follow each format's byte order. In "fmt " offset 2 is the channel count, low
    // byte first: a0 0f is 4000, and offset 4 is the rate, 2147483647. In "COMM" offset 6 is the
    // sample size, high byte first: 75 30 is 30000.
    const struct { const char* what; juce::File file; const char* reason; } cases[] = {
        { "noise as FLAC", fixtures.bytes ("broken.flac", noise), unreadable },
        { "noise as MP3", fixtures.bytes ("broken.mp3", noise), unreadable },
        { "cut WAV header", fixtures.bytes ("cut.wav", truncated), unreadable },
        { "Windows Media", fixtures.bytes ("song.wma", noise), "이 시스템에서 재생하지 않는 형식" },
        { "missing", fixtures.folder.getChildFile ("missing.wav"), "파일이 없음" },
        // Frames wider than the framework's reader takes in one go, which it would try to read for ever.
        { "4000 channels", fixtures.patched (goodWav, "wide.wav", "fmt ", 2, { 0xa0, 0x0f }), unreadable },
        { "30000-bit stereo", fixtures.patched (stereoAiff, "deep.aiff", "COMM", 6, { 0x75, 0x30 }), unreadable },
        { "7999 Hz", fixtures.write ("low.wav", wav, 7999.0, 1, 0.1, dcHalf), unplayedRate },
        { "384001 Hz", fixtures.write ("high.wav", wav, 384001.0, 1, 0.1, dcHalf), unplayedRate },
        { "2^31 - 1 Hz", fixtures.patched (goodWav, "huge.wav", "fmt ", 4, { 0xff, 0xff, 0xff, 0x7f }), unplayedRate },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::LogCapture log;
        RavuFilePlayer player;
        // A good file is opened first, so the checks after the failure show that open() drops the
        // old file even when it can't take the new one.
        ASSERT_TRUE (player.open (goodWav));
        EXPECT_FALSE (player.open (c.file));
        EXPECT_FALSE (player.isLoaded()) << "the previous file is gone too";
        EXPECT_TRUE (player.fileName().isEmpty());
        const auto line = "파일을 열지 못함: " + c.file.getFileName().toStdString() + " (" + c.reason + ")";
        // Each case has its own capture, so the count of 1 also rules out a second line for the
        // same failure.
        EXPECT_EQ (log.count ("audio", line.c_str()), 1) << line;
    }
}

// The accepted side of the limits: 8000 and 384000 Hz play here, while 7999 and 384001 Hz are
// refused in the test above.
TEST (RavuFilePlayerTest, FilesAtTheLimitsOfRateAndChannelsPlay)
{
    Fixtures fixtures;
    juce::WavAudioFormat wav;
    const struct { const char* what; double rate; int channels; } cases[] = {
        { "8000 Hz", 8000.0, 1 },
        { "384000 Hz", 384000.0, 1 },
        { "64 channels", 48000.0, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RavuFilePlayer player;
        player.prepare (48000.0, 512);
        ASSERT_TRUE (player.open (fixtures.write (juce::String (c.what) + ".wav", wav, c.rate, c.channels, 0.1, dcHalf)));
        player.setPlaying (true);
        Playback playback { player };
        EXPECT_TRUE (playback.until ([&] { return playback.heard(); }));
    }
}

// Goes through CorvelEngine instead of the player itself. With no file loaded, play and seek must
// leave it stopped at position 0.
TEST (RavuFilePlayerTest, EngineWrappersComposeNamesAndIgnoreAnEmptyPlayer)
{
    Fixtures fixtures;
    juce::WavAudioFormat wav;
    CorvelEngine host (test::offlineOptions());

    host.setFilePlaying (true);
    host.seekFile (2.0);
    EXPECT_FALSE (host.isFilePlaying());
    EXPECT_EQ (host.filePositionSeconds(), 0.0);

    // "노래" as conjoining jamo, the way some file systems store names.
    const auto decomposed = juce::String (juce::CharPointer_UTF8 ("\xe1\x84\x82\xe1\x85\xa9\xe1\x84\x85\xe1\x85\xa2.wav"));
    ASSERT_TRUE (host.loadFile (fixtures.write (decomposed, wav, 48000.0, 1, 1.0, dcHalf)));
    // The name on disk is spelled in separate jamo, the expected one in whole syllables, so the
    // two strings differ until the engine composes the name.
    EXPECT_EQ (host.fileName(), juce::String::fromUTF8 ("노래.wav"));
    EXPECT_NEAR (host.fileLengthSeconds(), 1.0, 1e-9);

    // A target before the start is clamped to 0. Positions are reported here without a block being
    // read, as in the player's own seek test.
    host.seekFile (-3.0);
    EXPECT_EQ (host.filePositionSeconds(), 0.0);
    host.seekFile (0.5);
    EXPECT_EQ (host.filePositionSeconds(), 0.5);
    host.closeFile();
    EXPECT_FALSE (host.isFileLoaded());
}

TEST (RavuFilePlayerTest, AnMp3DamagedInTheMiddlePlaysOnPastTheDamage)
{
    Fixtures fixtures;
    juce::WavAudioFormat wav;
    const auto mp3 = fixtures.mp3Of (fixtures.write ("source.wav", wav, 44100.0, 2, 4.0, dcHalf));
    ASSERT_TRUE (mp3.existsAsFile());
    juce::MemoryBlock data;
    ASSERT_TRUE (mp3.loadFileAsData (data));

    // Zeroed stretches in the middle, as a lost disk block or download piece leaves: about 0.03 s and 0.3 s.
    for (const size_t damage : { size_t (500), size_t (5000) })
    {
        SCOPED_TRACE (juce::String (damage) + " bytes damaged");
        // A fresh copy each round, so the second damage doesn't add to the first.
        auto damaged = data;
        std::fill_n (static_cast<uint8_t*> (damaged.getData()) + damaged.getSize() / 2, damage, uint8_t (0));
        RavuFilePlayer player;
        player.prepare (48000.0, 512);
        ASSERT_TRUE (player.open (fixtures.bytes ("damaged.mp3", damaged)));
        // 4 s less the larger loss of about 0.3 s leaves about 3.7 s. A scan that gave up at the
        // damage would find some 2 s.
        EXPECT_GT (player.lengthSeconds(), 3.6);

        // The damage starts at half the bytes, about 2 s in, so 3.0 s lies behind it and about 1 s
        // is left to play.
        player.seek (3.0);
        player.setPlaying (true);
        Playback playback { player };
        ASSERT_TRUE (playback.until ([&] { return playback.left.size() > 20000 && playback.heard(); }));
        const auto middle = size_t (playback.find (0, [] (float x) { return x != 0.0f; })) + 4800;
        ASSERT_LT (middle, playback.left.size());
        EXPECT_NEAR (playback.left[middle], 0.5f, 0.05f) << "the audio after the damage";
    }
}

TEST (RavuFilePlayerTest, AnMp3JoinedFromAMonoAndAStereoOnePlaysBothPartsInTheLayoutOfTheFirst)
{
    Fixtures fixtures;
    juce::WavAudioFormat wav;
    juce::MemoryBlock mono, stereo;
    // A failed encoding gives an empty File, whose loading fails, so this line catches that as
    // well.
    ASSERT_TRUE (fixtures.mp3Of (fixtures.write ("mono.wav", wav, 44100.0, 1, 1.0, dcHalf)).loadFileAsData (mono));
    ASSERT_TRUE (fixtures.mp3Of (fixtures.write ("stereo.wav", wav, 44100.0, 2, 1.0, stereoDc)).loadFileAsData (stereo));

    // A stereo second part sounds in mono after a mono one; a mono one on both sides after a stereo one.
    const struct { const char* what; const juce::MemoryBlock& first; const juce::MemoryBlock& second; float sound; } cases[] = {
        { "mono, then stereo", mono, stereo, 0.125f },
        { "stereo, then mono", stereo, mono, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The rows hold references to the two encoded blocks, so the joining is done on a copy and
        // both rows start from intact parts.
        auto joined = c.first;
        joined.append (c.second.getData(), c.second.getSize());
        RavuFilePlayer player;
        // The device runs at the files' own rate, so recorded samples divided by 44100 give
        // seconds of the file.
        player.prepare (44100.0, 512);
        ASSERT_TRUE (player.open (fixtures.bytes (juce::String (c.what) + ".mp3", joined)));
        EXPECT_NEAR (player.lengthSeconds(), 2.0, 0.1);

        // Each part lasts about 1 s, so 1.25 s lies in the second one.
        player.seek (1.25);
        player.setPlaying (true);
        Playback playback { player };
        // 66150 samples are 1.5 s, twice the 0.75 s or so left after the seek, so the recording
        // includes the end of the sound.
        ASSERT_TRUE (playback.until ([&] { return playback.left.size() > 44100 * 3 / 2; }));
        const auto first = playback.find (0, [] (float x) { return x != 0.0f; });
        ASSERT_GE (first, 0);
        // One even and one odd position: if stereo samples were taken for a mono stream,
        // neighbours would alternate between 0.5 and -0.25.
        for (const auto at : { size_t (first) + 4800, size_t (first) + 4801 })
        {
            EXPECT_NEAR (playback.left[at], c.sound, 0.05f);
            EXPECT_NEAR (playback.right[at], c.sound, 0.05f);
        }
        // Searching backwards, rend() - last is the index just past the last sounding sample, so
        // less first it is the length of the sound. A part played with the wrong channel count
        // would last half or twice as long.
        const auto last = std::find_if (playback.left.rbegin(), playback.left.rend(), [] (float x) { return x != 0.0f; });
        EXPECT_NEAR (double (playback.left.rend() - last - first) / 44100.0, player.lengthSeconds() - 1.25, 0.1)
            << "the second part plays to the end at its own speed";
    }
}

} // namespace ravu::engine
