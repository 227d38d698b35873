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

} // namespace ravu::shell
