#include "ui/plugin/AppLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ravu::ui
{
namespace
{

bool isExecutableFile (const juce::File& f)
{
    return f.existsAsFile()
        && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
}

/** Spawns argv in a new session with /dev/null as its standard streams and no other inherited
    descriptor; the pid, or -1. */
pid_t spawnDetached (const char* const argv[])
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
    const int result = posix_spawn (&pid, argv[0], &actions, &attributes, const_cast<char* const*> (argv), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    return result == 0 ? pid : -1;
}

} // namespace

juce::File AppLauncher::userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("RAVU");
}

juce::File AppLauncher::findProgram (const juce::File& folder, const juce::String& pathVariable)
{
    const auto recorded = folder.getChildFile ("install-path").loadFileAsString().trim();
    if (recorded.isNotEmpty() && juce::File::isAbsolutePath (recorded) && isExecutableFile (juce::File (recorded)))
        return juce::File (recorded);

    for (const auto& dir : juce::StringArray::fromTokens (pathVariable, ":", {}))
        if (juce::File::isAbsolutePath (dir))
            if (const auto candidate = juce::File (dir).getChildFile ("ravu"); isExecutableFile (candidate))
                return candidate;
    return {};
}

bool AppLauncher::start (const juce::File& program)
{
    if (! isExecutableFile (program))
        return false;
    const auto path = program.getFullPathName();

    // setsid -f forks once more and returns at once, so the program is re-parented to init and
    // never lingers as the DAW's zombie; without setsid the program itself is spawned.
    static const char* const setsid = "/usr/bin/setsid";
    if (::access (setsid, X_OK) == 0)
    {
        const char* const argv[] = { setsid, "-f", path.toRawUTF8(), nullptr };
        const auto pid = spawnDetached (argv);
        if (pid < 0)
            return false;
        int status = 0;
        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
    const char* const argv[] = { path.toRawUTF8(), nullptr };
    return spawnDetached (argv) >= 0;
}

bool AppLauncher::launch()
{
    return start (findProgram (userFolder(), juce::SystemStats::getEnvironmentVariable ("PATH", {})));
}

} // namespace ravu::ui
