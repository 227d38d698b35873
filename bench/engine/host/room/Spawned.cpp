/*
 * Runs a child process with its standard output on a pipe and gathers what it writes in one
 * buffer, pending. Both waitForLine and stop fill that buffer through readSome, which polls the
 * pipe for a bounded time. A failed start leaves pid at -1, so stop and cpuSeconds return their
 * empty values. A successful stop reaps the child and resets pid, which makes the destructor's
 * later call harmless.
 */
#include "Spawned.h"

#include "RoomCpu.h"

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ravu::bench
{
namespace
{
    constexpr int stopPatienceMs = 5000;

    int64_t nowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }
}

Spawned::Spawned (const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, bool quiet)
{
    std::signal (SIGPIPE, SIG_IGN);
    int output[2];

    if (args.empty() || pipe2 (output, O_CLOEXEC) != 0)
        return;

    // Extra entries go first because glibc's getenv returns the first match, so they win over
    // inherited ones of the same name.
    std::vector<std::string> env (extraEnvironment);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back (*e);

    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    for (const auto& e : env)
        envp.push_back (const_cast<char*> (e.c_str()));
    argv.push_back (nullptr);
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet)
    {
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    }
    else
    {
        // The duplicate on descriptor 1 loses close-on-exec and survives into the program, while
        // both original pipe ends close at exec.
        posix_spawn_file_actions_adddup2 (&actions, output[1], 1);
    }

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    // While the parent held this write end, reading would never reach end of file.
    close (output[1]);
    fromChild = output[0];
}

Spawned::~Spawned()
{
    stop();
}

bool Spawned::readSome (int timeoutMs)
{
    if (fromChild < 0)
        return false;

    pollfd p { fromChild, POLLIN, 0 };

    if (poll (&p, 1, timeoutMs) <= 0)
        return false;

    char chunk[4096];
    const auto got = read (fromChild, chunk, sizeof chunk);

    if (got <= 0)
        return false;

    pending.append (chunk, size_t (got));
    return true;
}

std::string Spawned::waitForLine (const std::string& prefix, int timeoutMs)
{
    const auto deadline = nowMs() + timeoutMs;

    for (;;)
    {
        for (size_t start = 0, end; (end = pending.find ('\n', start)) != std::string::npos; start = end + 1)
        {
            if (pending.compare (start, prefix.size(), prefix) == 0)
            {
                auto line = pending.substr (start, end - start);
                // Earlier lines that did not match go too: with "a\nport=5\nb" and the prefix
                // "port=", the result is "port=5" and "b" stays.
                pending.erase (0, end + 1);
                return line;
            }
        }

        const auto left = deadline - nowMs();

        if (left <= 0 || ! readSome (int (left)))
            return {};
    }
}

std::string Spawned::stop()
{
    if (pid <= 0)
        return {};

    kill (pid, SIGTERM);
    const auto deadline = nowMs() + stopPatienceMs;
    int status = 0;

    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (nowMs() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            break;
        }

        // Reading while waiting keeps a child blocked on a full pipe able to exit. At end of file
        // readSome returns at once, so the short sleep prevents a busy loop.
        if (! readSome (20))
            usleep (1000);
    }

    while (readSome (0)) {}
    pid = -1;
    close (fromChild);
    fromChild = -1;
    return std::move (pending);
}

double Spawned::cpuSeconds() const
{
    return pid > 0 ? statCpuSeconds ("/proc/" + std::to_string (pid) + "/stat") : 0.0;
}

} // namespace ravu::bench
