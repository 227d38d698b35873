/*
 * Checks what a crashing program leaves behind, by running a separate child program that dies in a
 * chosen way and then reading its files. Each child gets a temporary HOME, so its reports and run
 * log land where the fixture looks for them and can be deleted between runs. The wait status shows
 * which signal ended the child, and the report and log must agree with it. The last test runs in
 * this process instead, and checks that the handler stays out of a program it was not meant for.
 */
#include "core/base/Text.h"
#include "shell/app/CrashHandler.h"
#include "support/FileMode.h"
#include "support/HangWatch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

namespace
{

using ravu::core::text::utf8;

/** Runs the crash child (a program named like ours) with its own HOME; its wait status. A child
    that stops itself first gets the signal sentWhenStopped from this process, then SIGCONT. */
int runChild (const juce::File& home, const char* mode, int sentWhenStopped = 0)
{
    // This string has to outlive the spawn call, because envp only points into it. HOME is the
    // child's whole environment, so nothing else set for the test run reaches it.
    const auto homeVar = ("HOME=" + home.getFullPathName()).toStdString();
    char* const envp[] = { const_cast<char*> (homeVar.c_str()), nullptr };
    char* const argv[] = { const_cast<char*> (RAVU_CRASH_CHILD), const_cast<char*> (mode), nullptr };
    pid_t pid = 0;

    // posix_spawn returns an error number instead of setting errno. The -1 handed back is neither
    // a clean exit nor a death by signal, so callers that check for either one fail.
    if (posix_spawn (&pid, RAVU_CRASH_CHILD, nullptr, nullptr, argv, envp) != 0)
        return -1;

    // WUNTRACED makes the wait return for a child that stops as well as for one that ends; without
    // it the stop mode would block here for ever.
    int status = 0;
    ::waitpid (pid, &status, WUNTRACED);

    // A signal sent to a stopped process stays pending until it continues. Sending it before
    // SIGCONT means the child cannot run on and finish first. The second wait leaves out
    // WUNTRACED, so it returns only when the child has ended.
    if (WIFSTOPPED (status) && sentWhenStopped != 0)
    {
        ::kill (pid, sentWhenStopped);
        ::kill (pid, SIGCONT);
        ::waitpid (pid, &status, 0);
    }

    return status;
}

using ravu::test::underSanitizer;

/** The memory map closes a whole report: its last line has a map entry's fields. */
bool endsWithAMapEntry (const juce::String& report)
{
    const auto lines = juce::StringArray::fromLines (report.fromLastOccurrenceOf ("maps:\n", false, false));
    // A map line holds address range, permissions, offset, device and inode, then a path that may
    // be absent, hence at least five fields. The permissions are four characters, such as r-xp. A
    // report cut off in the middle of a line fails here or at the final newline.
    const auto fields = juce::StringArray::fromTokens (lines[lines.size() - 2], " ", ""); // the text ends with "\n"
    return report.endsWithChar ('\n') && fields.size() >= 5 && fields[0].containsOnly ("0123456789abcdef-")
        && fields[1].length() == 4;
}

class CrashHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (underSanitizer)
            GTEST_SKIP() << "a sanitizer's runtime takes the fault signals in every program";
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File folder() const { return home.getChildFile (".config/RAVU/crashes"); }
    juce::String runLog() const { return home.getChildFile (".config/RAVU/logs/app.log").loadFileAsString(); }

    juce::Array<juce::File> reports() const
    {
        // The names start with date and time digits, so sorting by path puts the oldest report
        // first and the newest last.
        auto files = folder().findChildFiles (juce::File::findFiles, false, "Ravu-*.crash");
        files.sort();
        return files;
    }

    juce::File home = ravu::test::uniqueTempFolder ("ravu-crash-home");
    // Under 022 a folder created with the default mode would be 0755. The check for folders open
    // to others can therefore fail if the child does not restrict them itself.
    const ravu::test::ScopedUmask umask { 022 }; // the usual one, inherited by the child
};

