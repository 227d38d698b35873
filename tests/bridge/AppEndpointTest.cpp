#include "ChannelTesting.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ravu::bridge;
using ravu::test::DawWriter;
using ravu::test::DoublingProcessor;
using ravu::test::eventually;
using ravu::test::TestChannel;

namespace
{

/** An attached program endpoint with a doubling Processor and a DAW writer on its channel. */
struct AppEndpointTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (endpoint.attach (channel.name, 7)) << endpoint.lastError();
        daw = std::make_unique<DawWriter> (channel.name);
        ASSERT_NE (nullptr, daw->mapping.memory);
    }

    uint64_t completed() { return daw->header().completedSequence.load(); }

    void sendAndWait (uint64_t s)
    {
        daw->write (s);
        daw->signal();
        ASSERT_TRUE (eventually ([&] { return completed() >= s; }));
    }

    TestChannel channel;
    AppEndpoint endpoint;
    DoublingProcessor processor;
    std::unique_ptr<DawWriter> daw;
};

} // namespace

TEST_F (AppEndpointTest, AnswersBlocksThroughTheProcessorIntoTheOutputRing)
{
    endpoint.setProcessor (&processor);
    EXPECT_EQ (7, daw->header().appBuild.load());
    sendAndWait (1);

    const auto& out = daw->mapping.memory->output[1];
    EXPECT_EQ (1u, out.sequence.load());
    EXPECT_EQ (64, out.frames);
    EXPECT_EQ (2.0f, out.left[63]);
    EXPECT_EQ (-2.0f, out.right[0]);
    EXPECT_EQ (daw->mapping.memory->input[1].dawStartNs, out.dawStartNs);
    EXPECT_GE (out.completionNs, out.dawStartNs);
    EXPECT_EQ (0, processor.unpreparedCalls.load());
    EXPECT_EQ (48000.0, processor.preparedRate.load());
    EXPECT_EQ (256, processor.preparedBlock.load());
    EXPECT_EQ (1, daw->header().completedBlocks.load());
}

TEST_F (AppEndpointTest, CatchesUpAtMostSevenBlocksAndCountsTheRestSkipped)
{
    endpoint.setProcessor (&processor);
    for (uint64_t s = 1; s <= 7; ++s)
        daw->write (s);
    daw->signal();
    ASSERT_TRUE (eventually ([&] { return completed() == 7; }));
    auto stats = endpoint.stats();
    EXPECT_EQ (7, stats.dawBlocks);
    EXPECT_EQ (0, stats.skipped);

    for (uint64_t s = 8; s <= 20; ++s)
        daw->write (s);
    daw->signal();
    ASSERT_TRUE (eventually ([&] { return completed() == 20; }));
    stats = endpoint.stats();
    EXPECT_EQ (1, stats.dawBlocks);
    EXPECT_EQ (12, stats.skipped);
    EXPECT_EQ (12, daw->header().skippedBlocks.load());

    for (uint64_t s = 21; s <= 23; ++s)
        daw->write (s);
    daw->signal();
    ASSERT_TRUE (eventually ([&] { return completed() == 23; }));
    stats = endpoint.stats();
    EXPECT_EQ (3, stats.dawBlocks);
    EXPECT_EQ (3, stats.maxBacklog);
    EXPECT_EQ (1, stats.backlogWakes);
    EXPECT_EQ (0, stats.skipped);

    const auto again = endpoint.stats();
    EXPECT_EQ (0, again.dawBlocks);
    EXPECT_EQ (0, again.minBlock);
    EXPECT_EQ (0, again.maxBlock);
}

TEST_F (AppEndpointTest, ResynchronisesWhenTheWriteSequenceGoesBack)
{
    sendAndWait (30);
    daw->write (5);
    daw->signal();
    ASSERT_TRUE (eventually ([&] { return completed() == 5; }));
}

// A plug-in's sequence is outside input: one at the top of the range is answered like any
// other, and the worker goes on to the next after the wrap (before, it never left the first).
TEST_F (AppEndpointTest, ASequenceAtTheTopOfTheRangeIsAnsweredAndTheWorkerGoesOn)
{
    endpoint.setProcessor (&processor);
    sendAndWait (1);
    sendAndWait (UINT64_MAX);
    daw->write (1);
    daw->signal();
    ASSERT_TRUE (eventually ([&] { return completed() == 1; }));
}

