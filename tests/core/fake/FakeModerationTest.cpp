/*
 * Checks the fake's rules for sanctions, reports, terms and chat, partly through its HTTP-style
 * calls and partly by asking the fake directly. The controls for warnings and suspensions take no
 * account: they act on the one registered last, so the order of sign-ups decides who is hit. The
 * clock stands still unless a test advances it, which lets end times and rate limits be compared
 * exactly.
 */
#include "FakeWorld.h"

#include "core/base/IsoTime.h"

#include "support/JsonTesting.h"

using namespace ravu;
using namespace ravu::core;

namespace
{
struct FakeModeration : ::testing::Test
{
    // Reads the list as the user sees it; warnings and suspensions are counted together.
    juce::var sanctionsNow()
    {
        return world.call ("GET", "/me/sanctions", {}, user.access).body["sanctions"];
    }

    test::FakeWorld world { true };
    // Initialised by a call on world, which therefore has to be declared first.
    test::FakeWorld::User user = world.signUp ("anna");
};
} // namespace

TEST_F (FakeModeration, threeFreshWarningsSuspendForSevenDaysThenThirty)
{
    // The third warning sets off the suspension. 604800000 ms are 7 x 86400000, and no time has
    // passed since, so the end can be compared to the millisecond.
    for (int i = 0; i < 3; ++i)
        world.fake->issueWarning ("noise");
    auto suspension = world.fake->activeSuspensionOf (user.id);
    ASSERT_TRUE (suspension.has_value());
    EXPECT_EQ (suspension->until, formatIsoTime (world.scheduler.now() + 604800000LL));

    world.fake->issueWarning ("noise");
    // Four warnings and the one suspension they led to make five entries.
    EXPECT_EQ (sanctionsNow().size(), 5) << "a fourth warning alone starts nothing";

    // The first three warnings are used up. The fourth and these two are again three fresh ones,
    // which brings the second suspension.
    world.fake->issueWarning ("spam");
    world.fake->issueWarning ("spam");
    suspension = world.fake->activeSuspensionOf (user.id);
    // 2592000000 ms are 30 days. They start when the first seven end, so the account is blocked
    // for 37 days from now.
    EXPECT_EQ (suspension->until, formatIsoTime (world.scheduler.now() + 604800000LL + 2592000000LL))
        << "the second automatic suspension lasts 30 days and queues behind the first";

    const auto refused = world.call ("POST", "/rooms/r_seed_1/join", {}, user.access);
    EXPECT_EQ (test::FakeWorld::errorCode (refused), "suspended");
    EXPECT_EQ (refused.body["error"]["message"].toString(), juce::String::fromUTF8 ("이용이 정지된 계정이에요"));
    EXPECT_TRUE (refused.body["error"]["suspension"].hasProperty ("until"));
}

TEST_F (FakeModeration, aSuspensionTakesTheHostOutAndLiftingEndsItWithoutNotice)
{
    // Sets the two sign-ups apart in time, so that it is clear which account is the newest.
    world.scheduler.advance (1000);
    const auto guest = world.signUp ("gwen");
    const auto roomId = world.call ("POST", "/rooms", jsonObject ({ { "type", "public" }, { "entry_mode", "instant" }, { "title", "Jam" },
                                                                     { "description", "" }, { "capacity", 4 } }), user.access).body["id"].toString();
    world.call ("POST", "/rooms/" + roomId + "/join", {}, guest.access);

    world.fake->issueSuspension (60, "abuse"); // the newest registered account is the one acted on
    EXPECT_TRUE (world.fake->isSuspended (guest.id));
    // The sanction struck the guest, so the room keeps its host.
    EXPECT_EQ (world.fake->roomById (roomId)->host, user.id);

    world.fake->liftSuspension();
    EXPECT_FALSE (world.fake->isSuspended (guest.id));
    // A length of 0 makes the suspension permanent, and it also takes the guest out of the room.
    world.fake->issueSuspension (0, "spam");
    EXPECT_TRUE (world.fake->activeSuspensionOf (guest.id)->permanent);
    EXPECT_EQ (world.fake->roomOfUser (guest.id), nullptr);
    // Voiding the sanction ends even a permanent suspension.
    world.fake->voidLatestSanction();
    EXPECT_FALSE (world.fake->isSuspended (guest.id));
}

TEST_F (FakeModeration, reportsNeedAMeetingAndAreCountedPerHour)
{
    // Sharing the room with its host is the meeting that allows the report below.
    world.call ("POST", "/rooms/r_seed_1/join", {}, user.access);
    const auto body = [] (const char* target, const char* reason) {
        return jsonObject ({ { "target_id", target }, { "reason", reason }, { "room_id", "r_seed_1" } });
    };
    const auto host = world.fake->roomById ("r_seed_1")->host;

    EXPECT_EQ (world.call ("POST", "/reports", body (host.toRawUTF8(), "abuse"), user.access).status, 201);
    // A second report on the same person in the same room is refused even when the reason differs.
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("POST", "/reports", body (host.toRawUTF8(), "noise"), user.access)), "already_reported");
    // Somebody the user has not met is answered with not_found.
    EXPECT_EQ (test::FakeWorld::errorCode (world.call ("POST", "/reports", body ("u_seed_41", "abuse"), user.access)), "not_found");
    EXPECT_EQ (world.call ("POST", "/reports", body (user.id.toRawUTF8(), "abuse"), user.access).body["error"]["field"].toString(), "target_id");
    // The host has already been reported, yet the answer names the reason: the fields are checked
    // before the duplicate.
    EXPECT_EQ (world.call ("POST", "/reports", body (host.toRawUTF8(), "bogus"), user.access).body["error"]["field"].toString(), "reason");
    // Of the five attempts, the one that was accepted counts.
    EXPECT_EQ (world.fake->actionReportsAgainst (host), 1);
}

