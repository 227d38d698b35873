/*
 * Checks the easing curves, the frames of an opening modal and the FoldAnimator that slides panels
 * open and shut. The fold tests move a manual clock, and progress follows that clock at once.
 * Ending a run is different: it takes a tick of the animator, so those tests also pump real
 * messages.
 */
#include "AnimationTesting.h"
#include "engine/MessagePump.h"

#include "ui/toolkit/CubicBezier.h"
#include "ui/toolkit/FoldAnimator.h"
#include "ui/toolkit/ModalBase.h"

#include <gtest/gtest.h>

namespace ravu::ui
{
namespace
{

// The ends are compared exactly and times outside 0 to 1 are clamped, so a finished move rests on
// precisely 0 or 1.
TEST (CubicBezierTest, ExactAtTheEndsAndMonotonicBetween)
{
    for (const auto* curve : { &motionCurve, &opacityCurve, &closeFadeCurve })
    {
        EXPECT_EQ (curve->ease (0.0), 0.0);
        EXPECT_EQ (curve->ease (-0.5), 0.0);
        EXPECT_EQ (curve->ease (1.0), 1.0);
        EXPECT_EQ (curve->ease (2.0), 1.0);
        double previous = 0.0;
        for (int i = 1; i < 1000; ++i)
        {
            const double y = curve->ease (i / 1000.0);
            // The small tolerance allows for rounding in the curve's computation.
            EXPECT_GE (y, previous - 1e-9) << i;
            previous = y;
        }
    }
    // The linear curve is the identity; the fast-out curve is well ahead at its middle.
    EXPECT_NEAR (CubicBezier (0.0, 0.0, 1.0, 1.0).ease (0.3), 0.3, 1e-6);
    EXPECT_GT (motionCurve.ease (0.5), 0.85);
}

TEST (ModalBaseTest, OpenFramesFromStartToRest)
{
    const auto start = ModalBase::openFrameAt (0.0);
    EXPECT_EQ (start.opacity, 0.0f);
    EXPECT_EQ (start.motion, 0.0f);
    EXPECT_EQ (start.offset, 8.0f);
    EXPECT_FLOAT_EQ (start.scale, 0.98f);

    // The fade is over by 200 ms while the card is still moving; from 240 ms on everything rests.
    const auto at200 = ModalBase::openFrameAt (200.0);
    EXPECT_EQ (at200.opacity, 1.0f);
    EXPECT_LT (at200.motion, 1.0f);
    EXPECT_GT (at200.offset, 0.0f);

    for (double t : { 240.0, 1000.0 })
    {
        const auto rest = ModalBase::openFrameAt (t);
        EXPECT_EQ (rest.opacity, 1.0f);
        EXPECT_EQ (rest.motion, 1.0f);
        EXPECT_EQ (rest.offset, 0.0f);
        EXPECT_FLOAT_EQ (rest.scale, 1.0f);
    }
}

/** An owner with one panel, open at the start, counting the animator's callbacks. */
struct FoldFixture : ::testing::Test
{
    // Declared before the animator, so it is in place first and goes away last. The panel further
    // down needs the animator to exist already.
    test::ManualAnimationClock clock;
    juce::Component owner;
    int changes = 0;
    FoldAnimator fold { owner, [this] { ++changes; } };
    int panel = fold.addPanel ("sidebar", true);

