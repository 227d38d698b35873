/*
 * Runs an AccountService against a rigged REST side. A test starts a call, inspects the request
 * kept in rig.rest, answers it by method and path, and then looks at the callback, the store, the
 * photo cache or the log. The fixture signs a user in first, and the service, the sign-in
 * controller and the photo cache all work on the same rig.store. Several tests change the
 * signed-in user between request and answer, so the order of those steps is the thing being
 * tested.
 */
#include "core/app/AccountService.h"

#include "ServiceRig.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace ravu::core;
using namespace ravu::test;

namespace
{

// Members are built in the order they are declared: auth and photos take references into rig,
// photos also needs folder, and account needs them all. Reordering them would hand out references
// to objects not yet built.
struct AccountTest : ::testing::Test
{
    AccountTest() { rig.signIn(); }
    ~AccountTest() override
    {
        // Ends the service while everything it refers to is still alive, and before its folder
        // goes. A test may already have reset it; resetting an empty pointer does nothing.
        account.reset();
        folder.deleteRecursively();
    }

    // The id decides whose record the answer is, which the tests with a change of user depend on.
    static HttpResponse meAnswer (const char* nickname, const char* id = "me1")
    {
        auto me = ServiceRig::readyUser (id);
        me.nickname = juce::String (nickname);
        return ServiceRig::ok (toJson (me));
    }

    static std::vector<SocialLink> links (const char* handle) { return { { "instagram", handle } }; }

    LogCapture log;
    juce::File folder = uniqueTempFolder ("ravu-account");
    ServiceRig rig;
    AuthController auth { rig.api, rig.realtime, rig.store, rig.tokens, rig.clock, ServiceRig::build };
    PhotoCache photos { rig.api, rig.store, rig.clock, folder };
    std::unique_ptr<AccountService> account = std::make_unique<AccountService> (rig.api, rig.store, auth, photos);
};

} // namespace

TEST_F (AccountTest, NicknameIsTrimmedAndTheAnswerReachesTheStoreFirst)
{
    // Filled inside the callback, so it shows what the store held at that moment. It stays empty
    // if the callback does not run, and the last check then fails too.
    std::optional<juce::String> seenInStore;
    account->setNickname ("  Neo \t", [&] (Result<Me>) { seenInStore = rig.store.state().me->nickname; });
    EXPECT_EQ (rig.rest.last().body["nickname"].toString(), "Neo");
    ASSERT_TRUE (rig.answer ("PATCH", "/me", meAnswer ("Neo")));
    EXPECT_EQ (seenInStore, std::optional<juce::String> ("Neo"));
}

TEST_F (AccountTest, SocialLinksSaveOneAtATimeTheLatestWaiting)
{
    std::vector<juce::String> answered;
    // Adds the name, with "!" after it on failure, so one list shows who was answered, in what
    // order and how it went. The name is captured by value because the callback outlives this
    // call.
    const auto callbackFor = [&] (const char* name) { return [&answered, name] (Result<Me> r) { answered.push_back (name + juce::String (r.ok() ? "" : "!")); }; };
    account->saveSocialLinks (links ("one"), callbackFor ("first"));
    account->saveSocialLinks (links ("two"), callbackFor ("second"));
    account->saveSocialLinks (links ("three"), callbackFor ("third"));
    // Three saves but one request: while the first is unanswered the others wait.
    ASSERT_EQ (rig.count ("PATCH", "/me"), 1u);

    ASSERT_TRUE (rig.answer ("PATCH", "/me", meAnswer ("a")));
    ASSERT_EQ (rig.count ("PATCH", "/me"), 2u);
    // The single waiting place holds the latest save: "three" replaced "two", so "two" is not sent
    // and its callback does not run. That is why "second" is absent from the list below.
    EXPECT_EQ (rig.rest.last().body["social_links"][0]["handle"].toString(), "three");
    ASSERT_TRUE (rig.answer ("PATCH", "/me", ServiceRig::fail (ErrorCode::invalidRequest)));
    EXPECT_EQ (answered, (std::vector<juce::String> { "first", "third!" }));
}

