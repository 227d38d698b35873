#pragma once

#include <functional>

namespace ravu::test
{

/** Runs the JUCE messages of the calling thread, the message thread of the test program, until
    done() holds or patienceMs (scaled by the time factor of support/TimeFactor.h) have passed;
    returns done(). Timers fire in it. */
bool pumpMessagesUntil (const std::function<bool()>& done, int patienceMs = 15000);

/** As pumpMessagesUntil, but asleep in the message loop between events as the program's own loop
    is, so that the calling thread's wake-ups are those its events cost. done() is called from
    another thread. */
bool pumpMessagesAsleepUntil (const std::function<bool()>& done, int patienceMs = 15000);

} // namespace ravu::test
