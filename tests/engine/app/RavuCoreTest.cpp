/*
 * Drives a RavuCore through start, sign-in, room changes, sign-out and destruction, and checks
 * what it sends, logs and leaves on disk. Rig records the core's requests in a fake transport and
 * the test answers them by hand; blocking requests, which quit and logout use, are listed apart.
 * Transport, log capture and settings folder belong to the Rig and outlive the core, so a test can
 * destroy the core in an inner scope and examine what remains, or start a second one on the same
 * folder. Where the in-process fake service or a jam server process has to respond, the test pumps
 * the message loop until a condition holds.
 */
#include "engine/app/RavuCore.h"

#include "core/fake/FakeServiceBoot.h"
#include "engine/host/CorvelEngine.h"
#include "jamnet/JamServerProcess.h"

#include "core/app/ServiceRig.h"
#include "engine/MessagePump.h"
#include "support/FileMode.h"
#include "support/LogCapture.h"
#include "support/SilentServers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace ravu::core
{
namespace
{
    /** Hands the core's requests to a transport that the test keeps after the core is gone. */
    struct ForwardingRest : RestTransport
    {
        // Keeps only a reference, so the target must outlive the core that owns this object.
        explicit ForwardingRest (test::FakeRestTransport& t) : target (t) {}
        void send (const HttpRequest& r, std::function<void (HttpResponse)> done) override { target.send (r, std::move (done)); }
        HttpResponse sendBlocking (const HttpRequest& r, int timeoutMs) override { return target.sendBlocking (r, timeoutMs); }
        test::FakeRestTransport& target;
    };

    /** Threads of this process right now. */
    int threadCount()
    {
        // Linux shows one directory per thread here, so the count covers the whole process,
        // library threads included, and not just those a core started.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    // Declare it before any core made from it: locals go in reverse order, so the core is gone
    // before the destructor deletes the folder and before the transport and log capture it uses
    // disappear.
    struct Rig
    {
        ~Rig() { settings.deleteRecursively(); }

        // Can be called again once the earlier core is gone; the new one finds the same settings
        // folder and transport, which is how a test plays the next start of the program.
        std::unique_ptr<RavuCore> makeCore (juce::File logFile = {})
        {
            CoreConfig config;
            config.logFile = logFile;
            config.build = 500;
            config.server = ServerPreset::local();
            config.settingsFolder = settings;
            config.showcase = "test"; // the in-memory token store
            auto socket = std::make_unique<test::SilentRealtimeSocket>();
            // Taken before the move gives the socket to the core. It points to a live object only
            // as long as that core exists.
            realtimeSocket = socket.get();
            return std::make_unique<RavuCore> (config, std::make_unique<ForwardingRest> (rest), std::move (socket));
        }

        /** Answers the oldest unanswered request on the path. */
        bool answer (const juce::String& method, const juce::String& path, HttpResponse response)
        {
            // A request counts as unanswered while its onDone is set. The search returns straight
            // after the first match, so one call settles one request even if several wait on the
            // same path; with no match it returns false, which callers assert on.
            for (size_t i = 0; i < rest.sent.size(); ++i)
                if (rest.sent[i].onDone && rest.sent[i].request.method == method && rest.sent[i].request.path == path)
                {
                    rest.answer (i, std::move (response));
                    return true;
                }
            return false;
        }

        // Expects the core to be past the /config answer. A failed assertion in here ends only
        // this helper and not the calling test, so callers that depend on the sign-in check the
        // resulting step or object themselves.
        void login (RavuCore& core)
        {
            // This only puts the request in the transport; the answer below completes the sign-in.
            // Its access token "a1" is the one the logout test later looks for on the leave
            // request.
            core.authController()->login ("a@b.c", "pw", {});
            ASSERT_TRUE (answer ("POST", "/auth/login", test::ServiceRig::ok (test::ServiceRig::object (
                { { "access_token", "a1" }, { "refresh_token", "r1" }, { "me", toJson (test::ServiceRig::readyUser()) } }))));
        }

        juce::File settings = test::uniqueTempFolder ("ravu-core");
        test::FakeRestTransport rest;
        test::SilentRealtimeSocket* realtimeSocket = nullptr; // the last core's
        test::LogCapture log;
    };
}

TEST (RavuCore, TheStartLinesNameTheUsersLocaleByItsCodesAndLeaveTheProcesssOwn)
{
    struct Case { const char* all; const char* messages; const char* lang; const char* codes; };
    // The first variable with a value decides, in the order LC_ALL, LC_MESSAGES, LANG: in the
    // first row ko_KR wins over fr_FR. What follows the dot or the at sign is dropped and the
    // underscore becomes a hyphen, so "de_DE@euro" gives "de-DE". With no value at all, or one
    // without language and country codes such as "korean", the result is "en-US".
    const Case cases[] = {
        { "ko_KR.UTF-8", "fr_FR.UTF-8", "", "ko-KR" },
        { "", "de_DE@euro", "ko_KR.UTF-8", "de-DE" },
        { "", "", "pt_BR", "pt-BR" },
        // Installed everywhere: a process switched to it would say so below.
        { "C.UTF-8", "", "", "en-US" },
        { "", "", "", "en-US" },
        { "korean", "", "", "en-US" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.all) + " / " + c.messages + " / " + c.lang);
        // All three are overwritten for each row, so the environment the tests were started from
        // has no influence. An empty string is set rather than removed, which also shows that an
        // empty LC_ALL lets the next variable decide.
        for (const auto& [variable, value] : { std::pair { "LC_ALL", c.all }, std::pair { "LC_MESSAGES", c.messages }, std::pair { "LANG", c.lang } })
            setenv (variable, value, 1);
        // Checked before the core is made, so that a different locale found afterwards can only
        // have been set while making it.
        ASSERT_STREQ (std::setlocale (LC_ALL, nullptr), "C");
        Rig rig;
        auto core = rig.makeCore (rig.settings.getChildFile ("logs/app.log"));
        const auto lines = juce::StringArray::fromLines (rig.log.text());
        // Matches only the end of the line, since the memory figure before " MB, " depends on the
        // machine. For the third row some line must end in " MB, pt-BR".
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const juce::String& l) { return l.endsWith (juce::String (" MB, ") + c.codes); }))
            << rig.log.text();
        // The process keeps its own locale, so its time stamps keep their decimal point.
        EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C");
    }
    // The environment is shared by the whole process, so later tests would otherwise run with the
    // last row's values.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        unsetenv (variable);
}

