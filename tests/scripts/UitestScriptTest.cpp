/*
 * Tests the shell script of the uitest stage by running it on small bash stubs in place of the
 * real program. The fixture's run() writes the stub and the keyword table to a temporary folder,
 * starts the script with its settings as environment variables, and returns its output lines and
 * exit code. The tests then check the summary line of a keyword, the closing sum and the code. A
 * stub talks to the stage through its UITEST lines on stderr, its exit code and the files it
 * leaves behind.
 */
#include "support/TempFolder.h"
#include "support/TimeFactor.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{

/** The uitest stage run on a stub program that prints, for each keyword it is started with,
    the lines and exit code the table gives it. */
class UitestScript : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so tests do not share a folder; several run()
    // calls within one test do, and overwrite the same stub and table.
    juce::File folder = ravu::test::uniqueTempFolder ("ravu-uitest-script");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    /** Runs the stage over the keyword rows (or only the named keywords) with the stub's shell
        body; returns its output and exit code. */
    std::pair<juce::StringArray, int> run (const juce::String& keywordRows, const juce::String& stubBody, int budget = 600,
                                           const juce::StringArray& named = {}, const juce::StringArray& environment = {})
    {
        const auto stub = folder.getChildFile ("stub");
        // The prologue picks the keyword out of the --uitest= argument into kw, which the stub
        // bodies branch on. The file is written without a byte order mark and with plain newlines,
        // because the system must find "#!" as its first two bytes and bash would take a carriage
        // return as part of a word.
        stub.replaceWithText ("#!/bin/bash\nkw=\"\"\nfor a in \"$@\"; do case $a in --uitest=*) kw=${a#--uitest=} ;; esac; done\n" + stubBody, false, false, "\n");
        stub.setExecutePermission (true);
        const auto table = folder.getChildFile ("keywords");
        table.replaceWithText (keywordRows, false, false, "\n");
        juce::ChildProcess p;
        // The short timeout keeps a hanging stub from holding up the test; the budget is the
        // caller's to choose.
        juce::StringArray args { "env", "UITEST_PROGRAM=" + stub.getFullPathName(), "UITEST_KEYWORDS=" + table.getFullPathName(),
                                 "UITEST_OUT=" + folder.getChildFile ("out").getFullPathName(), "UITEST_BUDGET=" + juce::String (budget),
                                 "UITEST_TIMEOUT=20" };
        // These come after the fixed settings, so env lets them override one of the same name.
        // They must stand before "bash", since what follows the command is passed to it as
        // arguments.
        args.addArray (environment);
        args.addArray ({ "bash", RAVU_UITEST_SCRIPT });
        args.addArray (named);
        if (! p.start (args))
            return { {}, -1 };
        // Draining the output comes before the wait, or a stage that prints more than the pipe
        // holds would not finish.
        const auto output = p.readAllProcessOutput();
        p.waitForProcessToFinish (ravu::test::scaledMs (120000));
        // The trailing newline is trimmed so that the last element is the sum line, which the
        // tests read as lines[lines.size() - 1].
        return { juce::StringArray::fromLines (output.trimEnd()), (int) p.getExitCode() };
    }

    /** The lanes' server logs, for a failure's message. */
    juce::String laneLogs() const
    {
        juce::String text;
        // Searches the subfolders too and keeps the last 2000 characters of a log, where the
        // reason for a failure is most likely to be.
        for (const auto& f : folder.getChildFile ("out").findChildFiles (juce::File::findFiles, true, "*.log"))
            text << "\n--- " << f.getRelativePathFrom (folder) << "\n" << f.loadFileAsString().getLastCharacters (2000);
        return text;
    }
};

