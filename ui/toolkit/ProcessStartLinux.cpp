#include "ui/toolkit/ProcessStart.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace ravu::ui
{
namespace
{

/** The program's file: a name with a "/" as it is, else the first executable one on PATH. */
std::string findProgram (const std::string& name)
{
    if (name.find ('/') != std::string::npos)
        return ::access (name.c_str(), X_OK) == 0 ? name : std::string();

    const char* path = std::getenv ("PATH");
    std::string folders = path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t from = 0; from <= folders.size();)
    {
        const auto to = std::min (folders.find (':', from), folders.size());
        const auto folder = folders.substr (from, to - from);
        const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;
        if (::access (candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return {};
}

/** A child that starts the program in a session of its own and ends at once, so the program is
    re-parented to init and the child is reaped here. After the fork only async-signal-safe calls
    run; the program's exec failure comes back through a pipe, so started means the program
    itself runs, not only a forked copy of this process. */
bool spawnOrphan (const std::vector<const char*>& argv)
{
    const auto program = findProgram (argv[0]);
    int report[2];
    if (program.empty() || ::pipe2 (report, O_CLOEXEC) != 0)
        return false;
    const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigset_t none;
    sigemptyset (&none);

    const pid_t middle = ::fork();
    if (middle == 0)
    {
        ::setsid();
        // A second fork that fails leaves no program running: that is a failure to report.
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit (grandchild > 0 ? 0 : 1);
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2 (devNull, fd);
        ::close_range (3, ~0u, CLOSE_RANGE_CLOEXEC);
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction (signal, &byDefault, nullptr);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        ::execve (program.c_str(), const_cast<char* const*> (argv.data()), environ);
        const int error = errno;
        [[maybe_unused]] auto written = ::write (report[1], &error, sizeof error);
        ::_exit (127);
    }

    ::close (report[1]);
    if (devNull >= 0)
        ::close (devNull);
    bool started = false;
    if (middle > 0)
    {
        int status = 0, error = 0;
        while (::waitpid (middle, &status, 0) < 0 && errno == EINTR) {}
        ssize_t n = 0;
        while ((n = ::read (report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
        started = WIFEXITED (status) && WEXITSTATUS (status) == 0 && n == 0;
    }
    ::close (report[0]);
    return started;
}

} // namespace

bool startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> texts;
    for (const auto& a : arguments)
        texts.push_back (a.toStdString());

    std::vector<const char*> argv;
    for (const auto& t : texts)
        argv.push_back (t.c_str());
    argv.push_back (nullptr);
    return spawnOrphan (argv);
}

} // namespace ravu::ui
