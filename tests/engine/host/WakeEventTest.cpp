#include "engine/host/ThreadWake.h"
#include "engine/host/WakeEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace ravu::engine
{

/** Both events keep one contract: the descriptor's, for a wait beside a socket, and the futex's. */
template <typename Event>
class WakeEventTest : public ::testing::Test
{
};

using Events = ::testing::Types<WakeEvent, ThreadWake>;
TYPED_TEST_SUITE (WakeEventTest, Events);

TYPED_TEST (WakeEventTest, SignalIsTakenByOneWait)
{
    TypeParam event;
    EXPECT_FALSE (event.wait (0));
    EXPECT_FALSE (event.wait (1));

    event.set();
    event.set();
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (event.wait (0));

    event.set();
    EXPECT_TRUE (event.wait (-1));
    EXPECT_FALSE (event.wait (1));
}

TYPED_TEST (WakeEventTest, SetFromAnotherThreadEndsTheWait)
{
    TypeParam event;
    std::thread setter ([&] { event.set(); });
    EXPECT_TRUE (event.wait (10000));
    setter.join();
}

TYPED_TEST (WakeEventTest, EverySetReachesTheWaitingThread)
{
    TypeParam event, answer;
    constexpr int rounds = 2000;
    int woken = 0;
    std::thread waiter ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            while (! event.wait (-1)) {}
            ++woken;
            answer.set();
        }
    });

    // A set while the waiter sleeps, and one while it has not gone to sleep yet, both count.
    for (int i = 0; i < rounds; ++i)
    {
        event.set();
        while (! answer.wait (-1)) {}
    }

    waiter.join();
    EXPECT_EQ (woken, rounds);
}

} // namespace ravu::engine
