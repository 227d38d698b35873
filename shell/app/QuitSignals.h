#pragma once

#include <functional>

namespace ravu::shell
{

/** Turns the first SIGINT, SIGTERM or SIGHUP (Ctrl+C, the session ending, the terminal
    closing) into an ordinary quit request on the message thread, so the program shuts down in its usual order;
    a second signal ends the process at once. Message thread. */
void quitOnTerminationSignals (std::function<void()> quitRequested);

/** Stops listening; the signals take their default action again. */
void stopQuitSignals();

/** Keeps the loss of the X server (the session ending at a logout) from ending the process on
    the spot: the framework then stops its message loop and the program shuts down in its usual
    order. Called once the framework's display is open. Message thread. */
void quitWhenDisplayLost();

/** Whether the display was lost; the framework's own teardown cannot run without it. */
bool displayLost();

} // namespace ravu::shell
