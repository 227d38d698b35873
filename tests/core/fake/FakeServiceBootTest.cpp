/*
 * Checks how the fake server starts from, and saves to, a state file in a folder, and what its
 * seed worlds contain. A restart is played by destroying one boot object and creating another on
 * the same folder and scheduler, so whatever the second one knows must have come from disk or from
 * the seed. The captured log runs through the whole test, so its counts add up over all boots in
 * it. Further tests cover the test login, which leaves the file alone, and the random seed that
 * makes codes repeatable.
 */
#include "FakeWorld.h"

#include "core/fake/FakeServiceBoot.h"
#include "core/base/DamagedFile.h"

#include "support/JsonTesting.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <sys/stat.h>

using namespace ravu;
using namespace ravu::core;

namespace
{
struct FakeBoot : ::testing::Test
{
    // The boots are locals of the test bodies and are gone by now, so none of them can write into
    // the folder after it is deleted.
    ~FakeBoot() override { folder.deleteRecursively(); }

    std::unique_ptr<FakeServiceBoot> boot (FakeServiceConfig config = quiet())
    {
        return std::make_unique<FakeServiceBoot> (scheduler, config, folder);
    }

    // Switches the script off and leaves the other settings at their defaults; a test that needs
    // more changes its own copy.
    static FakeServiceConfig quiet()
    {
        FakeServiceConfig config;
        config.fakeScript = false;
        return config;
    }

    HttpResponse call (FakeServiceBoot& b, const juce::String& method, const juce::String& path, const juce::var& body = {},
                       const juce::String& token = {})
    {
        // handle() returns the answer directly, so these tests need no clock to get a response.
        // The trailing 0 is the build number that passes the gate.
        return b.server().handle ({ method, path, body, token, 0 });
    }

    // Declared first, so it is in place before the other members and is destroyed after them.
    test::LogCapture log;
    test::ManualScheduler scheduler;
    juce::File folder = test::uniqueTempFolder ("ravu-fake-boot");
};
} // namespace

TEST_F (FakeBoot, accountsAndRefreshTokensSurviveARestartAsPrivateHashedState)
{
    // Declared outside the block because they must outlive the first server: they are what a
    // client would still hold after the restart.
    juce::String refreshToken, access;
    {
        auto first = boot();
        EXPECT_EQ (log.count ("fake", "가짜 서버 상태 파일 없음 (처음 실행이거나 지워짐)"), 1);
        const auto r = call (*first, "POST", "/auth/signup", jsonObject ({ { "email", "anna@example.com" }, { "username", "anna" },
                                                                           { "password", "pass1234!" }, { "agreed_terms", true } }));
        ASSERT_EQ (r.status, 201);
        refreshToken = r.body["refresh_token"].toString();
        access = r.body["access_token"].toString();
    }

    const auto file = folder.getChildFile ("RAVUFakeServer.json");
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.contains ("pass1234!")) << "only the salted hash is stored";
    EXPECT_TRUE (text.contains ("\r\n"));
    // A doubled return would mean that line ends already written as CRLF were converted a second
    // time.
    EXPECT_FALSE (text.contains ("\r\r"));
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";

    auto second = boot();
    EXPECT_EQ (log.count ("fake", "가짜 서버 상태 읽음: "), 1);
    EXPECT_EQ (call (*second, "GET", "/me", {}, access).status, 401) << "access tokens are never restored";
    // The refresh token is the client's way back in after a restart, since its access token has
    // just been refused.
    const auto refreshed = call (*second, "POST", "/auth/refresh", jsonObject ({ { "refresh_token", refreshToken } }));
    ASSERT_EQ (refreshed.status, 200);
    EXPECT_EQ (call (*second, "GET", "/me", {}, refreshed.body["access_token"].toString()).body["username"].toString(), "anna");
    EXPECT_EQ (call (*second, "POST", "/auth/login", jsonObject ({ { "email", "anna@example.com" }, { "password", "pass1234!" } })).status, 200);
}

