/*
 * Runs the server script as a child with pipes on its standard input and output, and splits its
 * output into lines that callers pick by prefix. Sending a command means writing a line and then
 * waiting for the matching "ok"; lines with other prefixes stay queued in order of arrival for
 * later calls. The constructor already waits for the line that tells the port, and without it the
 * object does not count as running.
 */
#include "JamServerProcess.h"

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace jamnet::test
{
namespace
{
    // Bounds one waitForLine call; addGhost makes two, so it can wait up to 20 seconds.
    constexpr int patienceMs = 10000;

    int64_t nowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }
}

JamServerProcess::JamServerProcess (Network network)
{
    std::signal (SIGPIPE, SIG_IGN);   // a write to a killed server must fail, not end the tests

    int input[2], output[2];

    // Close-on-exec keeps the parent's pipe ends out of the child; the copies that dup2 puts on 0
    // and 1 do not carry the flag and stay open.
    if (pipe2 (input, O_CLOEXEC) != 0)
        return;

    if (pipe2 (output, O_CLOEXEC) != 0)
    {
        close (input[0]);
        close (input[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, input[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, output[1], 1);

    const char* loopback[] = { "/usr/bin/python3", "-u", JAMNET_TEST_SERVER, nullptr };
    // unshare replaces itself with python instead of forking, so pid is the server's own, as
    // kill() and nsenter need.
    const char* ownNamespace[] = { "/usr/bin/unshare", "-n", "/usr/bin/python3", "-u", JAMNET_TEST_SERVER, "0.0.0.0", nullptr };
    const auto argv = const_cast<char**> (network == Network::loopback ? loopback : ownNamespace);

    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv, environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    // With the child's ends closed here, a read sees end of file once the server has gone, instead
    // of waiting out the time.
    close (input[0]);
    close (output[1]);
    toServer = input[1];
    fromServer = output[0];

    if (const auto first = waitForLine ("port "))
        serverPort = std::stoi (first->substr (5));
}

JamServerProcess::~JamServerProcess()
{
    kill();
}

bool JamServerProcess::command (const std::string& line)
{
    const auto text = line + "\n";

    if (toServer < 0 || write (toServer, text.data(), text.size()) != ssize_t (text.size()))
        return false;

    return waitForLine ("ok " + line).has_value();
}

std::optional<JamServerProcess::Ghost> JamServerProcess::addGhost (const std::string& group, const std::string& user, int localPort)
{
    if (! command ("ghost " + group + " " + user + (localPort > 0 ? " " + std::to_string (localPort) : "")))
        return std::nullopt;

    const auto line = waitForLine ("ghost " + user + " ");   // "ghost USER TOKEN PORT"

    if (! line)
        return std::nullopt;

    // For user "bob" and the line "ghost bob 42 5000", 6 + 3 + 1 = 10 characters are skipped;
    // stoll stops at the space after 42, and the rest gives port 5000.
    const auto token = line->substr (6 + user.size() + 1);
    return Ghost { std::stoll (token), std::stoi (token.substr (token.find (' ') + 1)) };
}

std::optional<std::string> JamServerProcess::waitForLine (std::string_view prefix)
{
    // One deadline for the whole loop, so a stream of other lines cannot prolong the wait.
    const auto deadline = nowMs() + patienceMs;

    for (;;)
    {
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it->starts_with (prefix))
            {
                auto found = std::move (*it);
                lines.erase (it);
                return found;
            }

        const auto left = deadline - nowMs();

        if (left <= 0 || ! readSome (int (left)))
            return std::nullopt;
    }
}

bool JamServerProcess::readSome (int timeoutMs)
{
    pollfd fd { fromServer, POLLIN, 0 };

    if (fromServer < 0 || poll (&fd, 1, timeoutMs) <= 0)
        return false;

    char buffer[4096];
    const auto count = read (fromServer, buffer, sizeof (buffer));

    if (count <= 0)
        return false;

    // A read can end in the middle of a line: after "ok a\ngho" the line "ok a" is queued and
    // "gho" waits here for the next read.
    partial.append (buffer, size_t (count));

    for (auto end = partial.find ('\n'); end != std::string::npos; end = partial.find ('\n'))
    {
        lines.push_back (partial.substr (0, end));
        partial.erase (0, end + 1);
    }

    return true;
}

// Can be called again, as the destructor does after a test's own call: pid and descriptors become
// -1 once dealt with. The waitpid reaps the child, so no zombie is left.
void JamServerProcess::kill()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    for (int* fd : { &toServer, &fromServer })
        if (*fd >= 0)
        {
            close (*fd);
            *fd = -1;
        }
}

} // namespace jamnet::test
