/*
 * Drives the self-test runner by hand: steps go in through addStep, addWait or a group's build
 * function, a tick moves a fake clock and calls timerCallback, and the printed UITEST lines, the
 * pass and fail counts and the final result are compared. ManualRunner holds the clock, the output
 * stream and the result for the tests that run steps. Other tests call static functions of
 * UiSelfTest on small images, components and strings, and need no runner. Expected texts with
 * Korean in them go through String::fromUTF8, because the plain String constructor expects ASCII.
 * Environment variables set here hold for the whole process, not just for one test.
 */
#include "ui/selftest/UiSelfTest.h"
#include "ui/selftest/UpdateNoticeTests.h"
#include "ui/selftest/reviews/ReviewTests.h"
#include "ui/selftest/sns/SnsTests.h"

#include "core/fake/FakeServiceBoot.h"
#include "ui/toolkit/DbSlider.h"
#include "ui/toolkit/MeterBox.h"
#include "ui/toolkit/Modal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ravu::ui
{
namespace
{

/** A runner on a core over the in-process fake, without an editor, on a clock the test moves. */
struct ManualRunner
{
    // Declared first, so JUCE is up before the core and the runner are built and is shut down only
    // after both are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    core::RavuCore core { [] {
        core::CoreConfig c;
        c.server.kind = core::ServerPreset::Kind::fake;
        c.inProcessServiceMaker = core::FakeServiceBoot::make;
        return c;
    }() };
    // There is no editor, and buildSteps is not called on this runner, so its steps are just those
    // a test adds itself.
    UiSelfTest test { core, nullptr, "none" };
    juce::int64 now = 1000;
    std::ostringstream lines;
    // The end of a run reports its failed count, which is 0 or more, so -1 can stand for "not
    // finished yet".
    int finishedWith = -1;

    ManualRunner()
    {
        // These callbacks capture this and out points at a member, so a ManualRunner has to stay
        // where it was built and must not be copied.
        test.clock = [this] { return now; };
        // With 1.0 a wait's limit is taken literally. The default allowance is at least 3.0 and
        // follows RAVU_TEST_TIME_FACTOR, which would make the tick counts below depend on the
        // environment.
        test.waitAllowance = 1.0;
        test.out = &lines;
        test.onFinished = [this] (int f) { finishedWith = f; };
    }
    /** One tick, ms after the last one. */
    void tick (int ms = 20)
    {
        // The clock moves before the callback, so the first tick already sees 1020. Calling
        // timerCallback directly means no message loop has to run and a tick takes no real time.
        now += ms;
        test.timerCallback();
    }
    // The trailing newline is cut first; otherwise the last entry could be an empty line instead
    // of the done line.
    juce::StringArray printed() const { return juce::StringArray::fromLines (juce::String (lines.str()).trimEnd()); }
};

