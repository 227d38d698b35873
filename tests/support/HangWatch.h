#pragma once

#include "support/TimeFactor.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ravu::test
{

/** Prints the stack of every thread of this process to stderr, with gdb where the machine has it. */
inline void printEveryThreadsStack()
{
    std::fprintf (stderr, "its threads:\n");
    std::fflush (stderr);
    const auto self = std::to_string (getpid());
    const char* argv[] = { "gdb", "-batch", "-p", self.c_str(), "-ex", "thread apply all bt", nullptr };
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY);
    pid_t debugger = -1;

    if (posix_spawnp (&debugger, "gdb", nullptr, nullptr, const_cast<char**> (argv), environ) == 0)
        waitpid (debugger, nullptr, 0);

    std::fflush (stderr);
}

/** Watches a stretch of a test program that must end in time: still running after the patience
    (scaled by the time factor), it runs onHang on a thread of its own, so that a call stuck in a
    library fails in time and says where instead of waiting for the test runner's limit. The
    stretch ends with the watch. */
class HangWatch
{
public:
    HangWatch (int patienceMs, std::function<void()> onHang)
        : thread ([this, patienceMs, onHang = std::move (onHang)]
                  {
                      std::unique_lock<std::mutex> guard (lock);
                      if (! ended.wait_for (guard, std::chrono::milliseconds (scaledMs (patienceMs)), [this] { return done; }))
                          onHang();
                  })
    {
    }

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            done = true;
        }
        ended.notify_one();
        thread.join();
    }

    HangWatch (const HangWatch&) = delete;
    HangWatch& operator= (const HangWatch&) = delete;

private:
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
};

} // namespace ravu::test
