#pragma once

#include <functional>

namespace ravu::test
{

/** Runs the JUCE messages of the calling thread, the message thread of the test program, until
    done() holds or patienceMs (scaled by the time factor of support/TimeFactor.h) have passed;
    returns done(). Timers fire in it. */
bool pumpMessagesUntil (const std::function<bool()>& done, int patienceMs = 15000);

} // namespace ravu::test
