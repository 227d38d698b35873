#include "core/model/SessionReport.h"
#include "support/FileMode.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "core/base/Json.h"
#include "core/base/LogFiles.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using ravu::core::SessionReport;
using ravu::core::jsonObject;

namespace
{

/** A report writer over a temporary folder with a clock the test sets. */
class SessionReportTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    void start (const juce::String& room = "AB12")
    {
        report.start (room, "player", "standalone", audio, juce::JSON::parse (R"({"rtt":12.5})"));
    }

    juce::var onDisk() const { return juce::JSON::parse (report.file); }

    static juce::StringArray keysOf (const juce::var& object)
    {
        juce::StringArray keys;
        if (auto* o = object.getDynamicObject())
            for (const auto& p : o->getProperties())
                keys.add (p.name.toString());
        return keys;
    }

    juce::File folder = ravu::test::uniqueTempFolder ("ravu-reports");
    juce::Time time { 2026, 2, 1, 14, 5, 9, 42, true };
    SessionReport report { folder.getChildFile ("logs"), [this] { return time; } };
    SessionReport::Audio audio { "ALSA", "In 1", "Out 1", "standalone", 48000.0, 128, 120 };
};

TEST_F (SessionReportTest, WritesTheRoomMachineAndAudioInKeyOrder)
{
    start();
    ASSERT_EQ (report.file, folder.getChildFile ("logs/ravu-session-20260301-140509.json"));

    const auto root = onDisk();
    EXPECT_EQ (keysOf (root).joinIntoString (","),
               "app,version,base,mode,os,cpu,computer,roomCode,userName,sessionStart,sessionEnd,endReason,audio,net,events,samples");
    EXPECT_EQ (root["app"], "RAVU");
    EXPECT_EQ (root["version"], "1.0.0");
    EXPECT_EQ (root["base"], "corvel");
    EXPECT_EQ (root["mode"], "standalone");
    EXPECT_EQ (root["os"], juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (root["roomCode"], "AB12");
    EXPECT_EQ (root["userName"], "player");
    EXPECT_EQ (root["sessionStart"], time.toISO8601 (true));
    EXPECT_TRUE (root["sessionEnd"].isVoid());
    EXPECT_TRUE (root["endReason"].isVoid());
    EXPECT_EQ (keysOf (root["audio"]).joinIntoString (","),
               "deviceType,inputDevice,outputDevice,sampleRate,bufferSize,preparedBlock,host");
    EXPECT_EQ ((double) root["audio"]["sampleRate"], 48000.0);
    EXPECT_EQ ((int) root["audio"]["preparedBlock"], 120);
    EXPECT_EQ ((double) root["net"]["rtt"], 12.5);
    EXPECT_TRUE (report.file.loadFileAsString().containsChar ('\n')) << "spread over lines";
    EXPECT_EQ (ravu::test::fileMode (report.file), 0600) << "replaced whole by the one atomic writer";
}

TEST_F (SessionReportTest, EventsAtOnceSamplesEverySecondAndFinishEnds)
{
    start();
    report.addSample (jsonObject ({ { "n", 1 } }));
    EXPECT_EQ (onDisk()["samples"].size(), 0) << "the first sample waits for the next save";
    report.addSample (jsonObject ({ { "n", 2 } }));
    EXPECT_EQ (onDisk()["samples"].size(), 2);

    time = time + juce::RelativeTime::seconds (3);
    report.addEvent ("peer", "joined");
    const auto event = onDisk()["events"][0];
    EXPECT_EQ (keysOf (event).joinIntoString (","), "t,type,detail");
    EXPECT_EQ (event["t"], time.toISO8601 (true));
    EXPECT_EQ (event["detail"], "joined");

    report.finish ("leave");
    EXPECT_FALSE (report.active);
    EXPECT_EQ (onDisk()["endReason"], "leave");
    EXPECT_EQ (onDisk()["sessionEnd"], time.toISO8601 (true));

    const auto before = report.file.loadFileAsString();
    report.addEvent ("late", "ignored");
    report.addSample (1);
    report.finish ("again");
    EXPECT_EQ (report.file.loadFileAsString(), before);
}

TEST_F (SessionReportTest, TheFileIsTheFrameworksJsonTextOfTheWholeReportAfterEveryChange)
{
    // Values of every kind, at every depth, with texts the writer escapes.
    const auto awkward = juce::String::fromUTF8 ("\"따옴표\" \\ 줄\n바꿈\r\t탭 🎸 end");
    const auto sample = [&] (int n) -> juce::var
    {
        juce::Array<juce::var> members { jsonObject ({ { "user", awkward }, { "pingMs", 12.25 + n }, { "muted", n % 2 == 0 } }),
                                         jsonObject ({}), juce::var (juce::Array<juce::var>()), juce::var() };
        return jsonObject ({ { "t", n }, { "peak", -0.1 * n }, { "nan", std::nan ("") }, { "big", (juce::int64) 1 << 40 },
                             { "members", members }, { "nested", jsonObject ({ { "deeper", jsonObject ({ { "x", awkward } }) } }) } });
    };
    const auto expectWhole = [this] (const char* after)
    {
        EXPECT_EQ (report.file.loadFileAsString(), juce::JSON::toString (report.root, false, 15)) << after;
    };

    report.start ("AB12", awkward, "standalone", audio, juce::JSON::parse (R"({"rtt":[1,2,{"a":null}]})"));
    expectWhole ("start");
    for (int n = 0; n < 6; ++n)
    {
        report.addSample (sample (n));
        report.addEvent ("event", awkward + juce::String (n));
        expectWhole ("a sample and an event");
    }
    report.addSample (juce::Array<juce::var> { 1, "two", jsonObject ({ { "three", 3 } }) });
    report.addSample (4.5);
    expectWhole ("samples that are not objects");

    const auto first = report.file;
    time = time + juce::RelativeTime::seconds (1);
    start();
    expectWhole ("a new report");
    EXPECT_EQ (juce::JSON::parse (report.file)["events"].size(), 0);
    report.addEvent ("peer", "joined");
    report.finish ("leave");
    expectWhole ("finish");
    EXPECT_EQ (juce::JSON::parse (first)["endReason"], "restart");
}

TEST_F (SessionReportTest, ReportsOfTheSameSecondAreNumberedAndARestartEndsThePrevious)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < 3; ++i)
    {
        start ("R" + juce::String (i));
        files.add (report.file);
    }

    const auto logs = folder.getChildFile ("logs");
    EXPECT_EQ (files[0], logs.getChildFile ("ravu-session-20260301-140509.json"));
    EXPECT_EQ (files[1], logs.getChildFile ("ravu-session-20260301-140509-2.json"));
    EXPECT_EQ (files[2], logs.getChildFile ("ravu-session-20260301-140509-3.json"));

    for (int i = 0; i < 2; ++i)
    {
        const auto root = juce::JSON::parse (files[i]);
        EXPECT_EQ (root["roomCode"], "R" + juce::String (i));
        EXPECT_EQ (root["endReason"], "restart");
        EXPECT_EQ (root["sessionEnd"], time.toISO8601 (true));
    }
    EXPECT_TRUE (juce::JSON::parse (files[2])["endReason"].isVoid()) << "never finished";
}

