/*
 * Checks how a jam session keeps its link to the jam server: which problem it shows, what it logs
 * once and when it tries again. Tests raise engine events by hand and advance the rig's scheduler
 * to just before and onto a deadline, then count the engine's connectServer and joinGroup calls.
 * Before the first join, failures are retried at fixed intervals; once joined, a lost server is
 * retried with growing delays and the group is joined again. Silence from all peers leads to a
 * separate reachability check.
 */
#include "SessionRig.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ravu;
using core::JamSession;
using ::testing::ElementsAre;

namespace
{
// One event raised while the session is connecting, and what must follow from it.
struct LinkCase
{
    const char* what;
    std::function<void (test::SessionRig&)> act;
    int problem;
    const char* logLine; // under "jam"; empty: nothing about the link is logged
    int connectsWithin3s;
};

TEST (JamSessionLink, FailuresWhileConnectingAreReportedAndRetriedEvery3s)
{
    // The reason text decides the kind: an unrequested disconnect that "timed out" means blocked
    // UDP, while "reset" sets no problem here. The same "timed out" on a requested disconnect is
    // ignored, so neither of the last two cases causes a retry within 3 s.
    const LinkCase cases[] = {
        { "connect failed", [] (auto& r) { r.engine.raiseServerConnected (false, "refused"); }, JamSession::serverFailed,
          "합주 서버에 붙지 못함: refused (127.0.0.1:10999)", 1 },
        { "UDP blocked", [] (auto& r) { r.engine.raiseServerDisconnected (false, "timed out"); }, JamSession::udpBlocked,
          "합주 서버와 UDP 를 주고받지 못함 (TCP 는 붙음, 5초 동안 UDP 확인 답 없음 → 네트워크·방화벽이 UDP 를 막았을 수 있음): "
          "timed out (127.0.0.1:10999)", 1 },
        { "requested disconnect", [] (auto& r) { r.engine.raiseServerDisconnected (true, "timed out"); }, JamSession::none, "", 0 },
        { "other unrequested disconnect", [] (auto& r) { r.engine.raiseServerDisconnected (false, "reset"); }, JamSession::none, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::LogCapture log;
        test::SessionRig rig;
        rig.start();
        rig.store.setCurrentRoom (test::SessionRig::room ("A"));
        // Drops the connect made on entering the room, so the counts below are retries alone.
        rig.engine.calls.clear();

        c.act (rig);
        EXPECT_EQ (rig.session->linkProblem(), c.problem);
        if (*c.logLine != 0)
            EXPECT_EQ (log.count ("jam", c.logLine), 1);

        rig.scheduler.advance (2999);
        EXPECT_EQ (rig.engine.count ("connectServer"), 0);
        rig.scheduler.advance (1);
        EXPECT_EQ (rig.engine.count ("connectServer"), c.connectsWithin3s);
        EXPECT_EQ (rig.session->state(), JamSession::connecting);

        // The same failure again logs nothing new but keeps retrying.
        c.act (rig);
        if (*c.logLine != 0)
            EXPECT_EQ (log.count ("jam", c.logLine), 1);
    }
}

TEST (JamSessionLink, EngineThatCannotStartAConnectCountsAsAFailedConnect)
{
    test::LogCapture log;
    test::SessionRig rig;
    // The engine turns the connect down at the call itself and raises no event, so the problem
    // must already be set when setCurrentRoom returns.
    rig.engine.connectAccepted = false;
    rig.start();
    rig.store.setCurrentRoom (test::SessionRig::room ("A"));
    EXPECT_EQ (rig.session->linkProblem(), JamSession::serverFailed);
    EXPECT_EQ (log.count ("jam", "합주 서버에 붙지 못함: 엔진이 접속을 시작하지 못함"), 1);
}

// The watchdog acts on the stage that is stuck. At 15 s and 30 s there is no server, so it
// connects again, making 3 connects with the first; once the server is there but the group is not,
// it repeats the group join. Each stage logs its own line once.
TEST (JamSessionLink, WatchdogFlagsAMissingJoinOnceAndRetriesEvery15s)
{
    test::LogCapture log;
    test::SessionRig rig;
    int published = 0;
    struct Counter : JamSession::Listener
    {
        int& n;
        explicit Counter (int& c) : n (c) {}
        void linkProblemChanged() override { ++n; }
    } counter (published);

    rig.start().addListener (&counter);
    rig.store.setCurrentRoom (test::SessionRig::room ("A"));

    rig.scheduler.advance (14999);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
    rig.scheduler.advance (1);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::joinTimeout);
    EXPECT_EQ (rig.engine.count ("connectServer"), 2);
    // The second firing retries without a new log line, and the listener is not told again, as the
    // problem is still the same.
    rig.scheduler.advance (15000);
    EXPECT_EQ (rig.engine.count ("connectServer"), 3);
    EXPECT_EQ (log.count ("jam", "방에 들어온 지 15초가 지나도 합주 서버에 붙지 못함 (127.0.0.1:10999)"), 1);

    // Reaching the server clears the problem even though the group is not joined yet; the missing
    // join then has 15 s of its own before it is flagged.
    rig.engine.raiseServerConnected (true);
    EXPECT_EQ (rig.session->state(), JamSession::joining);
    EXPECT_EQ (log.count ("jam", "합주 서버에 붙음 (처음 붙기 실패 뒤)"), 1);
    rig.scheduler.advance (15000);
    EXPECT_EQ (log.count ("jam", "방에 들어온 지 15초가 지나도 합주 그룹에 들어가지 못함"), 1);
    EXPECT_EQ (rig.engine.count ("joinGroup"), 2);

    rig.engine.raiseGroupJoined (true, "g-A");
    EXPECT_EQ (log.count ("jam", "합주 그룹에 들어감 (늦게)"), 1);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
    EXPECT_EQ (published, 4); // 3, none, 3, none
    // The counter is declared after the rig and destroyed before it, so it must be removed while
    // the session can still call it.
    rig.session->removeListener (&counter);
}

TEST (JamSessionLink, ServerLossReconnectsWithBackOffAndRejoinsTheGroup)
{
    test::LogCapture log;
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.engine.calls.clear();

    rig.engine.raiseServerDisconnected (false, "reset");
    EXPECT_EQ (rig.session->linkProblem(), JamSession::serverFailed);
    // Losing the server does not undo the join: the state stays joined and the link problem alone
    // shows the loss.
    EXPECT_EQ (rig.session->state(), JamSession::joined);
    // A second disconnect during the same loss updates the kind of problem but logs no second
    // line.
    rig.engine.raiseServerDisconnected (false, "timed out");
    EXPECT_EQ (rig.session->linkProblem(), JamSession::udpBlocked);
    EXPECT_EQ (log.count ("jam", "합주 서버 연결 끊김: "), 1);

    std::vector<int> delays;
    for (int attempt = 1; attempt <= 7; ++attempt)
    {
        int waited = 0;
        // The count runs on over all attempts since the calls were cleared, so it is compared with
        // the attempt number. The 60 s bound ends the loop if no retry comes.
        while (rig.engine.count ("connectServer") < attempt && waited < 60000)
        {
            rig.scheduler.advance (1000);
            waited += 1000;
        }
        delays.push_back (waited);
        rig.engine.raiseServerConnected (false, "refused");
        EXPECT_EQ (rig.session->linkProblem(), JamSession::serverFailed);
    }
    // The delay doubles from 1 s to 16 s and is then held at 30 s, where doubling would give 32.
    // The sum, 1 + 2 + 4 + 8 + 16 + 30 + 30 = 91 s, is the time reported below.
    EXPECT_THAT (delays, ElementsAre (1000, 2000, 4000, 8000, 16000, 30000, 30000));

    rig.engine.calls.clear();
    rig.engine.raiseServerConnected (true);
    // The server connection alone does not bring the group back, so the session must send the join
    // again by itself, and without another connect.
    EXPECT_THAT (rig.engine.callsOf ({ "joinGroup", "connectServer" }), ElementsAre ("joinGroup g-A gpw"));
    EXPECT_THAT (rig.reportEvents ("serverReconnected"), ElementsAre ("7 attempts, 91.0 s"));
    EXPECT_EQ (log.count ("jam", "합주 서버에 다시 연결됨 (7번 시도)"), 1);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
}

TEST (JamSessionLink, ReconnectTimerFindingTheEngineConnectedCountsAsReconnected)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.engine.raiseServerDisconnected (false, "reset");
    // The engine is connected again but no event says so. When the first retry falls due after 1
    // s, the session must see this and go straight to the group join, which is why 0 attempts are
    // reported.
    rig.engine.connected = true;
    rig.engine.calls.clear();