    // 200 ms is more than the 180 ms of a full fold. The pump then waits up to 5 real seconds for
    // the tick that ends the run.
    bool finishes()
    {
        clock.advance (200.0);
        return test::pumpMessagesUntil ([this] { return ! fold.isAnimating(); }, 5000);
    }
};

TEST_F (FoldFixture, ClosesOverItsDurationAndTheTimerEndsTheRun)
{
    fold.setOpen (panel, false);
    EXPECT_TRUE (fold.isAnimating());
    EXPECT_EQ (fold.runEvents(), juce::StringArray (juce::String::fromUTF8 ("sidebar 접힘")));
    EXPECT_EQ (fold.progress (panel), 1.0f);
    clock.advance (90.0);
    EXPECT_GT (fold.progress (panel), 0.0f);
    EXPECT_LT (fold.progress (panel), 0.15f); // the fast-out curve is nearly there at half time
    clock.advance (90.0);
    // Two steps of 90 ms make the full 180, and the value is right although no message has been
    // pumped yet.
    EXPECT_EQ (fold.progress (panel), 0.0f);

    // No vertical blanks reach an owner that is not on screen: the timer ends the run.
    ASSERT_TRUE (finishes());
    EXPECT_TRUE (fold.runEvents().isEmpty());
    EXPECT_GE (fold.runStats().ticks, 1);
}

TEST_F (FoldFixture, ReversingHalfwayTakesHalfTheTime)
{
    // Half the way is left, so opening takes 90 ms: not there after 89, there after one more.
    fold.pin (panel, false, 0.5);
    EXPECT_EQ (fold.progress (panel), 0.5f);
    clock.advance (500.0);
    EXPECT_EQ (fold.progress (panel), 0.5f); // a pin holds

    fold.setOpen (panel, true);
    clock.advance (89.0);
    EXPECT_LT (fold.progress (panel), 1.0f);
    EXPECT_GT (fold.progress (panel), 0.5f);
    clock.advance (1.0);
    EXPECT_EQ (fold.progress (panel), 1.0f);

    // Reversing a running move starts from where it is.
    fold.setOpen (panel, false);
    clock.advance (30.0);
    const float reached = fold.progress (panel);
    fold.setOpen (panel, true);
    EXPECT_FLOAT_EQ (fold.progress (panel), reached);
    // The time left is the share still to go: from 0.25 it would be 0.75 × 180 = 135 ms. This
    // stops 1 ms short of it.
    clock.advance ((1.0 - reached) * 180.0 - 1.0);
    EXPECT_LT (fold.progress (panel), 1.0f);
    clock.advance (1.0);
    EXPECT_EQ (fold.progress (panel), 1.0f);
    // The three setOpen calls; pinning adds no event.
    EXPECT_EQ (fold.runEvents().size(), 3);
}

TEST_F (FoldFixture, RequestForTheCurrentStateStartsNothing)
{
    fold.setOpen (panel, true);
    EXPECT_FALSE (fold.isAnimating());
    EXPECT_TRUE (fold.runEvents().isEmpty());
    // The change callback still comes once, although nothing moves.
    EXPECT_EQ (changes, 1);
}

TEST_F (FoldFixture, ReducedMotionJumps)
{
    // Reduced motion lasts as long as this object, here to the end of the test.
    const test::ScopedReducedMotion reduced;
    fold.setOpen (panel, false);
    EXPECT_EQ (fold.progress (panel), 0.0f);
    EXPECT_FALSE (fold.isAnimating());
    EXPECT_TRUE (fold.runEvents().isEmpty());
    EXPECT_EQ (changes, 1);
}

TEST_F (FoldFixture, PinnedPanelKeepsTheRunGoingUntilSnapped)
{
    // This second panel's move is long over after the 500 ms below, so only the pinned panel can
    // keep the run going.
    fold.setOpen (fold.addPanel ("dock", true), false);
    fold.pin (panel, true, 0.25);
    clock.advance (500.0);
    // Waits for a real tick, so that the animator has had its chance to end the run.
    test::pumpMessagesUntil ([this] { return fold.runStats().ticks > 0; }, 5000);
    EXPECT_TRUE (fold.isAnimating());
    EXPECT_EQ (fold.progress (panel), 0.25f);
    // Ends the animation at once, but the list of events is cleared only by a later tick.
    fold.snap (panel, true);
    EXPECT_EQ (fold.progress (panel), 1.0f);
    EXPECT_FALSE (fold.isAnimating());
    clock.advance (100.0); // the next tick closes the run's record
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return fold.runEvents().isEmpty(); }, 5000));
}

} // namespace
} // namespace ravu::ui
