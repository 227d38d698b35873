/*
 * Checks the rounding of a connect-time reporter and how its thread behaves against loopback ports
 * that accept, refuse or hang. Each threaded test sets the target before starting the thread and
 * passes in a PostQueue's function, so reports reach the callback only when the test runs the
 * queue.
 */
#include "core/app/RttReporter.h"

#include "support/PostQueue.h"
#include "support/SilentServers.h"

#include <gtest/gtest.h>

#include <chrono>

using ravu::core::RttReporter;
using namespace ravu::test;

TEST (RttReporter, RoundsHalfAwayFromZeroAndNeverBelowOne)
{
    // 2.5 must give 3, where rounding half to even would give 2. 0.4 rounds to 0 and is lifted to
    // 1.
    const std::pair<double, int> cases[] = { { 0.0, 1 }, { 0.4, 1 }, { 1.49, 1 }, { 2.5, 3 }, { 41.6, 42 } };
    for (const auto& [measured, reported] : cases)
        EXPECT_EQ (reported, RttReporter::reportedMs (measured)) << measured;
}

TEST (RttReporter, ReportsTheConnectTimeOfAListener)
{
    SilentListener listener (SilentListener::answersNever);
    PostQueue queue;
    // Zero can stand for "nothing yet" because a report is at least 1.
    int reported = 0;
    RttReporter reporter ([&] (int ms) { reported = ms; }, queue.function());
    reporter.setTarget ("127.0.0.1", listener.port());
    reporter.startThread();
    ASSERT_TRUE (queue.runUntil ([&] { return reported != 0; }));
    EXPECT_GE (reported, 1);
    EXPECT_EQ (std::make_pair (juce::String ("127.0.0.1"), listener.port()), reporter.target());
}

TEST (RttReporter, ClosedPortReportsNothing)
{
    int closedPort = 0;
    {
        LoopbackSocket s (SOCK_STREAM); // bound and closed again: nothing listens there
        closedPort = s.port();
    }
    PostQueue queue;
    auto reporter = std::make_unique<RttReporter> ([] (int) { FAIL() << "no report expected"; }, queue.function());
    reporter->setTarget ("127.0.0.1", closedPort);
    reporter->startThread();
    // Three refused connects take a moment; the round then waits and posts nothing.
    EXPECT_FALSE (queue.waitForQueued (1, 300));
    // With the reporter gone, whatever is still queued runs, and a report among it would fail the
    // test.
    reporter.reset();
    queue.runQueued();
}

TEST (RttReporter, DeletingItDuringAHangingConnectReturnsPromptly)
{
    SilentListener listener (SilentListener::connectsNever);
    ASSERT_TRUE (listener.ok());
    PostQueue queue;
    auto reporter = std::make_unique<RttReporter> ([] (int) {}, queue.function());
    reporter->setTarget ("127.0.0.1", listener.port());
    reporter->startThread();
    juce::Thread::sleep (100); // inside the first connect, which would hang for 3 s
    const auto asked = std::chrono::steady_clock::now();
    reporter.reset();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - asked;
    // About 2.9 s of the connect remain after the sleep, so a destructor that waited for it would
    // miss this bound.
    EXPECT_LT (took.count(), 500.0);
}
