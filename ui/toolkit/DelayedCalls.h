#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace ravu::ui
{

/** One-shot delayed calls that belong to their owner: each runs once on the message thread after
    its delay, and those still waiting when the owner goes are dropped with it. The framework's
    own delayed calls outlive their owners and are left unfreed at quit. Message thread only. */
class DelayedCalls
{
public:
    DelayedCalls();
    ~DelayedCalls();

    /** Runs fn once, ms milliseconds from now, unless this object is gone by then. */
    void after (int ms, std::function<void()> fn);

private:
    struct Call;
    std::vector<std::unique_ptr<Call>> calls;

    JUCE_DECLARE_NON_COPYABLE (DelayedCalls)
};

} // namespace ravu::ui
