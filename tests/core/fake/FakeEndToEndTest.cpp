/*
 * Takes one user through the whole service on the fake: sign-up, profile, going online, joining,
 * hosting and a restart. Requests go out through the API client and come back by callback, while
 * events travel from the fake through the realtime client to both the application store and the
 * fixture. The clock is manual, so await and goOnline move it forward until answers are in. The
 * token store and the state folder outlive the first core and let the second one sign in.
 */
#include "core/app/AppStore.h"
#include "core/app/MemoryTokenStore.h"
#include "core/fake/FakeServiceBoot.h"
#include "core/service/ApiClient.h"
#include "core/service/Realtime.h"

#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace ravu;
using namespace ravu::core;

namespace
{
/** The core's service side on the fake as the core root wires it: the boot, the API client
    and the realtime client over the one fake, the application store listening to the realtime
    channel, and the refresh token kept in a token store. */
struct CoreOnFake : Realtime::Listener
{
    // The members are built in the order of their declaration, and boot has to stay ahead of api
    // and realtime because both take its server.
    CoreOnFake (test::ManualScheduler& s, const juce::File& folder, TokenStore& tokenStore)
        : scheduler (s), boot (s, config(), folder), api (boot.server(), 0), realtime (boot.server(), s, 0), tokens (tokenStore)
    {
        // Just the refresh token is kept, so after a restart the access token has to be obtained
        // anew.
        api.onTokensChanged = [this] (const Tokens& t) { tokens.save (t.refreshToken, {}); };
        realtime.addListener (&store);
        realtime.addListener (this);
    }

    // The store is declared after realtime and so destroyed before it; without this, realtime
    // would be left holding a pointer to a dead listener.
    ~CoreOnFake() override
    {
        realtime.removeListener (this);
        realtime.removeListener (&store);
    }

    static FakeServiceConfig config()
    {
        FakeServiceConfig c;
        // The script would slip events of its own between the steps and upset the checks on the
        // last event received.
        c.fakeScript = false;
        return c;
    }

    /** Runs one call to its answer on the manual clock. */
    template <typename T, typename Start>
    Result<T> await (Start start)
    {
        std::optional<Result<T>> got;
        start ([&] (Result<T> r) { got.emplace (std::move (r)); });
        // Small steps end the wait soon after the answer, so the clock runs little further than
        // needed. The limit is 100 steps of 50 ms, 5000 ms of manual time.
        for (int i = 0; i < 100 && ! got.has_value(); ++i)
            scheduler.advance (50);
        EXPECT_TRUE (got.has_value());
        // A missing answer becomes a timeout error, so the caller's ok() check fails instead of an
        // empty optional being read.
        return got.has_value() ? std::move (*got) : Result<T> (ApiError (ErrorCode::timeout));
    }

    void goOnline()
    {
        // A function rather than a string, so the token is read when it is asked for and a
        // refreshed one is picked up.
        realtime.connect ([this] { return api.tokens().accessToken; });
        scheduler.advance (1000);
    }

    void helloReceived (const HomeSnapshot& s) override { hello = s; }
    // lastEvent holds just the newest event, so a test has to read it before the clock moves on;
    // events keeps the names in order of arrival.
    void eventReceived (const Realtime::Event& e) override { events.add (e.typeName); lastEvent = e; }

    test::ManualScheduler& scheduler;
    FakeServiceBoot boot;
    ApiClient api;
    Realtime realtime;
    AppStore store;
    TokenStore& tokens;
    std::optional<HomeSnapshot> hello;
    juce::StringArray events;
    Realtime::Event lastEvent;
};
} // namespace

