/*
 * Drives a ConnectionWatch with trouble, fine and quietEnd reports on a manual clock, then
 * compares state() and the states its listener received with the expected sequence. The waits are
 * probed one millisecond before their limit and at it: two seconds until lost shows, three until
 * reconnected gives way to normal.
 */
#include "core/app/ConnectionWatch.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using ravu::core::ConnectionWatch;

namespace
{

struct Recorder : ConnectionWatch::Listener
{
    void connectionStateChanged (ConnectionWatch::State s) override { states.push_back (s); }
    std::vector<ConnectionWatch::State> states;
};

/** A watch on a manual clock with one recording listener. */
struct ConnectionWatchTest : ::testing::Test
{
    ConnectionWatchTest() { watch.addListener (&recorder); }
    // Members are destroyed in reverse order, recorder before watch, so the listener is taken off
    // here while both still exist.
    ~ConnectionWatchTest() override { watch.removeListener (&recorder); }

    // Declared before watch, which is built on it and so is destroyed first.
    ravu::test::ManualScheduler scheduler;
    ConnectionWatch watch { scheduler };
    Recorder recorder;
    using S = std::vector<ConnectionWatch::State>;
};

} // namespace

TEST_F (ConnectionWatchTest, TroubleShorterThanTwoSecondsShowsNothing)
{
    watch.update (ConnectionWatch::trouble);
    scheduler.advance (1999);
    watch.update (ConnectionWatch::fine);
    // Runs far past the 2000 ms mark, where a wait left over from the trouble would have shown
    // lost.
    scheduler.advance (10'000);
    EXPECT_TRUE (recorder.states.empty());
    EXPECT_EQ (watch.state(), ConnectionWatch::normal);
}

TEST_F (ConnectionWatchTest, TwoSecondsShowLostThenReconnectedForThreeSeconds)
{
    watch.update (ConnectionWatch::trouble);
    watch.update (ConnectionWatch::trouble); // repeated trouble does not restart the wait
    scheduler.advance (2000);
    EXPECT_EQ (recorder.states, (S { ConnectionWatch::lost }));

    watch.update (ConnectionWatch::fine);
    EXPECT_EQ (watch.state(), ConnectionWatch::lost); // at the next tick, not inline
    scheduler.runDue();
    EXPECT_EQ (watch.state(), ConnectionWatch::reconnected);

    scheduler.advance (2999);
    EXPECT_EQ (watch.state(), ConnectionWatch::reconnected);
    scheduler.advance (1);
    EXPECT_EQ (recorder.states, (S { ConnectionWatch::lost, ConnectionWatch::reconnected, ConnectionWatch::normal }));
}

TEST_F (ConnectionWatchTest, QuietEndAfterLostGoesStraightToNormal)
{
    watch.update (ConnectionWatch::trouble);
    scheduler.advance (2000);
    watch.update (ConnectionWatch::quietEnd);
    // Read with no tick in between: quietEnd takes effect inside update(), whereas fine waits for
    // the scheduler.
    EXPECT_EQ (watch.state(), ConnectionWatch::normal);
    scheduler.advance (10'000);
    EXPECT_EQ (recorder.states, (S { ConnectionWatch::lost, ConnectionWatch::normal }));
}

TEST_F (ConnectionWatchTest, RoomLostNoticeSkipsReconnectedUntilTheNextOutage)
{
    watch.update (ConnectionWatch::trouble);
    scheduler.advance (2000);
    watch.setRoomLostNoticed();
    watch.update (ConnectionWatch::fine);
    scheduler.advance (10'000);
    EXPECT_EQ (recorder.states, (S { ConnectionWatch::lost, ConnectionWatch::normal }));

    watch.update (ConnectionWatch::trouble); // a new outage clears the notice
    scheduler.advance (2000);
    watch.update (ConnectionWatch::fine);
    scheduler.runDue();
    EXPECT_EQ (watch.state(), ConnectionWatch::reconnected);
}

TEST_F (ConnectionWatchTest, TroubleWhileReconnectedShowsLostAgainAfterTwoSeconds)
{
    watch.update (ConnectionWatch::trouble);
    scheduler.advance (2000);
    watch.update (ConnectionWatch::fine);
    scheduler.runDue();
    scheduler.advance (1000);
    watch.update (ConnectionWatch::trouble);
    scheduler.advance (1999);
    EXPECT_EQ (watch.state(), ConnectionWatch::reconnected);
    // The new wait ends 1000 + 2000 = 3000 ms after reconnected showed, just when that state would
    // have given way to normal, so lost has to win here.
    scheduler.advance (1);
    EXPECT_EQ (watch.state(), ConnectionWatch::lost);
    scheduler.advance (10'000); // the old reconnected task was cancelled
    EXPECT_EQ (watch.state(), ConnectionWatch::lost);
}

TEST_F (ConnectionWatchTest, TasksOfADestroyedWatchDoNothing)
{
    {
        ConnectionWatch other { scheduler };
        Recorder r;
        other.addListener (&r);
        other.update (ConnectionWatch::trouble);
        other.removeListener (&r);
    }
    // The watch went away with its two-second wait still running; passing that point must leave no
    // task queued.
    scheduler.advance (5000);
    EXPECT_EQ (scheduler.pending(), 0u);
}