// Of the 120 queued events one request carries 50; the other 70 are not sent at quit, because
// going on batch by batch would hold up the exit.
TEST (RavuCore, QuitSendsOneBatchOfTheQueuedEvents)
{
    Rig rig;
    {
        auto core = rig.makeCore();
        // Sets the tokens directly instead of signing in. They are needed: without them the quit
        // sends nothing, as the next test shows.
        core->apiClient().setTokens ({ "access", "refresh" });
        for (int i = 0; i < 120; ++i)
            core->actionEvents()->record ("peer_audio_connected", "r1", {});
    }
    // The core was destroyed at the end of the scope above, and its destructor made this request.
    // The count is asserted first because the lines below index into the list.
    ASSERT_EQ (1u, rig.rest.blocking.size());
    EXPECT_EQ ("/events", rig.rest.blocking[0].first.path);
    EXPECT_EQ (50, rig.rest.blocking[0].first.body["events"].size());
    EXPECT_EQ (RavuCore::quitEventsTimeoutMs, rig.rest.blocking[0].second);
    EXPECT_EQ (1, rig.log.count ("api", "종료: 남은 행동 기록 50개 보냄"));
}

TEST (RavuCore, NotSignedInAtQuitSendsNoEvents)
{
    Rig rig;
    {
        auto core = rig.makeCore();
        // The event is queued just as in the test above; only the tokens are missing, so it is
        // their absence that suppresses the request.
        core->actionEvents()->record ("peer_audio_connected", "r1", {});
    }
    EXPECT_TRUE (rig.rest.blocking.empty());
}