TEST_F (AppEndpointTest, AcceptsFormatsInRangeAndCountsRefusals)
{
    endpoint.setProcessor (&processor);
    const struct { int rate, block; bool accepted; } cases[] = {
        { 8000, 1, true }, { 384000, 4096, true }, { 500000, 256, false }, { 48000, 8192, false },
        { 7999, 64, false }, { 44100, 512, true },
    };

    int refused = 0;
    for (const auto& c : cases)
    {
        const int prepares = processor.prepares.load();
        daw->publishFormat (c.rate, c.block);

        if (c.accepted)
        {
            // A prepare for the format before may still land first: wait for this one's.
            ASSERT_TRUE (eventually ([&] { return processor.prepares.load() > prepares && processor.preparedRate.load() == double (c.rate); })) << c.rate;
            EXPECT_EQ (double (c.rate), processor.preparedRate.load());
            EXPECT_EQ (c.block, processor.preparedBlock.load());
            EXPECT_EQ (double (c.rate), endpoint.sampleRate());
        }
        else
        {
            ++refused;
            ASSERT_TRUE (eventually ([&] { return endpoint.rejectedFormats() == refused; })) << c.rate;
            EXPECT_EQ (c.rate, endpoint.refusedRate());
            EXPECT_EQ (c.block, endpoint.refusedBlock());
        }
    }
    EXPECT_EQ (44100.0, endpoint.sampleRate());
    EXPECT_EQ (512, endpoint.blockSize());

    // A published block of 0 is not taken; the sequence is looked at again later.
    const int prepares = processor.prepares.load();
    daw->publishFormat (96000, 0);
    sendAndWait (1);
    EXPECT_EQ (prepares, processor.prepares.load());
    EXPECT_EQ (0, endpoint.rejectedFormats() - refused);
}

TEST_F (AppEndpointTest, FreeRunsOnSilenceWhileTheDawPauses)
{
    daw->publishFormat (48000, 128);
    endpoint.setProcessor (&processor);
    sendAndWait (1);

    ASSERT_TRUE (eventually ([&] { return processor.silentCalls.load() >= 3; }));
    EXPECT_EQ (64, processor.lastFrames.load());   // the last DAW block's size
    EXPECT_GE (endpoint.stats().freeRun, 3);
    EXPECT_GE (daw->header().freeRunBlocks.load(), 3);

    endpoint.clearProcessor();
    const auto calls = processor.calls.load();
    sendAndWait (2);
    EXPECT_EQ (calls, processor.calls.load());
    EXPECT_EQ (0.0f, daw->mapping.memory->output[2].left[0]);
}

// The pause is 100 ms plus three of the DAW's longest blocks, so that a long block never reads
// as a pause and a stopped DAW is still taken as paused soon after.
TEST (AppEndpointPause, LastsThreeLongestBlocksBeyond100Ms)
{
    struct Case { double rate; int frames; double ms; };
    for (const auto& c : { Case { 48000.0, 0, 100.0 }, Case { 48000.0, 128, 108.0 }, Case { 48000.0, 4096, 356.0 },
                           Case { 8000.0, 4096, 1636.0 }, Case { 0.0, 480, 130.0 } })
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, " + std::to_string (c.frames) + " frames");
        EXPECT_NEAR (double (AppEndpoint::pauseWindowNs (c.rate, c.frames)) / 1e6, c.ms, 0.001);
    }
}

// A DAW block may last longer than the 100 ms pause that starts free run: at a low rate, or
// when the plug-in cuts a DAW block of more than 4096 frames into pieces sent back to back.
// Free-run blocks between such blocks would put silence into the stream and run it too fast.
TEST_F (AppEndpointTest, DoesNotFreeRunBetweenTheBlocksOfADawWithLongBlocks)
{
    struct Case { int rate; int pieces; };
    for (const auto& c : { Case { 8000, 1 }, Case { 48000, 2 } })
    {
        SCOPED_TRACE (c.rate);
        daw->publishFormat (c.rate, 4096);
        endpoint.setProcessor (&processor);
        const auto period = std::chrono::microseconds (int64_t (c.pieces) * 4096 * 1000000 / c.rate);
        int64_t silent = 0;

        for (int burst = 0; burst < 5; ++burst)
        {
            for (int piece = 0; piece < c.pieces; ++piece)
            {
                const uint64_t s = completed() + 1;
                daw->write (s, 4096);
                daw->signal();
                ASSERT_TRUE (eventually ([&] { return completed() >= s; }));
            }

            // Free run before the DAW's first block is what a fresh Processor gets.
            if (burst == 0)
            {
                silent = processor.silentCalls.load();
                endpoint.stats();
            }

            std::this_thread::sleep_for (period);   // the DAW's own pace
        }

        EXPECT_EQ (silent, processor.silentCalls.load());
        EXPECT_EQ (0, endpoint.stats().freeRun);
        endpoint.clearProcessor();
    }
}

