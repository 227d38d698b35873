/*
 * Runs the plug-in end of a channel against programs that answer, stall, hang, crash, quit or get
 * replaced, and checks the status, audio and counters it shows. The tests play both of the
 * plug-in's threads: poll() moves the link from state to state, while process(), mostly called
 * through Block::run, sends a block and takes the answer. An answer is mostly recognised as the
 * input doubled, a block without one as silence. Some programs and plug-ins run in child
 * processes, so that they can be killed or paused without ending the test. Each test has a
 * TestChannel of its own.
 */
#include "ChannelTesting.h"
#include "bridge/channel/PluginEndpoint.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace ravu::bridge;
using ravu::test::ChildProcess;
using ravu::test::DawWriter;
using ravu::test::DoublingProcessor;
using ravu::test::eventually;
using ravu::test::TestChannel;
using ravu::test::runProgram;

namespace
{

/** A stereo block of a known signal and room for the answer. */
struct Block
{
    // The output starts at 9, which is neither silence nor twice any input sample, so an output
    // the endpoint left untouched passes neither answered() nor silent().
    explicit Block (int frames, int outChannels = 2)
        : left (size_t (frames)), right (size_t (frames)), out (size_t (outChannels), std::vector<float> (size_t (frames), 9.0f))
    {
        for (int i = 0; i < frames; ++i)
        {
            // The two sides differ in sign and period, so swapped channels would show: sample 10
            // is 0.1 on the left and -0.2 on the right.
            left[size_t (i)] = float (i % 100) / 100.0f;
            right[size_t (i)] = -float (i % 50) / 50.0f;
        }
    }

    void run (PluginEndpoint& endpoint, int inChannels = 2)
    {
        // Both pointers are passed whatever inChannels says; with 1 the endpoint is told of the
        // left one alone.
        const float* in[2] = { left.data(), right.data() };
        std::vector<float*> outs;
        for (auto& channel : out)
            outs.push_back (channel.data());
        endpoint.process (in, inChannels, outs.data(), int (outs.size()), int (left.size()));
    }

    // Needs at least two output channels, since it reads out[1]; the mono output test compares by
    // itself. Doubling a float is exact here, so the comparison needs no tolerance.
    bool answered() const
    {
        for (size_t i = 0; i < left.size(); ++i)
            if (out[0][i] != left[i] * 2.0f || out[1][i] != right[i] * 2.0f)
                return false;
        return true;
    }

    bool silent (size_t channel) const
    {
        for (const float v : out[channel])
            if (v != 0.0f)
                return false;
        return true;
    }

    std::vector<float> left, right;
    std::vector<std::vector<float>> out;
};

/** A plug-in endpoint whose polls and blocks the tests drive; blocks wait up to 90 % of their
    duration so that a loaded machine still answers in time. */
struct PluginSide
{
    // The 11 is the build number that the program side reads back through pluginBuild().
    explicit PluginSide (const std::string& channel) : endpoint (11, channel)
    {
        // 2048 frames at 48 kHz last 42.7 ms, so at 0.9 such a block may wait about 38 ms for its
        // answer.
        endpoint.waitFraction = 0.9f;
        endpoint.setFormat (48000.0, 2048, 2);
    }

    /** Polls (at least once) until the status is the given one. */
    bool reaches (int status, int patienceMs = 10000)
    {
        // Status is compared only after a poll, so a state that comes and goes between two polls
        // is not seen.
        return eventually ([&] { endpoint.poll(); return endpoint.status() == status; }, patienceMs);
    }

    /** Sends blocks until one comes back processed. */
    bool linkCarriesAudio()
    {
        // All tries carry the same signal, so success shows that processed audio comes back, not
        // which of the blocks it belongs to.
        return eventually ([&] { Block b (2048); b.run (endpoint); return b.answered(); });
    }

    PluginEndpoint endpoint;
};

/** A program endpoint of this process with a doubling Processor. */
struct InProcessProgram
{
    explicit InProcessProgram (const std::string& channel)
    {
        // The result is kept rather than asserted, because a constructor cannot end the test;
        // tests that depend on it check attached themselves.
        attached = endpoint.attach (channel, 3);
        endpoint.setProcessor (&processor);
    }

