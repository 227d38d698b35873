/*
 * Turns a fatal signal into a text report and a run-log line. installCrashHandler first does the
 * work that needs ordinary library calls: it copies the folder paths, reads the UTC offset and
 * registers the alternate stack, all in static storage that the handler reads later. At a crash,
 * onSignal calls writeReport, which claims the report for one thread, writes its sections, prunes
 * old files and logs; onSignal then re-raises the signal. An uncaught exception joins this path
 * because onTerminate stores its text and aborts.
 */
#include "shell/app/CrashHandler.h"

#include "core/base/AppLog.h"
#include "core/base/Text.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace ravu
{

namespace
{

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS };
constexpr int keptReports = 10;
constexpr int maxFrames = 64;
constexpr const char* programName = "ravu";
constexpr timespec reporterWait { 5, 0 };   // how long another crashing thread lets the report finish

std::atomic<bool> installed { false };
std::atomic<unsigned long> reportingThread { 0 }; // the thread writing the one report; 0 before a crash
// The handler may interrupt any code, so this atomic must not hide a lock that the interrupted
// thread could already hold.
static_assert (std::atomic<unsigned long>::is_always_lock_free);
char appFolder[1024];
char crashFolder[1024];
long utcOffsetSeconds = 0;                  // local time = UTC + offset, taken when installing
char terminateReason[512];                  // set by the terminate handler before it aborts
// sigaltstack works per thread, so this serves only the thread that calls installCrashHandler. The
// handler's buffers must fit in it: pruneReports alone uses 8 KB for directory entries and
// findModule 5 KB.
alignas (16) char alternateStack[128 * 1024];

/** The report file being written, with the errno of its first failed write: a report the disk
    did not take (full, or over a size limit) is removed and the run log says it failed. */
struct ReportFile
{
    int fd = -1;
    int error = 0;

    void write (const char* data, size_t size)
    {
        // Once error is set, later calls do nothing, so callers can write section after section
        // and check it at the end.
        for (size_t done = 0; error == 0 && done < size;)
        {
            const auto n = ::write (fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 sets no errno and could repeat forever, so it becomes EIO.
            if (n <= 0)
                error = n < 0 ? errno : EIO;
            else
                done += (size_t) n;
        }
    }
};

/** Fixed-size text built without allocation or locale: what a signal handler may use. */
struct SafeText
{
    // Not initialised: the first add call puts the terminator. Text past 2047 bytes is dropped
    // without notice.
    char data[2048];
    size_t size = 0;

    SafeText& add (const char* s)
    {
        while (s != nullptr && *s != 0 && size < sizeof (data) - 1)
            data[size++] = *s++;
        data[size] = 0;
        return *this;
    }

    SafeText& addDecimal (unsigned long long v, int minDigits = 1)
    {
        // Digits come out lowest first and are copied in reverse: 7 with minDigits 2 is stored as
        // '7', '0' and appended as 07. The do loop makes 0 print one digit, and 24 places hold the
        // 20 digits of the largest 64-bit value.
        char digits[24];
        int n = 0;
        do { digits[n++] = (char) ('0' + v % 10); v /= 10; } while (v != 0 && n < 24);
        while (n < minDigits && n < 24) digits[n++] = '0';
        while (n > 0 && size < sizeof (data) - 1) data[size++] = digits[--n];
        data[size] = 0;
        return *this;
    }

    SafeText& addSigned (long long v) { return v < 0 ? add ("-").addDecimal ((unsigned long long) -v) : addDecimal ((unsigned long long) v); }

    SafeText& addHex (unsigned long long v, int minDigits = 1)
    {
        char digits[16];
        int n = 0;
        do { digits[n++] = "0123456789abcdef"[v & 15]; v >>= 4; } while (v != 0 && n < 16);
        while (n < minDigits && n < 16) digits[n++] = '0';
        add ("0x");
        while (n > 0 && size < sizeof (data) - 1) data[size++] = digits[--n];
        data[size] = 0;
        return *this;
    }

    void writeTo (ReportFile& file) const { file.write (data, size); }
};

struct CivilTime
{
    unsigned year, month, day, hour, minute, second, millisecond;
};

/** Local time from the clock and the offset taken at install time (localtime_r may lock). */
CivilTime localNow()
{
    timespec ts {};
    ::clock_gettime (CLOCK_REALTIME, &ts);
    const long long t = (long long) ts.tv_sec + utcOffsetSeconds;
    long long days = t / 86400;
    long long rest = t % 86400;
    // Division rounds toward zero, but a day must start at its own midnight: t = -3600 gives days
    // 0 and rest -3600, corrected to day -1 and rest 82800, which is 23:00.
    if (rest < 0) { rest += 86400; --days; }

    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    days += 719468;
    // Years are counted from 1 March here, so a leap day falls at the end of its year, in eras of
    // 400 years or 146097 days. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10,
    // which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = (unsigned) (days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const unsigned y = (unsigned) (yoe + era * 400 + (m <= 2 ? 1 : 0));

    return { y, m, d, (unsigned) (rest / 3600), (unsigned) (rest / 60 % 60), (unsigned) (rest % 60),
             (unsigned) (ts.tv_nsec / 1000000) };
}

const char* signalName (int sig)
{
    switch (sig)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS:  return "SIGBUS";
        case SIGILL:  return "SIGILL";
        case SIGFPE:  return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        case SIGSYS:  return "SIGSYS";
        default:      return "?";
    }
}

const char* reasonFor (int sig)
{
    if (sig == SIGABRT)
        return terminateReason[0] != 0 ? terminateReason : "abort (처리되지 않은 C++ 예외 등)";

    return "처리되지 않은 예외";
}

/** A signal another process (or this one through kill) sent: no fault, and si_addr is not an
    address but the sender's process id. */
bool sentByProcess (const siginfo_t* info)
{
    return info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE);
}

