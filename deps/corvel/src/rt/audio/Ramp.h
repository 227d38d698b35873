#pragma once
// A linear parameter ramp: a changed target is reached in `length` samples, the last one landing
// exactly on it. Audio thread only; no allocation.
#include <cstdint>

namespace corvel {

class Ramp
{
public:
    void setLength (std::uint32_t samples) { length = samples > 0 ? samples : 1; }

    // Rests at `v` with nothing pending.
    void rest (float v)
    {
        current = target = v;
        remaining = 0;
    }

    // A target that differs from the current one restarts the ramp from where it stands.
    void setTarget (float t)
    {
        if (t != target)
            startFrom (current, t);
    }

    void startFrom (float from, float to)
    {
        current = from;
        target = to;
        remaining = length;
        step = (to - from) / float (length);
    }

    void jump() { rest (target); }

    // The value for the next sample.
    float next()
    {
        if (remaining > 0)
            current = --remaining > 0 ? current + step : target;
        return current;
    }

    bool running() const { return remaining > 0; }
    float value() const { return current; }
    float targetValue() const { return target; }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::uint32_t remaining = 0;
    std::uint32_t length = 1;
};

} // namespace corvel