    AppEndpoint endpoint;
    DoublingProcessor processor;
    bool attached = false;
};

/** A program that is stopped, as its socket shows it: it listens at the channel's socket and
    never accepts, so connections stay in its backlog. Closing it ends a connect blocked on it. */
struct StoppedProgram
{
    explicit StoppedProgram (const std::string& channel)
    {
        // The address starts zeroed and the last byte is never written, so the path stays
        // terminated even if it has to be cut.
        std::strncpy (address.sun_path, ChannelMapping::socketPath (channel).c_str(), sizeof (address.sun_path) - 1);
        // bind fails on a path that already exists, so this counts on the TestChannel having
        // removed any old socket file first.
        listening = ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0 && ::listen (listenFd, 8) == 0;
    }

    ~StoppedProgram()
    {
        for (const int fd : queued)
            ::close (fd);
        close();
    }

    void close()
    {
        // The test may close the socket before the destructor does. Setting -1 keeps the second
        // call from closing a number that has since been given to another descriptor. The leading
        // :: is needed, as plain close would name this method.
        if (listenFd >= 0)
            ::close (listenFd);
        listenFd = -1;
    }

    /** Connects until the backlog is full. */
    bool fillBacklog()
    {
        for (;;)
        {
            // Non-blocking, so that a full backlog shows as EAGAIN; a blocking connect would wait
            // here for a program that never accepts.
            const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            {
                // Saved before the close, which may change errno.
                const int code = errno;
                ::close (fd);
                // Any other error means that the backlog was not what stopped the connect, and the
                // test must not go on.
                return code == EAGAIN;
            }
            queued.push_back (fd);
        }
    }

    sockaddr_un address { AF_UNIX, {} };
    int listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool listening = false;
    std::vector<int> queued;
};

} // namespace