void addReason (SafeText& t, int sig, const siginfo_t* info)
{
    if (sentByProcess (info))
        t.add ("sent by process ").addDecimal ((unsigned long) info->si_pid);
    else
        t.add (reasonFor (sig));
}

/** The mapped file holding an address, read from /proc/self/maps: its base name and the
    address's offset in the file. False when no file mapping holds it. */
bool findModule (uintptr_t address, char* name, size_t nameSize, uintptr_t& offset)
{
    const int fd = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    char chunk[4096];
    char line[1024];
    size_t lineSize = 0;
    bool found = false;

    auto parseLine = [&] {
        line[lineSize] = 0;
        char* p = line;
        // Stops at the first character that is not a lower-case hex digit and leaves p on it,
        // which lets the caller check the '-' after the start address.
        auto hex = [&p] { uintptr_t v = 0; for (;; ++p) { const char c = *p; int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; if (d < 0) return v; v = v * 16 + (uintptr_t) d; } };
        const uintptr_t start = hex();
        if (*p++ != '-') return;
        const uintptr_t end = hex();
        if (address < start || address >= end) return;
        while (*p == ' ') ++p;
        while (*p != ' ' && *p != 0) ++p; // permissions
        while (*p == ' ') ++p;
        const uintptr_t fileOffset = hex();
        for (int field = 0; field < 2; ++field) // device, inode
        {
            while (*p == ' ') ++p;
            while (*p != ' ' && *p != 0) ++p;
        }
        while (*p == ' ') ++p;
        // An anonymous mapping has no path; nothing is found then, and addLocation prints the bare
        // address.
        if (*p == 0) return;
        const char* base = p;
        for (const char* q = p; *q != 0; ++q)
            if (*q == '/') base = q + 1;
        size_t n = 0;
        while (base[n] != 0 && n < nameSize - 1) { name[n] = base[n]; ++n; }
        name[n] = 0;
        // The load address can change from run to run, the offset in the file does not: a mapping
        // at 0x5000 with file offset 0x1000 puts address 0x5234 at 0x1234.
        offset = address - start + fileOffset;
        found = true;
    };

    for (ssize_t got; ! found && (got = ::read (fd, chunk, sizeof (chunk))) > 0;)
        for (ssize_t i = 0; i < got && ! found; ++i)
        {
            // lineSize carries a partial line over to the next chunk. Beyond 1023 characters the
            // rest of a line is dropped, which can only cut the path.
            if (chunk[i] == '\n') { parseLine(); lineSize = 0; }
            else if (lineSize < sizeof (line) - 1) line[lineSize++] = chunk[i];
        }

    ::close (fd);
    return found;
}

void addLocation (SafeText& t, uintptr_t address)
{
    char module[256];
    uintptr_t offset = 0;

    if (findModule (address, module, sizeof (module), offset))
        t.add (module).add ("+").addHex (offset);
    else
        t.addHex (address);
}

bool isReportName (const char* name)
{
    const auto n = std::strlen (name);
    // Prefix and suffix take 11 characters together, so at least one more must stand between them;
    // the length test also keeps name + n - 6 inside the string.
    return n > 11 && std::strncmp (name, "Ravu-", 5) == 0 && std::strcmp (name + n - 6, ".crash") == 0;
}