TEST_F (FakeBoot, aDamagedStateFileIsSetAsideAndTheSeedStillServes)
{
    folder.createDirectory();
    folder.getChildFile ("RAVUFakeServer.json").replaceWithText ("{\"accounts\": [");
    auto b = boot();

    // The broken text is 14 bytes long, and the log line is matched by its beginning, as the
    // modification time after it varies.
    EXPECT_EQ (log.count ("fake", "가짜 서버 상태 읽음: 14 바이트, 수정 "), 1);
    EXPECT_TRUE (log.text().contains (juce::String::fromUTF8 (" (내용을 읽지 못함: 계정 없이 시작)")));
    // Kept until the end of the test: the same copy is read again after the second damaged file to
    // show that it wasn't overwritten.
    const auto copies = damagedfile::copiesOf (folder.getChildFile ("RAVUFakeServer.json"));
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), "{\"accounts\": [");
    EXPECT_EQ (log.count ("fake", (juce::String::fromUTF8 ("읽지 못한 가짜 서버 상태 파일을 따로 둠: ") + copies[0].getFileName()).toRawUTF8()), 1);
    EXPECT_TRUE (b->server().isSeeded ("u_seed_01"));

    // A second damaged file keeps the first copy.
    b.reset();
    folder.getChildFile ("RAVUFakeServer.json").replaceWithText ("[");
    b = boot();
    EXPECT_EQ (damagedfile::copiesOf (folder.getChildFile ("RAVUFakeServer.json")).size(), 2);
    EXPECT_EQ (copies[0].loadFileAsString(), "{\"accounts\": [");
}

TEST_F (FakeBoot, stateFileMergesOverTheSeedWithItsDefaults)
{
    FakeRavuServer fake (scheduler, test::FakeWorld::quietOptions());
    juce::var seed;
    ASSERT_TRUE (parseJson (fakeseeds::defaultSeedText(), seed).wasOk());
    // The seed goes in first, since the state is laid over it: an entry with a seeded id replaces
    // that person, while the rest of the seed stays.
    fake.loadSeed (seed);
    fake.loadState (test::json (R"({"accounts": [
        {"id": "u_seed_01", "username": "taken", "email": "t@example.com", "created_at": "2026-01-02T12:00:00.750Z",
         "refresh_tokens": ["rt_bare"], "social_links": [{"platform":"instagram","handle":"a"},{"platform":"instagram","handle":"b"}]},
        {"id": "x_1", "username": "skipped"}],
        "moderation": {"terms_version": 0}})"));

    const auto* replaced = fake.accountOf ("u_seed_01");
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (replaced->username, "taken");
    // Once it comes from the state file the account is a real user's, no longer a fixture, even
    // though it keeps the seeded id.
    EXPECT_FALSE (replaced->seeded);
    // The fraction .750 survives the parsing, so times are kept to the millisecond.
    EXPECT_EQ (replaced->createdAt % 1000, 750);
    // Two links to the same platform make the list invalid, and it is dropped as a whole rather
    // than cut down to the first entry.
    EXPECT_TRUE (replaced->socialLinks.empty());
    EXPECT_EQ (fake.accountOf ("x_1"), nullptr);
    // A terms version of 0 is not taken over from the file; the served value stays at 1.
    EXPECT_EQ (fake.servedConfig().termsVersion, 1);
    // The file lists this token as a bare string, and it must still work for a refresh.
    EXPECT_EQ (fake.handle ({ "POST", "/auth/refresh", jsonObject ({ { "refresh_token", "rt_bare" } }), {}, 0 }).status, 200);
}

TEST_F (FakeBoot, saveFailuresAreLoggedEachTimeAndTheRecoveryOnce)
{
    auto b = boot();
    folder.deleteRecursively();
    // A plain file in place of the folder makes saving fail without relying on permissions, which
    // wouldn't stop a privileged user.
    folder.replaceWithText ("a file where the folder should be");

    EXPECT_FALSE (b->saveFakeState (jsonObject ({ { "version", 1 } })));
    EXPECT_FALSE (b->saveFakeState (jsonObject ({ { "version", 1 } })));
    // Removes the obstacle but creates no folder, so the next save has to make it by itself.
    folder.deleteFile();
    EXPECT_TRUE (b->saveFakeState (jsonObject ({ { "version", 1 } })));
    EXPECT_TRUE (b->saveFakeState (jsonObject ({ { "version", 1 } })));

    EXPECT_EQ (log.count ("fake", "가짜 서버 상태 저장 실패: "), 2);
    // Two saves succeed, but only the first follows a failure and is worth a line.
    EXPECT_EQ (log.count ("fake", "가짜 서버 상태 저장이 다시 됨"), 1);
}

