#include "ChannelTesting.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

using namespace ravu::bridge;
using ravu::test::ChildProcess;
using ravu::test::TestChannel;

namespace
{

/** Makes the channel's memory object by hand, in a child process, as another program (or a
    crashed one) would have left it. */
void leaveObject (const std::string& channel, size_t size, const std::function<void (BridgeHeader&)>& damage)
{
    ASSERT_EQ (0, ravu::test::inChild ([&]
    {
        const auto name = ChannelMapping::objectName (channel, ".shm");
        const int fd = shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || ftruncate (fd, off_t (size)) != 0)
            return 1;
        auto* header = static_cast<BridgeHeader*> (mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (header == MAP_FAILED)
            return 2;
        if (size == channelSize)
        {
            header->state = 2;
            header->magic = channelMagic;
            header->version = channelVersion;
            header->size = channelSize;
        }
        damage (*header);
        return 0;
    }));
}

struct DamageCase
{
    const char* what;
    size_t size;
    std::function<void (BridgeHeader&)> damage;
    int result;
    const char* error;
};

} // namespace

TEST (ChannelLayout, HistogramBucketsAndPercentiles)
{
    TimeHistogram histogram {};
    EXPECT_EQ (-1.0, timeHistogramPercentile (histogram, 50.0));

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
    EXPECT_EQ (200.0, timeHistogramPercentile (histogram, 50.0));
    EXPECT_EQ (200.0, timeHistogramPercentile (histogram, 90.0));
    EXPECT_EQ (25000.0, timeHistogramPercentile (histogram, 99.0));
}

TEST (ChannelLayout, ChannelNameFromEnvironment)
{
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
    EXPECT_EQ ("shm_open 2", mapping.error);
    EXPECT_EQ (nullptr, mapping.memory);
}

TEST (ChannelLayout, DamagedHeadersGiveTheirResultCodes)
{
    const DamageCase cases[] = {
        { "other version", channelSize, [] (BridgeHeader& h) { h.version = 2; }, channelOtherVersion,
          "공유 메모리 형식이 다름 (version 2)" },
        { "short with magic", 4096, [] (BridgeHeader& h) { h.magic = channelMagic; }, channelOtherVersion,
          "공유 메모리 크기가 다름" },
        { "short without magic", 4096, [] (BridgeHeader&) {}, channelFailed, "공유 메모리 크기가 다름" },
        { "wrong magic", channelSize, [] (BridgeHeader& h) { h.magic = 0x12345678; }, channelFailed,
          "공유 메모리 형식이 다름 (version 3)" },
        { "wrong size field", channelSize, [] (BridgeHeader& h) { h.size = 1000; }, channelFailed,
          "공유 메모리 형식이 다름 (version 3)" },
        { "abandoned", channelSize, [] (BridgeHeader& h) { h.abandoned = 1; }, channelAbandoned,
          "새 버전의 앱이 이 통로를 버림" },
        { "state stuck initialising", channelSize, [] (BridgeHeader& h) { h.state = 1; }, channelFailed,
          "공유 메모리 형식이 다름 (version 3)" },
    };

    for (const auto& c : cases)
    {
        TestChannel channel;
        leaveObject (channel.name, c.size, c.damage);

        ChannelMapping opener;
        EXPECT_FALSE (opener.open (channel.name)) << c.what;
        EXPECT_EQ (c.result, opener.result) << c.what;
        EXPECT_EQ (c.error, opener.error) << c.what;
        EXPECT_EQ (nullptr, opener.memory) << c.what;
    }
}