TEST (RavuCore, AFailedLeaveAtQuitKeepsTheNextStartOutOfTheRoom)
{
    Rig rig;
    // Every blocking request now gets status 503, which the core treats as a leave the service did
    // not hear.
    rig.rest.blockingAnswer = { 503, {}, 0, false };
    {
        auto core = rig.makeCore();
        core->appStore().setCurrentRoom (test::joinedRoom ("r1"));
    }
    EXPECT_EQ (1, rig.log.count ("room", "종료: 방 나가기가 서버에 닿지 않음 → 다음 실행 때 이 방에 돌아가지 않게 표시"));
    // The record in the settings folder is what carries the room's id from one run to the next,
    // since the core that knew it is gone.
    EXPECT_TRUE (rig.settings.getChildFile (LeftOnQuitRecord::fileName).existsAsFile());

    auto next = rig.makeCore();
    // The new core reads the record while it is being made, before any start(), and moves the id
    // into the store. The file is removed at once, so the mark serves a single start.
    EXPECT_EQ ("r1", next->appStore().staleRoomId);
    EXPECT_FALSE (rig.settings.getChildFile (LeftOnQuitRecord::fileName).exists());
    EXPECT_EQ (1, rig.log.count ("room", "지난번 정상 종료 때 나가기가 서버에 닿지 않은 방: r1 (다시 들어가지 않음)"));

    // The first hello still lists the room: the core leaves it again instead of entering.
    ASSERT_TRUE (next->appStore().onStaleRoom != nullptr);
    // Calls the handler directly in place of a hello that names the room. The core must have
    // installed it during construction, hence the null check before.
    next->appStore().onStaleRoom ("r1");
    EXPECT_EQ (1u, rig.rest.countOf ("/rooms/r1/leave"));
}

TEST (RavuCore, SignedInElsewhereTheQuitSendsNoLeaveAndWritesNoRecord)
{
    Rig rig;
    {
        auto core = rig.makeCore();
        core->appStore().setCurrentRoom (test::joinedRoom ("r1"));
        // The room stays set, so it is this state that makes the quit skip the leave. A skipped
        // leave is not a failed one: neither a request nor a record results.
        core->appStore().realtimeStateChanged (Realtime::Replaced);
    }
    EXPECT_TRUE (rig.rest.blocking.empty());
    EXPECT_FALSE (rig.settings.getChildFile (LeftOnQuitRecord::fileName).exists());
    EXPECT_EQ (1, rig.log.count ("room", "종료: 다른 곳에서 접속 중이라 방 나가기를 보내지 않음"));
}