TEST_F (FakeModeration, sanctionsAndTermsSurviveTheStateFile)
{
    world.fake->issueWarning ("noise");
    world.fake->setTermsVersion (3);
    const auto state = world.fake->saveState();

    // A second world that gets its accounts from the saved state. The refresh token comes from the
    // first world and must still work here.
    test::FakeWorld again;
    again.fake->loadState (state);
    EXPECT_EQ (again.fake->servedConfig().termsVersion, 3);
    const auto refreshed = again.call ("POST", "/auth/refresh", jsonObject ({ { "refresh_token", user.refresh } }));
    ASSERT_EQ (refreshed.status, 200);
    const auto access = refreshed.body["access_token"].toString();
    EXPECT_TRUE (static_cast<bool> (again.call ("GET", "/me", {}, access).body["terms_required"]));
    EXPECT_EQ (again.call ("GET", "/me/sanctions", {}, access).body["sanctions"].size(), 1);
    // Agreeing to version 2 does not help while 3 is in force; only the current version clears the
    // flag.
    EXPECT_EQ (test::FakeWorld::errorCode (again.call ("POST", "/me/terms", jsonObject ({ { "version", 2 } }), access)), "terms_outdated");
    EXPECT_FALSE (static_cast<bool> (again.call ("POST", "/me/terms", jsonObject ({ { "version", 3 }, { "is_14_or_older", true } }), access)
                                         .body["terms_required"]));
}

TEST (FakeChat, rateLimitsRepeatsAndRetriesByClientId)
{
    test::FakeWorld world (true);
    const auto u = world.signUp ("anna");
    world.call ("POST", "/rooms/r_seed_1/join", {}, u.access);
    int n = 0;
    // Without an id, a send gets a new one, c1, c2 and so on. Otherwise the fake would take a
    // repeated text for a resend and the repeat limit would never be reached.
    const auto send = [&] (const juce::String& text, juce::String clientId = {})
    {
        return world.call ("POST", "/rooms/r_seed_1/messages",
                           jsonObject ({ { "text", text }, { "client_id", clientId.isEmpty() ? "c" + juce::String (++n) : clientId } }), u.access);
    };

    EXPECT_EQ (send ("same").status, 201);
    EXPECT_EQ (send ("same").status, 201);
    // The same text passes twice; the third time is refused with a wait of 30 seconds.
    const auto third = send ("same");
    EXPECT_EQ (test::FakeWorld::errorCode (third), "rate_limited");
    EXPECT_EQ (third.retryAfterSeconds, 30);

    // Line ends are normalised: CR LF is stored as a single LF.
    EXPECT_EQ (send ("a\r\nb", "retry").body["text"].toString(), "a\nb");
    EXPECT_EQ (send ("other", "retry").status, 200) << "a resend with the same client id answers the stored message";
    EXPECT_EQ (send ("four").status, 201);
    EXPECT_EQ (send ("five").status, 201);
    // Five messages are stored by now, the resend not among them, and the clock has not moved, so
    // the sixth is one too many.
    const auto burst = send ("six");
    EXPECT_EQ (burst.status, 429);
    EXPECT_EQ (burst.retryAfterSeconds, 5);
    world.fake->chatRateLimit = false;
    EXPECT_EQ (send ("seven").status, 201);

    // The three refusals show that a blank text, a line separator inside a text and a space inside
    // a client id are not accepted.
    EXPECT_EQ (send ("   \n ").body["error"]["field"].toString(), "text");
    EXPECT_EQ (send ("a" + juce::String::charToString (0x2028) + "b").body["error"]["field"].toString(), "text");
    EXPECT_EQ (send ("ok", "has space").body["error"]["field"].toString(), "client_id");

    // Status 0 stands for no answer at all. The retry gets 201 and not 200, so the failed attempt
    // had stored nothing.
    world.fake->chatFailNext = 1;
    EXPECT_EQ (send ("lost", "lost1").status, 0);
    EXPECT_EQ (send ("lost", "lost1").status, 201);

    const auto history = world.call ("GET", "/rooms/r_seed_1/messages", {}, u.access).body["messages"];
    // Stored are "same" twice, the text with the line break, "four", "five", "seven" and "lost";
    // refused sends and the resend leave no trace.
    EXPECT_EQ (history.size(), 7);
    const auto newest = history[history.size() - 1]["id"].toString();
    EXPECT_EQ (world.call ("GET", "/rooms/r_seed_1/messages?after=" + newest, {}, u.access).body["messages"].size(), 0);
    // An id of the wrong form is an error, whereas a well-formed but unknown one is answered with
    // messages, as the next test shows.
    EXPECT_EQ (world.call ("GET", "/rooms/r_seed_1/messages?after=x", {}, u.access).body["error"]["field"].toString(), "after");
}

TEST (FakeChat, seedHistoryNumbersItsSamplesAndKeepsTheNewestFifty)
{
    test::FakeWorld world (true);
    world.fake->addSeedChat ("r_seed_1", 120);
    const auto history = world.fake->chatHistoryOf ("r_seed_1");
    ASSERT_EQ (history.size(), 120u);
    // The number in the text counts from 1 and the client id from 0, so entry 6 reads "(7)" and
    // entry 0 is "seed0".
    EXPECT_TRUE (history[6].text.endsWith (" (7)"));
    EXPECT_EQ (history[0].clientId, "seed0");

    const auto u = world.signUp ("anna");
    world.call ("POST", "/rooms/r_seed_1/join", {}, u.access);
    // The fake holds all 120 messages, but one answer carries no more than fifty.
    EXPECT_EQ (world.call ("GET", "/rooms/r_seed_1/messages?after=m_unknown", {}, u.access).body["messages"].size(), 50);
}