// Each row builds its steps on a fresh runner and counts 20 ms ticks until the end is reported.
// The tick that prints the done line counts too: two actions with delay 0 take one tick each plus
// that one, so 3.
TEST (UiSelfTest, TickRules)
{
    struct Case
    {
        const char* rule;
        // The steps keep a reference to the log and write to it during later ticks, so the log has
        // to live until the run is over.
        std::function<void (UiSelfTest&, juce::StringArray& log)> build;
        int ticksToEnd;          // ticks of 20 ms until the done line
        int failed;
        const char* lastResult;  // the line before the done line, "" for none
    };
    // A step's time starts at the first tick that reaches it, as +0. With a limit of 100 a wait is
    // asked at +0, +20 and so on up to +100, six times, and fails at +120. A limit of 0 therefore
    // still survives its first tick: the fallback row stays at +0, falls back at +20 and ends on
    // tick 3.
    const Case cases[] {
        { "an action with delay 0 takes one tick",
          [] (UiSelfTest& t, juce::StringArray& log) { t.addStep ([&log] { log.add ("a"); }, 0); t.addStep ([&log] { log.add ("b"); }, 0); },
          3, 0, "" },
        { "a wait already true takes one tick and counts nothing",
          [] (UiSelfTest& t, juce::StringArray&) { t.addWait ("w", [] { return true; }, 4000); }, 2, 0, "" },
        { "a wait times out on the first tick past its limit",
          [] (UiSelfTest& t, juce::StringArray&) { t.addSection ("S"); t.addWait ("never", [] { return false; }, 100); },
          // section, then first tick at +0 and ticks up to +100 stay, +120 fails
          1 + 7 + 1, 1, "UITEST FAIL S \xc2\xb7 \xec\x8b\x9c\xea\xb0\x84 \xec\xb4\x88\xea\xb3\xbc: never" },
        { "a wait may take its limit times the allowance",
          [] (UiSelfTest& t, juce::StringArray&) { t.waitAllowance = 2.5; t.addWait ("never", [] { return false; }, 100); },
          1 + 13 + 1, 1, "UITEST FAIL  \xc2\xb7 \xec\x8b\x9c\xea\xb0\x84 \xec\xb4\x88\xea\xb3\xbc: never" }, // +0 to +240 stay, +260 fails
        { "a fallback runs once and prints nothing",
          [] (UiSelfTest& t, juce::StringArray& log) { t.addWaitOr ("w", [] { return false; }, 0, [&log] { log.add ("fallback"); }); },
          3, 0, "" },
        { "an action's delay is kept after it ran",
          [] (UiSelfTest& t, juce::StringArray&) { t.addStep ({}, 100); }, 1 + 4 + 1 + 1, 0, "" }, // runs, stays 80 ms, leaves at 100
        { "appended steps run last, in order, after the action's own delay",
          [] (UiSelfTest& t, juce::StringArray& log) {
              // Adds steps while its own step is running. They go behind "second", which is
              // already queued. The action runs at +0, stays at +20 and leaves at +40, which is 3
              // ticks; "second", x, y and the done line take one each, 7 in all.
              t.addStep ([&t, &log] {
                  t.addStep ([&log] { log.add ("x"); }, 0);
                  t.addStep ([&log] { log.add ("y"); }, 0);
              }, 40);
              t.addStep ([&log] { log.add ("second"); }, 0);
          },
          3 + 1 + 1 + 1 + 1, 0, "" },
    };
    for (const auto& c : cases)
    {
        ManualRunner r;
        juce::StringArray log;
        c.build (r.test, log);
        int ticks = 0;
        // The cap turns a run that never ends into a failed tick count instead of a hanging test.
        while (r.finishedWith < 0 && ticks < 1000)
        {
            r.tick();
            ++ticks;
        }
        // Set after the loop, so a failure in the expectations below names the rule it belongs to.
        SCOPED_TRACE (c.rule);
        EXPECT_EQ (ticks, c.ticksToEnd);
        EXPECT_EQ (r.finishedWith, c.failed);
        const auto lines = r.printed();
        // No row makes a passing check, and neither sections nor waits that come true count as
        // passes, so the passed number stays 0.
        EXPECT_EQ (lines[lines.size() - 1], "UITEST DONE 0 passed, " + juce::String (c.failed) + " failed");
        if (*c.lastResult != 0)
            EXPECT_EQ (lines[lines.size() - 2], juce::String::fromUTF8 (c.lastResult));
        // The words in the log choose the extra expectation. A new row that logs "fallback",
        // "second" or "a" gets these checks as well. One line in total means the fallback run
        // printed nothing but its done line.
        if (log.contains ("fallback"))
            EXPECT_EQ (lines.size(), 1);
        if (log.contains ("second"))
            EXPECT_EQ (log.joinIntoString (","), "second,x,y");
        if (log.contains ("a"))
            EXPECT_EQ (log.joinIntoString (","), "a,b");
    }
}