TEST_F (AccountTest, WaitingSocialSaveOfAnotherUserIsDropped)
{
    int waitingCalls = 0;
    account->saveSocialLinks (links ("one"), {});
    account->saveSocialLinks (links ("two"), [&] (Result<Me>) { ++waitingCalls; });
    // The user changes while the first save is in flight and the second is waiting behind it.
    rig.store.reset();
    rig.signIn (ServiceRig::readyUser ("other"));

    // An answer is the moment a waiting save would go out. This one carries the new user's id, so
    // the drop must hold even when answer and signed-in user agree.
    ASSERT_TRUE (rig.answer ("PATCH", "/me", meAnswer ("a", "other")));
    EXPECT_EQ (rig.count ("PATCH", "/me"), 1u);
    EXPECT_EQ (waitingCalls, 0);
    EXPECT_EQ (log.count ("account", "SNS 링크: 로그인한 사람이 바뀌어 기다리던 저장을 보내지 않음"), 1);
}

TEST_F (AccountTest, AnAnswerForTheUserWhoSignedOutLeavesTheStoreAlone)
{
    // Each change is sent for the first user, who signs out before its answer comes; the second
    // user signs in meanwhile, or nobody does.
    const struct { const char* what; std::function<void (AccountService&)> send; const char* method; const char* path; } changes[] = {
        { "nickname", [] (AccountService& a) { a.setNickname ("Neo", {}); }, "PATCH", "/me" },
        { "social links", [] (AccountService& a) { a.saveSocialLinks (links ("neo"), {}); }, "PATCH", "/me" },
        { "photo", [] (AccountService& a) { a.uploadPhoto (juce::MemoryBlock (16, true), {}); }, "PUT", "/me/photo" },
        { "e-mail code", [] (AccountService& a) { a.verifyNewEmail ("123456", {}); }, "POST", "/me/email/verify" },
        { "refresh", [] (AccountService& a) { a.refreshMe ({}); }, "GET", "/me" },
    };
    for (const bool nextSignsIn : { true, false })
        for (const auto& c : changes)
        {
            // The round before leaves either "other" or nobody signed in, so each of the ten
            // rounds (five changes, twice) starts from an empty store.
            rig.store.reset();
            rig.signIn();
            c.send (*account);
            rig.store.reset();
            if (nextSignsIn)
                rig.signIn (ServiceRig::readyUser ("other"));

            ASSERT_TRUE (rig.answer (c.method, c.path, meAnswer ("Neo", "me1"))) << c.what;
            const auto& me = rig.store.state().me;
            if (nextSignsIn)
                EXPECT_TRUE (me.has_value() && me->id == "other") << c.what << ": the first user's record replaced the second's";
            else
                EXPECT_FALSE (me.has_value()) << c.what << ": nobody is signed in";
        }

    // Photo deletion is tested apart because its answer is a plain done, not a user record. The
    // version "v2" is what a late answer could wrongly clear.
    auto other = ServiceRig::readyUser ("other");
    other.photoVersion = juce::String ("v2");
    rig.signIn();
    account->deletePhoto ({});
    rig.store.reset();
    rig.signIn (other);
    ASSERT_TRUE (rig.answer ("DELETE", "/me/photo", ServiceRig::done()));
    EXPECT_EQ (rig.store.state().me->photoVersion, std::optional<juce::String> ("v2")) << "the second user's photo stays";
}

TEST_F (AccountTest, EmailChangeRemembersTheAddressAndForgetsAFailedPassword)
{
    account->changeEmail (" new@b.c ", "secret", {});
    EXPECT_EQ (rig.rest.last().body["new_email"].toString(), "new@b.c");
    // A refused password does not lose the address: the resend below still carries it, trimmed,
    // but without a password.
    ASSERT_TRUE (rig.answer ("POST", "/me/email", ServiceRig::fail (ErrorCode::invalidCredentials)));

    account->resendEmailChange ({});
    EXPECT_EQ (rig.rest.last().body["new_email"].toString(), "new@b.c");
    EXPECT_FALSE (rig.rest.last().body.hasProperty ("password"));

    account->forgetEmailChange();
    // With the address forgotten, a resend must neither add a request nor call back.
    const auto sent = rig.rest.sent.size();
    account->resendEmailChange ([] (Result<Done>) { FAIL() << "nothing to resend"; });
    EXPECT_EQ (rig.rest.sent.size(), sent);
}