// A logout leaves the room first as the quit does; a leave the service did not hear keeps the next
// sign-in's hello from entering the room again.
TEST (RavuCore, ALogoutLeavesTheRoomFirstAndOneNotHeardIsNotEnteredAgain)
{
    // Here leaves is the expected number of blocking requests, and stale the room id the store
    // should hold afterwards, empty when there is nothing to keep out of.
    struct Case { const char* what; int status; bool replaced; size_t leaves; const char* stale; };
    const Case cases[] = {
        { "heard", 204, false, 1, "" },
        { "not heard", 503, false, 1, "r1" },
        { "signed in elsewhere", 204, true, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        rig.rest.blockingAnswer = { c.status, {}, 0, false };
        auto core = rig.makeCore();
        core->start();
        // The core reaches the login step only when its /config request is answered, so this has
        // to come before the sign-in.
        ASSERT_TRUE (rig.answer ("GET", "/config", test::ServiceRig::ok (toJson (Config {}))));
        rig.login (*core);
        core->appStore().setCurrentRoom (test::joinedRoom ("r1"));
        // In this row the service would have accepted the leave with 204, yet none may be sent.
        // The room must already be set, or there would be nothing to leave.
        if (c.replaced)
            core->appStore().realtimeStateChanged (Realtime::Replaced);

        // The leave is a blocking request and is finished when this call returns, so the checks
        // below need no message pumping.
        core->authController()->logout();
        ASSERT_EQ (c.leaves, rig.rest.blocking.size());
        if (c.leaves > 0)
        {
            EXPECT_EQ ("/rooms/r1/leave", rig.rest.blocking[0].first.path);
            EXPECT_EQ (RavuCore::quitLeaveTimeoutMs, rig.rest.blocking[0].second);
            EXPECT_EQ ("a1", rig.rest.blocking[0].first.accessToken) << "sent before the session ended";
        }
        EXPECT_EQ (juce::String (c.stale), core->appStore().staleRoomId);
        // The room is cleared in all three rows. A failed leave does not keep the user in it
        // locally; it only adds the stale mark.
        EXPECT_FALSE (core->appStore().state().currentRoom.has_value());
        EXPECT_EQ (AuthController::Step::login, core->authController()->getStep());
    }
}

TEST (RavuCore, SignedInStepsRunOneRttReporterAndTheProbeUntilLogin)
{
    Rig rig;
    auto core = rig.makeCore();
    core->start();
    // A second start() must change nothing: the /config count below stays at one.
    core->start();
    ASSERT_TRUE (rig.answer ("GET", "/config", test::ServiceRig::ok (toJson (Config {}))));
    EXPECT_EQ (1u, rig.rest.countOf ("/config"));
    EXPECT_EQ (AuthController::Step::login, core->authController()->getStep());
    EXPECT_EQ (nullptr, core->rttReporter());

    rig.login (*core);
    ASSERT_TRUE (core->authController()->getStep() == AuthController::Step::done);
    // The pointer is kept on purpose. Reading the target through it after each room change shows
    // that the running reporter is redirected rather than replaced.
    auto* first = core->rttReporter();
    ASSERT_NE (nullptr, first);
    EXPECT_TRUE (first->isThreadRunning());
    EXPECT_EQ (core->jamServerAddress(), first->target());
    EXPECT_TRUE (core->qualityMonitor()->hasProbe());

    // A room with a jam server of its own becomes the target; one without a port does not.
    auto noPort = test::joinedRoom ("r0");
    // Port 0 means the room brings no usable jam server, so the target stays the core's own
    // address. The probe is paused all the same, because the user is in a room.
    noPort.connection.aooPort = 0;
    core->appStore().setCurrentRoom (noPort);
    EXPECT_EQ (core->jamServerAddress(), first->target());
    EXPECT_TRUE (core->qualityMonitor()->probePaused());
    core->appStore().setCurrentRoom (test::joinedRoom ("r1"));
    // This address comes from the connection that joinedRoom fills in, so the target has moved
    // from the core's address to the room's.
    EXPECT_EQ (std::make_pair (juce::String ("127.0.0.1"), 10998), first->target());

    core->authController()->logout();
    ASSERT_TRUE (rig.answer ("POST", "/auth/logout", test::ServiceRig::done()));
    // The reporter ends with the session, so the pointer kept in first must not be used from here
    // on.
    EXPECT_EQ (nullptr, core->rttReporter());
    EXPECT_FALSE (core->qualityMonitor()->hasProbe());

    // Signing in again on the same core must bring up a reporter once more, so the logout may not
    // leave anything behind that blocks a second one.
    rig.login (*core);
    EXPECT_NE (nullptr, core->rttReporter());
}

// Signed in elsewhere, the other device's round trip is the account's: this one stops reporting its
// own over it until the user takes the account back here.
TEST (RavuCore, SignedInElsewhereTheRttReporterStopsUntilTheAccountIsTakenBack)
{
    Rig rig;
    auto core = rig.makeCore();
    core->start();
    ASSERT_TRUE (rig.answer ("GET", "/config", test::ServiceRig::ok (toJson (Config {}))));
    rig.login (*core);
    ASSERT_NE (nullptr, core->rttReporter());
    // The sink is how the test plays the server's side of the socket. It has to be there after the
    // sign-in, since the next lines call through it.
    ASSERT_NE (nullptr, rig.realtimeSocket->sink);

    rig.realtimeSocket->sink->opened();
    // A connection that was open and is then closed with code 4000 is what takes the core to the
    // replaced step; the assertion below confirms it before the reporter is checked.
    rig.realtimeSocket->sink->closed (4000);
    ASSERT_EQ (AuthController::Step::replaced, core->authController()->getStep());
    EXPECT_EQ (nullptr, core->rttReporter());

    // Goes straight to home with no new login request, and the reporter must run again without
    // one.
    core->authController()->reconnectHere();
    ASSERT_EQ (AuthController::Step::home, core->authController()->getStep());
    ASSERT_NE (nullptr, core->rttReporter());
    EXPECT_TRUE (core->rttReporter()->isThreadRunning());
}

TEST (RavuCore, ReachabilityAnswersOnTheMessageThreadAndTeardownJoinsAHangingCheck)
{
    Rig rig;
    auto core = rig.makeCore();
    // This listener takes connections but never replies. It still has to count as reachable, as
    // the check needs a connection and no answer.
    test::SilentListener listening (test::SilentListener::answersNever);
    int closedPort = 0;
    {
        // Binds a port only to learn its number and releases it at the end of the scope, so that
        // nothing listens there and a connection is refused.
        test::LoopbackSocket s (SOCK_STREAM);
        closedPort = s.port();
    }
    // The optionals keep "not answered yet" apart from "answered false"; with plain bools the wait
    // below could not tell when the closed port's result has arrived.
    std::optional<bool> open, closed;
    core->checkServerReachable ("127.0.0.1", listening.port(), [&] (bool ok) { open = ok; });
    core->checkServerReachable ("127.0.0.1", closedPort, [&] (bool ok) { closed = ok; });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return open.has_value() && closed.has_value(); }));
    EXPECT_TRUE (*open);
    EXPECT_FALSE (*closed);

    // Here the connection itself never completes, so this check is still under way when the core
    // is destroyed.
    test::SilentListener hanging (test::SilentListener::connectsNever);
    ASSERT_TRUE (hanging.ok());
    bool answered = false;
    core->checkServerReachable ("127.0.0.1", hanging.port(), [&] (bool) { answered = true; });
    const auto asked = std::chrono::steady_clock::now();
    core.reset();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - asked;
    // Teardown has to cut the check short instead of waiting for the connection. The limit is
    // generous so that a busy machine does not fail the test.
    EXPECT_LT (took.count(), 1000.0);
    // The condition never holds, so this simply runs the message loop for 50 ms. A callback left
    // in the queue would run now and set answered, although its core is gone.
    test::pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_FALSE (answered);
}