// The shared stub body, one ending per keyword: a clean pass, no steps, death before the done
// line, a failed check, a crash report beside good counts, a bad exit code beside good counts, and
// a photo folder left in TMPDIR. The raw string lets quotes and $ reach bash untouched.
const char* const verdicts = R"sh(case $kw in
  good)    echo "UITEST START good (3 steps)" >&2; echo "UITEST DONE 5 passed, 0 failed" >&2; exit 0 ;;
  nomatch) echo "UITEST START nomatch (0 steps)" >&2; echo "UITEST DONE 0 passed, 0 failed" >&2; exit 0 ;;
  killed)  echo "UITEST START killed (4 steps)" >&2; kill -9 $$ ;;
  fail)    echo "UITEST START fail (4 steps)" >&2; echo "UITEST DONE 2 passed, 1 failed" >&2; exit 1 ;;
  crash)   echo "UITEST START crash (4 steps)" >&2; mkdir -p "$XDG_CONFIG_HOME/RAVU/crashes";
           touch "$XDG_CONFIG_HOME/RAVU/crashes/Ravu-20261227-000000-1.crash"; echo "UITEST DONE 3 passed, 0 failed" >&2; exit 0 ;;
  badexit) echo "UITEST START badexit (4 steps)" >&2; echo "UITEST DONE 4 passed, 0 failed" >&2; exit 1 ;;
  notice)  echo "UITEST START notice (1 steps)" >&2; echo "UITEST DONE 0 passed, 0 failed" >&2; exit 0 ;;
  leftover) echo "UITEST START leftover (2 steps)" >&2; mkdir -p "$TMPDIR/a1b2.ravuphoto"; echo "UITEST DONE 2 passed, 0 failed" >&2; exit 0 ;;
  later)   echo "UITEST START later (2 steps)" >&2; echo "UITEST SECTION s" >&2; echo "UITEST INFO later: not here" >&2;
           echo "UITEST DONE 0 passed, 0 failed" >&2; exit 0 ;;
esac
)sh";

TEST_F (UitestScript, VerdictsAndSums)
{
    // A row holds the keyword, its kind, then options, and after # a remark, which for a gated row
    // becomes the reason shown in the summary.
    const auto [lines, code] = run ("good normal\nnomatch normal\nkilled normal\nfail normal\ncrash normal\nbadexit normal\n"
                                    "notice updatenotice\nleftover normal\nlater gated # waits for the dialogs\n",
                                    verdicts);
    // Nine keyword lines and the sum; the check also keeps the index below from going under zero
    // when the script did not start.
    ASSERT_GE (lines.size(), 10) << lines.joinIntoString ("\n");
    // The six broken keywords are nomatch, killed, fail, crash, badexit and leftover. fail counts
    // twice, once for its failed check and once for itself, which gives 1 + 6 = 7.
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 16 passed, 7 failed") << lines.joinIntoString ("\n") << laneLogs(); // 5+3+4+2+2, 1 + six broken
    EXPECT_EQ (code, 1);
    // The two leading spaces and the one after the name make the match exact, so a keyword is not
    // confused with a longer one that starts alike. With no match the empty string fails the
    // caller's check.
    auto lineFor = [&lines] (const char* kw) {
        for (auto& l : lines)
            if (l.startsWith ("  " + juce::String (kw) + " "))
                return l;
        return juce::String();
    };
    EXPECT_EQ (lineFor ("good"), juce::String::fromUTF8 ("  good — 5 ok / 0 bad"));
    EXPECT_TRUE (lineFor ("nomatch").contains ("no steps")) << lineFor ("nomatch");
    EXPECT_TRUE (lineFor ("killed").contains ("no done line")) << lineFor ("killed");
    EXPECT_TRUE (lineFor ("fail").startsWith (juce::String::fromUTF8 ("  fail — 2 ok / 1 bad"))) << lineFor ("fail");
    EXPECT_TRUE (lineFor ("crash").contains ("crash report")) << lineFor ("crash");
    EXPECT_TRUE (lineFor ("badexit").contains ("exit code 1")) << lineFor ("badexit");
    EXPECT_TRUE (lineFor ("leftover").contains ("photo samples left")) << lineFor ("leftover");
    // notice ran a step and passed nothing, as nomatch did, yet it is not broken: its row is of
    // the kind updatenotice, for which no checks are expected.
    EXPECT_EQ (lineFor ("notice"), juce::String::fromUTF8 ("  notice — 0 ok / 0 bad"));
    EXPECT_EQ (lineFor ("later"), juce::String::fromUTF8 ("  later — gated (waits for the dialogs)"));
    EXPECT_TRUE (folder.getChildFile ("out/fail/stderr.log").existsAsFile());
}

TEST_F (UitestScript, NothingPassedFails)
{
    const auto [lines, code] = run ("later gated # not yet\n", verdicts);
    // Zero failures are not enough for success. With everything gated nothing was tested, so the
    // stage must end with 1; the second run, with one passing keyword, shows the contrast.
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 0 passed, 0 failed") << lines.joinIntoString ("\n") << laneLogs();
    EXPECT_EQ (code, 1);
    const auto good = run ("good normal\n", verdicts);
    EXPECT_EQ (good.first[good.first.size() - 1], "uitest: 5 passed, 0 failed") << good.first.joinIntoString ("\n") << laneLogs();
    EXPECT_EQ (good.second, 0);
}

