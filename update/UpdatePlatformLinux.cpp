#include "update/UpdatePlatform.h"
#include "core/base/AtomicFile.h"
#include "core/base/Text.h"

#include "update/Crypto.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace ravu::update
{

using core::text::utf8;

namespace
{
juce::String systemError (const char* call)
{
    return juce::String (call) + " " + juce::String (errno);
}

bool writeAll (int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= (size_t) written;
    }
    return true;
}

/** Copies the open file into fd while hashing what was copied. */
juce::String copyChecked (LockedFile& source, const Package& package, int fd)
{
    if (source.getTotalLength() != package.size || ! source.setPosition (0))
        return utf8 ("크기가 다름");

    Sha256 hash;
    juce::HeapBlock<char> block (65536);
    for (juce::int64 left = package.size; left > 0;)
    {
        const auto got = source.read (block.get(), (int) std::min<juce::int64> (left, 65536));
        if (got <= 0)
            return utf8 ("읽기 오류");
        hash.add (block.get(), (size_t) got);
        if (! writeAll (fd, block.get(), (size_t) got))
            return utf8 ("디스크에 쓰지 못함");
        left -= got;
    }

    if (hash.finishHex() != package.sha256)
        return utf8 ("sha256 이 다름");
    if (::fchmod (fd, 0755) != 0 || ::fsync (fd) != 0)
        return systemError ("fchmod/fsync");
    return {};
}
} // namespace

juce::String osVersionName (const juce::File& osRelease)
{
    juce::StringArray lines;
    osRelease.readLines (lines);
    for (const auto& line : lines)
        if (line.startsWith ("VERSION_ID="))
        {
            const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
            return isVersionString (value) ? value : juce::String();
        }
    return {};
}

juce::File stagingFolder()
{
    const auto cache = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    const auto root = juce::File::isAbsolutePath (cache) ? juce::File (cache)
                                                         : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return root.getChildFile ("RAVU").getChildFile ("update");
}

juce::String prepareStagingFolder (const juce::File& folder)
{
    const auto* path = folder.getFullPathName().toRawUTF8();
    struct stat info {};
    if (::lstat (path, &info) == 0)
    {
        if (S_ISLNK (info.st_mode))
            return utf8 ("심볼릭 링크임");
        if (! S_ISDIR (info.st_mode))
            return utf8 ("폴더가 아님");
        if (info.st_uid != ::geteuid())
            return utf8 ("다른 사용자의 폴더임");
        if (! folder.deleteRecursively (false))
            return utf8 ("비우지 못함");
    }
    else if (errno != ENOENT)
        return systemError ("lstat");

    if (! folder.getParentDirectory().createDirectory())
        return utf8 ("상위 폴더를 만들 수 없음");

    // mkdir fails when anything took the name meanwhile, so the folder used is the one made here.
    if (::mkdir (path, 0700) != 0)
        return systemError ("mkdir");
    if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0)
        return utf8 ("권한이 0700 이 아님");
    return {};
}

juce::File runningAppImage()
{
    // The image's runtime sets both for the program it mounts and starts. A program started by
    // another one that runs from an image inherits that one's, and its own executable then lies
    // outside the other's mount: the file named is not this program's to record or replace.
    const auto path = juce::SystemStats::getEnvironmentVariable ("APPIMAGE", {});
    const auto mount = juce::SystemStats::getEnvironmentVariable ("APPDIR", {});
    char real[PATH_MAX] {}, mountReal[PATH_MAX] {}, self[PATH_MAX] {};
    if (path.isEmpty() || mount.isEmpty() || ::realpath (path.toRawUTF8(), real) == nullptr
        || ::realpath (mount.toRawUTF8(), mountReal) == nullptr || ::realpath ("/proc/self/exe", self) == nullptr)
        return {};

    const juce::File file (juce::String::fromUTF8 (real));
    const bool ours = juce::File (juce::String::fromUTF8 (self)).isAChildOf (juce::File (juce::String::fromUTF8 (mountReal)));
    return ours && file.existsAsFile() ? file : juce::File();
}

bool canReplace (const juce::File& target)
{
    return ::access (target.getParentDirectory().getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
}

juce::String replaceFile (LockedFile& source, const Package& package, const juce::File& target)
{
    // Hidden, and named with this process, so that a start after a kill can tell it is nobody's.
    // A name taken (by a killed install that had this process id) gives way to the next one.
    juce::File temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = core::atomicfile::temporaryFor (target, true);
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return systemError ("open");

    auto reason = copyChecked (source, package, fd);
    if (::close (fd) != 0 && reason.isEmpty())
        reason = systemError ("close");
    if (reason.isEmpty() && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        reason = systemError ("rename");

    if (reason.isNotEmpty())
        ::unlink (temporary.getFullPathName().toRawUTF8());
    return reason;
}

int removeInterruptedInstalls (const juce::File& appImage)
{
    return appImage == juce::File() ? 0 : core::atomicfile::removeInterruptedWritesOf (appImage);
}

pid_t startWhenClosed (const juce::File& program, int waitFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);
    posix_spawn_file_actions_adddup2 (&actions, waitFd, STDIN_FILENO);
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);

    // The path goes in as an argument, never into the script text.
    const auto path = program.getFullPathName();
    char shell[] = "/bin/sh", dashC[] = "-c", script[] = "read -r _; exec \"$0\"";
    char* argv[] { shell, dashC, script, const_cast<char*> (path.toRawUTF8()), nullptr };

    pid_t pid = -1;
    const int error = posix_spawn (&pid, shell, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    return error == 0 ? pid : -1;
}

bool startAfterExit (const juce::File& program)
{
    int pipeEnds[2] {};
    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return false;

    const auto pid = startWhenClosed (program, pipeEnds[0]);
    ::close (pipeEnds[0]);
    if (pid < 0)
    {
        ::close (pipeEnds[1]);
        return false;
    }
    // pipeEnds[1] stays open on purpose: the process's end closes it and so starts the program.
    return true;
}

} // namespace ravu::update
