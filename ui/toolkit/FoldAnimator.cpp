/*
 * Derives each panel's progress from the clock whenever it is asked for, so late or missing ticks
 * change how often the owner redraws but not where a panel stands. setOpen() records a move's
 * start, ends and duration; tick() retires finished moves, calls the owner back and times the run.
 * Vertical blanks and a 60 Hz timer both lead to tick(), sharing lastTickTime so that the timer
 * steps in only after a gap.
 */
#include "ui/toolkit/FoldAnimator.h"

#include "core/base/Text.h"
#include "ui/toolkit/AnimationClock.h"
#include "ui/toolkit/Icons.h"

#include <cmath>

namespace ravu::ui
{
namespace
{
constexpr double timerGapMs = 50.0;
constexpr double longIntervalMs = 25.0;
} // namespace

FoldAnimator::FoldAnimator (juce::Component& owner, std::function<void()> onChangeIn)
    : onChange (std::move (onChangeIn)), vblank (&owner, [this] { tick(); })
{
}

FoldAnimator::~FoldAnimator()
{
    stopTimer();
}

int FoldAnimator::addPanel (const juce::String& name, bool open)
{
    Panel panel;
    panel.name = name;
    panel.from = panel.to = open ? 1.0 : 0.0;
    panels.push_back (panel);
    return (int) panels.size() - 1;
}

double FoldAnimator::progressAt (const Panel& panel, double now) const
{
    if (panel.pinned)
        return panel.pinnedValue;
    if (panel.animating)
    {
        // The lower clamp covers a clock reading before the start. From p = 1 on the answer is the
        // target, even if no tick has retired the move yet.
        const double p = (now - panel.startTime) / panel.moveDuration;
        if (p < 1.0)
            return panel.from + (panel.to - panel.from) * panel.curve.ease (std::max (p, 0.0));
    }
    return panel.to;
}

float FoldAnimator::progress (int index) const
{
    return valid (index) ? (float) progressAt (panels[(size_t) index], AnimationClock::nowMs()) : 0.0f;
}

bool FoldAnimator::isAnimating() const
{
    for (const auto& panel : panels)
        if (panel.animating || panel.pinned)
            return true;
    return false;
}

void FoldAnimator::setOpen (int index, bool open)
{
    if (! valid (index))
        return;
    auto& panel = panels[(size_t) index];
    const double target = open ? 1.0 : 0.0;
    const bool wasRunning = isAnimating();
    const double now = AnimationClock::nowMs();
    // Read before the pin is lifted, so that a pinned panel moves on from its pinned value.
    const double v = progressAt (panel, now);
    panel.pinned = false;

    if (prefersReducedMotion())
    {
        panel.from = panel.to = target;
        panel.animating = false;
    }
    else if (target != panel.to || (! panel.animating && v != target))
    {
        panel.from = v;
        panel.to = target;
        panel.startTime = now;
        // Time shrinks with the distance left, keeping the pace even: a panel pinned at 0.4 on its
        // way to open has 0.6 to go and takes 0.6 x 180 = 108 ms.
        panel.moveDuration = std::abs (target - v) * panel.fullDuration;
        // No distance means no move, which also keeps progressAt() from dividing by zero.
        panel.animating = panel.moveDuration > 0.0;
        if (! panel.animating)
            panel.from = target;
    }

    if (panel.animating || panel.pinned)
    {
        if (! wasRunning)
        {
            lastTickTime = now;
            startTimerHz (60);
        }
        // An empty event list marks a new run. The figures are reset here and not at the run's
        // end, so they can still be read afterwards.
        if (events.isEmpty())
        {
            stats = {};
            stats.firstTick = stats.lastTick = now;
        }
        events.add (panel.name + core::text::utf8 (open ? " 펼침" : " 접힘"));
    }
    if (onChange)
        onChange();
}

void FoldAnimator::snap (int index, bool open)
{
    if (! valid (index))
        return;
    auto& panel = panels[(size_t) index];
    panel.from = panel.to = open ? 1.0 : 0.0;
    panel.animating = panel.pinned = false;
    if (onChange)
        onChange();
}

void FoldAnimator::pin (int index, bool open, double value)
{
    if (! valid (index))
        return;
    auto& panel = panels[(size_t) index];
    panel.to = open ? 1.0 : 0.0;
    // The pinned value is used as given, without clamping; from is not read while the pin holds.
    panel.from = 1.0 - panel.to;
    panel.animating = false;
    panel.pinned = true;
    panel.pinnedValue = value;
    if (onChange)
        onChange();
}

void FoldAnimator::timerCallback()
{
    if (AnimationClock::nowMs() - lastTickTime > timerGapMs)
        tick();
}

void FoldAnimator::tick()
{
    // A snap can end the run between ticks; the run's timer and record end with it.
    if (! isAnimating())
    {
        stopTimer();
        events.clear();
        return;
    }
    const double now = AnimationClock::nowMs();
    lastTickTime = now;
    // Finished moves are retired before the callback, so the owner already sees isAnimating()
    // without them.
    for (auto& panel : panels)
        if (panel.animating && now - panel.startTime >= panel.moveDuration)
        {
            panel.from = panel.to;
            panel.animating = false;
        }

    const double callbackStart = AnimationClock::nowMs();
    if (onChange)
        onChange();
    const double callbackTime = AnimationClock::nowMs() - callbackStart;

    ++stats.ticks;
    // The first tick has no tick before it, so n ticks give n - 1 intervals.
    if (stats.ticks >= 2)
    {
        const double interval = now - stats.lastTick;
        stats.intervalSum += interval;
        stats.intervalMax = std::max (stats.intervalMax, interval);
        if (interval > longIntervalMs)
            ++stats.longIntervals;
    }
    stats.lastTick = now;
    stats.callbackSum += callbackTime;
    stats.callbackMax = std::max (stats.callbackMax, callbackTime);

    // Asked again because the callback may have started another move, which then carries the run
    // on.
    if (! isAnimating())
    {
        stopTimer();
        events.clear();
    }
}

} // namespace ravu::ui