// The factor is read from the environment again on each call, which lets one test try several
// values. The default allowance is 3 times the factor.
TEST (UiSelfTest, TheTimeFactorWidensEveryWait)
{
    const char* saved = std::getenv ("RAVU_TEST_TIME_FACTOR");
    // Copied at once, because setenv and unsetenv may invalidate the pointer getenv returned.
    // After this, saved is only compared with null.
    const std::string kept = saved != nullptr ? saved : "";
    struct Case
    {
        const char* value; // null: unset
        double factor, allowance;
    };
    // "4" gives 4 and an allowance of 3 × 4 = 12. A value below 1 or one that is no number counts
    // as 1, so the variable can lengthen waits but not shorten them.
    for (const auto& c : { Case { nullptr, 1.0, 3.0 }, Case { "4", 4.0, 12.0 }, Case { "0.5", 1.0, 3.0 }, Case { "junk", 1.0, 3.0 } })
    {
        if (c.value != nullptr)
            ::setenv ("RAVU_TEST_TIME_FACTOR", c.value, 1);
        else
            ::unsetenv ("RAVU_TEST_TIME_FACTOR");
        EXPECT_DOUBLE_EQ (UiSelfTest::timeFactor(), c.factor) << (c.value != nullptr ? c.value : "unset");
        EXPECT_DOUBLE_EQ (UiSelfTest::defaultWaitAllowance(), c.allowance) << (c.value != nullptr ? c.value : "unset");
    }
    // An unset variable is removed again, not set to an empty string.
    if (saved != nullptr)
        ::setenv ("RAVU_TEST_TIME_FACTOR", kept.c_str(), 1);
    else
        ::unsetenv ("RAVU_TEST_TIME_FACTOR");
}

// check counts and prints either result, while expect only speaks up on failure. Of the four calls
// here, "before" is the one pass, "gone" and "bad" are the two failures, and "there" leaves no
// trace, which makes three lines.
TEST (UiSelfTest, ChecksAndExpectCountAndPrint)
{
    ManualRunner r;
    r.test.check (true, "before");
    EXPECT_TRUE (r.test.expect (true, "there"));
    EXPECT_FALSE (r.test.expect (false, "gone"));
    r.test.check (false, "bad");
    EXPECT_EQ (r.test.passedCount(), 1);
    EXPECT_EQ (r.test.failedCount(), 2);
    const auto lines = r.printed();
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], juce::String::fromUTF8 ("UITEST PASS  \xc2\xb7 before")); // no section yet
    // expect words its failure as a missing element and hints that an earlier step may have timed
    // out.
    EXPECT_EQ (lines[1], juce::String::fromUTF8 ("UITEST FAIL  \xc2\xb7 없음 (앞 단계 시간 초과?): gone"));
}

TEST (UiSelfTest, NoStepsEndsOnTheFirstTickWithoutFailure)
{
    ManualRunner r;
    r.tick();
    EXPECT_EQ (r.finishedWith, 0);
    EXPECT_EQ (r.printed().joinIntoString ("|"), "UITEST DONE 0 passed, 0 failed");
}

// Pins which groups a keyword selects and in which order they come. Adding, removing or moving a
// group means changing the numbers and neighbours below.
TEST (UiSelfTest, Keywords)
{
    auto rows = [] (const char* keyword) {
        juce::StringArray names;
        // groupsFor returns indexes into groups(). A "+" marks a group with a second keyword,
        // which tells the two groups that share "sidebar" apart.
        for (auto i : UiSelfTest::groupsFor (keyword))
            names.add (juce::String (UiSelfTest::groups()[i].keywords[0]) + (UiSelfTest::groups()[i].keywords[1] != nullptr ? "+" : ""));
        return names.joinIntoString (",");
    };
    // "sidebar" picks both groups, while "roomsidebar" is the second keyword of the first one and
    // picks that alone.
    EXPECT_EQ (rows ("sidebar"), "sidebar+,sidebar");
    EXPECT_EQ (rows ("roomsidebar"), "sidebar+");
    EXPECT_EQ (rows ("Chrome"), "");
    EXPECT_EQ (rows ("nothing"), "");
    const auto all = juce::StringArray::fromTokens (rows ("all"), ",", "");
    EXPECT_EQ (all.size(), 37);
    // These groups run only when asked for by name. StringArray::contains compares whole entries,
    // so "sidebar" in the list does not hide a wrongly listed "sidebarreal".
    for (auto* namedOnly : { "sidebarreal", "winedge", "fullscreen", "winstates", "reducedmotion", "signup", "paintfigures" })
    {
        EXPECT_FALSE (all.contains (namedOnly)) << namedOnly;
        EXPECT_EQ (rows (namedOnly), namedOnly);
    }
    EXPECT_EQ (all[0], "leave");
    EXPECT_EQ (all[all.size() - 1], "moderation");
    EXPECT_LT (all.indexOf ("friendadd"), all.indexOf ("modalheader"));
    EXPECT_LT (all.indexOf ("modalheader"), all.indexOf ("capacity"));
    EXPECT_EQ (rows ("updatenotice"), "updatenotice");
    // Together with the next line this fixes three neighbours: reviews, updatenotice, latency.
    EXPECT_EQ (all.indexOf ("updatenotice"), all.indexOf ("reviews") + 1);
    EXPECT_EQ (all.indexOf ("latency"), all.indexOf ("updatenotice") + 1);
}