// The user's folder and the folders in it (logs, chat transcripts, credentials) are this user's only.
TEST (RavuCore, TheSettingsFolderAndItsFoldersAreMadePrivate)
{
    Rig rig;
    const auto nested = rig.settings.getChildFile ("logs/chat");
    // Creates the missing parents too, so "logs" and the settings folder exist for the chmod
    // below.
    ASSERT_TRUE (nested.createDirectory());
    // Sets the mode explicitly, because the one a new folder gets depends on the umask. Starting
    // from 0755 proves that 0700 is the core's doing, on folders that existed before it.
    for (const auto& f : { rig.settings, rig.settings.getChildFile ("logs"), nested })
        ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0755), 0);

    const auto core = rig.makeCore();
    for (const auto& f : { rig.settings, rig.settings.getChildFile ("logs"), nested })
        EXPECT_EQ (test::fileMode (f), 0700) << f.getFullPathName();
}

TEST (RavuCore, AReportsSaveThatAKillCutOffIsClearedFromTheLogsFolder)
{
    Rig rig;
    const auto logs = rig.settings.getChildFile ("logs");
    ASSERT_TRUE (logs.createDirectory());
    // Provides the id of a process that has certainly ended. The child leaves through _exit so
    // that it runs none of the test program's exit handlers and does not flush its copied output
    // buffers.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit (0);
    // Until it is waited for, an ended child remains as a zombie whose id still looks alive, so it
    // has to be collected before its id is used.
    ASSERT_EQ (::waitpid (ended, nullptr, 0), ended);
    const auto report = logs.getChildFile ("ravu-session-20260301-140509.json");
    // The temporary name is the report's name plus the writer's process id and a number: for a
    // child with id 4242 the ending is ".new-4242-7".
    const auto cut = report.getSiblingFile (report.getFileName() + ".new-" + juce::String ((int) ended) + "-7");
    ASSERT_TRUE (report.replaceWithText ("{}") && cut.replaceWithText ("{\"app\""));

    const auto core = rig.makeCore (logs.getChildFile ("app.log"));
    // The half-written file goes because the process named in it is gone; the finished report
    // beside it has to stay.
    EXPECT_FALSE (cut.exists());
    EXPECT_TRUE (report.existsAsFile());
    EXPECT_EQ (1, rig.log.count ("app", "중단된 저장이 남긴 임시 파일을 지움: 1개"));
}