/** Deletes the oldest reports until `keep` are left. Report names carry their time, so the
    oldest is the smallest name. Only system calls: usable inside the handler. */
void pruneReports (int keep)
{
    // Each pass finds the oldest report, deletes it and reads the folder again, so no list of
    // names is stored. With 12 reports and keep 10, two passes delete and the third only counts.
    for (;;)
    {
        const int dir = ::open (crashFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return;

        char oldest[256] = {};
        int count = 0;
        alignas (8) char buffer[8192];

        for (long got; (got = ::syscall (SYS_getdents64, dir, buffer, sizeof (buffer))) > 0;)
            for (long at = 0; at < got;)
            {
                const auto* entry = reinterpret_cast<const dirent64*> (buffer + at);
                at += entry->d_reclen;

                if (! isReportName (entry->d_name))
                    continue;

                ++count;
                if (oldest[0] == 0 || std::strcmp (entry->d_name, oldest) < 0)
                {
                    std::strncpy (oldest, entry->d_name, sizeof (oldest) - 1);
                }
            }

        const bool remove = count > keep;
        if (remove)
            ::unlinkat (dir, oldest, 0);
        ::close (dir);

        if (! remove)
            return;
    }
}

void copyFile (const char* path, ReportFile& to)
{
    const int from = ::open (path, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return;

    char chunk[4096];
    for (ssize_t got; to.error == 0 && (got = ::read (from, chunk, sizeof (chunk))) > 0;)
        to.write (chunk, (size_t) got);

    ::close (from);
}

void writeRegisters (ReportFile& file, const ucontext_t* context)
{
#if defined(__x86_64__)
    if (context == nullptr)
        return;

    static constexpr struct { const char* name; int index; } registers[] = {
        { "rip", REG_RIP }, { "rsp", REG_RSP }, { "rbp", REG_RBP }, { "rax", REG_RAX }, { "rbx", REG_RBX },
        { "rcx", REG_RCX }, { "rdx", REG_RDX }, { "rsi", REG_RSI }, { "rdi", REG_RDI }, { "r8", REG_R8 },
        { "r9", REG_R9 },   { "r10", REG_R10 }, { "r11", REG_R11 }, { "r12", REG_R12 }, { "r13", REG_R13 },
        { "r14", REG_R14 }, { "r15", REG_R15 }, { "efl", REG_EFL },
    };

    // These are the values at the moment of the signal, taken from the saved context and not from
    // the running handler.
    SafeText t;
    t.add ("registers:\n");
    for (const auto& r : registers)
        t.add ("  ").add (r.name).add (" ").addHex ((unsigned long long) context->uc_mcontext.gregs[r.index], 16).add ("\n");
    t.writeTo (file);
#else
    (void) file;
    (void) context;
#endif
}

void writeBacktrace (ReportFile& file)
{
    unw_context_t context;
    unw_cursor_t cursor;

    SafeText head;
    head.add ("backtrace:\n").writeTo (file);

    if (unw_getcontext (&context) != 0 || unw_init_local (&cursor, &context) != 0)
        return;

    // The cursor starts in this function and is stepped before the first read, so this frame is
    // left out. The handler's own frames come first and the code that crashed follows them.
    for (int frame = 0; frame < maxFrames && unw_step (&cursor) > 0; ++frame)
    {
        unw_word_t ip = 0;
        unw_get_reg (&cursor, UNW_REG_IP, &ip);

        SafeText t;
        t.add ("  #").addDecimal ((unsigned) frame, 2).add (" ").addHex (ip, 16).add (" ");

        char name[256];
        unw_word_t offset = 0;
        if (unw_get_proc_name (&cursor, name, sizeof (name), &offset) == 0)
            t.add (name).add ("+").addHex (offset).add (" ");

        t.add ("(");
        addLocation (t, (uintptr_t) ip);
        t.add (")\n").writeTo (file);
    }
}

uintptr_t faultAddress (const ucontext_t* context)
{
#if defined(__x86_64__)
    // The instruction that was interrupted, not the memory it touched; for a fault, that address
    // is si_addr in the report's head.
    return context != nullptr ? (uintptr_t) context->uc_mcontext.gregs[REG_RIP] : 0;
#else
    (void) context;
    return 0;
#endif
}

/** A thread that crashes while another writes the report sleeps here, so that its own default
    action does not end the process in the middle of that report; the reporter's re-raise ends it
    first. Bounded, in case the reporter hangs. */
void waitForReporter()
{
    // nanosleep puts the unslept time back into left, so interruptions do not lengthen the total
    // of 5 s.
    timespec left = reporterWait;
    while (::nanosleep (&left, &left) != 0 && errno == EINTR) {}
}

/** The report and the run-log line, once per process. A fault inside the handler returns at
    once, so that it cannot wait for itself. */
void writeReport (int sig, const siginfo_t* info, const ucontext_t* context)
{
    const auto tid = (unsigned long) ::syscall (SYS_gettid);
    unsigned long reporter = 0;

    // The first thread swaps 0 for its id and goes on. A failed exchange loads the holder's id
    // into reporter: the same id means this thread crashed while reporting, another id means a
    // second thread crashed. The value is never set back to 0, which limits the process to one
    // report.
    if (! reportingThread.compare_exchange_strong (reporter, tid))
    {
        if (reporter != tid)
            waitForReporter();
        return;
    }

    const auto now = localNow();
    const auto pid = (unsigned long) ::getpid();

    ::mkdir (appFolder, 0700);
    ::mkdir (crashFolder, 0700);

    SafeText path;
    path.add (crashFolder).add ("/Ravu-").addDecimal (now.year, 4).addDecimal (now.month, 2).addDecimal (now.day, 2).add ("-")
        .addDecimal (now.hour, 2).addDecimal (now.minute, 2).addDecimal (now.second, 2).add ("-").addDecimal (pid).add (".crash");

    ReportFile report;
    // O_NOFOLLOW refuses a symbolic link at this path, and 0600 gives access to the owner only.
    report.fd = ::open (path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    report.error = report.fd < 0 ? errno : 0;

    if (report.fd >= 0)
    {
        SafeText head;
        head.add ("Ravu crash report\ntime: ").addDecimal (now.year, 4).add ("-").addDecimal (now.month, 2).add ("-")
            .addDecimal (now.day, 2).add (" ").addDecimal (now.hour, 2).add (":").addDecimal (now.minute, 2).add (":")
            .addDecimal (now.second, 2).add ("\nreason: ");
        addReason (head, sig, info);
        head.add ("\nsignal: ").addDecimal ((unsigned) sig).add (" (").add (signalName (sig)).add (")");

        // si_pid, si_uid and si_addr share storage in siginfo_t on Linux, so the signal code
        // decides which of them may be printed.
        if (sentByProcess (info))
            head.add (", code ").addSigned (info->si_code).add (info->si_code == SI_USER ? " (SI_USER)" : " (SI_QUEUE)")
                .add (", sender ").addDecimal ((unsigned long) info->si_pid).add (" (uid ").addDecimal ((unsigned long) info->si_uid).add (")");
        else if (info != nullptr)
            head.add (", code ").addSigned (info->si_code).add (", address ").addHex ((uintptr_t) info->si_addr);

        head.add ("\nprocess: ").addDecimal (pid).add (", thread: ").addDecimal (tid).add ("\n");
        head.writeTo (report);
        // Each section reaches the file before the next begins, so a second fault in the unwinder
        // still leaves the head and registers there.
        writeRegisters (report, context);
        writeBacktrace (report);
        SafeText maps;
        maps.add ("maps:\n").writeTo (report);
        copyFile ("/proc/self/maps", report);
        // close can deliver a write error that was reported late; it counts only when no earlier
        // write failed.
        if (::close (report.fd) != 0 && errno != EINTR && report.error == 0)
            report.error = errno;
        if (report.error != 0)
            ::unlink (path.data);
        pruneReports (keptReports);
    }

    // first and second form one log line: only second carries the line end. The long path has a
    // buffer of its own, so a long reason cannot cut it off.
    SafeText first;
    first.addDecimal (now.year, 4).add ("-").addDecimal (now.month, 2).add ("-").addDecimal (now.day, 2).add (" ")
        .addDecimal (now.hour, 2).add (":").addDecimal (now.minute, 2).add (":").addDecimal (now.second, 2).add (".")
        .addDecimal (now.millisecond, 3).add (" [crash] 앱이 죽었습니다: ");
    addReason (first, sig, info);
    first.add (", 신호 ")
        .addDecimal ((unsigned) sig).add (" (").add (signalName (sig)).add ("), 위치 ");
    addLocation (first, faultAddress (context));
    first.add (", 스레드 ").addDecimal (tid).add (". ");

    SafeText second;
    if (report.error == 0)
        second.add ("덤프: ").add (path.data).add ("\r\n");
    else
        second.add ("덤프 저장 실패 (오류 ").addDecimal ((unsigned) report.error).add (")\r\n");

    core::AppLog::writeRaw (first.data, (int) first.size);
    core::AppLog::writeRaw (second.data, (int) second.size);
}

// The signal stays blocked while its own handler runs, so the raise at the end takes effect only
// after the return, with the default action already set.
void onSignal (int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    writeReport (sig, info, static_cast<const ucontext_t*> (context));
    errno = savedErrno;

    // The default action follows once this handler returns, so the system's core handling
    // (a core file, the exit status) still sees the original signal.
    ::signal (sig, SIG_DFL);
    ::raise (sig);
}

[[noreturn]] void onTerminate()
{
    SafeText reason;
    reason.add ("std::terminate (처리되지 않은 C++ 예외 등)");

    // This runs as ordinary code, not in a signal handler, so it may rethrow the exception to
    // reach its what() text. Without a current exception the general text stands alone.
    if (auto current = std::current_exception())
    {
        try
        {
            std::rethrow_exception (current);
        }
        catch (const std::exception& e)
        {
            reason.add (": ").add (e.what());
        }
        catch (...)
        {
        }
    }

    // terminateReason starts zeroed and at most 511 bytes are copied, so it stays terminated. It
    // must be filled before the abort, whose SIGABRT leads to reasonFor.
    std::memcpy (terminateReason, reason.data, std::min (sizeof (terminateReason) - 1, reason.size));
    std::abort();
}

bool isProgramExecutable()
{
    char path[4096];
    const auto n = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);

    if (n <= 0)
        return false;

    path[n] = 0;
    const char* base = std::strrchr (path, '/');
    return ::strcasecmp (base != nullptr ? base + 1 : path, programName) == 0;
}

bool copyPath (char* to, size_t size, const juce::String& from)
{
    // The count leaves out the terminator, so 1023 bytes is the longest path a 1024-byte array
    // takes. A longer one is refused and not cut, since a cut path would name another folder.
    const auto bytes = (size_t) from.getNumBytesAsUTF8();
    if (from.isEmpty() || bytes >= size)
        return false;
    std::memcpy (to, from.toRawUTF8(), bytes + 1);
    return true;
}

} // namespace

bool installCrashHandler()
{
    if (! installed.load())
    {
        if (! isProgramExecutable())
            return false;

        const auto folder = core::userFolder();
        if (! copyPath (appFolder, sizeof (appFolder), folder.getFullPathName())
            || ! copyPath (crashFolder, sizeof (crashFolder), folder.getChildFile ("crashes").getFullPathName()))
            return false;

        const auto now = ::time (nullptr);
        tm local {};
        ::localtime_r (&now, &local);
        utcOffsetSeconds = local.tm_gmtoff;

        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof (alternateStack);
        if (::sigaltstack (&stack, nullptr) != 0)
            return false;

        // Set after the steps above, so that if one of them fails the next call tries them again.
        installed = true;
    }

    struct sigaction action {};
    action.sa_sigaction = onSignal;
    // SA_SIGINFO passes the siginfo and context that the report prints; SA_ONSTACK moves the
    // handler to the alternate stack, without which a stack overflow would leave it no room to
    // run.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&action.sa_mask);

    for (const int sig : fatalSignals)
        if (::sigaction (sig, &action, nullptr) != 0)
            return false;

    std::set_terminate (onTerminate);

    return true;
}

void crashHandlerStatus (int keep)
{
    using core::text::utf8;

    if (! installed.load())
    {
        core::AppLog::write ("app", utf8 ("크래시 덤프: 꺼짐 (플러그인이거나 걸지 못함)"));
        return;
    }

    pruneReports (keep);

    const auto folder = core::userFolder().getChildFile ("crashes");
    auto reports = folder.findChildFiles (juce::File::findFiles, false, "Ravu-*.crash");
    // Descending by name puts the newest first, as the time leads the name.
    std::sort (reports.begin(), reports.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() > b.getFileName(); });

    auto line = utf8 ("크래시 덤프: 켜짐 (") + folder.getFullPathName() + utf8 ("), 지금 ") + juce::String (reports.size()) + utf8 ("개");

    if (! reports.isEmpty())
        line << utf8 (", 최근 ") << reports.getFirst().getFileName();

    core::AppLog::write ("app", line);
}

} // namespace ravu