TEST_F (SessionReportTest, ABeginningReportLeavesOnlyTheNewestReportsAndNothingElseGoes)
{
    const ravu::test::LogCapture log;
    const auto logs = folder.getChildFile ("logs");
    const auto old = juce::Time (2025, 0, 1, 20, 0, 0, 0, true);
    const int earlier = SessionReport::reportsKept + 10;
    ASSERT_TRUE (logs.createDirectory());
    for (int i = 0; i < earlier; ++i)
        ASSERT_TRUE (logs.getChildFile (ravu::core::logfiles::sessionBaseName (old + juce::RelativeTime::days (i)) + ".json")
                         .replaceWithText ("{}"));
    const char* const others[] = { "app.log", "chat/ravu-session-20260101-200000.txt", "ravu-session-notes.txt", "mine.json" };
    for (const auto* name : others)
        ASSERT_TRUE (logs.getChildFile (name).create() && logs.getChildFile (name).replaceWithText ("x"));

    start();

    auto reports = logs.findChildFiles (juce::File::findFiles, false, "ravu-session-*.json");
    reports.sort();
    ASSERT_EQ (reports.size(), SessionReport::reportsKept);
    EXPECT_EQ (reports.getLast(), report.file);
    EXPECT_EQ (reports.getFirst().getFileName(),
               ravu::core::logfiles::sessionBaseName (old + juce::RelativeTime::days (11)) + ".json") << "the oldest went";
    for (const auto* name : others)
        EXPECT_TRUE (logs.getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (log.count ("jam", "세션 기록이 50개를 넘어 오래된 기록을 지움: ravu-session-20250101-200000.json, "), 1);

    start();
    EXPECT_EQ (logs.findChildFiles (juce::File::findFiles, false, "ravu-session-*.json").size(), SessionReport::reportsKept);
}

TEST_F (SessionReportTest, AFailedWriteKeepsThePreviousReport)
{
    start();
    report.addEvent ("first", "kept");
    const auto good = report.file.loadFileAsString();

    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    auto* const previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 64; // every file write stops after 64 bytes, like a full disk
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &tiny), 0);
    report.addEvent ("second", "lost on disk only");
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (report.file.loadFileAsString(), good);
    EXPECT_EQ (report.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left";

    report.addEvent ("third", "");
    EXPECT_EQ (onDisk()["events"].size(), 3) << "the next save writes everything";
}

TEST_F (SessionReportTest, AFailedSaveIsLoggedOnceUntilASaveWorksAgain)
{
    const ravu::test::LogCapture log;
    const auto blockSaves = [this] { return report.file.deleteFile() && report.file.createDirectory(); }; // no rename over a folder
    const char* const failed = "세션 기록을 저장하지 못함";
    start();
    ASSERT_TRUE (blockSaves());
    report.addEvent ("first", "");
    report.addEvent ("second", "");
    EXPECT_EQ (log.count ("jam", failed), 1);

    ASSERT_TRUE (report.file.deleteRecursively());
    report.addEvent ("third", "");
    EXPECT_EQ (onDisk()["events"].size(), 3);
    ASSERT_TRUE (blockSaves());
    report.addEvent ("fourth", "");
    EXPECT_EQ (log.count ("jam", failed), 2) << "said again after a save that worked";
}

TEST (SessionReportFolder, AnEmptyFolderWritesNothing)
{
    SessionReport report { juce::File() };
    report.start ("AB12", "player", "plugin", {}, {});
    report.addEvent ("peer", "x");
    EXPECT_TRUE (report.active);
    EXPECT_EQ (report.file, juce::File());
}

} // namespace