TEST (RavuCore, TheFakePresetBootsTheFakeServiceAsBothTransports)
{
    Rig rig;
    CoreConfig config;
    config.server = ServerPreset::fake();
    config.inProcessServiceMaker = FakeServiceBoot::make;
    // The fake preset is given an address here, which the core must report below because the fake
    // service has no jam server to offer.
    config.server.aooHost = "127.0.0.1";
    config.server.aooPort = 10997;
    config.settingsFolder = rig.settings;
    config.showcase = "";
    config.fakeScript = false;
    {
        RavuCore core (config);
        ASSERT_NE (nullptr, core.fakeServer());
        // Without a jam server of its own the fake takes the preset's.
        EXPECT_EQ (std::make_pair (juce::String ("127.0.0.1"), 10997), core.jamServerAddress());
        core.start();
        // The fake answers through the message loop, so the step changes only while messages are
        // pumped.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return core.authController()->getStep() == AuthController::Step::login; }));
        EXPECT_TRUE (rig.rest.sent.empty());
    }
    EXPECT_EQ (1, rig.log.count ("app", "서버: fake"));
}

TEST (RavuCore, EachCoreBootsTheFakeWithTheMakerOfItsOwnConfiguration)
{
    Rig rig;
    // Wraps the usual maker in one that also notes each server it makes in the given list. The
    // list is captured by reference and must outlive the maker; the noted pointers are valid only
    // while their core exists.
    const auto keeping = [] (std::vector<FakeRavuServer*>& made) -> InProcessServiceMaker {
        return [&made] (Scheduler& scheduler, const FakeServiceConfig& fake, const juce::File& folder) {
            auto boot = FakeServiceBoot::make (scheduler, fake, folder);
            made.push_back (&boot->server());
            return boot;
        };
    };
    CoreConfig config;
    config.server = ServerPreset::fake();
    config.settingsFolder = rig.settings;
    config.fakeScript = false;
    std::vector<FakeRavuServer*> madeByFirst, madeBySecond;
    for (auto* made : { &madeByFirst, &madeBySecond })
    {
        // Only the maker changes between the two rounds. A maker remembered from the first core
        // would leave the second list empty and put a second entry in the first.
        config.inProcessServiceMaker = keeping (*made);
        RavuCore core (config);
        ASSERT_EQ (made->size(), 1u);
        EXPECT_EQ (made->front(), core.fakeServer());
    }
    EXPECT_EQ (madeByFirst.size(), 1u) << "the second core used the first one's maker";
}