TEST_F (AppEndpointTest, SetProcessorWaitsForARunningCallAndPreparesTheNewOne)
{
    struct Blocking : DoublingProcessor
    {
        void process (const float* const* in, float* const* out, int frames) override
        {
            inside = true;
            while (! release.load())
                std::this_thread::yield();
            DoublingProcessor::process (in, out, frames);
            left = true;
        }
        std::atomic<bool> inside { false }, release { false }, left { false };
    } blocking;

    endpoint.setProcessor (&blocking);
    daw->write (1);
    daw->signal();
    ASSERT_TRUE (eventually ([&] { return blocking.inside.load(); }));

    // The call is let go once the installer is on its way; whenever setProcessor returns, the
    // old processor's call must be over.
    std::atomic<bool> installing { false }, oldCallOverOnReturn { false };
    std::thread installer ([&]
    {
        installing = true;
        endpoint.setProcessor (&processor);
        oldCallOverOnReturn = blocking.left.load();
    });
    EXPECT_TRUE (eventually ([&] { return installing.load(); }));
    blocking.release = true;
    installer.join();
    EXPECT_TRUE (oldCallOverOnReturn.load());

    const auto blockingCalls = blocking.calls.load();
    sendAndWait (2);
    EXPECT_GE (processor.calls.load(), 1);
    EXPECT_EQ (0, processor.unpreparedCalls.load());
    EXPECT_EQ (blockingCalls, blocking.calls.load());
}

TEST_F (AppEndpointTest, HostTextAndPluginBuildComeFromTheHeader)
{
    auto& header = daw->header();
    std::memcpy (header.hostText, "Bitwig Studio 5", 16);
    header.pluginBuild = 42;
    header.hostTextCounter = 2;
    EXPECT_EQ ("Bitwig Studio 5", endpoint.hostText());
    EXPECT_EQ (42u, endpoint.pluginBuild());

    header.hostTextCounter = 3;   // a write in progress
    EXPECT_EQ ("", endpoint.hostText());

    endpoint.setSendChannels (5);
    EXPECT_EQ (2, header.sendChannels.load());
    endpoint.setSendChannels (0);
    EXPECT_EQ (1, header.sendChannels.load());
}

TEST_F (AppEndpointTest, DawIsActiveWhileAPluginHoldsTheChannelWithAFreshHeartbeat)
{
    auto& header = daw->header();
    EXPECT_FALSE (endpoint.isDawActive());
    header.pluginToken = 99;
    header.pluginHeartbeat = monotonicNanos();
    EXPECT_TRUE (endpoint.isDawActive());
    header.pluginHeartbeat = monotonicNanos() - 1600000000;
    EXPECT_FALSE (endpoint.isDawActive());
}

TEST_F (AppEndpointTest, ASecondProgramIsRefusedUntilTheFirstStopsItsHeartbeat)
{
    endpoint.close();

    ravu::test::ChildProcess first ([&]
    {
        AppEndpoint other;
        if (! other.attach (channel.name, 1))
            return 1;
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    });
    std::unique_ptr<DawWriter> view;
    ASSERT_TRUE (eventually ([&]
    {
        view = std::make_unique<DawWriter> (channel.name);
        return view->mapping.memory != nullptr && view->header().appBuild.load() == 1;
    }));

    EXPECT_FALSE (endpoint.attach (channel.name, 7));
    EXPECT_EQ ("다른 Ravu 앱이 이미 통로를 쓰고 있음", endpoint.lastError());

    first.pause();   // alive, still listening, but no longer answering nor refreshing its heartbeat
    const int64_t stoppedAt = view->header().appHeartbeat.load();
    ASSERT_TRUE (eventually ([&] { return endpoint.attach (channel.name, 7); }));
    EXPECT_GE (monotonicNanos() - stoppedAt, 1000000000);
    DawWriter replaced (channel.name);
    ASSERT_NE (nullptr, replaced.mapping.memory);
    EXPECT_EQ (7, replaced.header().appBuild.load());
    first.kill();
}
