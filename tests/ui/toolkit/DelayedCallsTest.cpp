/*
 * Runs delayed calls on a pumped message loop and checks that they run once and end with the
 * object that holds them, even when one of the calls deletes that object.
 */
#include "engine/MessagePump.h"
#include "ui/toolkit/DelayedCalls.h"

#include <gtest/gtest.h>

#include <memory>

namespace ravu::ui
{
namespace
{

TEST (DelayedCalls, RunOnceAfterTheirDelayAndDieWithTheirOwner)
{
    int ran = 0, dropped = 0;
    auto owner = std::make_unique<DelayedCalls>();
    owner->after (1, [&] { ++ran; });
    owner->after (2000, [&] { ++dropped; });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ran > 0; }));

    // The one still waiting goes with its owner and never runs.
    owner.reset();
    // The condition is never true, so this pumps for the whole time and would show a second run of
    // the first call.
    test::pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (1, ran);
    EXPECT_EQ (0, dropped);
}

TEST (DelayedCalls, ACallMayDeleteItsOwner)
{
    auto owner = std::make_unique<DelayedCalls>();
    bool later = false;
    owner->after (1, [&] { owner.reset(); });
    owner->after (30, [&] { later = true; });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return owner == nullptr; }));
    // Pumps well past the second call's delay of 30, so that call would have run if it had
    // outlived its owner.
    test::pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_FALSE (later);
}

} // namespace
} // namespace ravu::ui
