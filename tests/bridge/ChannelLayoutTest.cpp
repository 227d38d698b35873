/*
 * Checks the channel below the host and the plug-in: how its name is chosen, how one program comes
 * to listen on its socket, and how a plug-in opens the shared memory and event it is handed.
 * ServedChannel plays a proper program, HandMadeProgram a faulty one whose memory is filled by
 * hand, and a ChannelMapping opened by name plays the plug-in. The tests on races and other users
 * run child processes against real sockets, pipes and file permissions. They report through exit
 * codes and pipes, and the order in which descriptors are closed matters there.
 */
#include "ChannelTesting.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace ravu::bridge;
using ravu::test::ChildProcess;
using ravu::test::ServedChannel;
using ravu::test::TestChannel;

namespace
{

/** A program of another make on the channel's socket: hands the first plug-in that connects a
    memory made by hand, as another version (or a faulty program) would. */
struct HandMadeProgram
{
    // Works in a fixed order: memory, header, seals, socket, thread. When a step fails it returns
    // early without starting the thread, so nothing answers on the channel and the test fails on
    // the result it expected.
    HandMadeProgram (const std::string& channel, size_t size, unsigned seals, const std::function<void (BridgeHeader&)>& damage)
        : memoryFd (::memfd_create ("ravutest", MFD_CLOEXEC | MFD_ALLOW_SEALING)),
          eventFd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)),
          listenFd (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // A memfd grown by ftruncate reads as zeroes, so a memory of another size than channelSize
        // has a header of zeroes until damage writes to it.
        if (memoryFd < 0 || ::ftruncate (memoryFd, off_t (size)) != 0)
            return;
        auto* header = static_cast<BridgeHeader*> (::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memoryFd, 0));
        if (header == MAP_FAILED)
            return;
        if (size == channelSize)
        {
            // 2 marks a channel as finished; the cases below use 1 for one stuck while
            // initialising.
            header->state = 2;
            header->magic = channelMagic;
            header->version = channelVersion;
            header->size = channelSize;
        }
        // Runs after the valid fields are set, so a case changes just the field it is about.
        damage (*header);
        ::munmap (header, size);
        // Added once the header is written. With seals of 0 the memory is handed out still open to
        // resizing.
        if (seals != 0 && ::fcntl (memoryFd, F_ADD_SEALS, seals) != 0)
            return;

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = ChannelMapping::socketPath (channel);
        // The address starts zeroed and the copy stops one byte short of the field, so the path
        // always ends in a null.
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        // Listening starts before the constructor returns: a plug-in that connects before the
        // thread reaches accept waits in the queue instead of being refused.
        if (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listenFd, 1) != 0)
            return;

        server = std::thread ([this]
        {
            // Serves a single connection and ends. When none comes, the destructor's shutdown
            // makes accept fail and the thread returns.
            const int connection = ::accept (listenFd, nullptr, nullptr);
            if (connection < 0)
                return;
            sendChannel (connection, memoryFd, eventFd);
            ::close (connection);
        });
    }

    ~HandMadeProgram()
    {
        ::shutdown (listenFd, SHUT_RDWR);   // ends an accept nobody answered
        // The thread uses the three descriptors, so it is joined before they are closed. It isn't
        // joinable when the constructor returned early.
        if (server.joinable())
            server.join();
        ::close (listenFd);
        ::close (eventFd);
        ::close (memoryFd);
    }

    const int memoryFd, eventFd, listenFd;
    std::thread server;
};

// The size is fixed both ways, and F_SEAL_SEAL keeps further seals from being added. Writing stays
// allowed, since both sides write to this memory.
constexpr unsigned sealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

// One faulty memory and what opening it must report. The size is in bytes, seals of 0 mean none,
// and damage edits the header before the memory is handed out.
struct DamageCase
{
    const char* what;
    size_t size;
    unsigned seals;
    std::function<void (BridgeHeader&)> damage;
    int result;
    const char* error;
};

