#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace ravu::test
{

/** A wall clock for a core under test: it starts at a fixed moment, runs on with the steady
    clock, and jumps ahead when the test steps it, so the dates a test expects are literals and
    two records are apart by a step, not by a sleep. Readers may outlive it. Test thread only. */
class SteppedWallClock
{
public:
    explicit SteppedWallClock (int64_t startMs) : state (std::make_shared<State> (startMs)) {}

    /** The clock as a core takes it: ms since 1970. */
    std::function<int64_t()> reader() const
    {
        return [s = state] { return s->startMs + s->stepped + sinceStart (*s); };
    }

    void step (int64_t ms) { state->stepped += ms; }

private:
    struct State
    {
        explicit State (int64_t start) : startMs (start) {}
        const int64_t startMs;
        int64_t stepped = 0;
        const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    };

    static int64_t sinceStart (const State& s)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - s.started).count();
    }

    std::shared_ptr<State> state;
};

} // namespace ravu::test