TEST (PluginEndpoint, AProgramThatNeverAcceptsNeverHoldsThePoll)
{
    TestChannel channel;
    StoppedProgram stopped (channel.name);
    ASSERT_TRUE (stopped.listening);
    PluginSide plugin (channel.name);

    // With room in the backlog the connect goes through and the poll hands back at once: the
    // answer is looked for at later polls, which give up on it once it is overdue.
    plugin.endpoint.poll();
    // A connection alone does not count as a program: the status stays programMissing until there
    // is an answer.
    EXPECT_EQ (PluginEndpoint::programMissing, plugin.endpoint.status());
    EXPECT_EQ ("", plugin.endpoint.errorText());
    EXPECT_TRUE (eventually ([&] { plugin.endpoint.poll(); return plugin.endpoint.errorText() == "recvmsg 110"; }));

    // With the backlog full every attempt is refused at once. The polls run as the DAW's
    // timer would, across several attempts; one that blocked would never end.
    ASSERT_TRUE (stopped.fillBacklog());
    std::atomic<bool> done { false };
    std::string lastError;
    int64_t polls = 0;
    std::thread timer ([&]
    {
        // From here until the join only this thread touches the endpoint; the test reads just the
        // done flag.
        for (const int64_t end = monotonicNanos() + 3500 * nsPerMs; monotonicNanos() < end; ++polls)
        {
            plugin.endpoint.poll();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        lastError = plugin.endpoint.errorText();
        done = true;
    });
    // The polls last 3.5 s, so 60 s is passed only when one of them is stuck.
    const bool ended = eventually ([&] { return done.load(); }, 60000);
    if (! ended)
        stopped.close();   // lets the blocked connect go
    // The join has to come before the ASSERT below: that returns from the test on failure, and
    // destroying a thread that is still joinable ends the whole process.
    timer.join();
    ASSERT_TRUE (ended) << "a poll blocked in connect";
    // 11 is EAGAIN on Linux, the refusal that fillBacklog() also stops at.
    EXPECT_EQ ("connect 11", lastError);
    EXPECT_EQ (PluginEndpoint::programMissing, plugin.endpoint.status());

    // A real program takes the socket over from the stopped one and the plug-in links.
    InProcessProgram program (channel.name);
    ASSERT_TRUE (program.attached) << program.endpoint.lastError();
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    EXPECT_TRUE (plugin.linkCarriesAudio());
}

TEST (PluginEndpoint, LinksAcrossProcessesAndRecoversAfterTheProgramRestarts)
{
    TestChannel channel;
    PluginSide plugin (channel.name);
    plugin.endpoint.setDawActive (false);
    plugin.endpoint.poll();
    EXPECT_EQ (PluginEndpoint::programMissing, plugin.endpoint.status());
    // 2 is ENOENT on Linux: no program has made the socket file yet.
    EXPECT_EQ ("connect 2", plugin.endpoint.errorText());
    EXPECT_EQ (0, plugin.endpoint.appSendChannels());

    {
        // runProgram returns only when it cannot attach, so a program that works runs until it is
        // killed.
        ChildProcess program ([&] { return runProgram (channel.name); });
        ASSERT_TRUE (plugin.reaches (PluginEndpoint::trackInactive));
        // The program has been found, yet with the track inactive the plug-in does not count as
        // connected.
        EXPECT_FALSE (plugin.endpoint.isConnected());

        plugin.endpoint.setDawActive (true);
        ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
        ASSERT_TRUE (plugin.linkCarriesAudio());
        EXPECT_GT (timeHistogramPercentile (plugin.endpoint.statistics().roundTrip, 100.0), 0.0);

        program.kill();
        Block afterCrash (2048);
        afterCrash.run (plugin.endpoint);
        // The block's output began at 9, so the endpoint must have written the zeros itself; an
        // answer that stays away may not leave old samples in the DAW's buffer.
        EXPECT_TRUE (afterCrash.silent (0) && afterCrash.silent (1));
        ASSERT_TRUE (plugin.reaches (PluginEndpoint::programMissing));
        EXPECT_FALSE (plugin.endpoint.isConnected());   // the crashed program's memory is let go
    }

    // Blocks sent around the crash may have been counted already, so the check below is relative
    // to this value.
    const auto withoutProgram = plugin.endpoint.statistics().withoutProgram.load();
    Block silent (2048);
    silent.run (plugin.endpoint);
    EXPECT_TRUE (silent.silent (0));
    EXPECT_EQ (withoutProgram + 1, plugin.endpoint.statistics().withoutProgram.load());

    ChildProcess restarted ([&] { return runProgram (channel.name); });
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    EXPECT_TRUE (plugin.linkCarriesAudio());
}

// A program that hangs still takes connections into its backlog, so the plug-in's next look
// for it waits a second for an answer: its track is silent from the moment it let go, and the
// editor says so from then on, not a second later.
TEST (PluginEndpoint, AHungProgramIsShownMissingFromTheMomentTheLinkIsLetGo)
{
    TestChannel channel;
    ChildProcess program ([&] { return runProgram (channel.name); });
    PluginSide plugin (channel.name);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    ASSERT_TRUE (plugin.linkCarriesAudio());

    // A paused process keeps its memory and its socket, so unlike a crash or a quit nothing is
    // closed that the plug-in could notice.
    program.pause();
    ASSERT_TRUE (eventually ([&] { plugin.endpoint.poll(); return ! plugin.endpoint.isConnected(); }));
    // Read without another poll in between: the very poll that let the link go must already have
    // set the status.
    EXPECT_EQ (PluginEndpoint::programMissing, plugin.endpoint.status());

    program.resume();
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    EXPECT_TRUE (plugin.linkCarriesAudio());
    program.kill();
}

TEST (PluginEndpoint, APluginRestartedAfterACrashFindsTheProgramAgain)
{
    TestChannel channel;
    InProcessProgram program (channel.name);
    ASSERT_TRUE (program.attached);

    // The crash comes first, so the second round shows that a channel left behind by a killed
    // plug-in can be claimed again, and that an orderly exit works as well.
    for (const int crash : { 1, 0 })
    {
        ChildProcess plugin ([&]
        {
            PluginSide side (channel.name);
            if (! side.reaches (PluginEndpoint::linked) || ! side.linkCarriesAudio())
                return 1;
            // SIGKILL cannot be caught and runs no destructors, so the endpoint gets no chance to
            // give the channel back.
            if (crash != 0)
                ::raise (SIGKILL);   // the DAW crashes holding the channel
            return 0;
        });
        // An end by signal is expected as 128 plus its number, 128 + 9 = 137 here. A child that
        // never linked returns 1 and fails either round.
        EXPECT_EQ (crash != 0 ? 128 + SIGKILL : 0, plugin.wait());
    }
}

TEST (PluginEndpoint, AProgramThatQuitsRemovesItsSocketAndThePluginFindsTheNextOne)
{
    TestChannel channel;
    const auto path = ChannelMapping::socketPath (channel.name);
    PluginSide plugin (channel.name);
    // On the heap so that the test can end the program at a moment of its choosing.
    auto program = std::make_unique<InProcessProgram> (channel.name);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    ASSERT_TRUE (plugin.linkCarriesAudio());

    program.reset();
    struct stat info {};
    EXPECT_NE (0, ::lstat (path.c_str(), &info));
    // A single poll, without eventually(): an orderly quit must be noticed at once, not after a
    // wait as with a program that hangs.
    plugin.endpoint.poll();
    EXPECT_FALSE (plugin.endpoint.isConnected());
    EXPECT_EQ (PluginEndpoint::programMissing, plugin.endpoint.status());

    InProcessProgram next (channel.name);
    ASSERT_TRUE (next.attached);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    EXPECT_TRUE (plugin.linkCarriesAudio());
}

TEST (PluginEndpoint, AProgramThatWasReplacedLeavesTheNewSocketAtItsQuit)
{
    TestChannel channel;
    ChannelMapping hung;   // listens but never answers
    ASSERT_TRUE (hung.create (channel.name));
    InProcessProgram next (channel.name);
    ASSERT_TRUE (next.attached);
    // Closed only after the next program has put its own socket at the same path. If closing
    // removed whatever lies there, the plug-in below would find nothing to connect to.
    hung.close();

    PluginSide plugin (channel.name);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));
    EXPECT_TRUE (plugin.linkCarriesAudio());
}