TEST (ChannelLayout, IncompatibleStaleObjectIsAbandonedAndReplaced)
{
    TestChannel channel;
    leaveObject (channel.name, channelSize, [] (BridgeHeader& h) { h.version = 2; });

    // An old plug-in still holds the old object.
    const auto name = ChannelMapping::objectName (channel.name, ".shm");
    const int fd = shm_open (name.c_str(), O_RDWR, 0);
    ASSERT_GE (fd, 0);
    auto* old = static_cast<BridgeHeader*> (mmap (nullptr, channelSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ::close (fd);
    ASSERT_NE (MAP_FAILED, static_cast<void*> (old));

    ChannelMapping program;
    ASSERT_TRUE (program.create (channel.name)) << program.error;
    EXPECT_EQ (1u, old->abandoned.load());
    EXPECT_EQ (2u, old->version.load());
    EXPECT_EQ (channelVersion, program.memory->header.version.load());
    EXPECT_EQ (0u, program.memory->header.abandoned.load());

    ChannelMapping plugin;
    EXPECT_TRUE (plugin.open (channel.name)) << plugin.error;
    munmap (old, channelSize);
}

TEST (ChannelLayout, RacingCreatorsInitialiseOnceAndAllSucceed)
{
    TestChannel channel;
    int gate[2];
    ASSERT_EQ (0, pipe (gate));

    std::vector<std::unique_ptr<ChildProcess>> creators;
    for (int i = 0; i < 6; ++i)
        creators.push_back (std::make_unique<ChildProcess> ([&]
        {
            char go = 0;
            ::close (gate[1]);
            if (::read (gate[0], &go, 1) != 0)
                return 9;
            ChannelMapping mapping;
            if (! mapping.create (channel.name))
                return 10 + mapping.result;
            return mapping.memory->header.state.load() == 2 ? 0 : 8;
        }));

    ::close (gate[0]);
    ::close (gate[1]);   // end of file releases every creator at once

    for (auto& creator : creators)
        EXPECT_EQ (0, creator->wait());

    ChannelMapping opener;
    ASSERT_TRUE (opener.open (channel.name)) << opener.error;
    EXPECT_EQ (channelMagic, opener.memory->header.magic.load());
}

TEST (ChannelLayout, EventCountsSignalsAndResetDrainsThem)
{
    TestChannel channel;
    ChannelMapping program, plugin;
    ASSERT_TRUE (program.create (channel.name));
    ASSERT_TRUE (plugin.open (channel.name));

    plugin.setEvent();
    plugin.setEvent();
    program.resetEvent();

    std::atomic<bool> woke { false };
    std::thread waiter ([&] { program.waitEvent(); woke = true; });
    EXPECT_FALSE (woke.load());
    plugin.setEvent();
    waiter.join();
    EXPECT_TRUE (woke.load());
}

TEST (ChannelLayout, AnObjectOthersCanReachIsNeverUsed)
{
    const struct { const char* what; uid_t owner; mode_t mode; } cases[] = {
        { "readable by the group", ::geteuid(), 0640 },
        { "writable by anyone", ::geteuid(), 0606 },
        { "another user's", ::geteuid() == 0 ? uid_t (65534) : ::geteuid(), 0600 },
    };

    for (const auto& c : cases)
    {
        if (c.owner == ::geteuid() && c.mode == 0600)
            continue;   // changing the owner needs root

        TestChannel channel;
        leaveObject (channel.name, channelSize, [] (BridgeHeader&) {});
        const auto name = ChannelMapping::objectName (channel.name, ".shm");
        const int fd = shm_open (name.c_str(), O_RDWR, 0);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (0, fchmod (fd, c.mode));
        ASSERT_EQ (0, fchown (fd, c.owner, gid_t (-1)));
        ::close (fd);

        ChannelMapping plugin, program;
        EXPECT_FALSE (plugin.open (channel.name)) << c.what;
        EXPECT_EQ (channelFailed, plugin.result) << c.what;
        EXPECT_EQ ("공유 메모리의 주인이나 권한이 다름", plugin.error) << c.what;
        EXPECT_FALSE (program.create (channel.name)) << c.what;
        EXPECT_EQ (nullptr, program.memory) << c.what;

        // The same for the wake-up semaphore beside a sound memory object: whoever could open
        // it could take the worker's wake-ups.
        TestChannel other;
        ChannelMapping owner;
        ASSERT_TRUE (owner.create (other.name));
        const auto semaphoreFile = "/dev/shm/sem." + ChannelMapping::objectName (other.name, ".in").substr (1);
        ASSERT_EQ (0, ::chmod (semaphoreFile.c_str(), c.mode)) << c.what;
        ASSERT_EQ (0, ::chown (semaphoreFile.c_str(), c.owner, gid_t (-1))) << c.what;

        ChannelMapping daw;
        EXPECT_FALSE (daw.open (other.name)) << c.what;
        EXPECT_EQ ("공유 메모리의 주인이나 권한이 다름", daw.error) << c.what;
        EXPECT_EQ (nullptr, daw.memory) << c.what;
        owner.close();
        EXPECT_FALSE (owner.create (other.name)) << c.what;
        EXPECT_EQ (nullptr, owner.memory) << c.what;
    }
}
