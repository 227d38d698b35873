#include "ui/toolkit/DelayedCalls.h"

#include "core/base/ThreadCheck.h"

#include <algorithm>

namespace ravu::ui
{

struct DelayedCalls::Call : juce::Timer
{
    Call (DelayedCalls& o, std::function<void()> f) : owner (o), fn (std::move (f)) {}

    void timerCallback() override
    {
        stopTimer();
        // The call may delete the owner, so this record goes first and nothing of it is used after.
        auto run = std::move (fn);
        auto& list = owner.calls;
        list.erase (std::find_if (list.begin(), list.end(), [this] (const auto& c) { return c.get() == this; }));
        run();
    }

    DelayedCalls& owner;
    std::function<void()> fn;
};

DelayedCalls::DelayedCalls() = default;
DelayedCalls::~DelayedCalls() = default;

void DelayedCalls::after (int ms, std::function<void()> fn)
{
    RAVU_ASSERT_MESSAGE_THREAD;
    calls.push_back (std::make_unique<Call> (*this, std::move (fn)));
    calls.back()->startTimer (std::max (1, ms));
}

} // namespace ravu::ui