TEST (PluginEndpoint, AStalledProgramNeverHoldsTheAudioThreadPastItsBound)
{
    TestChannel channel;
    ChildProcess program ([&] { return runProgram (channel.name, 300); });
    PluginSide plugin (channel.name);
    plugin.endpoint.waitFraction = 0.5f;
    // No linkCarriesAudio() after this, because its blocks would add to the lateBlocks count that
    // has to be exactly 4.
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));

    // Four waits of about 21 ms come to some 85 ms, less than the 300 ms the program sleeps over a
    // single block, so each of them should run out.
    for (int i = 0; i < 4; ++i)
    {
        Block b (2048);
        b.run (plugin.endpoint);
        EXPECT_TRUE (b.silent (0) && b.silent (1));
    }

    const auto& stats = plugin.endpoint.statistics();
    EXPECT_EQ (4, stats.lateBlocks.load());
    // Half of a 2048-frame block at 48 kHz is 21 ms; far below the program's 300 ms stall.
    EXPECT_LT (stats.maxWaitNs.load(), 150 * nsPerMs);
}

TEST (PluginEndpoint, LongBlocksTravelInPiecesOfAtMost4096Frames)
{
    TestChannel channel;
    InProcessProgram program (channel.name);
    ASSERT_TRUE (program.attached);
    PluginSide plugin (channel.name);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));

    // Used here only to look into the shared memory; it writes nothing.
    DawWriter view (channel.name);
    ASSERT_TRUE (eventually ([&]
    {
        const auto before = view.header().writeSequence.load();
        Block b (10000);
        b.run (plugin.endpoint);
        // 10000 frames make three pieces, 4096 + 4096 + 1808, and each raises the write sequence
        // by one. The answer must come back whole as well, so a try in which a piece was late is
        // repeated.
        return b.answered() && view.header().writeSequence.load() == before + 3;
    }));

    const auto last = view.header().writeSequence.load();
    // The sequence picks one of eight slots by its low three bits: with last = 9 the pieces lie in
    // slots 1, 2 and, for the shortest, 1 again would be wrong, so the offsets count back from
    // last.
    EXPECT_EQ (4096, view.mapping.memory->input[(last - 2) & 7].frames);
    EXPECT_EQ (4096, view.mapping.memory->input[(last - 1) & 7].frames);
    EXPECT_EQ (1808, view.mapping.memory->input[last & 7].frames);
}

TEST (PluginEndpoint, MapsMonoAndExtraChannels)
{
    TestChannel channel;
    InProcessProgram program (channel.name);
    PluginSide plugin (channel.name);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));

    // Mono input: both channels of the slot carry it, and the answer doubles each.
    ASSERT_TRUE (eventually ([&]
    {
        // The right side of the block is not sent, so both outputs are compared with the left one.
        Block b (2048);
        b.run (plugin.endpoint, 1);
        for (size_t i = 0; i < b.left.size(); ++i)
            if (b.out[0][i] != b.left[i] * 2.0f || b.out[1][i] != b.left[i] * 2.0f)
                return false;
        return true;
    }));

    // Mono output: (left + right) / 2 of the answer. Channels past the second are zeroed.
    ASSERT_TRUE (eventually ([&]
    {
        Block b (2048, 1);
        b.run (plugin.endpoint);
        // Frame 1 has 0.01 on the left and -0.02 on the right; doubled they are 0.02 and -0.04,
        // and half their sum is -0.01.
        for (size_t i = 0; i < b.left.size(); ++i)
            if (b.out[0][i] != (b.left[i] * 2.0f + b.right[i] * 2.0f) * 0.5f)
                return false;
        return true;
    }));

    // Sent once, without a retry: the extra channels must be zero whether or not the answer
    // arrives in time.
    Block wide (2048, 4);
    wide.run (plugin.endpoint);
    EXPECT_TRUE (wide.silent (2) && wide.silent (3));
}