/** A connection to path from a process of another user: 0 when it is refused (errno in
    refusal) or, once connected, closed without an answer. */
int connectAsOtherUser (const passwd& user, const std::string& path, int& refusal)
{
    refusal = 0;
    // The child's errno can't be seen from this process, so it comes back through a pipe, apart
    // from the exit code.
    int codes[2];
    if (::pipe (codes) != 0)
        return -1;

    // 0 covers both a refused connection and one closed without an answer, and refusal tells them
    // apart. 10 means the child couldn't become the other user, 11 that the connection got data or
    // stayed open for five seconds.
    const int got = ravu::test::inChild ([&]
    {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        // The extra groups are dropped so that none of them grants access the other user wouldn't
        // have.
        if (::setgroups (0, nullptr) != 0 || ::setgid (user.pw_gid) != 0 || ::setuid (user.pw_uid) != 0)
            return 10;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            // Kept before the write, which may change errno itself.
            const int code = errno;
            (void) ::write (codes[1], &code, sizeof (code));
            return 0;
        }
        pollfd waiting { fd, POLLIN, 0 };
        char byte = 0;
        // A recv of 0 bytes is end of file: the other side closed the connection and sent nothing.
        return ::poll (&waiting, 1, 5000) == 1 && ::recv (fd, &byte, 1, 0) == 0 ? 0 : 11;
    });

    ::close (codes[1]);
    // With the write end closed here and the child gone, the read meets end of file when nothing
    // was written, instead of blocking. refusal then stays 0.
    if (::read (codes[0], &refusal, sizeof (refusal)) != sizeof (refusal))
        refusal = 0;
    ::close (codes[0]);
    return got;
}

} // namespace

TEST (ChannelLayout, HistogramBucketsAndPercentiles)
{
    TimeHistogram histogram {};
    // -1 stands for no measurement at all, which a time of 0 couldn't express.
    EXPECT_EQ (-1.0, timeHistogramPercentile (histogram, 50.0));

    // A time on an edge belongs to the higher bucket: 49999 ns falls in 0, 50000 ns in 1. Negative
    // times go to bucket 0, and bucket 12 takes both 10 ms and 90 ms.
    const struct { int64_t ns; int bucket; } cases[] = {
        { -5, 0 }, { 49999, 0 }, { 50000, 1 }, { 299999, 3 }, { 9999999, 11 }, { 10000000, 12 }, { 90000000, 12 },
    };
    for (const auto& c : cases)
    {
        timeHistogramReset (histogram);
        timeHistogramAdd (histogram, c.ns);
        EXPECT_EQ (1, histogram.buckets[c.bucket].load()) << c.ns;
    }

    timeHistogramReset (histogram);
    for (int i = 0; i < 9; ++i)
        timeHistogramAdd (histogram, 120000);   // 120 µs: bucket below 200 µs
    timeHistogramAdd (histogram, 25000000);
    // Of ten times, the 50th and 90th percentiles lie within the first nine and give their
    // bucket's upper edge, 200 µs. The 99th needs the tenth time and gives 25000 µs, the very time
    // that was added.
    EXPECT_EQ (200.0, timeHistogramPercentile (histogram, 50.0));
    EXPECT_EQ (200.0, timeHistogramPercentile (histogram, 90.0));
    EXPECT_EQ (25000.0, timeHistogramPercentile (histogram, 99.0));
}

