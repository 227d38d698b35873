#include "engine/host/WakeEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace ravu::engine
{

TEST (WakeEventTest, SignalIsTakenByOneWait)
{
    WakeEvent event;
    EXPECT_FALSE (event.wait (0));

    event.set();
    event.set();
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (event.wait (0));
}

TEST (WakeEventTest, SetFromAnotherThreadEndsTheWait)
{
    WakeEvent event;
    std::thread setter ([&] { event.set(); });
    EXPECT_TRUE (event.wait (10000));
    setter.join();
}

} // namespace ravu::engine
