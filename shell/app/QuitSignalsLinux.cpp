/*
 * Carries a termination signal to the message thread through a pipe: the handler writes one byte,
 * and the event loop's callback drains the pipe and calls the quit function.
 */
#include "shell/app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace ravu::shell
{

namespace
{

constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP };
int pipeEnds[2] = { -1, -1 };

void onQuitSignal (int)
{
    // write may change errno, which the interrupted code might be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);
    errno = saved;

    for (const int sig : quitSignals)
        ::signal (sig, SIG_DFL); // a second signal ends the process
}

} // namespace

void quitOnTerminationSignals (std::function<void()> quitRequested)
{
    // An open pipe makes a repeated call do nothing; without a pipe the signals keep their default
    // action.
    if (pipeEnds[0] >= 0 || ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [quit = std::move (quitRequested)] (int fd) {
        char bytes[16];
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}
        quit();
    });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);

    for (const int sig : quitSignals)
        ::sigaction (sig, &action, nullptr);
}

void stopQuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    // Comes before the closing, so no later signal runs a handler that writes to a closed pipe.
    for (const int sig : quitSignals)
        ::signal (sig, SIG_DFL);

    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace ravu::shell