// In a plugin both groups shrink to a single step that prints why they were skipped, and they
// count neither a pass nor a failure.
TEST (UiSelfTest, ReviewAndLinkGroupsSkipThePlugin)
{
    struct Case
    {
        void (*build) (UiSelfTest&);
        const char* line;
    };
    for (const auto& c : { Case { &reviews::ReviewTests::build, "UITEST INFO reviews: 플러그인이라 건너뜀" },
                           Case { &sns::SnsTests::build, "UITEST INFO sns: 플러그인이라 건너뜀" } })
    {
        juce::ScopedJuceInitialiser_GUI gui;
        core::CoreConfig config;
        config.server.kind = core::ServerPreset::Kind::fake;
        config.inProcessServiceMaker = core::FakeServiceBoot::make;
        // Has to be set before the core is built from this config, which is why the test makes its
        // own core instead of using ManualRunner.
        config.isPlugin = true;
        core::RavuCore core { config };
        UiSelfTest test { core, nullptr, "none" };
        std::ostringstream lines;
        test.out = &lines;
        c.build (test);
        // An assertion, so that a group that did not skip stops the test here, before one of its
        // steps runs.
        ASSERT_EQ (test.stepCount(), 1u) << c.line;
        for (int i = 0; i < 3 && ! test.isDone(); ++i)
            test.timerCallback();
        EXPECT_EQ (juce::String (lines.str()).trimEnd(), juce::String::fromUTF8 (c.line) + "\nUITEST DONE 0 passed, 0 failed");
    }
}

TEST (UiSelfTest, UpdateNoticeIsASectionAlone)
{
    // The section line takes the first tick and the done line the second. The third tick comes
    // after the end and must print nothing more.
    ManualRunner r;
    UpdateNoticeTests::build (r.test);
    EXPECT_EQ (r.test.stepCount(), 1u);
    for (int i = 0; i < 3; ++i)
        r.tick();
    EXPECT_EQ (r.finishedWith, 0);
    EXPECT_EQ (r.printed().joinIntoString ("|"), juce::String::fromUTF8 ("UITEST SECTION 업데이트 알림|UITEST DONE 0 passed, 0 failed"));
}

// The expected lines are those of a system that is neither macOS nor Windows. Elsewhere the gates
// open and this test does not hold.
TEST (UiSelfTest, WindowGroupsAreOnlyTheirGateOnThisSystem)
{
    // Nothing of these groups may touch the real window here: the gate is their only step.
    const std::pair<const char*, const char*> gated[] {
        { "winedge", "UITEST SECTION 윈도우 창 가장자리|UITEST INFO winedge: 윈도우가 아니라 건너뜀" },
        { "fullscreen", "UITEST SECTION 전체 화면 단축키|UITEST INFO fullscreen: 맥·윈도우가 아니라 건너뜀" },
        { "winstates", "UITEST SECTION 윈도우 창 상태별|UITEST INFO winstates: 윈도우가 아니라 건너뜀" },
    };
    for (const auto& [keyword, lines] : gated)
    {
        SCOPED_TRACE (keyword);
        const auto chosen = UiSelfTest::groupsFor (keyword);
        // Guards chosen[0] below. The keyword must lead to exactly one group.
        ASSERT_EQ (chosen.size(), 1u);
        const auto& group = UiSelfTest::groups()[chosen[0]];
        EXPECT_FALSE (group.underAll);
        ASSERT_NE (group.build, nullptr);
        ManualRunner r;
        group.build (r.test);
        // The section heading and the gate. Four ticks are enough for both and the done line.
        EXPECT_EQ (r.test.stepCount(), 2u);
        for (int i = 0; i < 4; ++i)
            r.tick();
        EXPECT_EQ (r.finishedWith, 0);
        EXPECT_EQ (r.printed().joinIntoString ("|"), juce::String::fromUTF8 (lines) + "|UITEST DONE 0 passed, 0 failed");
    }
}