TEST (ChannelLayout, PercentilesOfCountsTheOtherSideScribbled)
{
    // Each hostile histogram reads as the plain one beside it: huge counts summed without
    // overflow, negative counts as none.
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    const struct
    {
        // Two counts of the int64 maximum overflow a plain sum. With -5 and 10 a plain sum would
        // be 5, while the right total is 10. A histogram with only negative counts must read like
        // an empty one.
        std::vector<std::pair<int, int64_t>> hostile, plain; // bucket, count
        double percent;
    } cases[] = {
        { { { 0, huge }, { 1, huge } }, { { 0, 1 }, { 1, 1 } }, 100.0 },
        { { { 0, huge }, { 4, huge }, { 7, huge } }, { { 0, 1 }, { 4, 1 }, { 7, 1 } }, 50.0 },
        { { { 0, -5 }, { 3, 10 } }, { { 3, 10 } }, 50.0 },
        { { { 0, -5 }, { 2, std::numeric_limits<int64_t>::min() } }, {}, 50.0 },
    };
    for (const auto& c : cases)
    {
        // Both start zeroed and get nothing but bucket counts, so a different percentile can come
        // only from how the counts are read.
        TimeHistogram hostile {}, plain {};
        for (const auto& [bucket, count] : c.hostile)
            hostile.buckets[bucket].store (count);
        for (const auto& [bucket, count] : c.plain)
            plain.buckets[bucket].store (count);
        EXPECT_EQ (timeHistogramPercentile (plain, c.percent), timeHistogramPercentile (hostile, c.percent)) << c.percent;
    }
}

TEST (ChannelLayout, ChannelNameFromEnvironment)
{
    // Unset and empty give the default name without a complaint. A value with a slash or a space
    // gives the default too, but is reported as refused. The name becomes part of the socket's
    // file path, where a slash would lead to another folder.
    const struct { const char* value; const char* name; bool refused; } cases[] = {
        { nullptr, "ravubrg", false },       { "", "ravubrg", false },
        { "studio-2.a_b", "studio-2.a_b", false }, { "../etc", "ravubrg", true },
        { "a b", "ravubrg", true },          { "x/y", "ravubrg", true },
    };
    for (const auto& c : cases)
    {
        if (c.value != nullptr)
            ::setenv ("RAVU_BRIDGE_NAME", c.value, 1);
        else
            ::unsetenv ("RAVU_BRIDGE_NAME");
        EXPECT_EQ (c.name, channelName()) << (c.value ? c.value : "(unset)");
        EXPECT_EQ (c.refused, ! refusedChannelName().empty());
    }
    ::unsetenv ("RAVU_BRIDGE_NAME");
}

TEST (ChannelLayout, OpeningBeforeTheProgramFindsNoProgram)
{
    TestChannel channel;
    ChannelMapping mapping;
    EXPECT_FALSE (mapping.open (channel.name));
    EXPECT_EQ (channelNoProgram, mapping.result);
    // The error names the call that failed and its errno. 2 is ENOENT: without a program there is
    // no socket file.
    EXPECT_EQ ("connect 2", mapping.error);
    EXPECT_EQ (nullptr, mapping.memory);
}

TEST (ChannelLayout, DamagedHeadersGiveTheirResultCodes)
{
    // The magic decides how a mismatch is reported: a short memory that carries it counts as
    // another version, one without it as a failure. The texts with version 4 come from cases that
    // leave the version field alone and damage another. Sealing against growth only is not enough,
    // since a memory that shrinks takes mapped pages away from its reader.
    const DamageCase cases[] = {
        { "other version", channelSize, sealed, [] (BridgeHeader& h) { h.version = 2; }, channelOtherVersion,
          "공유 메모리 형식이 다름 (version 2)" },
        { "short with magic", 4096, sealed, [] (BridgeHeader& h) { h.magic = channelMagic; }, channelOtherVersion,
          "공유 메모리 크기가 다름" },
        { "short without magic", 4096, sealed, [] (BridgeHeader&) {}, channelFailed, "공유 메모리 크기가 다름" },
        { "wrong magic", channelSize, sealed, [] (BridgeHeader& h) { h.magic = 0x12345678; }, channelFailed,
          "공유 메모리 형식이 다름 (version 4)" },
        { "wrong size field", channelSize, sealed, [] (BridgeHeader& h) { h.size = 1000; }, channelFailed,
          "공유 메모리 형식이 다름 (version 4)" },
        { "abandoned", channelSize, sealed, [] (BridgeHeader& h) { h.abandoned = 1; }, channelAbandoned,
          "새 버전의 앱이 이 통로를 버림" },
        { "state stuck initialising", channelSize, sealed, [] (BridgeHeader& h) { h.state = 1; }, channelFailed,
          "공유 메모리 형식이 다름 (version 4)" },
        { "may shrink", channelSize, F_SEAL_GROW, [] (BridgeHeader&) {}, channelFailed, "공유 메모리가 봉인되지 않음" },
        { "not sealed", channelSize, 0, [] (BridgeHeader&) {}, channelFailed, "공유 메모리가 봉인되지 않음" },
    };

    for (const auto& c : cases)
    {
        // Each case has a channel of its own: HandMadeProgram leaves its socket file behind, and a
        // bind to a path that exists fails.
        TestChannel channel;
        HandMadeProgram program (channel.name, c.size, c.seals, c.damage);

        ChannelMapping opener;
        EXPECT_FALSE (ravu::test::opens (opener, channel.name)) << c.what;
        EXPECT_EQ (c.result, opener.result) << c.what;
        EXPECT_EQ (c.error, opener.error) << c.what;
        // A refused memory must not stay mapped.
        EXPECT_EQ (nullptr, opener.memory) << c.what;
    }
}