TEST (PluginEndpoint, OneActiveInstanceHoldsTheChannelAndHandsItOver)
{
    TestChannel channel;
    InProcessProgram program (channel.name);
    PluginSide first (channel.name), second (channel.name);

    // The first instance has to be linked before the second is polled, since the channel goes to
    // whichever claims it first.
    ASSERT_TRUE (first.reaches (PluginEndpoint::linked));
    ASSERT_TRUE (second.reaches (PluginEndpoint::otherTrack));

    Block refused (512);
    refused.run (second.endpoint);
    EXPECT_TRUE (refused.silent (0) && refused.silent (1));
    // Exactly 1, as this is the first block the second instance has sent.
    EXPECT_EQ (1, second.endpoint.statistics().withoutChannel.load());

    first.endpoint.setDawActive (false);
    // The order of the polls matters: the first instance has to let the channel go before the
    // second can claim it, and one poll of each must be enough.
    first.endpoint.poll();
    EXPECT_EQ (PluginEndpoint::trackInactive, first.endpoint.status());
    second.endpoint.poll();
    EXPECT_EQ (PluginEndpoint::linked, second.endpoint.status());
    EXPECT_TRUE (second.linkCarriesAudio());
}

TEST (PluginEndpoint, AnInstanceWhoseChannelWasTakenOverWritesNoMoreBlocks)
{
    TestChannel channel;

    // Tells the instances apart by their signal: the first sends 0.25, the second 0.5.
    struct Recording : AppEndpoint::Processor
    {
        void prepare (double, int) override {}
        void process (const float* const* in, float* const* out, int frames) override
        {
            // 0.25 and 0.5 are exact in a float and are passed on unscaled, so comparing with ==
            // is reliable.
            if (in[0][0] == 0.5f)
                takenOver = true;
            else if (in[0][0] == 0.25f && takenOver.load())
                firstAfterTakeover.fetch_add (1);
            for (int c = 0; c < 2; ++c)
                std::memcpy (out[c], in[c], size_t (frames) * sizeof (float));
        }
        std::atomic<bool> takenOver { false };
        std::atomic<int64_t> firstAfterTakeover { 0 };
    } recording;

    // Declared after the processor, so it is destroyed first, also when an ASSERT leaves the test
    // early.
    AppEndpoint program;
    ASSERT_TRUE (program.attach (channel.name, 3));
    program.setProcessor (&recording);

    const auto sendBlocks = [] (PluginEndpoint& endpoint, float value, const std::function<bool()>& more)
    {
        std::vector<float> left (256, value), right (256, value), out (256);
        const float* in[2] = { left.data(), right.data() };
        // Both outputs share one buffer because nobody looks at the answer; only what reaches the
        // processor counts.
        float* outs[2] = { out.data(), out.data() };
        while (more())
        {
            endpoint.process (in, 2, outs, 2, 256);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    };

    // The first instance's message thread stalls (no more polls) while its audio thread goes on.
    PluginSide first (channel.name);
    // The last poll of the first instance; after this only its audio thread runs.
    ASSERT_TRUE (first.reaches (PluginEndpoint::linked));
    std::atomic<bool> stop { false };
    std::thread audio ([&] { sendBlocks (first.endpoint, 0.25f, [&] { return ! stop.load(); }); });

    ChildProcess second ([&]
    {
        PluginSide side (channel.name);
        if (! side.reaches (PluginEndpoint::linked))
            return 1;
        // Leaves the first instance time for up to about 25 more rounds before the first 0.5 block
        // marks the takeover.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        int blocks = 0;
        // Counts before it compares, so exactly 200 blocks are sent, over at least 400 ms.
        sendBlocks (side.endpoint, 0.5f, [&] { return ++blocks <= 200; });
        return 0;
    });
    // EXPECT rather than ASSERT, so that a failure still reaches the join below.
    EXPECT_EQ (0, second.wait());
    stop = true;
    audio.join();

    EXPECT_TRUE (recording.takenOver.load());
    EXPECT_EQ (0, recording.firstAfterTakeover.load());
    // Shows that the first instance really went on sending and was turned away; without this, the
    // zero above could mean that it had merely stopped.
    EXPECT_GT (first.endpoint.statistics().withoutChannel.load(), 0);
}

TEST (PluginEndpoint, PublishesFormatHostTextAndReadsTheSendMode)
{
    TestChannel channel;
    InProcessProgram program (channel.name);
    PluginSide plugin (channel.name);
    plugin.endpoint.setHostDescription (std::string (62, 'a') + "\xed\x95\x9c");   // 62 bytes and one 3-byte character
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));

    // The whole text is 65 bytes. The cut must fall in front of the three-byte character, not
    // inside it, which leaves the 62 letters.
    EXPECT_EQ (std::string (62, 'a'), program.endpoint.hostText());
    EXPECT_EQ (11u, program.endpoint.pluginBuild());

    DawWriter view (channel.name);
    auto& header = view.header();
    EXPECT_EQ (48000, header.sampleRate.load());
    EXPECT_EQ (2048, header.blockSize.load());

    const auto sequence = header.formatSequence.load();
    // Values out of range: a rate of 0 leaves 48000 in place, a block size of 0 becomes 1 and
    // three channels become 2. The sequence rises by one for the whole change.
    plugin.endpoint.setFormat (0.0, 0, 3);
    EXPECT_EQ (sequence + 1, header.formatSequence.load());
    EXPECT_EQ (48000, header.sampleRate.load());
    EXPECT_EQ (1, header.blockSize.load());
    EXPECT_EQ (2, header.channels.load());

    program.endpoint.setSendChannels (1);
    // Read without a poll in between, so the new mode must show at once.
    EXPECT_EQ (1, plugin.endpoint.appSendChannels());
}