TEST_F (AccountTest, DeletingTheAccount)
{
    // An optional keeps "no answer yet" apart from a failed answer.
    std::optional<bool> ok;
    account->deleteAccount ([&] (Result<Done> r) { ok = r.ok(); });
    ASSERT_TRUE (rig.answer ("DELETE", "/me", ServiceRig::fail (ErrorCode::internal)));
    EXPECT_EQ (ok, std::optional (false));
    // A failed deletion keeps the user signed in; the successful one below empties the record.
    EXPECT_TRUE (rig.store.state().me.has_value());

    account->deleteAccount ([&] (Result<Done> r) { ok = r.ok(); });
    ASSERT_TRUE (rig.answer ("DELETE", "/me", ServiceRig::done()));
    EXPECT_EQ (ok, std::optional (true));
    EXPECT_FALSE (rig.store.state().me.has_value());
    EXPECT_EQ (log.count ("auth", "회원 탈퇴 완료"), 1);
}

TEST_F (AccountTest, ReviewAnswersThatEndThePrompt)
{
    // The first two errors end the prompt for this user, since no new attempt can succeed. A text
    // that is too short can be corrected, so u2 stays.
    const struct { const char* name; std::optional<ErrorCode> answer; bool removed; } cases[] = {
        { "expired", ErrorCode::reviewExpired, true },
        { "not together", ErrorCode::reviewNotTogether, true },
        { "too short", ErrorCode::reviewTooShort, false },
    };
    for (const auto& c : cases)
    {
        // Set again for each case because the previous one may have removed u2. With u3 also
        // listed, the prompt still has someone in it when u2 goes.
        rig.store.setPendingReviews (AppStore::PendingReviews { "r1", "t", { "u2", "u3" }, 1 });
        account->review ("u2", "like", {}, {});
        ASSERT_TRUE (rig.answer ("PUT", "/users/u2/review", ServiceRig::fail (*c.answer))) << c.name;
        EXPECT_EQ (! rig.store.state().pendingReviews->userIds.contains ("u2"), c.removed) << c.name;
    }
}

TEST_F (AccountTest, ProfileNotFoundRemovesTheCachedPhoto)
{
    // The bytes need not be an image: the cache writes them to a file regardless, as the next
    // check confirms.
    photos.putPhoto ("u2", "v1", juce::MemoryBlock ("not decodable", 13));
    ASSERT_TRUE (photos.fileNameFor ("u2", "v1").existsAsFile());
    account->loadProfile ("u2", {});
    ASSERT_TRUE (rig.answer ("GET", "/users/u2", ServiceRig::fail (ErrorCode::notFound)));
    EXPECT_FALSE (photos.fileNameFor ("u2", "v1").exists());
    EXPECT_FALSE (photos.knownVersion ("u2").has_value());
}

TEST_F (AccountTest, UploadWithoutAVersionLeavesTheCacheAndAnswersAfterDestructionDoNothing)
{
    account->uploadPhoto (juce::MemoryBlock ("jpeg", 4), {});
    ASSERT_TRUE (rig.answer ("PUT", "/me/photo", meAnswer ("NoPhoto")));
    // The answer still reaches the store, as the new nickname shows, while the cache entry stays
    // at none.
    EXPECT_EQ (photos.entryFor ("me1")->state, PhotoCache::none);
    EXPECT_EQ (rig.store.state().me->nickname, std::optional<juce::String> ("NoPhoto"));

    int calls = 0;
    account->refreshMe ([&] (Result<Me>) { ++calls; });
    // The request outlives the service, so its answer arrives with nobody to receive it. Neither
    // the callback nor the store may be touched then.
    account.reset();
    ASSERT_TRUE (rig.answer ("GET", "/me", meAnswer ("Late")));
    EXPECT_EQ (calls, 0);
    EXPECT_NE (rig.store.state().me->nickname, std::optional<juce::String> ("Late"));
}