TEST (ChannelLayout, ASocketNobodyAnswersOnIsReplaced)
{
    TestChannel channel;
    {
        // A program that crashed left its socket file behind.
        const int left = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, ChannelMapping::socketPath (channel.name).c_str(), sizeof (address.sun_path) - 1);
        // bind creates the file and closing the socket doesn't remove it. From then on a connect
        // to it is refused and a plain bind fails because the address is in use, so the new
        // program has to clear the file away first.
        ASSERT_EQ (0, ::bind (left, reinterpret_cast<sockaddr*> (&address), sizeof (address)));
        ::close (left);
    }

    ServedChannel program (channel.name);
    ASSERT_TRUE (program.made) << program.mapping.error;
    ChannelMapping plugin;
    ASSERT_TRUE (ravu::test::opens (plugin, channel.name)) << plugin.error;
    EXPECT_EQ (channelVersion, plugin.memory->header.version.load());

    program.mapping.memory->header.sampleRate = 96000;   // one memory, seen by both
    EXPECT_EQ (96000, plugin.memory->header.sampleRate.load());
}

TEST (ChannelLayout, RacingProgramsLeaveExactlyOneListening)
{
    TestChannel channel;
    int gate[2];
    ASSERT_EQ (0, pipe (gate));

    // Exit codes of the creators: 0 holds the channel, 20 was refused because another program has
    // it, 10 plus the result is some other failure, 8 a winner whose memory wasn't finished, 9 a
    // start gate that didn't end as planned.
    constexpr int won = 0, refused = 20;
    std::vector<std::unique_ptr<ChildProcess>> creators;
    for (int i = 0; i < 6; ++i)
        creators.push_back (std::make_unique<ChildProcess> ([&]
        {
            // Each child has its own copy of the write end and must close it, or the read below
            // would never meet end of file.
            char go = 0;
            ::close (gate[1]);
            if (::read (gate[0], &go, 1) != 0)
                return 9;
            ServedChannel program (channel.name);
            if (! program.made)
                return program.mapping.error == "다른 Ravu 앱이 이미 통로를 쓰고 있음" ? refused : 10 + program.mapping.result;
            // The winner has to outlast the slowest attempt: if it left earlier, the channel would
            // be free again and a second creator could win.
            std::this_thread::sleep_for (std::chrono::seconds (4));   // answering the others meanwhile
            return program.mapping.memory->header.state.load() == 2 ? won : 8;
        }));

    ::close (gate[0]);
    ::close (gate[1]);   // end of file releases every creator at once

    // Opened before the children are waited for, as the winner stops answering after its four
    // seconds. The first tries may come before anyone listens, hence the repeats.
    ChannelMapping opener;
    EXPECT_TRUE (ravu::test::eventually ([&] { return opener.open (channel.name); })) << opener.error;
    EXPECT_EQ (channelMagic, opener.memory->header.magic.load());

    std::multiset<int> codes;
    for (auto& creator : creators)
        codes.insert (creator->wait());
    // One winner and five refusals account for all six children, so no other exit code can have
    // occurred.
    EXPECT_EQ (1u, codes.count (won));
    EXPECT_EQ (5u, codes.count (refused));
}

