/*
 * Tests AppLog on real files: the format of its lines, nested openings, rotation, and the marker
 * file that shows whether a run ended properly. The log is one static state per process, so each
 * test on the fixture has to undo its openings, and TearDown checks this. A run writes an empty
 * line, a start line, its own lines and an end line, which the expected line counts below rely on.
 * Tests that need a separate or untouched log state use forked children or a newly started copy of
 * the test program.
 */
#include "core/base/AppLog.h"
#include "support/FileMode.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using ravu::core::AppLog;

namespace
{

const std::string ts = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";

std::string utf8 (const char* s) { return s; }

/** A process of its own, as each plug-in host of a DAW is, that opens and closes the log when
    told, or is killed. */
class LogProcess
{
public:
    explicit LogProcess (const juce::File& log)
    {
        // down carries one-byte orders to the child and up brings back one byte for each, so the
        // parent knows that an order has been carried out.
        int down[2] {}, up[2] {};
        if (::pipe (down) != 0 || ::pipe (up) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::close (down[1]);
            ::close (up[0]);
            // The loop ends when the parent closes its end of the pipe. The child then leaves
            // through _exit, which skips the exit handlers and static destructors it shares with
            // the test program.
            for (char order; ::read (down[0], &order, 1) == 1;)
            {
                if (order == 'o')
                    AppLog::open (log);
                else
                    AppLog::close();
                // Only an opening can answer 1; a closing answers 0 whatever the earlier opening
                // found.
                const char answer = order == 'o' && AppLog::previousRunUnfinished() ? '1' : '0';
                if (::write (up[1], &answer, 1) != 1)
                    break;
            }
            ::_exit (0);
        }
        ::close (down[0]);
        ::close (up[1]);
        toChild = down[1];
        fromChild = up[0];
    }

    ~LogProcess()
    {
        ::close (toChild);
        ::close (fromChild);
        // After kill() or a failed setup pid is -1, with which waitpid would wait for any child of
        // the test program.
        if (pid > 0)
            ::waitpid (pid, nullptr, 0);
    }

    /** Whether its opening found an unfinished run. */
    bool open() { return ask ('o') == '1'; }
    // The answer has no meaning here, but waiting for it makes sure the child has closed the log
    // before the test goes on.
    void close() { ask ('c'); }

    // SIGKILL cannot be caught, so the child gets no chance to write its end line or remove its
    // marker. Waiting for it here ensures that it is gone before another process opens the log.
    void kill()
    {
        ::kill (pid, SIGKILL);
        ::waitpid (std::exchange (pid, -1), nullptr, 0);
    }

    pid_t pid = -1;

private:
    char ask (char order) const
    {
        char answer = 0;
        EXPECT_EQ (::write (toChild, &order, 1), 1);
        EXPECT_EQ (::read (fromChild, &answer, 1), 1);
        return answer;
    }

    int toChild = -1, fromChild = -1;
};

/** A temporary folder with app.log in it; every test leaves the log closed. */
class AppLogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }

    void TearDown() override
    {
        // A log left open would turn the next test's opening into an inner one, which ignores the
        // file it is given.
        EXPECT_FALSE (AppLog::isOpen());
        folder.deleteRecursively();
    }

    /** The file split at CR LF; a final line without CR LF is a failure of the format. */
    std::vector<std::string> lines() const
    {
        const auto text = log.loadFileAsString().toStdString();
        std::vector<std::string> out;
        size_t from = 0;
        // Each step moves past the CR LF just found, so from reaches the end of the text only if
        // the text ends with CR LF.
        for (size_t at; (at = text.find ("\r\n", from)) != std::string::npos; from = at + 2)
            out.push_back (text.substr (from, at - from));
        EXPECT_EQ (from, text.size()) << "unterminated last line";
        for (const auto& line : out)
            EXPECT_EQ (line.find ('\n'), std::string::npos) << line;
        return out;
    }

    juce::File folder = ravu::test::uniqueTempFolder ("ravu-applog");
    juce::File log = folder.getChildFile ("app.log");
    juce::File marker = folder.getChildFile ("app.running");
};