// Returns the luma of the darkest pixel in a list of hex colours, and 255 when the list holds
// none. The channels are weighted: pure red gives 0.299 × 255, so 76, and pure blue 0.114 × 255,
// so 29. Grey keeps its own value, as 2B does with 43.
TEST (UiSelfTest, DarkestLuma)
{
    const std::pair<const char*, int> cases[] {
        { "", 255 }, { "  ", 255 }, { "FFFFFF ", 255 }, { "EBEBEB 2B2B2B ", 43 }, { "FF0000", 76 }, { "00FF00 0000FF ", 29 },
        { "C8C8C8 C7C7C7", 199 },
    };
    for (const auto& [pixels, luma] : cases)
        EXPECT_EQ (UiSelfTest::darkestLuma (pixels), luma) << pixels;
}

// A screen pixel differs from the program's own drawing when a colour channel is more than 16
// apart, or when the drawing does not reach that pixel.
TEST (UiSelfTest, CapturePixelRuleAndNotes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    UiSelfTest::WindowCapture c;
    c.width = 20;
    c.height = 2;
    // One row high while the capture has two, so row 1 exists on the screen but not in the
    // drawing.
    c.app = juce::Image (juce::Image::ARGB, 20, 1, true);
    c.app.clear (c.app.getBounds(), juce::Colour (0xFF808080u));
    // Stored row by row, 20 × 2 = 40 pixels, so pixel x of row 0 is simply index x.
    c.screen.assign (40, 0xFF808080u);
    c.screen[1] = 0xFF909090u; // 16 apart in every channel
    c.screen[2] = 0xFF808091u; // 17 apart in blue
    c.screen[3] = 0x00808080u; // alpha is not compared
    EXPECT_FALSE (UiSelfTest::pixelDiffers (c, 0, 0));
    EXPECT_FALSE (UiSelfTest::pixelDiffers (c, 1, 0));
    EXPECT_TRUE (UiSelfTest::pixelDiffers (c, 2, 0));
    EXPECT_FALSE (UiSelfTest::pixelDiffers (c, 3, 0));
    EXPECT_TRUE (UiSelfTest::pixelDiffers (c, 4, 1)) << "outside the program's drawing";

    // Writes a note without testing the pixel itself; choosing which pixels to note is up to the
    // caller.
    UiSelfTest::noteEdgeDifference (c, "T", 2, 0);
    UiSelfTest::noteEdgeDifference (c, "B", 4, 1);
    ASSERT_EQ (c.notes.size(), 2);
    EXPECT_TRUE (c.notes[0].startsWith ("T(2,0) scr 808091 app 808080 out ")) << c.notes[0];
    // Where the drawing has no pixel, the note gives its colour as 000000.
    EXPECT_TRUE (c.notes[1].startsWith ("B(4,1) scr 808080 app 000000 out ")) << c.notes[1];
    // Two notes exist already, so the calls for x 0 to 9 fill the list and those for 10 and 11 are
    // dropped. The earliest notes are the ones kept.
    for (int i = 0; i < 12; ++i)
        UiSelfTest::noteEdgeDifference (c, "C", i, 0);
    EXPECT_EQ (c.notes.size(), 12) << "no more than twelve notes";
    EXPECT_TRUE (c.notes[11].startsWith ("C(9,0)")) << c.notes[11];
}