TEST (ChannelLayout, EventCountsSignalsAndResetDrainsThem)
{
    TestChannel channel;
    ServedChannel served (channel.name);
    ChannelMapping& program = served.mapping;
    ChannelMapping plugin;
    ASSERT_TRUE (served.made);
    ASSERT_TRUE (ravu::test::opens (plugin, channel.name));

    plugin.setEvent();
    plugin.setEvent();
    // The two signals add up in one counter and a single reset takes it back to zero, so the wait
    // with no timeout finds nothing. The -1 means there is no stop descriptor.
    program.resetEvent();
    EXPECT_FALSE (program.waitEvent (-1, 0));

    // A wait ends when the event is set, or at once when its stop is.
    std::atomic<bool> woke { false };
    // It doesn't matter whether the signal comes before or after the thread starts waiting: the
    // count stays until it is taken.
    std::thread waiter ([&] { woke = program.waitEvent (-1, 60000); });
    plugin.setEvent();
    waiter.join();
    EXPECT_TRUE (woke.load());

    // Created with a count of 1, so it is readable from the start. The wait returns false for a
    // stop, which tells it from a signal.
    const int stop = ::eventfd (1, EFD_CLOEXEC);
    EXPECT_FALSE (program.waitEvent (stop, 60000));
    ::close (stop);
}

TEST (ChannelLayout, TheMemoryCannotBeResizedUnderTheOtherSide)
{
    TestChannel channel;
    ServedChannel program (channel.name);
    ASSERT_TRUE (program.made) << program.mapping.error;
    ChannelMapping plugin;
    ASSERT_TRUE (ravu::test::opens (plugin, channel.name)) << plugin.error;

    // Any process holding the descriptor, as a plug-in does, tries to change its size.
    const ravu::test::HandedChannel handed (channel.name);
    const int fd = handed.memoryFd;
    ASSERT_GE (fd, 0);
    // Sizes 0 and 4096 would cut off pages that both sides have mapped, and touching such a page
    // raises SIGBUS. The doubled size tries growth. A sealed memory answers each with EPERM.
    for (const off_t size : { off_t (0), off_t (4096), off_t (2 * channelSize) })
    {
        EXPECT_NE (0, ::ftruncate (fd, size)) << size;
        EXPECT_EQ (EPERM, errno) << size;
    }
    EXPECT_NE (0, ::fcntl (fd, F_ADD_SEALS, F_SEAL_WRITE));   // nor seal it against the other side's writes
    struct stat info {};
    ASSERT_EQ (0, ::fstat (fd, &info));
    EXPECT_EQ (off_t (channelSize), info.st_size);

    // Both views still read the whole memory, its last byte included.
    EXPECT_EQ (channelMagic, plugin.memory->header.magic.load());
    plugin.memory->reserved[sizeof (plugin.memory->reserved) - 1] = 7;
    EXPECT_EQ (7, program.mapping.memory->reserved[sizeof (program.mapping.memory->reserved) - 1]);
}