TEST_F (AppLogTest, LinesCarryTimeElapsedSecondsTagAndFlattenedText)
{
    struct Case { const char* tag; const char* text; const char* ending; };
    // CR and LF are each replaced by a space, so the pair in the first case leaves two.
    const Case cases[] = {
        { "x", "a\r\nb", "[x] a  b" },
        { "net", "a\rb\nc", "[net] a b c" },
        { "chat", "한글 줄", "[chat] 한글 줄" },
        { "app", "", "[app] " },
    };

    AppLog::open (log);
    for (const auto& c : cases)
        AppLog::write (c.tag, juce::String::fromUTF8 (c.text));
    AppLog::close();

    const auto got = lines();
    // The extra three are the empty line, the start line and the end line.
    ASSERT_EQ (got.size(), 3 + std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // The texts begin at index 2, after the empty line and the start line.
        const auto& line = got[2 + i];
        EXPECT_TRUE (std::regex_match (line, std::regex ("^" + ts + R"( \+\d+\.\ds .*)"))) << line;
        EXPECT_TRUE (line.ends_with (std::string ("s ") + cases[i].ending)) << line;
    }
}

TEST (AppLogElapsed, OneDecimalAndModuloTwoToThe32)
{
    struct Case { uint32_t start, now; const char* text; };
    // The difference is taken modulo 2^32. 0xFFFFFC18 lies 1000 below 2^32, so a reading of 500 is
    // 1500 ms later. From 5 to 4 is 2^32 - 1 = 4294967295 ms, which rounds to 4294967.3 s.
    const Case cases[] = {
        { 0, 0, "0.0" },
        { 1000, 2500, "1.5" },
        { 0xFFFFFC18u, 500, "1.5" },   // the counter wrapped 1000 ms after the start
        { 5, 4, "4294967.3" },         // the longest run the counter can tell
    };
    for (const auto& c : cases)
        EXPECT_EQ (AppLog::elapsedSeconds (c.start, c.now), c.text) << c.start << " " << c.now;
}

TEST_F (AppLogTest, FirstOpeningWritesStartLineAndMarkerAndLastClosingEndsBoth)
{
    AppLog::open (log);
    ASSERT_TRUE (AppLog::isOpen());
    EXPECT_EQ (AppLog::file(), log);
    EXPECT_FALSE (AppLog::previousRunUnfinished());

    EXPECT_EQ (ravu::test::fileMode (marker), 0600) << "replaced whole by the one atomic writer";
    const auto markerText = marker.loadFileAsString().toStdString();
    // The next opening quotes this text in its report if the run leaves the marker behind.
    EXPECT_TRUE (std::regex_match (markerText, std::regex ("^PID " + std::to_string (::getpid()) + utf8 (", 시작 ") + ts + "$")))
        << markerText;

    AppLog::close();
    // Removing the marker is what sets a proper end apart from a run that died.
    EXPECT_FALSE (marker.exists());

    const auto got = lines();
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0], "");
    EXPECT_TRUE (std::regex_match (got[1], std::regex ("^" + ts + utf8 (" ==== 시작 ====$")))) << got[1];
    EXPECT_TRUE (std::regex_match (got[2], std::regex ("^" + ts + utf8 (" ==== 정상 종료 ====$")))) << got[2];
}

TEST_F (AppLogTest, MarkerOfAnUnfinishedRunIsReportedOnce)
{
    // The blanks in front and the newline are there to be trimmed: the expected report has the
    // text directly between its brackets.
    marker.replaceWithText (juce::String::fromUTF8 ("  PID 42, 시작 2026-01-01 09:00:00.000\n"));

    AppLog::open (log);
    EXPECT_TRUE (AppLog::previousRunUnfinished());
    AppLog::close();

    auto got = lines();
    ASSERT_EQ (got.size(), 4u);
    EXPECT_TRUE (std::regex_match (got[2], std::regex ("^" + ts + R"( \+0\.0s \[app\] )"
                                                       + utf8 ("지난 실행\\(PID 42, 시작 2026-01-01 09:00:00\\.000\\)"
                                                               "이 종료 기록 없이 끝났습니다\\. 앱이 죽었거나 강제로 꺼졌을 수 있습니다$"))))
        << got[2];

    // The closing above removed the marker, so a second opening finds nothing to report.
    AppLog::open (log);
    EXPECT_FALSE (AppLog::previousRunUnfinished());
    AppLog::close();
    got = lines();
    // Four lines from the first run and three from the second, whose empty line at index 4
    // separates the two.
    ASSERT_EQ (got.size(), 7u);
    EXPECT_EQ (got[4], "");
}

