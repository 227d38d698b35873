// A stand-in for the program that dies on purpose: built under the program's file name so the
// crash handler acts in it. "segv" faults, "terminate" lets an exception escape, "twofaults"
// faults on a second thread while the first fault's report is being written, "fullsegv" faults
// where files may grow by only a few KiB more (as on a full disk), "stop" stops itself and waits
// for a signal from its parent; all first open the run log as the program would.
#include "core/base/AppLog.h"
#include "shell/app/CrashHandler.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <link.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
[[gnu::noinline]] void writeThrough (volatile int* p)
{
    *p = 1;
}

std::atomic<pid_t> secondThread { 0 };
std::atomic<bool> holdingLoaderLock { false };

/** True once the thread sleeps inside its fault handler: SIGSEGV blocked (only the handler
    blocks it) and the state "S". */
bool asleepInFaultHandler (pid_t tid)
{
    char path[64], status[4096] = {};
    std::snprintf (path, sizeof (path), "/proc/self/task/%d/status", (int) tid);
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto got = ::read (fd, status, sizeof (status) - 1);
    ::close (fd);

    const char* state = got > 0 ? std::strstr (status, "\nState:\t") : nullptr;
    const char* blocked = got > 0 ? std::strstr (status, "\nSigBlk:\t") : nullptr;
    return state != nullptr && blocked != nullptr && state[8] == 'S'
        && (std::strtoull (blocked + 9, nullptr, 16) & (1ull << (SIGSEGV - 1))) != 0;
}

/** The report's backtrace finds each frame's module through dl_iterate_phdr, which takes the
    loader's lock: holding it here keeps the first report at its "backtrace:" line until the
    second thread has faulted and sleeps in the handler. */
int holdLoaderLock (dl_phdr_info*, size_t, void*)
{
    holdingLoaderLock = true;
    while (secondThread == 0 || ! asleepInFaultHandler (secondThread))
        ::usleep (1000);
    return 1;
}

bool reportReachedBacktrace()
{
    const auto reports = ravu::core::userFolder().getChildFile ("crashes").findChildFiles (juce::File::findFiles, false, "Ravu-*.crash");
    return ! reports.isEmpty() && reports[0].loadFileAsString().endsWith ("backtrace:\n");
}

[[noreturn]] void faultTwice()
{
    const std::thread holder ([] { ::dl_iterate_phdr (holdLoaderLock, nullptr); });
    const std::thread second ([] {
        while (! reportReachedBacktrace())
            ::usleep (1000);
        secondThread = (pid_t) ::gettid();
        writeThrough (nullptr);
    });

    while (! holdingLoaderLock)
        ::usleep (1000);
    writeThrough (nullptr);
    std::abort();
}
} // namespace

int main (int argc, char** argv)
{
    const rlimit noCore { 0, 0 };
    ::setrlimit (RLIMIT_CORE, &noCore);

    if (argc < 2 || ! ravu::installCrashHandler())
        return 2;

    ravu::core::AppLog::open (ravu::core::logsFolder().getChildFile ("app.log"));
    ravu::installCrashHandler(); // the core re-arms it once it exists

    if (std::strcmp (argv[1], "segv") == 0)
        writeThrough (nullptr);
    else if (std::strcmp (argv[1], "fullsegv") == 0)
    {
        // Writes past the limit then fail as they would on a full disk, instead of ending the process.
        const rlimit smallFiles { 4096, 4096 };
        ::signal (SIGXFSZ, SIG_IGN);
        ::setrlimit (RLIMIT_FSIZE, &smallFiles);
        writeThrough (nullptr);
    }
    else if (std::strcmp (argv[1], "terminate") == 0)
        throw std::runtime_error ("escaped on purpose");
    else if (std::strcmp (argv[1], "twofaults") == 0)
        faultTwice();
    else if (std::strcmp (argv[1], "stop") == 0)
        for (::raise (SIGSTOP);;)
            ::pause();
    else if (std::strcmp (argv[1], "status") == 0)
        ravu::crashHandlerStatus (10);

    ravu::core::AppLog::close();
    return 0;
}