TEST (ChannelLayout, AnotherUserCanNeitherBlockNorOpenTheChannel)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const passwd* nobody = ::getpwnam ("nobody");
    ASSERT_NE (nullptr, nobody);

    // A runtime folder anyone may write to, as a wrongly set XDG_RUNTIME_DIR would be.
    char rootTemplate[] = "/tmp/ravu-bridge-users-XXXXXX";
    ASSERT_NE (nullptr, ::mkdtemp (rootTemplate));
    const std::string root = rootTemplate, runtime = root + "/run", home = root + "/home";
    // mkdtemp makes the folder for its owner only. The other user must be able to pass through it
    // to reach the runtime folder.
    ASSERT_EQ (0, ::chmod (root.c_str(), 0755));
    ASSERT_EQ (0, ::mkdir (runtime.c_str(), 01777));
    // mkdir's mode is reduced by the umask, so it is set again exactly. The sticky bit lets
    // everyone create entries but not remove those of others.
    ASSERT_EQ (0, ::chmod (runtime.c_str(), 01777));
    ASSERT_EQ (0, ::mkdir (home.c_str(), 0700));
    // Copied into a string, because the text getenv points to may change once HOME is set below.
    const std::string savedHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv ("HOME", home.c_str(), 1);

    {
        // Not a TestChannel: that would make this user's folder in the runtime folder first.
        const struct { std::string name; } channel { "ravutest-users-" + std::to_string (::getpid()) };

        // The other user comes first: takes the folder the program would use and listens at
        // the channel's socket in it.
        int ready[2];
        ASSERT_EQ (0, ::pipe (ready));
        ChildProcess squatter ([&]
        {
            if (::setgroups (0, nullptr) != 0 || ::setgid (nobody->pw_gid) != 0 || ::setuid (nobody->pw_uid) != 0)
                return 10;
            const auto folder = runtime + "/RAVU";
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy (address.sun_path, (folder + "/" + channel.name + ".sock").c_str(), sizeof (address.sun_path) - 1);
            const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
            if (::mkdir (folder.c_str(), 0777) != 0 || ::chmod (folder.c_str(), 0777) != 0
                || ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, 8) != 0)
                return 11;
            (void) ::write (ready[1], "y", 1);
            // Stays alive so that its socket keeps listening through the whole test, until it is
            // killed.
            for (;;)
                std::this_thread::sleep_for (std::chrono::seconds (1));
        });
        ::close (ready[1]);
        char byte = 0;
        // Returns 1 only once the other user is listening. If that setup fails, the child exits
        // without writing and the read gives 0, so the test fails instead of hanging.
        ASSERT_EQ (1, ::read (ready[0], &byte, 1));
        ::close (ready[0]);

        ServedChannel program (channel.name);
        ASSERT_TRUE (program.made) << program.mapping.error;
        const auto path = ChannelMapping::socketPath (channel.name);
        // The runtime folder already holds a RAVU folder of the other user, so the program went to
        // its home folder. The plug-in below finds it there by the same name.
        EXPECT_EQ (home + "/.config/RAVU/run/" + channel.name + ".sock", path);
        ChannelMapping plugin;
        ASSERT_TRUE (ravu::test::opens (plugin, channel.name)) << plugin.error;

        // The folder is closed to the other user; and were it opened, the program would close
        // that user's connection unanswered.
        int refusal = 0;
        EXPECT_EQ (0, connectAsOtherUser (*nobody, path, refusal));
        // A result of 0 alone could also mean a closed connection. EACCES shows that the folder
        // permissions stopped the user before the program was reached.
        EXPECT_EQ (EACCES, refusal);

        // 0711 lets others pass through a folder without listing it, enough to reach a path they
        // know. Connecting also needs write permission on the socket file, which the next chmod
        // grants.
        for (const auto& folder : { home, home + "/.config", home + "/.config/RAVU", home + "/.config/RAVU/run" })
            ASSERT_EQ (0, ::chmod (folder.c_str(), 0711));
        ASSERT_EQ (0, ::chmod (path.c_str(), 0777));
        EXPECT_EQ (0, connectAsOtherUser (*nobody, path, refusal));
        // No errno this time: the connection was made, and the program itself closed it without
        // sending anything.
        EXPECT_EQ (0, refusal);
        squatter.kill();
    }

    ::unsetenv ("XDG_RUNTIME_DIR");
    ::setenv ("HOME", savedHome.c_str(), 1);
    std::filesystem::remove_all (root);
}
