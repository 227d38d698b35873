/*
 * Holds a lock between processes as an exclusive flock on a file per name. The open descriptor is
 * the lock: fd is -1 while it is not held, tryEnter() sets it only after flock succeeds, and
 * exit(), also run by the destructor, unlocks and closes it. The file stays on disk.
 */
#include "core/base/NamedLock.h"

#include "core/base/PrivateFolder.h"
#include "core/base/AppLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ravu::core
{

namespace
{

juce::File lockFolder()
{
    // A relative path is ignored, as is a folder that cannot be made private; both lead to the
    // fallback below.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    {
        const auto folder = juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("RAVU");
        if (makePrivateFolder (folder) == 0)
            return folder;
    }
    const auto folder = userFolder().getChildFile ("locks");
    makePrivateFolder (folder);
    return folder;
}

} // namespace

juce::File NamedLock::fileFor (const juce::String& name)
{
    return lockFolder().getChildFile (safeFileName (name) + ".lock");
}

NamedLock::NamedLock (const juce::String& n, const char* area) : name (n), logArea (area) {}

NamedLock::~NamedLock() { exit(); }

bool NamedLock::tryEnter()
{
    if (fd >= 0)
        return true;

    const auto path = fileFor (name).getFullPathName();
    // O_NOFOLLOW refuses a link in the file's place; O_CLOEXEC keeps programs started by exec from
    // inheriting the descriptor, and the lock with it.
    const int f = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0)
    {
        if (! openFailureLogged) // callers retry every few hundred ms: one line is enough
            AppLog::write (logArea, juce::String::fromUTF8 ("잠금 파일을 열지 못함: ") + path + " (" + juce::String (errno) + ")");
        openFailureLogged = true;
        return false;
    }

    ::fchmod (f, 0600); // private even when the file existed with wider bits
    if (::flock (f, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (f);
        return false;
    }

    fd = f;
    return true;
}

void NamedLock::exit()
{
    if (fd < 0)
        return;
    ::flock (fd, LOCK_UN);
    ::close (fd);
    fd = -1;
}

} // namespace ravu::core