TEST_F (CrashHandler, AFaultLeavesAReportAndALogLineThenDiesByTheSameSignal)
{
    struct Case
    {
        const char* mode;
        int signal;
        const char* reason;
        const char* frame; // a function the backtrace passes through
    };

    const Case cases[] {
        { "segv", SIGSEGV, "처리되지 않은 예외", "writeThrough" },
        { "terminate", SIGABRT, "std::terminate (처리되지 않은 C++ 예외 등): escaped on purpose", "onTerminate" },
        // A second thread faults while the first one's report is being written.
        { "twofaults", SIGSEGV, "처리되지 않은 예외", "writeThrough" },
    };

    for (const auto& c : cases)
    {
        // Each case starts without a home folder. The child has to create the folders itself, and
        // the counts of one report and one log line cannot include an earlier case.
        home.deleteRecursively();
        const int status = runChild (home, c.mode);
        ASSERT_TRUE (WIFSIGNALED (status)) << c.mode << " status " << status;
        EXPECT_EQ (WTERMSIG (status), c.signal) << c.mode;

        const auto files = reports();
        ASSERT_EQ (files.size(), 1) << c.mode;
        const auto report = files[0].loadFileAsString();
        EXPECT_TRUE (report.contains ("signal: " + juce::String (c.signal))) << report;
        EXPECT_TRUE (report.contains ("reason: " + utf8 (c.reason))) << report;
        EXPECT_TRUE (report.contains ("backtrace:\n  #00 ")) << report;
        EXPECT_TRUE (report.contains (c.frame)) << report;
        EXPECT_TRUE (report.contains ("maps:\n")) << report;
        EXPECT_TRUE (report.contains ("/ravu\n")) << report; // the program's own mapping
        EXPECT_TRUE (endsWithAMapEntry (report)) << report;
        EXPECT_TRUE (files[0].getFileName().matchesWildcard ("Ravu-" + juce::String::repeatedString ("?", 8) + "-" + juce::String::repeatedString ("?", 6) + "-*.crash", false));

        const auto lines = juce::StringArray::fromLines (runLog());
        // Exactly one line, also for twofaults: the second thread's fault must not add its own.
        EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const auto& l) { return l.contains (" [crash] "); }), 1)
            << c.mode << "\n" << runLog();
        const auto line = lines.joinIntoString ("\n");
        EXPECT_TRUE (line.contains (utf8 (" [crash] 앱이 죽었습니다: ") + utf8 (c.reason) + utf8 (", 신호 ") + juce::String (c.signal)))
            << line;
        EXPECT_TRUE (line.contains (utf8 ("덤프: ") + files[0].getFullPathName())) << line;
        // The fault happens in the program's own code, while abort raises its signal from inside
        // the C library, so the named module differs.
        EXPECT_TRUE (line.contains (utf8 ("위치 ") + (c.signal == SIGSEGV ? "ravu+0x" : "libc"))) << line;
        // The folders made in the crash (and the run log's before it) were never open to others.
        EXPECT_EQ (ravu::test::foldersOpenToOthers (home.getChildFile (".config/RAVU")), "") << c.mode;
    }
}

// The child still has to die by its own SIGSEGV when the report cannot be written, and the run log
// has to take its line all the same.
TEST_F (CrashHandler, AReportTheDiskDoesNotTakeIsRemovedAndTheRunLogSaysItFailed)
{
    const int status = runChild (home, "fullsegv");
    ASSERT_TRUE (WIFSIGNALED (status)) << status;
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);

    EXPECT_EQ (reports().size(), 0) << "no cut-off report is kept";
    const auto log = runLog();
    EXPECT_TRUE (log.contains (utf8 (" [crash] 앱이 죽었습니다: 처리되지 않은 예외, 신호 11 (SIGSEGV)"))) << log;
    // EFBIG is the error for a write beyond the allowed file size. The failure text has no colon
    // right after its first word, so the next check can tell it from the line that names a saved
    // report.
    EXPECT_TRUE (log.contains (utf8 ("덤프 저장 실패 (오류 ") + juce::String (EFBIG) + ")\r\n")) << log;
    EXPECT_FALSE (log.contains (utf8 ("덤프: "))) << log;
}