TEST (PluginEndpoint, AnAbandonedChannelIsLetGoAndOpenedAgainAtOnce)
{
    TestChannel channel;
    InProcessProgram program (channel.name);
    PluginSide plugin (channel.name);
    ASSERT_TRUE (plugin.reaches (PluginEndpoint::linked));

    // A second mapping of the same memory, through which the test sets the flag in the program's
    // place.
    DawWriter view (channel.name);
    view.header().abandoned = 1;
    plugin.endpoint.poll();
    EXPECT_EQ (PluginEndpoint::versionMismatch, plugin.endpoint.status());
    EXPECT_FALSE (plugin.endpoint.isConnected());

    // Asked again without the one-second pause after letting go: the answer gives the verdict.
    EXPECT_TRUE (eventually ([&] { plugin.endpoint.poll(); return plugin.endpoint.errorText() == "새 버전의 앱이 이 통로를 버림"; }));
    EXPECT_EQ (PluginEndpoint::versionMismatch, plugin.endpoint.status());
}

TEST (PluginEndpoint, AWriterLappingTheRingNeverReachesTheProcessorTorn)
{
    TestChannel channel;

    struct Checking : AppEndpoint::Processor
    {
        void prepare (double, int) override {}
        void process (const float* const* in, float* const*, int frames) override
        {
            // The writer fills a block with s on the left and -s on the right, so any sample that
            // differs from the first betrays a mix of two blocks.
            for (int i = 1; i < frames; ++i)
                if (in[0][i] != in[0][0] || in[1][i] != -in[0][0])
                {
                    torn.fetch_add (1);
                    // A torn block counts once, however many of its samples are wrong.
                    break;
                }
            calls.fetch_add (1);
        }
        std::atomic<int64_t> torn { 0 }, calls { 0 };
    } checking;

    AppEndpoint program;
    ASSERT_TRUE (program.attach (channel.name, 3));
    program.setProcessor (&checking);

    ChildProcess writer ([&]
    {
        DawWriter daw (channel.name);
        // Nothing here waits for the reader, so the writer can lap the eight slots while one is
        // being read. Up to 100000 each s is exact as a float, so two sequences never look alike.
        for (uint64_t s = 1; s <= 100000; ++s)
        {
            daw.write (s, 4096);
            daw.signal();
        }
        return 0;
    });
    EXPECT_EQ (0, writer.wait());
    // Closed before the counters are read.
    program.close();

    // Without this a processor that was never called would pass as never torn.
    EXPECT_GT (checking.calls.load(), 0);
    EXPECT_EQ (0, checking.torn.load());
}