TEST_F (AppLogTest, LinesWrittenBeforeTheFirstOpeningFollowTheStartLine)
{
    // Only a process that never opened the log queues lines: the check runs in a fresh copy.
    if (std::getenv ("RAVU_APPLOG_FRESH") == nullptr)
    {
        // The filter names this one test, so the copy runs nothing else.
        std::string filter = "--gtest_filter=" + std::string (::testing::UnitTest::GetInstance()->current_test_suite()->name())
                           + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // These are named strings because argv and env hold pointers into them, which must stay
        // valid until the spawn.
        std::string self = "/proc/self/exe", fresh = "RAVU_APPLOG_FRESH=1";
        std::vector<char*> env { fresh.data() };
        for (char** e = environ; *e != nullptr; ++e)
            env.push_back (*e);
        env.push_back (nullptr);
        char* const argv[] = { self.data(), filter.data(), nullptr };
        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // The copy's checks reach this process through its exit status, which is not zero if one
        // of them failed.
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
        return;
    }

    // Five lines more than the queue holds. The earliest 100 stay, so early 100 to early 104 are
    // lost.
    for (int i = 0; i < 105; ++i)
        AppLog::write ("dev", "early " + juce::String (i));
    AppLog::open (log);
    AppLog::write ("x", "after");
    AppLog::close();
    AppLog::write ("x", "dropped after the close");
    // Opened a second time to show that a line written after a close was not queued for the next
    // opening.
    AppLog::open (log);
    AppLog::close();

    const auto got = lines();
    // The first run has the empty line, the start line, 100 queued lines, the one written while
    // open and the end line. The second adds an empty line, a start line and an end line, 107 in
    // all.
    ASSERT_EQ (got.size(), 1u + 1u + 100u + 1u + 1u + 2u + 1u);
    // The queued lines show 0.0 seconds.
    EXPECT_TRUE (std::regex_match (got[2], std::regex (ts + R"( \+0\.0s \[dev\] early 0)")));
    EXPECT_TRUE (got[101].ends_with ("[dev] early 99")) << "at most 100 are kept";
    EXPECT_TRUE (got[102].ends_with ("[x] after"));
    for (const auto& line : got)
        EXPECT_EQ (line.find ("dropped"), std::string::npos);
}

TEST_F (AppLogTest, OnlyTheOuterOpeningAndClosingCount)
{
    AppLog::close(); // without an opening: nothing
    EXPECT_FALSE (log.exists());

    AppLog::open (log);
    // An inner opening only raises the count; its different path is ignored, and no such file
    // appears.
    AppLog::open (folder.getChildFile ("other.log"));
    AppLog::close();
    ASSERT_TRUE (AppLog::isOpen());
    AppLog::write ("x", "kept");
    AppLog::close();
    EXPECT_FALSE (AppLog::isOpen());
    AppLog::write ("x", "dropped again");
    // One closing too many must not write a second end line, which the count of four would reveal.
    AppLog::close();

    const auto got = lines();
    ASSERT_EQ (got.size(), 4u);
    EXPECT_TRUE (got[2].ends_with ("[x] kept"));
    EXPECT_NE (got[3].find (utf8 ("정상 종료")), std::string::npos);
    EXPECT_FALSE (folder.getChildFile ("other.log").exists());
}

TEST_F (AppLogTest, RotatesOnlyALogLargerThanTwoMebibytes)
{
    constexpr juce::int64 limit = 2 * 1024 * 1024;
    const auto predecessor = folder.getChildFile ("app.1.log");

    // The size at the limit must leave both files in place; a single byte more must move the log.
    for (const juce::int64 size : { limit, limit + 1 })
    {
        // Written anew for each size, so the test can tell whether the old predecessor was kept or
        // replaced.
        predecessor.replaceWithText ("older");
        log.deleteFile();
        {
            // The inner block destroys the stream, which flushes and closes the file before AppLog
            // opens it.
            juce::FileOutputStream out (log);
            out.writeRepeatedByte ('a', (size_t) size);
        }

        AppLog::open (log);
        AppLog::close();

        if (size > limit)
        {
            EXPECT_EQ (predecessor.getSize(), size);
            EXPECT_EQ (lines().size(), 3u) << "the new log starts empty";
        }
        else
        {
            EXPECT_EQ (predecessor.loadFileAsString(), "older");
            EXPECT_GT (log.getSize(), size);
        }
    }
}

