#include "core/base/AppLog.h"

#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"

#include <atomic>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravu::core
{

namespace
{

constexpr juce::int64 rotateAboveBytes = 2 * 1024 * 1024;
constexpr int earlyLinesKept = 100;

struct LogState
{
    juce::CriticalSection lock;
    std::atomic<int> fd { -1 }; // unbuffered, append-only; -1 while closed
    juce::File logFile;
    juce::File markerFile;
    int markerFd = -1; // held locked while this run lasts
    int openCount = 0;
    uint32_t startTick = 0;
    bool previousRunUnfinished = false;
    bool everOpened = false;
    juce::StringArray earlyLines; // written before the first opening, each with its time and tag
};

LogState& state()
{
    static auto* s = new LogState(); // never destroyed: the crash handler may still write
    return *s;
}

juce::File siblingWithSuffix (const juce::File& f, const juce::String& suffix)
{
    return f.getSiblingFile (f.getFileNameWithoutExtension() + suffix);
}

/** Opens the run marker at the file and locks it, unless a live run holds it: the kernel lets the
    lock go when its process ends, however it ends, so a marker that locks is not a running run's.
    The descriptor, or -1 with err 0 when a live run holds it, else with the errno. existed: the
    marker was there before. Only with create does a missing marker get made. */
int lockMarker (const juce::File& file, bool create, bool& existed, int& err)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    err = 0;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        existed = ! create;
        int fd = create ? ::open (path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
        if (! create || (fd < 0 && errno == EEXIST))
        {
            existed = true;
            fd = ::open (path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT && create)
                continue;
        }
        if (fd < 0)
        {
            err = errno;
            return -1;
        }
        // Where the folder takes no locks, the marker works as if nobody else wrote one.
        if (::flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        {
            ::close (fd);
            return -1;
        }
        // The run that held it may have removed it just before letting go.
        struct stat held {}, named {};
        if (::fstat (fd, &held) == 0 && ::stat (path, &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
        ::close (fd);
        if (! create)
            return -1;
    }
    err = EAGAIN;
    return -1;
}

juce::String markerText (int fd)
{
    char text[512];
    const auto got = ::pread (fd, text, sizeof (text), 0);
    return got > 0 ? juce::String::fromUTF8 (text, (int) got).trim() : juce::String();
}

int writeMarker (int fd, const juce::String& text)
{
    const auto size = text.getNumBytesAsUTF8();
    if (::ftruncate (fd, 0) != 0)
        return errno;
    if (const auto written = ::pwrite (fd, text.toRawUTF8(), size, 0); written != (ssize_t) size)
        return written < 0 ? errno : EIO;
    return ::fsync (fd) == 0 ? 0 : errno;
}

/** The marker of a run beside another one that held the log's own marker: "<log>.<pid>.running". */
bool isRunsOwnMarker (const juce::String& name, const juce::String& stem)
{
    const auto pid = name.substring (stem.length() + 1).dropLastCharacters (8);
    return name == stem + "." + pid + ".running" && pid.isNotEmpty() && pid.containsOnly ("0123456789");
}

void writeBytes (int fd, const char* data, size_t size)
{
    if (fd >= 0 && size > 0)
    {
        [[maybe_unused]] const auto written = ::write (fd, data, size); // a failed line is dropped
    }
}

} // namespace

juce::String AppLog::timestamp()
{
    const auto now = juce::Time::getCurrentTime();
    return now.formatted ("%Y-%m-%d %H:%M:%S.") + juce::String (now.getMilliseconds()).paddedLeft ('0', 3);
}

juce::String AppLog::elapsedSeconds (uint32_t startTick, uint32_t nowTick)
{
    return juce::String ((double) (uint32_t) (nowTick - startTick) / 1000.0, 1);
}

void AppLog::writeLine (const juce::String& line)
{
    const auto text = line + "\r\n";
    writeBytes (state().fd.load(), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void AppLog::open (const juce::File& logFile)
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);

    if (s.openCount++ > 0)
        return;

    const auto early = std::exchange (s.earlyLines, {});
    s.everOpened = true;

    makePrivateFolder (logFile.getParentDirectory());

    if (logFile.getSize() > rotateAboveBytes)
        logFile.moveFileTo (siblingWithSuffix (logFile, ".1" + logFile.getFileExtension()));

    s.logFile = logFile;
    s.markerFile = siblingWithSuffix (logFile, ".running");

    // Processes that share the log (a plug-in's, one per DAW) each keep a marker: the log's own
    // while no live run holds it, else one named with their process id.
    juce::StringArray previousRuns;
    const auto stem = logFile.getFileNameWithoutExtension();
    const auto ownPid = juce::String ((int) ::getpid());
    int markerError = 0;
    bool existed = false;
    s.markerFd = lockMarker (s.markerFile, true, existed, markerError);
    if (s.markerFd < 0 && markerError == 0)
    {
        s.markerFile = siblingWithSuffix (logFile, "." + ownPid + ".running");
        s.markerFd = lockMarker (s.markerFile, true, existed, markerError);
    }
    if (s.markerFd >= 0 && existed)
        previousRuns.add (markerText (s.markerFd));
    if (s.markerFd >= 0)
        markerError = writeMarker (s.markerFd, "PID " + ownPid + text::utf8 (", 시작 ") + timestamp());

    // Such markers that lock belong to runs that are over; each is reported once.
    for (const auto& other : logFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.running"))
    {
        if (other == s.markerFile || ! isRunsOwnMarker (other.getFileName(), stem))
            continue;
        int err = 0;
        if (const int fd = lockMarker (other, false, existed, err); fd >= 0)
        {
            previousRuns.add (markerText (fd));
            other.deleteFile();
            ::close (fd);
        }
    }
    s.previousRunUnfinished = ! previousRuns.isEmpty();

    s.fd.store (::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    s.startTick = juce::Time::getMillisecondCounter();

    if (s.fd.load() < 0)
        return;

    writeLine ({});
    writeLine (timestamp() + text::utf8 (" ==== 시작 ===="));

    for (const auto& previousRun : previousRuns)
        writeLine (timestamp() + text::utf8 (" +0.0s [app] 지난 실행(") + previousRun
                   + text::utf8 (")이 종료 기록 없이 끝났습니다. 앱이 죽었거나 강제로 꺼졌을 수 있습니다"));

    if (markerError != 0)
        writeLine (timestamp() + text::utf8 (" +0.0s [app] 실행 표시 파일을 쓰지 못함 (") + atomicfile::errorText (markerError)
                   + text::utf8 ("): 이 실행이 갑자기 끝나도 다음 실행이 알리지 못합니다"));

    for (const auto& line : early)
        writeLine (line);
}

void AppLog::close()
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);

    if (s.openCount == 0 || --s.openCount > 0)
        return;

    writeLine (timestamp() + text::utf8 (" ==== 정상 종료 ===="));

    // Taken away while the log can still say that it stays, and while it is still locked, so
    // that no other run takes it as its own in between.
    if (const int err = s.markerFd < 0 ? 0 : atomicfile::remove (s.markerFile); err != 0)
        writeLine (timestamp() + " +" + elapsedSeconds (s.startTick, juce::Time::getMillisecondCounter())
                   + text::utf8 ("s [app] 실행 표시 파일을 지우지 못함 (") + atomicfile::errorText (err)
                   + text::utf8 ("): 다음 실행이 이 실행을 갑자기 끝난 것으로 알릴 수 있습니다"));
    if (const int fd = std::exchange (s.markerFd, -1); fd >= 0)
        ::close (fd);

    if (const int fd = s.fd.exchange (-1); fd >= 0)
        ::close (fd);
}

void AppLog::write (const juce::String& tag, const juce::String& text)
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);

    if (s.fd.load() < 0)
    {
        if (! s.everOpened && s.earlyLines.size() < earlyLinesKept)
            s.earlyLines.add (timestamp() + " +0.0s [" + tag + "] " + text.replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' '));
        return;
    }

    writeLine (timestamp() + " +" + elapsedSeconds (s.startTick, juce::Time::getMillisecondCounter()) + "s [" + tag
               + "] " + text.replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' '));
}

void AppLog::writeRaw (const void* bytes, int count)
{
    if (bytes != nullptr && count > 0)
        writeBytes (state().fd.load(), static_cast<const char*> (bytes), (size_t) count);
}

bool AppLog::isOpen()
{
    return state().fd.load() >= 0;
}

juce::File AppLog::file()
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    return s.logFile;
}

bool AppLog::previousRunUnfinished()
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    return s.previousRunUnfinished;
}

juce::File userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("RAVU");
}

juce::File logsFolder()
{
    return userFolder().getChildFile ("logs");
}

} // namespace ravu::core
