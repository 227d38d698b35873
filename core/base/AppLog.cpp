#include "core/base/AppLog.h"

#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"
#include "core/base/Text.h"

#include <atomic>
#include <utility>

#include <fcntl.h>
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
    s.previousRunUnfinished = s.markerFile.existsAsFile();
    const auto previousRun = s.previousRunUnfinished ? s.markerFile.loadFileAsString().trim() : juce::String();

    const int markerError = atomicfile::replace (s.markerFile, "PID " + juce::String ((int) ::getpid()) + text::utf8 (", 시작 ") + timestamp());

    s.fd.store (::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    s.startTick = juce::Time::getMillisecondCounter();

    if (s.fd.load() < 0)
        return;

    writeLine ({});
    writeLine (timestamp() + text::utf8 (" ==== 시작 ===="));

    if (s.previousRunUnfinished)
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

    // Taken away while the log can still say that it stays.
    if (const int err = atomicfile::remove (s.markerFile); err != 0)
        writeLine (timestamp() + " +" + elapsedSeconds (s.startTick, juce::Time::getMillisecondCounter())
                   + text::utf8 ("s [app] 실행 표시 파일을 지우지 못함 (") + atomicfile::errorText (err)
                   + text::utf8 ("): 다음 실행이 이 실행을 갑자기 끝난 것으로 알릴 수 있습니다"));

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