TEST (UiSelfTest, CaptureWithoutWindowFailsSilently)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component content;
    content.setSize (100, 50);
    // Starts with old text to show that a failure replaces it and is not appended to it.
    juce::String failures = "old";
    // The component was never put on the desktop, so it has no native window to capture.
    EXPECT_FALSE (UiSelfTest::captureWindowStates (content, "x", "01_login", failures));
    EXPECT_EQ (failures, juce::String::fromUTF8 ("창 없음"));
}

TEST (UiSelfTest, MacRectText)
{
    // One decimal place, rounded: 3.26 becomes 3.3 and 16.04 becomes 16.0.
    EXPECT_EQ (UiSelfTest::macRectText ({ 7.0, 3.26, 14.0, 16.04 }), "(7.0,3.3 14.0x16.0)");
}

TEST (UiSelfTest, RoomSidebarIsTheFirstGroupOfSidebar)
{
    ManualRunner r;
    // Both runners share one core and one stream. That is fine here, as the steps are only built
    // and counted, never run.
    UiSelfTest room { r.core, nullptr, "roomsidebar" }, both { r.core, nullptr, "sidebar" };
    room.out = both.out = &r.lines;
    room.buildSteps();
    both.buildSteps();
    EXPECT_GT (room.stepCount(), 0u);
    EXPECT_LT (room.stepCount(), both.stepCount());
}