TEST (FakeEndToEnd, aNewcomerSignsUpJoinsHostsAndComesBackSignedIn)
{
    test::LogCapture log;
    test::ManualScheduler scheduler;
    const auto folder = test::uniqueTempFolder ("ravu-fake-e2e");
    // Declared outside the two blocks, like the folder and the scheduler, because these are what
    // the second core inherits from the first.
    MemoryTokenStore store;

    {
        CoreOnFake core (scheduler, folder, store);
        auto& fake = core.boot.server();

        auto signedUp = core.await<AuthResult> ([&] (auto cb) { core.api.signup ("nina@example.com", "nina", "pass1234!", true, true, cb); });
        ASSERT_TRUE (signedUp.ok()) << signedUp.error.message;
        // Signing up returns the tokens and the test installs them here; the calls that follow act
        // as nina.
        core.api.setTokens (signedUp.value->tokens);

        // The fake hands out the code that a real user would read in a mail.
        ASSERT_TRUE (core.await<Me> ([&] (auto cb) { core.api.verifyEmail (fake.lastVerifyCode(), cb); }).ok());
        MePatch patch;
        patch.nickname = juce::String ("Nina");
        patch.part = juce::String ("keys");
        ASSERT_TRUE (core.await<Me> ([&] (auto cb) { core.api.updateMe (patch, cb); }).ok());

        // Going online after the profile change means that the hello snapshot already carries the
        // new nickname.
        core.goOnline();
        ASSERT_TRUE (core.hello.has_value());
        EXPECT_EQ (core.store.state().me->nickname, juce::String ("Nina"));
        EXPECT_EQ (core.store.state().friends.size(), 5u);
        core.realtime.setPublicRoomsSubscribed (true);

        const auto rooms = core.await<std::vector<Room>> ([&] (auto cb) { core.api.listRooms (cb); });
        ASSERT_TRUE (rooms.ok());
        EXPECT_EQ (rooms.value->size(), 7u);

        const auto joined = core.await<JoinResult> ([&] (auto cb) { core.api.joinRoom ("r_seed_1", cb); });
        ASSERT_TRUE (joined.ok() && joined.value->room.has_value());
        core.store.setCurrentRoom (joined.value->room);
        EXPECT_EQ (joined.value->room->connection.groupPassword.length(), 32);
        ASSERT_TRUE (core.await<Done> ([&] (auto cb) { core.api.leaveRoom ("r_seed_1", cb); }).ok());

        // The entry mode is "approval" because the simulated join request below needs such a room,
        // hosted by the user.
        RoomCreate create { "public", juce::String ("approval"), "Nina's room", "", 4 };
        const auto created = core.await<RoomDetail> ([&] (auto cb) { core.api.createRoom (create, cb); });
        ASSERT_TRUE (created.ok());
        core.store.setCurrentRoom (*created.value);

        fake.simulateJoinRequest();
        scheduler.advance (200);
        ASSERT_EQ (core.events[core.events.size() - 1], "join_request.received");
        ASSERT_EQ (core.store.state().joinRequests.size(), 1u);
        // The id is taken from the store, which shows that the event brought enough to answer the
        // request.
        const auto requestId = core.store.state().joinRequests.front().id;
        const auto accepted = core.await<RoomDetail> ([&] (auto cb) { core.api.acceptJoinRequest (created.value->id, requestId, cb); });
        ASSERT_TRUE (accepted.ok()) << accepted.error.message;
        // The host and the accepted guest make two; the peer added next makes three.
        EXPECT_EQ (accepted.value->memberCount, 2);

        fake.addRoomPeer ("u_peer_12345678", "Peer", "drums", false);
        scheduler.advance (200);
        ASSERT_EQ (core.events[core.events.size() - 1], "rooms.updated");
        EXPECT_TRUE (core.events.contains ("room.updated"));
        EXPECT_EQ (core.lastEvent.room->memberCount, 3);
        ASSERT_TRUE (core.store.state().currentRoom.has_value());
        // setCurrentRoom was last called when the host sat alone, so the other two members can
        // only have come in through events.
        EXPECT_EQ (core.store.state().currentRoom->members.size(), 3u) << "the peer entered through the realtime channel";

        ASSERT_TRUE (core.await<Done> ([&] (auto cb) { core.api.leaveRoom (created.value->id, cb); }).ok());
        core.realtime.disconnect();
    }

    // A restart on the same state file signs in with the stored refresh token.
    {
        CoreOnFake core (scheduler, folder, store);
        // There is no access token at this point: getMe has to succeed by way of the stored
        // refresh token.
        core.api.setTokens ({ {}, store.token });
        const auto me = core.await<Me> ([&] (auto cb) { core.api.getMe (cb); });
        ASSERT_TRUE (me.ok()) << me.error.message;
        EXPECT_EQ (me.value->username, "nina");

        ASSERT_TRUE (core.await<Done> ([&] (auto cb) { core.api.logout (cb); }).ok());
        // After the logout, neither token may still open the account.
        EXPECT_FALSE (core.await<Me> ([&] (auto cb) { core.api.getMe (cb); }).ok());
    }

    // Runs after the second core has left its scope, so nothing is using the folder any more.
    folder.deleteRecursively();
}