TEST_F (UitestScript, GatedKeywordsShowOnlyTheirGate)
{
    // Each stub keyword prints its start line, the lines of its case and a done line with the
    // counts and exit code of the case.
    struct Case
    {
        // lines holds shell commands that print the output, not the output itself; done is the
        // text of the counts.
        const char *keyword, *lines, *done;
        int exit;
        const char* verdict; // what the keyword's summary line holds
    };
    // A gated keyword is in order when it prints exactly one info line, under its own name, runs
    // no checks, exits with 0 and leaves no crash report. The first case keeps to this and each of
    // the others breaks one part. "other" does print one info line, but for another keyword, hence
    // its verdict with a count of 1.
    const Case cases[] {
        { "gate", "echo 'UITEST SECTION s'; echo 'UITEST INFO gate: not on this system'", "0 passed, 0 failed", 0, "gated (other system)" },
        { "passes", "echo 'UITEST INFO passes: x'; echo 'UITEST PASS s · ran'", "1 passed, 0 failed", 0, "checks ran (1 passed, 0 failed)" },
        { "fails", "echo 'UITEST INFO fails: x'; echo 'UITEST FAIL s · ran'", "0 passed, 1 failed", 1, "checks ran (0 passed, 1 failed)" },
        { "silent", "echo 'UITEST SECTION s'", "0 passed, 0 failed", 0, "not its one gate line (0 info lines)" },
        { "twice", "echo 'UITEST INFO twice: x'; echo 'UITEST INFO twice: y'", "0 passed, 0 failed", 0, "not its one gate line (2 info lines)" },
        { "other", "echo 'UITEST INFO another: x'", "0 passed, 0 failed", 0, "not its one gate line (1 info lines)" },
        { "exits", "echo 'UITEST INFO exits: x'", "0 passed, 0 failed", 1, "exit code 1" },
        { "crashes", "echo 'UITEST INFO crashes: x'; mkdir -p \"$XDG_CONFIG_HOME/RAVU/crashes\"; touch \"$XDG_CONFIG_HOME/RAVU/crashes/a.crash\"",
          "0 passed, 0 failed", 0, "crash report" },
    };
    juce::String rows, stub ("case $kw in\n");
    for (const auto& c : cases)
    {
        rows << c.keyword << " gated # other system\n";
        // The braces send the output of all the case's commands to stderr with one redirection.
        // fromUTF8 is needed for the middle dot in some lines.
        stub << "  " << c.keyword << ") echo \"UITEST START $kw (2 steps)\" >&2; { " << juce::String::fromUTF8 (c.lines) << "; } >&2; echo 'UITEST DONE "
             << c.done << "' >&2; exit " << c.exit << " ;;\n";
    }
    // Closes the generated case before the shared one is appended. The gated keywords exit in the
    // first; "good" matches nothing there and falls through to the second.
    stub << "esac\n";
    const auto [lines, code] = run (rows + "good normal\n", stub + juce::String (verdicts));
    const auto all = lines.joinIntoString ("\n");
    // The check that "passes" ran is not added to the 5, and "fails" counts once, not twice as a
    // normal keyword would: checks of gated keywords stay out of the sums.
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 5 passed, 7 failed") << all; // the good keyword's 5; seven broken
    EXPECT_EQ (code, 1);
    for (const auto& c : cases)
    {
        juce::String found;
        for (auto& l : lines)
            if (l.startsWith ("  " + juce::String (c.keyword) + " "))
                found = l;
        EXPECT_TRUE (found.contains (c.verdict)) << c.keyword << ": " << found;
    }
}

