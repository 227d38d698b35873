#pragma once

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ravu::test
{

/** A forked child running fn until it returns (its exit code) or is stopped by the test; the
    child never returns into the test framework. The destructor kills a child still running. */
class ChildProcess
{
public:
    explicit ChildProcess (const std::function<int()>& fn)
    {
        pid = ::fork();
        if (pid == 0)
            ::_exit (fn());
    }

    ~ChildProcess() { kill(); }

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    /** Waits for the child's end: its exit code, 128 + signal when killed. */
    int wait()
    {
        if (pid <= 0)
            return exitCode;

        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        return exitCode;
    }

    /** Ends the child at once, as a crash would. */
    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            wait();
        }
    }

    void pause()  { if (pid > 0) ::kill (pid, SIGSTOP); }
    void resume() { if (pid > 0) ::kill (pid, SIGCONT); }

private:
    pid_t pid = -1;
    int exitCode = 128;
};

/** Runs fn in a forked child and returns its exit code. */
inline int inChild (const std::function<int()>& fn)
{
    return ChildProcess (fn).wait();
}

} // namespace ravu::test