// Signals sent with kill carry the sender's process and user id instead of a fault address. The
// report must therefore name this test process, which does the sending in runChild, and print no
// address.
TEST_F (CrashHandler, ASignalFromAnotherProcessNamesItsSender)
{
    for (const int sig : { SIGSEGV, SIGABRT })
    {
        home.deleteRecursively();
        const int status = runChild (home, "stop", sig);
        ASSERT_TRUE (WIFSIGNALED (status)) << sig << " status " << status;
        EXPECT_EQ (WTERMSIG (status), sig);

        const auto files = reports();
        ASSERT_EQ (files.size(), 1) << sig;
        const auto report = files[0].loadFileAsString();
        const auto sender = "sent by process " + juce::String (::getpid());
        EXPECT_TRUE (report.contains ("reason: " + sender + "\n")) << report;
        EXPECT_TRUE (report.contains (", code 0 (SI_USER), sender " + juce::String (::getpid()) + " (uid "
                                      + juce::String ((int) ::getuid()) + ")\n")) << report;
        EXPECT_FALSE (report.contains (", address ")) << report;
        EXPECT_TRUE (runLog().contains (utf8 (" [crash] 앱이 죽었습니다: ") + sender + utf8 (", 신호 ") + juce::String (sig)))
            << runLog();
    }
}

TEST_F (CrashHandler, KeepsTheTenNewestReports)
{
    ASSERT_TRUE (folder().createDirectory());
    // The loop makes names from 20200100 to 20200109. The first is no real date, which does not
    // matter, as the names only have to sort before today's.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (folder().getChildFile ("Ravu-2020010" + juce::String (i) + "-000000-1.crash").create());
    ASSERT_TRUE (folder().getChildFile ("notes.txt").create());

    // Ten old reports and the new one make eleven, so one has to go. The file ending in 00 is the
    // oldest, which leaves 01 in first place; notes.txt does not match the report pattern and must
    // survive.
    ASSERT_TRUE (WIFSIGNALED (runChild (home, "segv")));

    const auto files = reports();
    ASSERT_EQ (files.size(), 10);
    EXPECT_EQ (files[0].getFileName(), "Ravu-20200101-000000-1.crash"); // the oldest one went
    EXPECT_FALSE (files.getLast().getFileName().startsWith ("Ravu-2020"));
    EXPECT_TRUE (folder().getChildFile ("notes.txt").existsAsFile());

    // The status at the next start prunes as well and names the newest.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (folder().getChildFile ("Ravu-2019010" + juce::String (i) + "-000000-1.crash").create());
    // Thirteen reports go down to ten here without a crash: this mode exits with 0. The newest is
    // still the one from the segv run, so its name is expected in the log.
    ASSERT_EQ (runChild (home, "status"), 0);
    EXPECT_EQ (reports().size(), 10);
    EXPECT_TRUE (runLog().contains (utf8 ("크래시 덤프: 켜짐 (") + folder().getFullPathName() + utf8 ("), 지금 10개, 최근 ")
                                    + files.getLast().getFileName()));
}

TEST (CrashHandlerElsewhere, InstallsNothingInAnotherProgram)
{
    if (underSanitizer)
        GTEST_SKIP() << "a sanitizer's runtime takes the fault signals in every program";
    // With a null new action sigaction only reads the current one, so taking these two snapshots
    // changes nothing.
    struct sigaction before {}, after {};
    ::sigaction (SIGSEGV, nullptr, &before);
    EXPECT_FALSE (ravu::installCrashHandler());
    ::sigaction (SIGSEGV, nullptr, &after);
    EXPECT_EQ (after.sa_handler, before.sa_handler); // whatever the test program had stays
}

} // namespace