// Checks what the stage prepares for a program: time zone and locale, existing folders, a runtime
// folder with mode 700, the fake server's arguments and a display that answers xprop. One unmet
// condition sets ok to 0, and the stub then reports a failed check and exits with 1.
TEST_F (UitestScript, RunFolderAndOptions)
{
    // The stub reports what it was given as its done line's counts: 1 passed when every check held.
    const char* const stub = R"sh(
ok=1
[ "$RAVU_REDUCE_MOTION" = 1 ] || ok=0
[ "$TZ" = UTC ] && [ "$LC_ALL" = C.UTF-8 ] || ok=0
[ -d "$RAVU_UICAPS" ] && [ -d "$RAVU_MODALLINES_DIR" ] && [ -d "$HOME" ] && [ -d "$TMPDIR" ] || ok=0
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || ok=0
case " $* " in *" --fake-script=0 "*) ;; *) ok=0 ;; esac
case " $* " in *" --server=fake --fake-login --fake-seed=1 --fake-aoo=127.0.0.1:"[0-9]*) ;; *) ok=0 ;; esac
timeout 5 xprop -root > /dev/null 2>&1 || ok=0
echo "UITEST START $kw (1 steps)" >&2; echo "UITEST DONE $ok passed, $((1 - ok)) failed" >&2; exit $((1 - ok))
)sh";
    // In a row, NAME=value goes to the program's environment and --option to its arguments.
    // "plain" has neither, so the stub must fail there, which shows that one row's settings do not
    // leak into the next.
    const juce::String table ("look normal RAVU_REDUCE_MOTION=1 --fake-script=0 # asks before the start\nplain normal\n");
    const auto [lines, code] = run (table, stub);
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 1 passed, 2 failed") << lines.joinIntoString ("\n"); // plain: 1 + broken
    EXPECT_EQ (code, 1);
    // A keyword named on the command line takes its table row; one the table lacks runs plain.
    const auto named = run (table, stub, 600, { "look" });
    EXPECT_EQ (named.first[named.first.size() - 1], "uitest: 1 passed, 0 failed") << named.first.joinIntoString ("\n");
    EXPECT_EQ (named.second, 0);
    const auto unknown = run (table, stub, 600, { "other" });
    // "other" has no row and so lacks the two settings the stub asks for: one failed check and one
    // broken keyword make 2. That it ran at all is the point.
    EXPECT_EQ (unknown.first[unknown.first.size() - 1], "uitest: 0 passed, 2 failed") << unknown.first.joinIntoString ("\n");
}

TEST_F (UitestScript, SanitizerRowsRunTheirProgramWithMoreTime)
{
    // The stub passes when it sees the time factor (and, as the ThreadSanitizer program, the
    // suppressions) that its row should give it.
    const char* const stub = R"sh(
want=2; [ "${VARIANT:-}" = tsan ] && want=12
ok=1; [ "$RAVU_TEST_TIME_FACTOR" = "$want" ] || ok=0
if [ "${VARIANT:-}" = tsan ]; then case "$TSAN_OPTIONS" in *suppressions=*/tests/tsan.supp*) ;; *) ok=0 ;; esac; fi
echo "UITEST START $kw (1 steps)" >&2; echo "UITEST DONE $ok passed, $((1 - ok)) failed" >&2; exit $((1 - ok))
)sh";
    // The wrapper marks itself with VARIANT and hands over to the ordinary stub, so one body can
    // check both programs. It may name the stub before that exists, because run() writes it before
    // starting the stage.
    const auto tsan = folder.getChildFile ("tsan-ravu");
    tsan.replaceWithText ("#!/bin/bash\nVARIANT=tsan exec " + folder.getChildFile ("stub").getFullPathName() + " \"$@\"\n", false, false, "\n");
    tsan.setExecutePermission (true);
    // With a factor of 2 coming in, the plain row must see 2 and the ThreadSanitizer row 12, six
    // times as much.
    const auto [lines, code] = run ("good normal\n", stub, 600, {},
                                    { "RAVU_TEST_TIME_FACTOR=2", "UITEST_TSAN_PROGRAM=" + tsan.getFullPathName(), "UITEST_TSAN_KEYWORDS=good",
                                      "UITEST_ASAN_PROGRAM=/nonexistent/ravu", "UITEST_ASAN_KEYWORDS=good" });
    const auto text = lines.joinIntoString ("\n");
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  good — 1 ok / 0 bad\n"))) << text;
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  good@tsan — 1 ok / 0 bad\n"))) << text;
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  good@asan — skipped: no sanitizer program at /nonexistent/ravu"))) << text;
    // A missing sanitizer program is reported as skipped and counts neither way, so the sum is the
    // plain pass and the tsan pass.
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 2 passed, 0 failed") << text << laneLogs();
    EXPECT_EQ (code, 0);
}

