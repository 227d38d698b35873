#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace ravu::bench
{

/** A child process started from an argument list, with an optional environment addition and
    its standard output readable line by line (or, for a quiet one, discarded with its errors). stop() asks it to end with SIGTERM and waits a
    bounded time before it forces the end; the destructor stops it. One thread only. */
class Spawned
{
public:
    Spawned (const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {}, bool quiet = false);
    ~Spawned();

    Spawned (const Spawned&) = delete;
    Spawned& operator= (const Spawned&) = delete;

    bool isRunning() const noexcept { return pid > 0; }
    pid_t processId() const noexcept { return pid; }

    /** Waits at most timeoutMs for a line of output beginning with the prefix; the line or "". */
    std::string waitForLine (const std::string& prefix, int timeoutMs);

    /** Everything the process wrote after the lines already taken, once it has ended. */
    std::string stop();

    /** User plus system CPU time of the running process, in seconds (0 once it has ended). */
    double cpuSeconds() const;

private:
    pid_t pid = -1;
    int fromChild = -1;
    std::string pending;

    bool readSome (int timeoutMs);
};

} // namespace ravu::bench
