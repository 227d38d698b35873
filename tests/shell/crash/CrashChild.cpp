// A stand-in for the program that dies on purpose: built under the program's file name so the
// crash handler acts in it. "segv" faults, "terminate" lets an exception escape, "stop" stops
// itself and waits for a signal from its parent; all first open the run log as the program would.
#include "core/base/AppLog.h"
#include "shell/app/CrashHandler.h"

#include <csignal>
#include <cstring>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
[[gnu::noinline]] void writeThrough (volatile int* p)
{
    *p = 1;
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
    else if (std::strcmp (argv[1], "terminate") == 0)
        throw std::runtime_error ("escaped on purpose");
    else if (std::strcmp (argv[1], "stop") == 0)
        for (::raise (SIGSTOP);;)
            ::pause();
    else if (std::strcmp (argv[1], "status") == 0)
        ravu::crashHandlerStatus (10);

    ravu::core::AppLog::close();
    return 0;
}