TEST_F (FakeBoot, theTestAccountIsCompleteAndSignsInWithItsRefreshToken)
{
    auto b = boot();
    juce::String failure;
    // The return value is the refresh token, and failure stays empty. When the sign-up fails it is
    // the other way round, as the last checks show.
    const auto token = b->server().signUpTestAccount ("uitest", failure);
    ASSERT_TRUE (token.isNotEmpty()) << failure;
    EXPECT_TRUE (failure.isEmpty());

    const auto refreshed = call (*b, "POST", "/auth/refresh", jsonObject ({ { "refresh_token", token } }));
    ASSERT_EQ (refreshed.status, 200);
    const auto me = call (*b, "GET", "/me", {}, refreshed.body["access_token"].toString());
    ASSERT_EQ (me.status, 200);
    const auto* account = b->server().accountOf (me.body["id"].toString());
    ASSERT_NE (account, nullptr);
    EXPECT_EQ (account->username, "uitest");
    EXPECT_TRUE (account->emailVerified);
    EXPECT_EQ (account->nickname.value_or (""), "uitest");
    EXPECT_EQ (account->part.value_or (""), "guitar");
    EXPECT_TRUE (account->ageConfirmed);
    EXPECT_TRUE (account->registered);
    EXPECT_FALSE (account->seeded) << "no fixture may take it for one of its own people";
    EXPECT_FALSE (b->server().isSeeded (account->id));
    EXPECT_EQ (call (*b, "GET", "/friends", {}, refreshed.body["access_token"].toString()).status, 200) << "past every sign-in gate";

    // The errors carry the status of the sign-up route: 409 for a name in use, 400 for one that
    // isn't acceptable, such as "no".
    EXPECT_TRUE (b->server().signUpTestAccount ("uitest", failure).isEmpty()) << "the name is taken now";
    EXPECT_TRUE (failure.startsWith ("signup 409")) << failure;
    EXPECT_TRUE (b->server().signUpTestAccount ("no", failure).isEmpty());
    EXPECT_TRUE (failure.startsWith ("signup 400")) << failure;
}

TEST_F (FakeBoot, aTestLoginNeitherReadsWritesNorDeletesTheStateFile)
{
    folder.createDirectory();
    const auto file = folder.getChildFile ("RAVUFakeServer.json");
    const juce::String developers = R"({"accounts": [{"id": "u_mine", "username": "mine", "email": "m@example.com"}]})";
    file.replaceWithText (developers);
    // juce::Time counts months from 0, so this is 2 January. With a fixed past time, even a
    // rewrite with identical text would show as a changed date.
    const auto modified = juce::Time (2026, 0, 2, 3, 4);
    file.setLastModificationTime (modified);

    auto config = quiet();
    // The reset would normally clear the accounts, but the test login takes precedence: the file
    // stays as it is and no reset is logged.
    applyDevOptions (config, { { "showcase", "" } }); // a reset and a test login together
    {
        auto b = boot (config);
        EXPECT_EQ (b->server().accountOf ("u_mine"), nullptr) << "the seed world alone";
        juce::String failure;
        EXPECT_TRUE (b->server().signUpTestAccount (config.fakeLogin, failure).isNotEmpty()) << failure;
    }
    // Checked after the block, so anything written while the server shuts down would be caught as
    // well.
    EXPECT_EQ (file.loadFileAsString(), developers);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_EQ (log.count ("fake", "개발 옵션으로 가짜 서버 계정을 지우고 시작"), 0);

    file.deleteFile();
    config = quiet();
    config.fakeLogin = "uitest";
    {
        auto b = boot (config);
        juce::String failure;
        EXPECT_TRUE (b->server().signUpTestAccount (config.fakeLogin, failure).isNotEmpty()) << failure;
    }
    // Counting files and folders alike also catches a leftover temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "no state file is created";
}