TEST (UiSelfTest, CapturesGoToTheFolderTheVariableNamesMadeWhenMissing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto base = juce::File::createTempFile ("caps");
    // createTempFile only picks an unused name and creates nothing, so the writer has to make the
    // missing parent folders as well.
    const auto folder = base.getChildFile ("not-yet").getChildFile ("caps");
    juce::Image image (juce::Image::RGB, 8, 8, true);

    ::setenv ("RAVU_UICAPS", folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE (UiSelfTest::writeCapturePng (image, "sidebarreal-01-app"));
    EXPECT_TRUE (UiSelfTest::writeCapturePng (image, "sidebarreal-01-app")) << "an earlier capture is replaced";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    // Reads the file back: an image that cannot be decoded comes out null, with width 0.
    EXPECT_NE (juce::ImageFileFormat::loadFrom (folder.getChildFile ("sidebarreal-01-app.png")).getWidth(), 0);
    EXPECT_FALSE (UiSelfTest::writeCapturePng (juce::Image(), "empty"));

    ::setenv ("RAVU_UICAPS", base.getChildFile ("file-in-the-way").getFullPathName().toRawUTF8(), 1);
    // A plain file now sits where the folder should be, so the folder cannot be made.
    base.getChildFile ("file-in-the-way").replaceWithText ("x");
    EXPECT_FALSE (UiSelfTest::writeCapturePng (image, "blocked")) << "a failed write reports no success";

    ::unsetenv ("RAVU_UICAPS");
    EXPECT_FALSE (UiSelfTest::writeCapturePng (image, "unset"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    base.deleteRecursively();
}

/** A meter box as the program draws it, at a scale, with an optional fault painted in. */
juce::Image meterBox (int width, int scale, const std::function<void (juce::Graphics&)>& fault = {})
{
    // The box is 19 units high whatever height a case claims, so the case with height 18 tests the
    // number passed in, not the picture.
    juce::Image image (juce::Image::ARGB, width * scale, 19 * scale, true);
    juce::Graphics g (image);
    // From here on coordinates are in unscaled units, also those of the fault, so one fault serves
    // both scales.
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    g.fillAll (juce::Colour (0xFFFCFCFCu));
    g.setColour (juce::Colour (0xFFEBEBEBu));
    g.fillRect (0, 0, width, 1);
    g.setColour (juce::Colour (0xFF2E90FAu));
    // The bar leaves 9 units free on each side: at width 240 it covers x 9 to 230.
    g.fillRect (9, 6, width - 18, 3);
    if (fault)
        fault (g);
    return image;
}

TEST (UiSelfTest, MeterBoxRule)
{
    struct Case
    {
        int width, height;
        std::function<void (juce::Graphics&)> fault;
        const char* expected; // start of the fault text, "" when clean
    };
    // At width 240 the margins are x 0 to 8 and 231 to 239, so the marks at 4 and 234 fall inside
    // them. The two pale patches wipe out the bar's first 3 units (9 to 11) and its last 6 (225 to
    // 230). The last two cases discolour the top border row and the face below it.
    const Case cases[] {
        { 240, 19, {}, "" },
        { 240, 18, {}, "상자 높이 18 (19 여야 함)" },
        { 59, 19, {}, "상자 폭 59" },
        { 240, 19, [] (juce::Graphics& g) { g.setColour (juce::Colours::black); g.fillRect (4, 7, 1, 1); }, "왼쪽 여백 x=" },
        { 240, 19, [] (juce::Graphics& g) { g.setColour (juce::Colours::black); g.fillRect (234, 7, 1, 1); }, "오른쪽 여백 x=" },
        { 240, 19, [] (juce::Graphics& g) { g.setColour (juce::Colour (0xFFFCFCFCu)); g.fillRect (9, 6, 3, 3); }, "막대가 여백 바로 뒤부터가 아님" },
        { 240, 19, [] (juce::Graphics& g) { g.setColour (juce::Colour (0xFFFCFCFCu)); g.fillRect (225, 6, 6, 3); }, "막대가 오른쪽 여백 바로 앞까지가 아님" },
        { 240, 19, [] (juce::Graphics& g) { g.setColour (juce::Colours::black); g.fillRect (100, 0, 40, 1); }, "위 테두리 000000" },
        { 240, 19, [] (juce::Graphics& g) { g.setColour (juce::Colours::red); g.fillRect (100, 2, 40, 2); }, "면 FF0000" },
    };
    for (int scale : { 1, 2 })
        for (const auto& c : cases)
        {
            // The reported x counts image pixels and so changes with the scale. That is why the
            // expected margin texts stop right after "x=".
            const auto text = UiSelfTest::checkMeterBoxImage (meterBox (c.width, scale, c.fault), c.width, c.height, (float) scale);
            const auto expected = juce::String::fromUTF8 (c.expected);
            SCOPED_TRACE (juce::String (scale) + ": " + expected);
            // Compared in full, because startsWith with an empty text is true for whatever came
            // back.
            if (expected.isEmpty())
                EXPECT_EQ (text, "");
            else
                EXPECT_TRUE (text.startsWith (expected)) << text;
        }
    // At scale 2 the margins are 18 image pixels: a mark at image x 17 is inside the left margin.
    const auto marked = meterBox (240, 2);
    // A plain copy of a juce::Image shares its pixels; createCopy gives the mark an image of its
    // own.
    auto copy = marked.createCopy();
    copy.setPixelAt (17, 15, juce::Colours::black);
    EXPECT_EQ (UiSelfTest::checkMeterBoxImage (copy, 240, 19, 2.0f), juce::String::fromUTF8 ("왼쪽 여백 x=17 이 000000 (면 FCFCFC 여야 함)"));
}

TEST (UiSelfTest, RectangleTexts)
{
    EXPECT_EQ (UiSelfTest::rectText (12, 40, 340, 205), "12,40 340x205");
    // Unlike rectText, this form puts spaces between all four numbers.
    EXPECT_EQ (UiSelfTest::boundsText ({ 12, 40, 340, 205 }), "12 40 340 205");
    juce::Label label;
    // The namespace is dropped: juce::Label gives "Label".
    EXPECT_EQ (UiSelfTest::className (label), "Label");
}

TEST (UiSelfTest, ChildrenOutside)
{
    juce::Component parent;
    parent.setBounds (0, 0, 100, 50);
    juce::TextButton enter (juce::String::fromUTF8 ("입장")), cancel (juce::String::fromUTF8 ("취소"));
    juce::Label hidden, empty;
    for (auto* c : std::initializer_list<juce::Component*> { &enter, &cancel, &hidden, &empty })
        parent.addAndMakeVisible (c);
    enter.setBounds (0, 0, 40, 20);
    cancel.setBounds (50, 0, 40, 20);
    hidden.setBounds (-10, 0, 300, 300);
    // Its bounds overlap the buttons and reach past the parent, so it would be reported twice over
    // if hidden children counted.
    hidden.setVisible (false);
    // Lies on the first button but has no width, so it does not count as overlapping.
    empty.setBounds (0, 0, 0, 20);
    EXPECT_EQ (UiSelfTest::describeChildrenOutside (parent), "");
    cancel.setBounds (30, 0, 71, 20); // overlaps the first and reaches one pixel past the right edge
    // The cancel button now spans 30 to 101 in a parent 100 wide and covers part of the first,
    // which ends at 40. Overlapping pairs come first, then children that reach outside, each entry
    // closed by "; ".
    EXPECT_EQ (UiSelfTest::describeChildrenOutside (parent), juce::String::fromUTF8 ("입장×취소; 취소 밖으로; "));
}

// Each pair sits on its limit: a fader is reported below 60 and a meter below 84, so 59 and 83 are
// named while 60 and 84 are not. Hidden controls are left out.
TEST (UiSelfTest, NarrowAudioControls)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component row;
    DbSlider narrowFader (-60.0f, 6.0f), fader (-60.0f, 6.0f);
    MeterBox narrowMeter ("a"), meter ("b"), hiddenMeter ("c");
    for (auto* c : std::initializer_list<juce::Component*> { &narrowFader, &fader, &narrowMeter, &meter, &hiddenMeter })
        row.addAndMakeVisible (c);
    narrowFader.setBounds (0, 0, 59, 19);
    fader.setBounds (0, 20, 60, 19);
    narrowMeter.setBounds (0, 40, 83, 19);
    meter.setBounds (0, 60, 84, 19);
    hiddenMeter.setBounds (0, 80, 10, 19);
    hiddenMeter.setVisible (false);
    juce::String text;
    UiSelfTest::appendNarrowAudioControls (text, row, "L");
    EXPECT_EQ (text, juce::String::fromUTF8 ("L 볼륨 59 L 미터 83 "));
}

// One runner serves the whole test, so the counts below add up from call to call.
TEST (UiSelfTest, ModalHeader)
{
    ManualRunner r;
    r.test.checkModalHeader (nullptr, "none", true);
    EXPECT_EQ (r.printed().size(), 1); // the missing element, no check
    EXPECT_EQ (r.test.failedCount(), 1);

    Modal modal ("title", 340);
    modal.setBounds (0, 0, 800, 600);
    // The snapshot is thrown away; it is taken to paint the modal, because the header check also
    // asks whether the header has been painted.
    modal.createComponentSnapshot (modal.getLocalBounds());
    r.test.checkModalHeader (&modal, "m", true);
    EXPECT_EQ (r.test.passedCount(), 3) << r.printed().joinIntoString ("\n"); // place, repaint, drawing

    // A close button one pixel low fails its place although it stays inside the card.
    modal.getCloseButton().setTopLeftPosition (modal.getCloseButton().getPosition() + juce::Point<int> (0, 1));
    r.test.checkModalHeader (&modal, "m", true);
    EXPECT_EQ (r.test.failedCount(), 2);
    // Only the place check failed this time; the other two passed again, so 3 + 2.
    EXPECT_EQ (r.test.passedCount(), 5);
    // With a close button shown, the no-close rule fails too; so does a header not repainted yet.
    modal.setContentHeight (300);
    r.test.checkModalHeader (&modal, "m", false);
    EXPECT_EQ (r.test.failedCount(), 4) << r.printed().joinIntoString ("\n");
    // Once the header corner is painted again the repaint check passes.
    modal.createComponentSnapshot (modal.getLocalBounds());
    r.test.checkModalHeader (&modal, "m", false);
    EXPECT_EQ (r.test.failedCount(), 5) << "only the no-close rule fails";
    // The last check of the call passed, so the failure counted above came from an earlier one.
    EXPECT_TRUE (r.printed()[r.printed().size() - 1].startsWith ("UITEST PASS")) << r.printed().joinIntoString ("\n");
}

} // namespace
} // namespace ravu::ui
