#include "ui/toolkit/ProcessStart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace ravu::ui
{
namespace
{

/** Spawns argv (looked up on PATH) in a new session with /dev/null as its standard streams and
    no other inherited descriptor; the pid, or -1. */
pid_t spawnInNewSession (const std::vector<const char*>& argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen (&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);

    pid_t pid = -1;
    const int result = posix_spawnp (&pid, argv[0], &actions, &attributes, const_cast<char* const*> (argv.data()), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    return result == 0 ? pid : -1;
}

} // namespace

bool startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> texts;
    for (const auto& a : arguments)
        texts.push_back (a.toStdString());

    // setsid -f forks once more and returns at once, so the program is re-parented to init and
    // never lingers as this process's zombie; "--" keeps it from reading the program's own
    // arguments. Without setsid the program itself is spawned.
    static const char* const setsid = "/usr/bin/setsid";
    std::vector<const char*> argv;
    const bool viaSetsid = ::access (setsid, X_OK) == 0;
    if (viaSetsid)
        argv.insert (argv.end(), { setsid, "-f", "--" });
    for (const auto& t : texts)
        argv.push_back (t.c_str());
    argv.push_back (nullptr);

    const auto pid = spawnInNewSession (argv);
    if (pid < 0 || ! viaSetsid)
        return pid >= 0;
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace ravu::ui