TEST (RavuCore, AFakeLoginReachesHomeAsAStoredLoginAndLeavesTheStateFileAlone)
{
    Rig rig;
    rig.settings.createDirectory();
    const auto stateFile = rig.settings.getChildFile ("RAVUFakeServer.json");
    const juce::String developers = R"({"accounts": []})";
    // Recognisable content, compared as a whole at the end, so that any rewrite by the fake
    // service shows up.
    stateFile.replaceWithText (developers);

    CoreConfig config;
    config.server = ServerPreset::fake();
    config.inProcessServiceMaker = FakeServiceBoot::make;
    config.settingsFolder = rig.settings;
    applyDevOptions (config, { { "fake-login", "" }, { "fake-script", "0" }, { "fake-latency", "5" }, { "fake-seed", "7" } });
    juce::String me;
    {
        RavuCore core (config);
        core.start();
        // Waits for home, not for done: the test account comes in like a stored login, which is
        // why isViaLogin is false below.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return core.authController()->getStep() == AuthController::Step::home; }));
        ASSERT_TRUE (core.appStore().state().me.has_value());
        me = core.appStore().state().me->username;
        EXPECT_EQ (me, "uitest");
        EXPECT_FALSE (core.authController()->isViaLogin());
        EXPECT_TRUE (core.fakeServer()->accountOf (core.appStore().state().me->id)->registered);
    }
    EXPECT_EQ (1, rig.log.count ("fake", "테스트 계정으로 로그인: @uitest"));
    EXPECT_EQ (1, rig.log.count ("fake", "가짜 서버 난수 시드: 7"));
    EXPECT_FALSE (rig.log.text().contains ("rt_")) << "no token reaches the run log";
    EXPECT_EQ (stateFile.loadFileAsString(), developers);
    EXPECT_EQ (rig.settings.getChildFile ("RAVUFakeServer.json").getSiblingFile ("RAVUFakeServer.damaged.json").exists(), false);
}

TEST (RavuCore, JamServerAddressAndVstMode)
{
    Rig rig;
    auto core = rig.makeCore();
    EXPECT_EQ (std::make_pair (ServerPreset::local().aooHost, ServerPreset::local().aooPort), core->jamServerAddress());
    EXPECT_EQ (0, core->jamLinkState());
    // The host's name is passed in both calls, so the flag alone has to decide the mode.
    core->setVstMode (false, "Host");
    EXPECT_FALSE (core->appStore().state().vstMode);
    core->setVstMode (true, "Host");
    EXPECT_TRUE (core->appStore().state().vstMode);
}

} // namespace ravu::core

namespace ravu::core
{

// Covers a whole run with a real engine. The jam server process and the rig are declared first and
// so outlast the core, which lets it leave the room properly while it is torn down.
TEST (RavuCore, SignedInWithAnEngineHostItJoinsARoomOnTheJamServerAndTearsDownInOrder)
{
    jamnet::test::JamServerProcess server;
    Rig rig;
    // Whatever the framework's timers start lives as long as the process, and a sanitizer's runtime
    // starts a thread of its own with the process's first: have both running before counting.
    struct Once : juce::Timer
    {
        bool fired = false;
        void timerCallback() override { fired = true; stopTimer(); }
    } once;
    once.startTimer (1);
    // Timer callbacks are delivered by the message loop, so without pumping the timer would never
    // fire.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return once.fired; }));
    std::thread ([] {}).join();
    const int threadsBefore = threadCount();
    {
        auto core = rig.makeCore();
        JamSession::Config jamConfig;
        jamConfig.dataFolder = rig.settings.getChildFile ("logs");
        // Hands the engine over to the core, which creates the jam session for it. This comes
        // before start() and the sign-in, so the session exists when the room is set.
        core->attachEngine (std::make_unique<engine::CorvelEngine> (engine::CorvelEngine::Options {}), std::move (jamConfig));
        ASSERT_NE (nullptr, core->jamSession());

        core->start();
        ASSERT_TRUE (rig.answer ("GET", "/config", test::ServiceRig::ok (toJson (Config {}))));
        rig.login (*core);

        auto room = test::joinedRoom ("r1", { "me1" });
        // The connection has to be complete before setCurrentRoom, since that call is what makes
        // the session join. The port is the one the started process listens on.
        room.connection.aooPort = server.port();
        room.connection.groupName = "band";
        room.connection.groupPassword = "pw";
        room.connection.aooUsername = "me1";
        room.connection.aooUserPassword = "secret";
        core->appStore().setCurrentRoom (room);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return core->jamSession()->state() == JamSession::joined; }));
        // A core without an engine reports 0 as well, so it is the joined state above that proves
        // the connection.
        EXPECT_EQ (0, core->jamLinkState());
    }
    // The quit left the room with one blocking request, and every thread of the core is gone.
    ASSERT_EQ (1u, rig.rest.blocking.size());
    EXPECT_EQ ("/rooms/r1/leave", rig.rest.blocking[0].first.path);
    EXPECT_EQ (RavuCore::quitLeaveTimeoutMs, rig.rest.blocking[0].second);
    // Equal counts mean that every thread started since the first count has been joined, those of
    // engine, session and reporter included.
    EXPECT_EQ (threadsBefore, threadCount());
    EXPECT_EQ (1, rig.log.count ("app", "종료 중"));
}

} // namespace ravu::core