TEST_F (FakeBoot, oneSeedDrawsTheSameCodesAndIsLogged)
{
    const auto codes = [this] (uint32_t seed)
    {
        auto config = quiet();
        config.fakeSeed = seed;
        // A test login keeps the state file out of it. Otherwise the first run would leave
        // "uitest" behind, and the same sign-up in the next run would fail with 409.
        config.fakeLogin = "uitest";
        auto b = boot (config);
        EXPECT_EQ (b->randomSeed(), seed);
        juce::String failure;
        const auto refreshToken = b->server().signUpTestAccount ("uitest", failure);
        const auto signupCode = b->server().lastVerifyCode();
        const auto access = call (*b, "POST", "/auth/refresh", jsonObject ({ { "refresh_token", refreshToken } })).body["access_token"].toString();
        const auto room = call (*b, "POST", "/rooms", jsonObject ({ { "type", "private" }, { "title", "Codes" }, { "capacity", 4 } }), access);
        EXPECT_EQ (room.status, 201) << juce::JSON::toString (room.body, true);
        // Joins a code drawn at sign-up with one drawn for a room, so two runs match only if both
        // draws repeat.
        return signupCode + " " + room.body["invite_code"].toString();
    };

    const auto first = codes (42);
    EXPECT_EQ (first, codes (42));
    EXPECT_NE (first, codes (43));
    // Two of the three boots used 42, and each logged its seed once.
    EXPECT_EQ (log.count ("fake", "가짜 서버 난수 시드: 42"), 2);

    auto config = quiet();
    auto clocked = boot (config);
    // With no seed set, one is chosen at the start. Logging it lets a run be repeated later by
    // passing the number in.
    EXPECT_NE (clocked->randomSeed(), 0u) << "a seed from the clock, logged like a given one";
    EXPECT_EQ (log.count ("fake", (juce::String::fromUTF8 ("가짜 서버 난수 시드: ") + juce::String (clocked->randomSeed())).toRawUTF8()), 1);
}

TEST (FakeSeeds, bothWorldsHaveTheirShapes)
{
    const auto chat = showcaseSeed ("chat");
    EXPECT_EQ (test::text (chat["friends"]), test::text (chat["jam_friends"]));
    for (const auto& room : *chat["rooms"].getArray())
        for (const auto& m : *room["members"].getArray())
            EXPECT_FALSE (m.toString().compare ("u_show_06") <= 0 && m.toString().startsWith ("u_show_0")) << m.toString();
    EXPECT_EQ (test::text (showcaseSeed ("other")), test::text (showcaseSeed ("")));
    // An unknown scene name falls back to the default world, which this count then describes.
    EXPECT_EQ (showcaseSeed ("").getProperty ("users", {}).getArray()->size(), 39);
    // Two rooms full, with the six fixed people in their rooms or taken out for a jam.
    for (const char* scene : { "", "jam" })
    {
        const auto rooms = showcaseSeed (scene)["rooms"];
        EXPECT_EQ (std::count_if (rooms.getArray()->begin(), rooms.getArray()->end(),
                                  [] (const juce::var& r) { return r["members"].size() >= int (r["capacity"]); }), 2) << scene;
    }

    juce::var seed;
    ASSERT_TRUE (parseJson (fakeseeds::defaultSeedText(), seed).wasOk());
    std::map<juce::String, int> parts;
    for (const auto& u : *seed["users"].getArray())
        ++parts[u["part"].toString()];
    EXPECT_EQ (seed["users"].getArray()->size(), 41);
    // The counts add up to the 41 users above. Comparing the whole map also catches a part that
    // isn't listed, and a user without one would appear under an empty key.
    EXPECT_EQ (parts, (std::map<juce::String, int> { { "bass", 8 }, { "drums", 9 }, { "guitar", 10 }, { "keys", 5 }, { "other", 1 }, { "vocal", 8 } }));
    EXPECT_EQ (seed["rooms"].getArray()->size(), 7);
}