TEST_F (UitestScript, StubbedCommandFailsWhenCalled)
{
    // The stub program calls the command when its keyword says so; the table stubs it for both.
    const char* const stub = R"sh(
[ "$kw" = opens ] && xdg-open https://example.invalid/
echo "UITEST START $kw (1 steps)" >&2; echo "UITEST DONE 1 passed, 0 failed" >&2; exit 0
)sh";
    // The stub program ignores how xdg-open ends and reports a pass either way, so the stage has
    // to notice the call by itself. "quiet" has the same stub and does not call it, which shows
    // that stubbing alone breaks nothing.
    const auto [lines, code] = run ("opens normal stub=xdg-open\nquiet normal stub=xdg-open\n", stub);
    const auto text = lines.joinIntoString ("\n");
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("opens — 1 ok / 0 bad: stubbed xdg-open was called"))) << text;
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  quiet — 1 ok / 0 bad\n"))) << text;
    // Both keywords keep their passed check, and "opens" adds one failure for the forbidden call.
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 2 passed, 1 failed");
    EXPECT_EQ (code, 1);
}

TEST_F (UitestScript, JackRowsRunWithADummyServerOfTheirOwn)
{
    // The stub passes when its default JACK server takes clients, and notes the server's name;
    // the keyword "fail" fails whatever it finds.
    const auto names = folder.getChildFile ("servers");
    // The path of the names file is spliced between two raw strings and lands inside double
    // quotes, so spaces in it do no harm. The name is noted before the verdict, so the failing
    // keyword leaves its line too.
    const auto stub = R"sh(
ok=1
[ -n "${JACK_DEFAULT_SERVER:-}" ] && [ "$(timeout 10 jack_wait -s "$JACK_DEFAULT_SERVER" -c 2>/dev/null)" = running ] || ok=0
echo "${JACK_DEFAULT_SERVER:-}" >> ")sh" + names.getFullPathName() + R"sh("
bad=$((1 - ok)); [ "$kw" = fail ] && bad=1
echo "UITEST START $kw (1 steps)" >&2; echo "UITEST DONE $ok passed, $bad failed" >&2; exit $((bad > 0))
)sh";
    const auto [lines, code] = run ("served normal jack\nalso normal jack # a lane beside it\nfail normal jack\n", stub);
    const auto text = lines.joinIntoString ("\n");
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  served — 1 ok / 0 bad\n"))) << text << laneLogs();
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  also — 1 ok / 0 bad\n"))) << text << laneLogs();
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("  fail — 1 ok / 1 bad: 1 failed"))) << text << laneLogs();
    EXPECT_EQ (code, 1);
    juce::StringArray servers;
    servers.addLines (names.loadFileAsString().trimEnd());
    juce::StringArray distinct (servers);
    distinct.removeDuplicates (false);
    // One line for each of the three keywords, and no name twice: no two of them shared a server.
    EXPECT_EQ (servers.size(), 3) << servers.joinIntoString (" ");
    EXPECT_EQ (distinct.size(), servers.size()) << servers.joinIntoString (" ");
    // Every server is gone once the stage ends, also the failed keyword's.
    for (const auto& name : servers)
    {
        juce::ChildProcess check;
        ASSERT_TRUE (check.start (juce::StringArray { "jack_wait", "-s", name, "-c" }, juce::ChildProcess::wantStdOut));
        // Asked after run() has returned, so a server that outlived the stage would still answer
        // here.
        EXPECT_EQ (check.readAllProcessOutput().trim(), "not running") << name;
    }

    // A server that never takes clients breaks the keyword before its program starts.
    const auto bin = folder.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    // This jackd comes first in PATH and exits at once, so no server starts, whatever is installed
    // on the machine.
    bin.getChildFile ("jackd").replaceWithText ("#!/bin/sh\nexit 1\n", false, false, "\n");
    bin.getChildFile ("jackd").setExecutePermission (true);
    const auto broken = run ("served normal jack\n", stub, 600, {},
                             { "PATH=" + bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {}) });
    EXPECT_TRUE (broken.first.joinIntoString ("\n").contains (juce::String::fromUTF8 ("  served — 0 ok / 0 bad: no JACK server")))
        << broken.first.joinIntoString ("\n");
    EXPECT_EQ (broken.second, 1);
    // The stub adds a line whenever it runs, so an unchanged file proves that the stage stopped
    // before the program.
    EXPECT_EQ (names.loadFileAsString().trimEnd(), servers.joinIntoString ("\n")); // the program never ran
}

TEST_F (UitestScript, BudgetSpent)
{
    // With a budget of 0 there is no time for even the first keyword. One that was not run counts
    // as failed, so a stage cut short cannot pass for a complete one.
    const auto [lines, code] = run ("good normal\n", verdicts, 0);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("not run: budget")) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[lines.size() - 1], "uitest: 0 passed, 1 failed");
    EXPECT_EQ (code, 1);
}

} // namespace