TEST_F (AppLogTest, WriteRawAppendsBytesAsTheyAre)
{
    AppLog::open (log);
    const auto before = log.getSize();
    // A length of zero and a null pointer are both ignored, whatever the other argument says.
    AppLog::writeRaw ("xyz", 0);
    AppLog::writeRaw (nullptr, 3);
    EXPECT_EQ (log.getSize(), before);
    // The seven bytes include the CR LF. writeRaw adds neither a time nor a line ending, so
    // without it the end line would run on from this text.
    AppLog::writeRaw ("crash\r\n", 7);
    AppLog::close();

    const auto got = lines();
    ASSERT_EQ (got.size(), 4u);
    EXPECT_EQ (got[2], "crash");
}

// Plug-in processes share one log: none takes another's running run for an unfinished one, and
// the next opening reports exactly the runs that died, whichever order they ended in.
TEST_F (AppLogTest, RunsOfProcessesSharingTheLogKeepMarkersOfTheirOwn)
{
    const auto shared = folder.getChildFile ("plugin.log");
    const struct { const char* name; bool firstDies, laterDies, firstEndsFirst; } rows[] {
        { "both end", false, false, true },
        { "the later one dies after the first ended", false, true, true },
        { "the first one dies after the later ended", true, false, false },
        { "the first one dies while the later runs on", true, false, true },
        { "both die", true, true, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
        // The second child inherits the parent's ends of the first one's pipes. It has to be
        // destroyed first, as this order of declaration ensures; otherwise the first child would
        // not see its pipe close, and the wait for it would hang.
        LogProcess first (shared), later (shared);
        // A failed start leaves pid at -1, and kill with -1 would signal every process this user
        // may signal, so the test must stop here.
        ASSERT_GT (first.pid, 0);
        ASSERT_GT (later.pid, 0);
        // Kept as text now, because kill() resets pid to -1.
        const std::string firstPid = std::to_string (first.pid), laterPid = std::to_string (later.pid);
        EXPECT_FALSE (first.open());
        EXPECT_FALSE (later.open()) << "a run still going is not an unfinished one";
        const auto end = [] (LogProcess& p, bool dies) { dies ? p.kill() : p.close(); };
        if (row.firstEndsFirst)
            end (first, row.firstDies), end (later, row.laterDies);
        else
            end (later, row.laterDies), end (first, row.firstDies);

        // This process opens the log as a third one, when both children have closed it or died.
        AppLog::open (shared);
        EXPECT_EQ (AppLog::previousRunUnfinished(), row.firstDies || row.laterDies);
        AppLog::close();
        const auto text = shared.loadFileAsString().toStdString();
        for (const auto& [pid, died] : { std::pair { firstPid, row.firstDies }, std::pair { laterPid, row.laterDies } })
        {
            // The comma after the number keeps PID 12 from matching a report about PID 123.
            const auto quoted = utf8 ("지난 실행(PID ") + pid + ", ";
            int reports = 0;
            for (auto at = text.find (quoted); at != std::string::npos; at = text.find (quoted, at + 1))
                ++reports;
            // Exactly one report is expected, so neither a lost nor a repeated one passes.
            EXPECT_EQ (reports, died ? 1 : 0) << "PID " << pid << "\n" << text;
        }
        // The opening that reports a dead run also clears its marker, and the closing removes this
        // process's own.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.running").size(), 0);
    }
}

TEST_F (AppLogTest, AnUnopenableFileLeavesTheLogClosedButKeepsTheMarker)
{
    ASSERT_TRUE (log.createDirectory().wasOk()); // a folder where the file should be

    AppLog::open (log);
    EXPECT_FALSE (AppLog::isOpen());
    EXPECT_TRUE (marker.existsAsFile());
    AppLog::write ("x", "nowhere");
    // The opening counts although the file could not be opened, so it still needs its closing,
    // which removes the marker.
    AppLog::close();
    EXPECT_FALSE (marker.exists());
}

TEST (UserFolders, LiveUnderTheConfigFolderOfHome)
{
    const juce::File home (juce::String::fromUTF8 (std::getenv ("HOME")));
    EXPECT_EQ (ravu::core::userFolder(), home.getChildFile (".config/RAVU"));
    EXPECT_EQ (ravu::core::logsFolder(), home.getChildFile (".config/RAVU/logs"));
}

} // namespace
