#pragma once

#include "support/TimeFactor.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <csignal>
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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true; // the sanitizer's runtime owns the fault signals itself
#else
constexpr bool underSanitizer = false;
#endif

/** From here on a crash of the test program prints every thread's stack before the program dies
    of it as it would have (a sanitizer's build keeps the sanitizer's own report). A debugger that
    cannot start in a broken process is given 30 s. */
inline void printStacksOnCrash()
{
    if (underSanitizer)
        return;

    struct sigaction action {};
    action.sa_handler = [] (int signal)
    {
        alarm (30);
        const char text[] = "the test program crashed\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, text, sizeof text - 1);
        printEveryThreadsStack();
        raise (signal);
    };
    action.sa_flags = SA_RESETHAND | SA_NODEFER;

    for (const int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
        sigaction (signal, &action, nullptr);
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

/** Watches the end of a test program (the framework's shutdown, a server's stop): still running
    after a minute it says what took so long, prints every thread's stack, runs `beforeExit` and
    ends the program with 1. */
inline HangWatch watchTheEnd (std::string what, std::function<void()> beforeExit = {})
{
    return HangWatch (60000, [what = std::move (what), beforeExit = std::move (beforeExit)]
    {
        std::fprintf (stderr, "%s took longer than %d s\n", what.c_str(), scaledMs (60000) / 1000);
        printEveryThreadsStack();
        if (beforeExit)
            beforeExit();
        std::_Exit (1);
    });
}

} // namespace ravu::test