namespace ravu::core
{

// A user who signs out in a room leaves it, on the jam server and on the service: the members no
// longer hear the microphone nor see the user listed, and signing in again does not enter it again.
TEST (RavuCore, ALogoutInARoomLeavesTheRoomOnTheJamServerAndOnTheService)
{
    jamnet::test::JamServerProcess server;
    Rig rig;
    CoreConfig config;
    config.server = ServerPreset::fake();
    config.inProcessServiceMaker = FakeServiceBoot::make;
    config.settingsFolder = rig.settings;
    // The last option points the fake service at the jam server process, so rooms created on it
    // carry an address the engine can really join.
    applyDevOptions (config, { { "fake-script", "0" }, { "fake-latency", "1" }, { "fake-seed", "7" },
                               { "fake-aoo", "127.0.0.1:" + juce::String (server.port()) } });
    RavuCore core (config);
    JamSession::Config jamConfig;
    jamConfig.dataFolder = rig.settings.getChildFile ("logs");
    core.attachEngine (std::make_unique<engine::CorvelEngine> (engine::CorvelEngine::Options {}), std::move (jamConfig));
    juce::String failure;
    // Returns an empty string when it fails and puts the reason in failure, which is printed then.
    ASSERT_TRUE (core.fakeServer()->signUpTestAccount ("anna", failure, "pass1234!").isNotEmpty()) << failure;

    auto& auth = *core.authController();
    // A reference into the store, so each later read sees the current state without fetching it
    // again.
    const auto& state = core.appStore().state();
    // Used for both sign-ins. A sign-in may stop at done, where showHome is needed to go on, or
    // arrive at home directly; either way the wait also covers the realtime connection.
    const auto signIn = [&]
    {
        auth.login ("anna@example.com", "pass1234!", {});
        return test::pumpMessagesUntil ([&] {
            if (auth.getStep() == AuthController::Step::done)
                auth.showHome();
            return auth.getStep() == AuthController::Step::home && state.realtimeState == Realtime::Connected;
        });
    };
    core.start();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return auth.getStep() == AuthController::Step::login; }));
    ASSERT_TRUE (signIn());
    // Copied, because the id is still needed after the logout has emptied the session's state.
    const auto me = state.me->id;

    RoomCreate room;
    room.type = "private";
    room.title = "band";
    room.capacity = 4;
    core.homeController()->createRoom (room, {});
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return core.jamSession()->state() == JamSession::joined; }));
    const auto roomId = state.currentRoom->id;
    ASSERT_NE (nullptr, core.fakeServer()->roomOfUser (me));

    auth.logout();
    // Step, session and engine are checked without pumping: the local side of the logout is
    // complete when the call returns. Only the fake service's view of the membership is waited
    // for.
    ASSERT_EQ (AuthController::Step::login, auth.getStep());
    EXPECT_EQ (JamSession::idle, core.jamSession()->state());
    EXPECT_FALSE (core.engine()->isServerConnected());
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return core.fakeServer()->roomOfUser (me) == nullptr; }))
        << "still a member of " << roomId;

    // If the service still counted the user as a member, the hello would name the room and the
    // core could enter it again, so the checks below are made only after it.
    ASSERT_TRUE (signIn()); // the state turns connected with the hello
    EXPECT_FALSE (state.currentRoom.has_value());
    EXPECT_EQ (JamSession::idle, core.jamSession()->state());
}

} // namespace ravu::core