    rig.scheduler.advance (1000);
    EXPECT_THAT (rig.engine.callsOf ({ "joinGroup", "connectServer" }), ElementsAre ("joinGroup g-A gpw"));
    EXPECT_THAT (rig.reportEvents ("serverReconnected"), ElementsAre ("0 attempts, 1.0 s"));
}

TEST (JamSessionLink, GroupJoinFailureRetriesAfter3s)
{
    test::SessionRig rig;
    rig.start();
    rig.store.setCurrentRoom (test::SessionRig::room ("A"));
    rig.engine.raiseServerConnected (true);
    // A refused join does not wait for the 15 s watchdog; it has its own retry after 3 s.
    rig.engine.raiseGroupJoined (false, "g-A", "wrong password");
    rig.scheduler.advance (2999);
    EXPECT_EQ (rig.engine.count ("joinGroup"), 1);
    rig.scheduler.advance (1);
    EXPECT_EQ (rig.engine.count ("joinGroup"), 2);
}

// After a reconnect the room plays only once the server takes the group join again: a refused
// rejoin shows until a retry is taken, instead of the "reconnected" of the server connection alone.
TEST (JamSessionLink, RefusedRejoinAfterAReconnectShowsUntilARetryIsTaken)
{
    test::LogCapture log;
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    rig.engine.raiseServerDisconnected (false, "disconnected from server");
    rig.scheduler.advance (1000);
    rig.engine.raiseServerConnected (true);
    ASSERT_EQ (rig.session->linkProblem(), JamSession::none);

    // Both texts count as a refusal, "already a group member" too: it is not taken as proof of
    // being in the group.
    for (const char* refusal : { "wrong password", "already a group member" })
    {
        rig.engine.raiseGroupJoined (false, "g-A", refusal);
        EXPECT_EQ (rig.session->linkProblem(), JamSession::joinTimeout) << refusal;
        // The session was in the group before the loss, so a refused rejoin shows as a link
        // problem and does not move the state back to joining.
        EXPECT_EQ (rig.session->state(), JamSession::joined);
        rig.scheduler.advance (3000);
    }
    EXPECT_EQ (rig.engine.count ("joinGroup g-A gpw"), 4); // the first join, the rejoin and two retries

    rig.engine.raiseGroupJoined (true, "g-A");
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
    EXPECT_EQ (log.count ("jam", "합주 그룹에 들어감 (늦게)"), 1);
}

TEST (JamSessionLink, SilentPeersStartReachabilityChecksUntilOneIsHeardAgain)
{
    test::LogCapture log;
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    auto& bob = rig.engine.peer ("bob");
    bob.connected = bob.peerSending = true;
    // The session judges by this counter: at 400 ms it notes 10 packets, and with no change over
    // the next 3200 ms it takes bob as interrupted. As he is the one other member, every peer is
    // then silent.
    bob.packetsReceived = 10;
    rig.scheduler.advance (400);
    rig.scheduler.advance (3200); // packets stand still: interrupted, every peer silent
    EXPECT_EQ (rig.silentCalls, 1);
    ASSERT_EQ (rig.reachChecks, 1);

    rig.reachAnswer (false);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::serverFailed);
    EXPECT_EQ (log.count ("jam", "합주 서버에 닿지 않음 (인터넷 끊김으로 봄)"), 1);
    // While the silence lasts, the check is repeated 5 s after a failed answer.
    rig.scheduler.advance (5000);
    EXPECT_EQ (rig.reachChecks, 2);

    // One more packet is proof enough that the link works: it clears the problem without waiting
    // for the second check's answer.
    bob.packetsReceived = 11;
    rig.scheduler.advance (400);
    bob.peerSending = false; // heard, then quiet on purpose: no new interruption
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
    EXPECT_EQ (log.count ("jam", "상대 소리가 다시 들림 → 합주 서버 연결 끊김 표시를 내림"), 1);

    // The second check is still open when bob is heard. Its failure must not bring the problem
    // back or start the 5 s repeat again.
    rig.reachAnswer (false); // late answer: nothing
    rig.scheduler.advance (10000);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
    EXPECT_EQ (rig.reachChecks, 2);
    EXPECT_EQ (log.count ("jam", "상대 소리가 모두 끊김 → 합주 서버·서버 연결 확인"), 1);
}

} // namespace

namespace
{
TEST (JamSessionLink, ReachabilityAnswerAfterTheRoomChangedChangesNothing)
{
    test::SessionRig rig;
    rig.start();
    rig.joinRoom (test::SessionRig::room ("A"));
    auto& bob = rig.engine.peer ("bob");
    bob.connected = bob.peerSending = true;
    rig.scheduler.advance (3600);
    ASSERT_EQ (rig.reachChecks, 1);
    // Keeps a copy of the answer that belongs to room A, so the test can run it after the session
    // has moved on.
    const auto answerForA = rig.reachAnswer;

    rig.joinRoom (test::SessionRig::room ("B", { "u-me", "carol" }));
    answerForA (false);
    EXPECT_EQ (rig.session->linkProblem(), JamSession::none);
    // Longer than the 5 s repeat after a failed check, so a repeat started by the old answer would
    // show up in the count.
    rig.scheduler.advance (6000);
    EXPECT_EQ (rig.reachChecks, 1);
}
} // namespace
